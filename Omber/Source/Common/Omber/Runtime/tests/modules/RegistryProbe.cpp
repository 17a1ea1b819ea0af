// Registers one factory while the module loads. Nothing in the modules refers to this file:
// it is linked only because area and helper libraries are linked whole.

#include "RegistryProbe.h"

#include <Omber/Runtime/ObjectFactory.h>

namespace {
class CRegistryProbe : public IRegistryProbe {
 public:
  int GetValue() const override { return 42; }
};
}  // namespace

OMBER_DEFINE_TYPE_INFO(IRegistryProbe, "IRegistryProbe", "{334AC844-CE52-4F92-B295-C2EA237F57E2}");
OMBER_DEFINE_TYPE_INFO(CRegistryProbe, "CRegistryProbe", "{F1B5A19A-66A2-4467-AF35-9FCE836D9437}");
OMBER_REGISTER_FACTORY(CRegistryProbe, IRegistryProbe);
