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
  TSerializableNamedValue() : m_value() {}
  TSerializableNamedValue(char const* name, T const& value) : m_name(name), m_value(value) {}

  char const* GetName() const { return m_name; }
  void SetName(char const* name) { m_name = name; }
  T& GetValue() { return m_value; }
  T const& GetValue() const { return m_value; }
  void SetValue(T const& value) { m_value = value; }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool const name = stream.WriteAttribute("name", m_name.GetChar());
    bool const value = Detail::WriteItem(stream, "value", m_value);
    return name && value;
  }

  // The AND of the two reads.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    char* name = nullptr;
    bool const nameRead = stream.ReadAttribute("name", name);
    if (nameRead) m_name.Attach(name);
    bool const valueRead = Detail::ReadItem(stream, "value", m_value);
    return nameRead && valueRead;
  }

 private:
  Core::CCharString m_name;
  T m_value;
};

// The string form: the value is an owned new[] text or null.
template <>
class TSerializableNamedValue<char*> : public virtual ISerializable {
 public:
  TSerializableNamedValue() = default;
  TSerializableNamedValue(char const* name, char const* value) : m_name(name), m_value(Duplicate(value)) {}
  TSerializableNamedValue(TSerializableNamedValue const& other)
      : m_name(other.m_name), m_value(Duplicate(other.m_value)) {}
  TSerializableNamedValue(TSerializableNamedValue&& other) noexcept
      : m_name(std::move(other.m_name)), m_value(std::exchange(other.m_value, nullptr)) {}
  TSerializableNamedValue& operator=(TSerializableNamedValue other) noexcept {
    std::swap(m_name, other.m_name);
    std::swap(m_value, other.m_value);
    return *this;
  }
  ~TSerializableNamedValue() override { delete[] m_value; }

  char const* GetName() const { return m_name; }
  void SetName(char const* name) { m_name = name; }
  char const* GetValue() const { return m_value; }
  void SetValue(char const* value) {
    char* copy = Duplicate(value);
    delete[] m_value;
    m_value = copy;
  }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool const name = stream.WriteAttribute("name", m_name.GetChar());
    bool const value = stream.WriteAttribute("value", static_cast<char const*>(m_value));
    return name && value;
  }

  // True when both were read, else the stream's IsIncremental.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    char* name = nullptr;
    bool const nameRead = stream.ReadAttribute("name", name);
    if (nameRead) m_name.Attach(name);
    bool const valueRead = Detail::ReadItem(stream, "value", m_value);
    return (nameRead && valueRead) || stream.IsIncremental();
  }

 private:
  static char* Duplicate(char const* text) {
    if (!text) return nullptr;
    Core::CCharString copy(text);
    return copy.Copy();
  }

  Core::CCharString m_name;
  char* m_value = nullptr;
};

template <class T>
class TSerializableNamedPointer : public virtual ISerializable {
 public:
  TSerializableNamedPointer(char const* name, T* value) : m_name(name), m_value(value) {}

  char const* GetName() const { return m_name; }
  T* GetValue() const { return m_value; }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool const name = stream.WriteAttribute("name", m_name.GetChar());
    bool const value = m_value && stream.WriteAttribute("value", static_cast<ISerialize const&>(*m_value));
    return name && value;
  }

  // True when both were read, else the stream's IsIncremental.
  bool DeSerializeFrom(IReadDataStream const& stream) override {
    char* name = nullptr;
    bool const nameRead = stream.ReadAttribute("name", name);
    if (nameRead) m_name.Attach(name);
    bool const valueRead = m_value && stream.ReadAttribute("value", static_cast<IDeSerialize&>(*m_value));
    return (nameRead && valueRead) || stream.IsIncremental();
  }

 private:
  Core::CCharString m_name;
  T* m_value;
};

}  // namespace Omber::Serialization
