#include <Platform/CoreFoundation/CFDictionary.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <utility>
#include <vector>

struct __CFDictionary : pf::cf::Object {
  __CFDictionary() : Object(pf::cf::kDictionaryTypeID) {}
  ~__CFDictionary() override {
    for (auto& entry : entries) {
      CFRelease(entry.first);
      CFRelease(entry.second);
    }
  }
  // Linear search: the dictionaries of this system hold a handful of keys.
  long Find(const void* key) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (CFEqual(entries[i].first, key)) return static_cast<long>(i);
    return -1;
  }
  // The same keys, each with an equal value.
  bool Equals(const Object& other) const override {
    const auto& dict = static_cast<const __CFDictionary&>(other);
    if (entries.size() != dict.entries.size()) return false;
    for (const auto& entry : entries) {
      const long index = dict.Find(entry.first);
      if (index < 0 || !CFEqual(entry.second, dict.entries[static_cast<size_t>(index)].second)) return false;
    }
    return true;
  }
  CFHashCode Hash() const override { return static_cast<CFHashCode>(entries.size()); }
  std::vector<std::pair<const void*, const void*>> entries;
};

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0};

CFTypeID CFDictionaryGetTypeID(void) {
  return pf::cf::kDictionaryTypeID;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*) {
  return new __CFDictionary;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dict) {
  return dict ? static_cast<CFIndex>(dict->entries.size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key) {
  if (!dict || !key) return nullptr;
  const long index = dict->Find(key);
  return index < 0 ? nullptr : dict->entries[static_cast<size_t>(index)].second;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key) {
  return dict && key && dict->Find(key) >= 0;
}

void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value) {
  if (!dict || !key || !value) return;
  CFRetain(value);
  const long index = dict->Find(key);
  if (index >= 0) {
    CFRelease(dict->entries[static_cast<size_t>(index)].second);
    dict->entries[static_cast<size_t>(index)].second = value;
    return;
  }
  dict->entries.emplace_back(CFRetain(key), value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key) {
  if (!dict || !key) return;
  const long index = dict->Find(key);
  if (index < 0) return;
  CFRelease(dict->entries[static_cast<size_t>(index)].first);
  CFRelease(dict->entries[static_cast<size_t>(index)].second);
  dict->entries.erase(dict->entries.begin() + index);
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values) {
  if (!dict) return;
  for (size_t i = 0; i < dict->entries.size(); ++i) {
    if (keys) keys[i] = dict->entries[i].first;
    if (values) values[i] = dict->entries[i].second;
  }
}
}
