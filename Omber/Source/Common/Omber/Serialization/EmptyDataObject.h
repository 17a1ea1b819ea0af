// A stream with nothing in it.
//
// Readers use it where an object's attribute is missing from a stream: they
// build it with the stream's incremental flag and metadata and let the object
// read itself from it, so that the object runs its own reading code over no
// attributes at all. Every read fails and leaves its output untouched; every
// write does nothing and fails. Any thread; one at a time.
#pragma once

#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/ValueWriteDataStream.h>

namespace Omber::Serialization {

class CEmptyDataObject : public virtual IReadWriteDataStream, public TValueWriteDataStream<CEmptyDataObject> {
 public:
  // The metadata is not owned and must outlive the object.
  CEmptyDataObject(bool incremental, Containers::IConstNamedAttributes const* metadata);

  bool IsIncremental() const override;
  bool ReadAttribute(char const* name, bool& value) const override;
  bool ReadAttribute(char const* name, int& value) const override;
  bool ReadAttribute(char const* name, long long& value) const override;
  bool ReadAttribute(char const* name, float& value) const override;
  bool ReadAttribute(char const* name, double& value) const override;
  bool ReadAttribute(char const* name, char*& value) const override;
  bool ReadAttribute(char const* name, unsigned char*& data, int& size) const override;
  bool ReadAttribute(char const* name, unsigned char*& data, unsigned long& size) const override;
  bool ReadAttribute(char const* name, IDeSerialize& object) const override;
  bool ReadBinaryAttribute(char const* name, unsigned char* buffer, unsigned long& size) const override;
  Containers::IConstNamedAttributes const* GetReadMetadata() const override;

  using TValueWriteDataStream::WriteAttribute;
  bool WriteAttribute(char const* name, unsigned char const* data, unsigned long size) override;
  bool WriteAttribute(char const* name, ISerialize const& object) override;
  Containers::IConstNamedAttributes const* GetWriteMetadata() const override;

 private:
  friend class TValueWriteDataStream<CEmptyDataObject>;

  // Every plain value write does nothing and fails.
  template <class T>
  bool WriteValue(char const*, T const&) {
    return false;
  }

  bool incremental_;
  Containers::IConstNamedAttributes const* metadata_;
};

}  // namespace Omber::Serialization
