// Value holders: one typed value without a name, and the objects that write
// and read a single value through them.
//
// The kinds of value and the ownership rules are those of the data streams
// (DataStream.h). GetValue and SetValue return true on success. A holder is used
// by one thread at a time.
#pragma once

#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

class IReadDataHolder {
 public:
  virtual bool IsIncremental() const = 0;
  virtual bool GetValue(bool& value) const = 0;
  virtual bool GetValue(int& value) const = 0;
  virtual bool GetValue(long long& value) const = 0;
  virtual bool GetValue(float& value) const = 0;
  virtual bool GetValue(double& value) const = 0;
  virtual bool GetValue(char*& value) const = 0;
  // The two byte-block reads are not const, unlike the other reads.
  virtual bool GetValue(unsigned char*& data, int& size) = 0;
  virtual bool GetValue(unsigned char*& data, unsigned long& size) = 0;
  virtual bool GetValue(IDeSerialize& object) const = 0;
  virtual Containers::IConstNamedAttributes const* GetReadMetadata() const = 0;
  virtual ~IReadDataHolder() = default;
};

class IWriteDataHolder {
 public:
  virtual bool SetValue(bool const& value) = 0;
  virtual bool SetValue(int const& value) = 0;
  virtual bool SetValue(long long const& value) = 0;
  virtual bool SetValue(float const& value) = 0;
  virtual bool SetValue(double const& value) = 0;
  virtual bool SetValue(char const* value) = 0;
  virtual bool SetValue(unsigned char const* data, unsigned long size) = 0;
  virtual bool SetValue(ISerialize const& object) = 0;
  virtual ~IWriteDataHolder() = default;
};

class IReadWriteDataHolder : public virtual IReadDataHolder, public virtual IWriteDataHolder {};

// Writes one value into a holder.
class IValueSerialize {
 public:
  virtual bool SerializeValueTo(IWriteDataHolder& holder) const = 0;
  virtual ~IValueSerialize() = default;
};

// Reads one value back from a holder.
class IValueDeSerialize {
 public:
  virtual bool DeSerializeValueFrom(IReadDataHolder const& holder) = 0;
  virtual ~IValueDeSerialize() = default;
};

class IValueSerializable : public virtual IValueSerialize, public virtual IValueDeSerialize {};

}  // namespace Omber::Serialization
