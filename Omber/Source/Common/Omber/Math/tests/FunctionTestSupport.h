#pragma once
// Helpers shared by the function object tests: stores and streams, an incremental view of a stream,
// a curve that counts its live instances, and small curves built from library objects.

#include <Omber/Math/Function.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <functional>
#include <memory>
#include <string>

namespace Omber::Math::Testing {

// A read stream that reports itself incremental (nested streams too) and otherwise forwards to the
// stream it wraps: the form in which an undo snapshot holds only what changed.
class CIncrementalView : public virtual Serialization::IReadDataStream {
 public:
  explicit CIncrementalView(Serialization::IReadDataStream const& inner) : inner_(inner) {}

  bool IsIncremental() const override { return true; }
  bool ReadAttribute(char const* name, bool& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(char const* name, int& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(char const* name, long long& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(char const* name, float& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(char const* name, double& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(char const* name, char*& value) const override {
    return inner_.ReadAttribute(name, value);
  }
  bool ReadAttribute(char const* name, unsigned char*& data, int& size) const override {
    return inner_.ReadAttribute(name, data, size);
  }
  bool ReadAttribute(char const* name, unsigned char*& data, unsigned long& size) const override {
    return inner_.ReadAttribute(name, data, size);
  }
  bool ReadAttribute(char const* name, Serialization::IDeSerialize& object) const override {
    CNested nested(object);
    return inner_.ReadAttribute(name, nested);
  }
  bool ReadBinaryAttribute(char const* name, unsigned char* buffer, unsigned long& size) const override {
    return inner_.ReadBinaryAttribute(name, buffer, size);
  }
  Containers::IConstNamedAttributes const* GetReadMetadata() const override {
    return inner_.GetReadMetadata();
  }

 private:
  class CNested : public virtual Serialization::IDeSerialize {
   public:
    explicit CNested(Serialization::IDeSerialize& object) : object_(object) {}
    bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
      CIncrementalView view(stream);
      return object_.DeSerializeFrom(view);
    }

   private:
    Serialization::IDeSerialize& object_;
  };

  Serialization::IReadDataStream const& inner_;
};

// A nested object whose content is written by a function: builds hand-made stored forms.
class CNestedWriter : public virtual Serialization::ISerialize {
 public:
  explicit CNestedWriter(std::function<bool(Serialization::IWriteDataStream&)> write)
      : write_(std::move(write)) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return write_(stream); }

 private:
  std::function<bool(Serialization::IWriteDataStream&)> write_;
};

// Writes `object` as a typed object under "function" into an XML data object, prints it, loads the
// text into a new XML data object and rebuilds the object from its type id through the registry.
// Null when it could not be rebuilt. `text`, when given, receives the XML text.
template <class I>
std::unique_ptr<I> RoundTripXml(I const& object, std::string* text = nullptr) {
  Serialization::CXmlDataObject written("Root", Serialization::CXmlBaseDataObject::kXmlTypedElements);
  Serialization::CTypeSerializer serializer(&object);
  if (!written.WriteAttribute("function", serializer)) return nullptr;
  char* printed = nullptr;
  if (!written.SaveToString(printed)) return nullptr;
  std::unique_ptr<char[]> owned(printed);
  if (text) *text = printed;

  Serialization::CXmlDataObject loaded("Root", Serialization::CXmlBaseDataObject::kXmlTypedElements);
  if (!loaded.LoadFromString(printed)) return nullptr;
  I* rebuilt = nullptr;
  Serialization::TRuntimeDeSerializer<I> reader(&rebuilt);
  if (!loaded.ReadAttribute("function", reader)) {
    delete rebuilt;
    return nullptr;
  }
  return std::unique_ptr<I>(rebuilt);
}

// A curve f(x) = slope * x that counts its live instances, registered with its own type id so that
// it can be stored and rebuilt. Stored form: "slope" (double).
class CCountedFunction : public virtual IFunction {
 public:
  explicit CCountedFunction(double slope = 1.0) : slope_(slope) { ++s_live; }
  CCountedFunction(CCountedFunction const& other) : slope_(other.slope_) { ++s_live; }
  ~CCountedFunction() override { --s_live; }

  double f(double x) const override { return slope_ * x; }
  IFunction* Clone() const override { return new CCountedFunction(*this); }
  char const* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return stream.WriteAttribute("slope", slope_);
  }
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    return stream.ReadAttribute("slope", slope_) || stream.IsIncremental();
  }
  double GetSlope() const { return slope_; }

  static int Live() { return s_live; }

 private:
  double slope_;
  static inline int s_live = 0;
};

inline constexpr char kCountedFunctionTypeId[] = "{5E0C8F51-7A31-4C7B-9E2D-0B6A1D4F3C21}";

// f(x) = a * x + b, built from library objects as a combination (stored by type ids only).
std::unique_ptr<IFunction> Linear(double a, double b);

// The XML text of `object` written as a typed object under "function".
std::string StoredText(Serialization::ITypeSerializable const& object);

}  // namespace Omber::Math::Testing

OMBER_DECLARE_TYPE_INFO(Omber::Math::Testing::CCountedFunction);
