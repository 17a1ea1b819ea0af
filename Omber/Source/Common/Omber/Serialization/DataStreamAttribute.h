// Holders that bind one attribute of a stream as a value holder, so that an
// object written through IValueSerialize can be stored under a name of any
// stream, and read back from it.
//
// A holder keeps a reference to its stream: the stream must outlive it. Used by
// one thread at a time.
#pragma once

#include <Omber/Core/CharString.h>
#include <Omber/Serialization/DataHolder.h>

namespace Omber::Serialization {

// Each GetValue calls the stream's ReadAttribute of the same kind with the
// bound name. A nested object bound with an empty name reads itself from the
// stream directly, with no extra level of nesting.
class CReadDataStreamAttribute : public virtual IReadDataHolder {
 public:
  CReadDataStreamAttribute(IReadDataStream const& stream, char const* name);

  bool IsIncremental() const override;
  bool GetValue(bool& value) const override;
  bool GetValue(int& value) const override;
  bool GetValue(long long& value) const override;
  bool GetValue(float& value) const override;
  bool GetValue(double& value) const override;
  bool GetValue(char*& value) const override;
  bool GetValue(unsigned char*& data, int& size) override;
  bool GetValue(unsigned char*& data, unsigned long& size) override;
  bool GetValue(IDeSerialize& object) const override;
  Containers::IConstNamedAttributes const* GetReadMetadata() const override;

 private:
  Core::CCharString name_;
  IReadDataStream const& stream_;
};

// Each SetValue calls the stream's WriteAttribute of the same kind with the
// bound name. A nested object bound with an empty name writes itself into the
// stream directly.
class CWriteDataStreamAttribute : public virtual IWriteDataHolder {
 public:
  CWriteDataStreamAttribute(IWriteDataStream& stream, char const* name);

  bool SetValue(bool const& value) override;
  bool SetValue(int const& value) override;
  bool SetValue(long long const& value) override;
  bool SetValue(float const& value) override;
  bool SetValue(double const& value) override;
  bool SetValue(char const* value) override;
  bool SetValue(unsigned char const* data, unsigned long size) override;
  bool SetValue(ISerialize const& object) override;

 private:
  Core::CCharString name_;
  IWriteDataStream& stream_;
};

}  // namespace Omber::Serialization
