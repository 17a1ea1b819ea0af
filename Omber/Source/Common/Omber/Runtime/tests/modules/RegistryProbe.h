#pragma once
// A storable test class for the registry tests. Its ids (in RegistryProbe.cpp):
//   IRegistryProbe "{334AC844-CE52-4F92-B295-C2EA237F57E2}"
//   CRegistryProbe "{F1B5A19A-66A2-4467-AF35-9FCE836D9437}"

class IRegistryProbe {
 public:
  virtual ~IRegistryProbe() = default;
  virtual int GetValue() const = 0;
};
