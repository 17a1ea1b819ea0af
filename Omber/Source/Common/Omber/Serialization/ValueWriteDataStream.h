// TValueWriteDataStream: the plain-value writes of a data stream that stores
// every plain value (bool, the numbers, a text) the same way, through one
// template of TDerived:
//   template <class T> bool WriteValue(char const* name, T const& value);
// called with T one of bool, int, long long, float, double and char const*.
// TDerived writes byte blocks and nested objects itself, and brings these
// writes into its scope with a using-declaration so that its own overloads
// do not hide them.
//
// Threads and real-time safety: those of TDerived.
#pragma once

#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

template <class TDerived>
class TValueWriteDataStream : public virtual IWriteDataStream {
 public:
  bool WriteAttribute(char const* name, bool const& value) override { return Self().WriteValue(name, value); }
  bool WriteAttribute(char const* name, int const& value) override { return Self().WriteValue(name, value); }
  bool WriteAttribute(char const* name, long long const& value) override {
    return Self().WriteValue(name, value);
  }
  bool WriteAttribute(char const* name, float const& value) override {
    return Self().WriteValue(name, value);
  }
  bool WriteAttribute(char const* name, double const& value) override {
    return Self().WriteValue(name, value);
  }
  bool WriteAttribute(char const* name, char const* value) override { return Self().WriteValue(name, value); }

 private:
  TDerived& Self() { return static_cast<TDerived&>(*this); }
};

}  // namespace Omber::Serialization
