/*
 * Gives tests of custom properties a countable value and an initialiser factory. Both constructors
 * of the value raise alive and the destructor lowers it, so a test can compare the count before
 * and after its work. The factory's initialisers write their counts back into the factory, and
 * Execute also raises prepared in the value it is given.
 */
#pragma once
// Test helper: a custom property value holding one number, with a count of
// live instances (atomic: values are made and freed on several threads), and
// an initialiser factory that records what it does.

#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>

#include <atomic>
#include <string>
#include <vector>

namespace Omber::DataModel::Testing {

// IDynamicPropertyValue is a virtual base, so static_cast cannot go down from it; CastTo with kId
// is the way back to this type.
class CNumberPropertyValue : public virtual Objects::IDynamicPropertyValue {
 public:
  explicit CNumberPropertyValue(int number = 0) : number(number) { alive.fetch_add(1); }
  // The copy takes over prepared as well as number, so the clone of a value prepared once also
  // reports 1.
  CNumberPropertyValue(const CNumberPropertyValue& other)
      : IDynamicObject(),
        ISerialize(),
        IDeSerialize(),
        ISerializable(),
        ITypeSerializable(),
        IDynamicPropertyValue(),
        number(other.number),
        prepared(other.prepared) {
    alive.fetch_add(1);
  }
  ~CNumberPropertyValue() override { alive.fetch_sub(1); }
  // Compares the text of id, not its address; a null id gives null.
  void* CastTo(const char* id) override { return std::string(id ? id : "") == kId ? this : nullptr; }
  const void* CastTo(const char* id) const override {
    return std::string(id ? id : "") == kId ? this : nullptr;
  }
  IDynamicPropertyValue* Clone() const override { return new CNumberPropertyValue(*this); }
  // prepared takes no part: two values with number 5 are equal even if just one was prepared.
  bool Equals(const IDynamicPropertyValue& other) const override {
    const auto* value = static_cast<const CNumberPropertyValue*>(other.CastTo(kId));
    return value != nullptr && value->number == number;
  }
  const char* GetType() const override { return kId; }
  // Nothing is written or read, so a round trip reports success and leaves number as it was.
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

  // Gives -1 for a value of another type, which cannot be told from a stored -1.
  static int NumberOf(const IDynamicPropertyValue& value) {
    const auto* number = static_cast<const CNumberPropertyValue*>(value.CastTo(kId));
    return number != nullptr ? number->number : -1;
  }

  static constexpr const char* kId = "{5E1A3C2B-0D4F-4A6E-9B81-7C2D3E4F5A60}";
  static inline std::atomic<int> alive{0};
  int number;
  int prepared = 0;
};

// Builds initialisers that count their ConnectTo and Execute calls in the
// factory and mark every value they prepare.
class CCountingInitFactory : public Objects::ICustomPropertyInitFactory {
 public:
  // The new initialiser keeps a reference to this factory, so the factory must outlive it.
  Objects::ICustomPropertyInit* BuildPropertyInit() const override {
    ++built;
    return new CInit(*this);
  }
  // The counters are mutable because BuildPropertyInit is const and initialisers hold the factory
  // as const.
  mutable int built = 0;
  mutable int connected = 0;
  mutable int executed = 0;

 private:
  class CInit : public Objects::ICustomPropertyInit {
   public:
    explicit CInit(const CCountingInitFactory& factory) : factory_(factory) {}
    void ConnectTo(const Objects::IConstCustomPropertyInfo&) override { ++factory_.connected; }
    void Execute(Objects::IDynamicPropertyValue* value) override {
      ++factory_.executed;
      // A value of another type counts in executed but is not marked.
      auto* number = static_cast<CNumberPropertyValue*>(value->CastTo(CNumberPropertyValue::kId));
      if (number != nullptr) ++number->prepared;
    }

   private:
    const CCountingInitFactory& factory_;
  };
};

}  // namespace Omber::DataModel::Testing
