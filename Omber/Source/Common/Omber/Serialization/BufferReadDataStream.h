// TBufferReadDataStream: the read side of a data stream whose attributes are
// each held by a typed value buffer (CDataBuffer, CIncrementalDataBuffer).
//
// TDerived provides
//   <buffer pointer> FindValueBuffer(char const* name) const;
// which returns the buffer of an attribute, or null for a missing attribute or
// a null name. Every read returns that buffer's GetValue (or GetBinaryValue) of
// the same kind, so a missing attribute or a value of another type gives false
// and leaves the output untouched.
//
// Threads and real-time safety: those of TDerived (reads of strings and byte
// blocks allocate).
#pragma once

#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

template <class TDerived>
class TBufferReadDataStream : public virtual IReadDataStream {
 public:
  bool ReadAttribute(char const* name, bool& value) const override { return Read(name, value); }
  bool ReadAttribute(char const* name, int& value) const override { return Read(name, value); }
  bool ReadAttribute(char const* name, long long& value) const override { return Read(name, value); }
  bool ReadAttribute(char const* name, float& value) const override { return Read(name, value); }
  bool ReadAttribute(char const* name, double& value) const override { return Read(name, value); }
  bool ReadAttribute(char const* name, char*& value) const override { return Read(name, value); }
  bool ReadAttribute(char const* name, IDeSerialize& object) const override { return Read(name, object); }
  bool ReadAttribute(char const* name, unsigned char*& data, int& size) const override {
    auto* buffer = Self().FindValueBuffer(name);
    return buffer && buffer->GetValue(data, size);
  }
  bool ReadAttribute(char const* name, unsigned char*& data, unsigned long& size) const override {
    auto* buffer = Self().FindValueBuffer(name);
    return buffer && buffer->GetValue(data, size);
  }
  bool ReadBinaryAttribute(char const* name, unsigned char* data, unsigned long& size) const override {
    auto* buffer = Self().FindValueBuffer(name);
    return buffer && buffer->GetBinaryValue(data, size);
  }

 private:
  TDerived const& Self() const { return static_cast<TDerived const&>(*this); }

  template <class T>
  bool Read(char const* name, T& value) const {
    auto* buffer = Self().FindValueBuffer(name);
    return buffer && buffer->GetValue(value);
  }
};

}  // namespace Omber::Serialization
