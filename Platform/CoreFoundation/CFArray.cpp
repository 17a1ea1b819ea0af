/*
 * Stores pointers in a vector inside a CF object, with one flag per array that tells whether the
 * values are CF objects it holds references to. The flag is set at creation, before any value goes
 * in, and append, comparison and destruction all follow it. Changing it later would unbalance the
 * retain counts.
 */
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <vector>

struct __CFArray : pf::cf::Object {
  __CFArray() : Object(pf::cf::kArrayTypeID) {}
  ~__CFArray() override {
    if (retains)
      for (const void* value : values) CFRelease(value);
  }
  // Same count and, item by item, equal Core Foundation objects (plain
  // pointers, held without callbacks, compare as pointers).
  bool Equals(const Object& other) const override {
    // The cast relies on CFEqual having compared the type IDs first.
    const auto& array = static_cast<const __CFArray&>(other);
    if (values.size() != array.values.size()) return false;
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i] == array.values[i]) continue;
      // Different pointers can be equal only when both arrays hold CF objects; CFEqual must not be
      // given a plain pointer.
      if (!retains || !array.retains || !CFEqual(values[i], array.values[i])) return false;
    }
    return true;
  }
  // Equal arrays have equal counts, so they hash alike; different arrays of the same length
  // collide.
  CFHashCode Hash() const override { return static_cast<CFHashCode>(values.size()); }
  std::vector<const void*> values;
  bool retains = true;
};

extern "C" {

// Only whether a callbacks pointer is null matters; the contents are not read.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0};

CFTypeID CFArrayGetTypeID(void) {
  return pf::cf::kArrayTypeID;
}

// Without callbacks the values are kept as they are, not retained: they need
// not be CF objects (the screens array holds an Objective-C object).
CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  if (numValues < 0 || (numValues > 0 && !values)) return nullptr;
  auto* array = new __CFArray;
  array->retains = callBacks != nullptr;
  array->values.reserve(static_cast<size_t>(numValues));
  for (CFIndex i = 0; i < numValues; ++i)
    array->values.push_back(array->retains ? CFRetain(values[i]) : values[i]);
  return array;
}

CFIndex CFArrayGetCount(CFArrayRef array) {
  return array ? static_cast<CFIndex>(array->values.size()) : 0;
}

// The value is not retained for the caller, who must retain it to keep it beyond the array's life.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  if (!array || index < 0 || index >= CFArrayGetCount(array)) return nullptr;
  return array->values[static_cast<size_t>(index)];
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks) {
  auto* array = new __CFArray;
  array->retains = callBacks != nullptr;
  if (capacity > 0) array->values.reserve(static_cast<size_t>(capacity));
  return array;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
  if (!array) return;
  // CFRetain returns its argument, so the same pointer is stored either way.
  array->values.push_back(array->retains ? CFRetain(value) : value);
}
}
