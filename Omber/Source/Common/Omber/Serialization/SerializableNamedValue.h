// A name with a value, stored as "name" (string) and "value" (the typed write
// of the value: int, double, a string, or a nested serialisable object).
//
// TSerializableNamedValue holds its value; the char* form owns a new[] copy of
// its text (null allowed). TSerializableNamedPointer refers to a serialisable
// object it does not own. One thread at a time; not real-time safe.
#pragma once

#include <Omber/Core/CharString.h>
#include <Omber/Serialization/SerializerItems.h>

#include <utility>

namespace Omber::Serialization {

template <class T>
class TSerializableNamedValue : public virtual ISerializable {
 public:
  TSerializableNamedValue() : value_() {}
  TSerializableNamedValue(char const* name, T const& value) : name_(name), value_(value) {}

  char const* GetName() const { return name_; }
  void SetName(char const* name) { name_ = name; }
  T& GetValue() { return value_; }
  T const& GetValue() const { return value_; }
  void SetValue(T const& value) { value_ = value; }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool const name = stream.WriteAttribute("name", name_.GetChar());
    bool const value = Detail::WriteItem(stream, "value", value_);
    return name && value;
  }

  // The AND of the two reads.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    char* name = nullptr;
    bool const nameRead = stream.ReadAttribute("name", name);
    if (nameRead) name_.Attach(name);
    bool const valueRead = Detail::ReadItem(stream, "value", value_);
    return nameRead && valueRead;
  }

 private:
  Core::CCharString name_;
  T value_;
};

// The string form: the value is an owned new[] text or null.
template <>
class TSerializableNamedValue<char*> : public virtual ISerializable {
 public:
  TSerializableNamedValue() = default;
  TSerializableNamedValue(char const* name, char const* value) : name_(name), value_(Duplicate(value)) {}
  TSerializableNamedValue(TSerializableNamedValue const& other)
      : name_(other.name_), value_(Duplicate(other.value_)) {}
  TSerializableNamedValue(TSerializableNamedValue&& other) noexcept
      : name_(std::move(other.name_)), value_(std::exchange(other.value_, nullptr)) {}
  TSerializableNamedValue& operator=(TSerializableNamedValue other) noexcept {
    std::swap(name_, other.name_);
    std::swap(value_, other.value_);
    return *this;
  }
  ~TSerializableNamedValue() override { delete[] value_; }

  char const* GetName() const { return name_; }
  void SetName(char const* name) { name_ = name; }
  char const* GetValue() const { return value_; }
  void SetValue(char const* value) {
    char* copy = Duplicate(value);
    delete[] value_;
    value_ = copy;
  }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool const name = stream.WriteAttribute("name", name_.GetChar());
    bool const value = stream.WriteAttribute("value", static_cast<char const*>(value_));
    return name && value;
  }

  // True when both were read, else the stream's IsIncremental.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    char* name = nullptr;
    bool const nameRead = stream.ReadAttribute("name", name);
    if (nameRead) name_.Attach(name);
    bool const valueRead = Detail::ReadItem(stream, "value", value_);
    return (nameRead && valueRead) || stream.IsIncremental();
  }

 private:
  static char* Duplicate(char const* text) {
    if (!text) return nullptr;
    Core::CCharString copy(text);
    return copy.Copy();
  }

  Core::CCharString name_;
  char* value_ = nullptr;
};

template <class T>
class TSerializableNamedPointer : public virtual ISerializable {
 public:
  TSerializableNamedPointer(char const* name, T* value) : name_(name), value_(value) {}

  char const* GetName() const { return name_; }
  T* GetValue() const { return value_; }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool const name = stream.WriteAttribute("name", name_.GetChar());
    bool const value = value_ && stream.WriteAttribute("value", static_cast<ISerialize const&>(*value_));
    return name && value;
  }

  // True when both were read, else the stream's IsIncremental.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    char* name = nullptr;
    bool const nameRead = stream.ReadAttribute("name", name);
    if (nameRead) name_.Attach(name);
    bool const valueRead = value_ && stream.ReadAttribute("value", static_cast<IDeSerialize&>(*value_));
    return (nameRead && valueRead) || stream.IsIncremental();
  }

 private:
  Core::CCharString name_;
  T* value_;
};

}  // namespace Omber::Serialization
