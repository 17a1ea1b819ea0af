/*
 * Implements boolean and number objects. Creation widens integer types to int64_t and floating
 * types to double, so of the original type only whether it was floating is kept. Reading converts
 * to the requested type, stores the result and returns whether the conversion kept the value.
 */
#include <Platform/CoreFoundation/CFNumber.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <cmath>
#include <cstdint>
#include <cstring>

struct __CFNumber : pf::cf::Object {
  __CFNumber() : Object(pf::cf::kNumberTypeID) {}
  bool Equals(const Object& other) const override {
    const auto& o = static_cast<const __CFNumber&>(other);
    // Two integers are compared as int64_t because a double cannot tell 9007199254740993 from
    // 9007199254740992. Mixed kinds go through double, so integer 2 equals 2.0.
    return isFloat || o.isFloat ? AsDouble() == o.AsDouble() : integer == o.integer;
  }
  // Integer 2 and float 2.0 are equal and both hash to 2. 2.5 also gives 2, a collision that
  // Equals settles.
  CFHashCode Hash() const override {
    return static_cast<CFHashCode>(isFloat ? static_cast<int64_t>(real) : integer);
  }
  double AsDouble() const { return isFloat ? real : static_cast<double>(integer); }
  bool isFloat = false;
  int64_t integer = 0;
  double real = 0.0;
};

struct __CFBoolean : pf::cf::Object {
  explicit __CFBoolean(bool v) : Object(pf::cf::kBooleanTypeID, true), value(v) {}
  const bool value;
};

namespace {
// Constant objects, never destroyed.
const __CFBoolean* const gTrue = new __CFBoolean(true);
const __CFBoolean* const gFalse = new __CFBoolean(false);
}  // namespace

extern "C" {

// Within one source file such objects are initialised from top to bottom, so gTrue and gFalse must
// stay above.
const CFBooleanRef kCFBooleanTrue = gTrue;
const CFBooleanRef kCFBooleanFalse = gFalse;

CFTypeID CFBooleanGetTypeID(void) {
  return pf::cf::kBooleanTypeID;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  return boolean && boolean->value;
}

CFTypeID CFNumberGetTypeID(void) {
  return pf::cf::kNumberTypeID;
}
}

namespace {

// Copying the bytes puts no alignment demand on the caller's pointer.
template <class T>
T Read(const void* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The converted value is written even when it is not exact, and the result tells which it was:
// integer 300 read as int8_t writes 44 and returns false, and 2.5 read as int32_t writes 2 and
// returns false.
template <class T>
bool WriteInteger(const __CFNumber& n, void* p) {
  const double wide = n.AsDouble();
  T value = n.isFloat ? static_cast<T>(std::trunc(wide)) : static_cast<T>(n.integer);
  std::memcpy(p, &value, sizeof value);
  return n.isFloat ? static_cast<double>(value) == wide : static_cast<int64_t>(value) == n.integer;
}

}  // namespace

extern "C" {

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  if (!valuePtr) return nullptr;
  auto* number = new __CFNumber;
  switch (theType) {
    case kCFNumberSInt8Type:
      number->integer = Read<int8_t>(valuePtr);
      break;
    case kCFNumberSInt16Type:
      number->integer = Read<int16_t>(valuePtr);
      break;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      number->integer = Read<int32_t>(valuePtr);
      break;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
      number->integer = Read<int64_t>(valuePtr);
      break;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      number->isFloat = true;
      number->real = Read<float>(valuePtr);
      break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
      number->isFloat = true;
      number->real = Read<double>(valuePtr);
      break;
    default:
      delete number;
      return nullptr;
  }
  return number;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  if (!number || !valuePtr) return false;
  switch (theType) {
    case kCFNumberSInt8Type:
      return WriteInteger<int8_t>(*number, valuePtr);
    case kCFNumberSInt16Type:
      return WriteInteger<int16_t>(*number, valuePtr);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return WriteInteger<int32_t>(*number, valuePtr);
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
      return WriteInteger<int64_t>(*number, valuePtr);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
      const float value = static_cast<float>(number->AsDouble());
      std::memcpy(valuePtr, &value, sizeof value);
      // 0.5 survives the trip through float and gives true; 0.1 held as a double does not and
      // gives false, although the rounded value has been written.
      return static_cast<double>(value) == number->AsDouble();
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: {
      const double value = number->AsDouble();
      std::memcpy(valuePtr, &value, sizeof value);
      // A large integer can lose digits: 9007199254740993 becomes 9007199254740992 and the call
      // returns false.
      return number->isFloat || static_cast<int64_t>(value) == number->integer;
    }
    default:
      return false;
  }
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  return number && number->isFloat;
}
}
