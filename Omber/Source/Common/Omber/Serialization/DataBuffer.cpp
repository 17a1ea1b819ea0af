#include <Omber/Serialization/DataBuffer.h>

#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/DeSerializeProbe.h>
#include <Omber/Serialization/MemDataObject.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace Omber::Serialization {

namespace {

// The size field of an Object buffer holds this marker instead of a byte count.
constexpr unsigned int kObjectSizeMarker = 0xFFFFFFFFu;

// What an Object buffer without nested object writes as its byte form.
CMemDataObject const kEmptyObject;

constexpr char const* kTypeNames[] = {"None",    "Object", "Bool",  "Int32", "Float32",
                                      "Float64", "String", "Bytes", "Int64"};
constexpr int kTypeCount = 9;

void PutLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetLE32(unsigned char const* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

CDataBuffer::CDataBuffer(unsigned int size, Containers::IConstNamedAttributes const* metadata)
    : TTypedValueBuffer(size), metadata_(metadata) {}

CDataBuffer::CDataBuffer(CDataBuffer const& other)
    : TTypedValueBuffer(), incremental_(other.incremental_), metadata_(other.metadata_) {
  size_ = other.size_;
  type_ = other.type_;
  if (type_ == kObject) {
    if (other.object_) object_ = new CMemDataObject(*other.object_);
  } else {
    data_ = CopyBlock(other.data_, other.size_);
  }
}

CDataBuffer::~CDataBuffer() {
  ReleaseContent();
}

void CDataBuffer::ReleaseContent() {
  delete[] data_;
  data_ = nullptr;
  delete object_;
  object_ = nullptr;
  size_ = 0;
  type_ = kNone;
}

char const* CDataBuffer::GetTypeName(int type) {
  return type >= 0 && type < kTypeCount ? kTypeNames[type] : nullptr;
}

int CDataBuffer::FindTypeName(char const* name) {
  if (!name) return -1;
  for (int i = 0; i < kTypeCount; ++i)
    if (std::strcmp(name, kTypeNames[i]) == 0) return i;
  return -1;
}

bool CDataBuffer::IsIncremental() const {
  return incremental_;
}

char const* CDataBuffer::GetType() const {
  return Runtime::TTypeInfo<CDataBuffer>::id;
}

bool CDataBuffer::GetValue(IDeSerialize& object) const {
  if (type_ != kObject || !object_) return false;
  return object.DeSerializeFrom(*object_);
}

Containers::IConstNamedAttributes const* CDataBuffer::GetReadMetadata() const {
  return metadata_;
}

bool CDataBuffer::SetValue(ISerialize const& object) {
  // A nested value replaces the previous one entirely: attributes that the new
  // object does not write must not survive from an earlier value.
  if (type_ == kObject && object_) {
    object_->Empty();
  } else {
    ReleaseContent();
    object_ = new CMemDataObject(metadata_);
  }
  type_ = kObject;
  size_ = kObjectSizeMarker;
  return object.SerializeTo(*object_);
}

bool CDataBuffer::Equals(float const& value) const {
  return EqualsReal(kFloat32, value);
}
bool CDataBuffer::Equals(double const& value) const {
  return EqualsReal(kFloat64, value);
}

bool CDataBuffer::SerializeTo(IWriteDataStream& stream) const {
  char const* typeName = GetTypeName(type_);
  if (!typeName) return false;
  bool typeWritten = stream.WriteAttribute("type", typeName);
  bool valueWritten = false;
  switch (type_) {
    case kNone:
      return typeWritten;
    case kObject:
      // Without a nested object an empty one is written: the reader needs a
      // "value" to rebuild an Object.
      valueWritten =
          stream.WriteAttribute("value", object_ != nullptr ? static_cast<ISerialize const&>(*object_)
                                                            : static_cast<ISerialize const&>(kEmptyObject));
      break;
    case kBool: {
      bool value = false;
      valueWritten = GetValue(value) && stream.WriteAttribute("value", value);
      break;
    }
    case kInt32: {
      int value = 0;
      valueWritten = GetValue(value) && stream.WriteAttribute("value", value);
      break;
    }
    case kFloat32: {
      float value = 0;
      valueWritten = GetValue(value) && stream.WriteAttribute("value", value);
      break;
    }
    case kFloat64: {
      double value = 0;
      valueWritten = GetValue(value) && stream.WriteAttribute("value", value);
      break;
    }
    case kInt64: {
      long long value = 0;
      valueWritten = GetValue(value) && stream.WriteAttribute("value", value);
      break;
    }
    case kString:
      valueWritten = stream.WriteAttribute("value", reinterpret_cast<char const*>(data_));
      break;
    case kBytes:
      valueWritten = stream.WriteAttribute("value", static_cast<unsigned char const*>(data_),
                                           static_cast<unsigned long>(data_ ? size_ : 0));
      break;
  }
  return typeWritten && valueWritten;
}

bool CDataBuffer::DeSerializeFrom(IReadDataStream const& stream) {
  bool const incremental = stream.IsIncremental();
  int type = type_;
  char* typeName = nullptr;
  if (stream.ReadAttribute("type", typeName)) {
    type = FindTypeName(typeName);
    delete[] typeName;
    if (type < 0) return false;
  } else if (!incremental) {
    return false;
  }
  // In an incremental stream an unchanged value may be left out; that is only
  // acceptable when the buffer already holds a value of this type.
  bool const keepable = incremental && type == type_;

  switch (type) {
    case kNone:
      ReleaseContent();
      return true;

    case kObject: {
      bool const reuse = type_ == kObject && object_;
      // The in-memory object's reader leaves it untouched when it fails, so an
      // existing nested object can read in place.
      std::unique_ptr<CMemDataObject> fresh;
      CMemDataObject* target = object_;
      if (!reuse) {
        fresh = std::make_unique<CMemDataObject>(metadata_);
        target = fresh.get();
      }
      CDeSerializeProbe probe(*target);
      if (!stream.ReadAttribute("value", probe)) return !probe.HasRun() && keepable && reuse;
      if (fresh) {
        ReleaseContent();
        object_ = fresh.release();
      }
      type_ = kObject;
      size_ = kObjectSizeMarker;
      return true;
    }

    case kBool: {
      bool value = false;
      if (stream.ReadAttribute("value", value)) return SetValue(value);
      return keepable && data_;
    }
    case kInt32: {
      int value = 0;
      if (stream.ReadAttribute("value", value)) return SetValue(value);
      return keepable && data_;
    }
    case kFloat32: {
      float value = 0;
      if (stream.ReadAttribute("value", value)) return SetValue(value);
      return keepable && data_;
    }
    case kFloat64: {
      double value = 0;
      if (stream.ReadAttribute("value", value)) return SetValue(value);
      return keepable && data_;
    }
    case kInt64: {
      long long value = 0;
      if (stream.ReadAttribute("value", value)) return SetValue(value);
      return keepable && data_;
    }

    case kString: {
      char* value = nullptr;
      if (!stream.ReadAttribute("value", value)) return keepable;
      SetValue(value);
      delete[] value;
      return true;
    }

    case kBytes: {
      unsigned char* data = nullptr;
      int size = 0;
      if (!stream.ReadAttribute("value", data, size)) return keepable;
      ReleaseContent();
      if (data && size > 0) {
        data_ = data;
        size_ = static_cast<unsigned int>(size);
      } else {
        delete[] data;
      }
      type_ = kBytes;
      return true;
    }
  }
  return false;
}

bool CDataBuffer::WriteValueTo(IWriteDataStream& stream, char const* name) const {
  switch (type_) {
    case kObject: {
      if (!object_) return false;
      CMemDataObjectWriter writer(object_);
      return stream.WriteAttribute(name, writer);
    }
    case kBool: {
      bool value = false;
      return GetValue(value) && stream.WriteAttribute(name, value);
    }
    case kInt32: {
      int value = 0;
      return GetValue(value) && stream.WriteAttribute(name, value);
    }
    case kFloat32: {
      float value = 0;
      return GetValue(value) && stream.WriteAttribute(name, value);
    }
    case kFloat64: {
      double value = 0;
      return GetValue(value) && stream.WriteAttribute(name, value);
    }
    case kInt64: {
      long long value = 0;
      return GetValue(value) && stream.WriteAttribute(name, value);
    }
    case kString:
      return data_ && stream.WriteAttribute(name, reinterpret_cast<char const*>(data_));
    case kBytes:
      return stream.WriteAttribute(name, static_cast<unsigned char const*>(data_),
                                   static_cast<unsigned long>(data_ ? size_ : 0));
    default:
      return false;
  }
}

unsigned long CDataBuffer::ComputeContentSize() const {
  if (type_ == kObject) return 1 + (object_ ? object_ : &kEmptyObject)->ComputeContentSizeInBytes();
  return 9ul + (data_ ? size_ : 0);
}

bool CDataBuffer::WriteContentToBytes(unsigned char* bytes, unsigned long& size, int depth) const {
  bytes[0] = static_cast<unsigned char>(type_);
  if (type_ == kObject) {
    if (depth >= kMaxNestedObjectsDepth) {
      size = 1;
      return false;
    }
    unsigned long nested = 0;
    bool const ok = (object_ ? object_ : &kEmptyObject)->WriteContentToBytes(bytes + 1, nested, depth + 1);
    size = 1 + nested;
    return ok;
  }
  unsigned int length = data_ ? size_ : 0;
  PutLE32(bytes + 1, length);
  PutLE32(bytes + 5, 0);
  if (length) std::memcpy(bytes + 9, data_, length);
  size = 9ul + length;
  return true;
}

bool CDataBuffer::ReadContentFromBytes(unsigned char const* bytes, unsigned long& size, int depth) {
  unsigned long const available = size;
  size = 0;
  if (!bytes || available == 0 || bytes[0] >= kTypeCount) return false;
  EType const type = static_cast<EType>(bytes[0]);

  if (type == kObject) {
    // An Object buffer without a nested object is written as its type byte alone.
    if (available == 1) {
      ReleaseContent();
      type_ = kObject;
      size = 1;
      return true;
    }
    if (depth >= kMaxNestedObjectsDepth) return false;
    auto object = std::make_unique<CMemDataObject>(nullptr);
    unsigned long consumed = available - 1;
    if (!object->ReadContentFromBytes(bytes + 1, consumed, depth + 1)) return false;
    ReleaseContent();
    object_ = object.release();
    type_ = kObject;
    size_ = kObjectSizeMarker;
    size = 1 + consumed;
    return true;
  }

  // Every other type has a 9-byte header; a shorter form is truncated.
  if (available < 9) return false;
  unsigned long const length = GetLE32(bytes + 1);
  if (length > available - 9) return false;
  // A string's bytes end with its terminating zero; without it the value
  // would later be read past its end.
  if (type == kString && length > 0 && bytes[9 + length - 1] != 0) return false;
  ReleaseContent();
  data_ = CopyBlock(bytes + 9, length);
  size_ = static_cast<unsigned int>(length);
  type_ = type;
  size = 9 + length;
  return true;
}

bool CMemDataObjectWriter::SerializeTo(IWriteDataStream& stream) const {
  return object_ && object_->WriteContentTo(stream);
}

}  // namespace Omber::Serialization

OMBER_DEFINE_TYPE_INFO(Omber::Serialization::CDataBuffer, "Serialization::CDataBuffer",
                       "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}");
OMBER_REGISTER_FACTORY(Omber::Serialization::CDataBuffer, Omber::Serialization::CDataBuffer);
