/*
 * Maps CF object keys to CF object values behind the C dictionary calls. The pairs stand in a
 * vector that keeps their order, and a hash index beside it gives each pair's position; Append and
 * Erase change the two together. A stored pair holds one reference on its key and one on its
 * value, which removal or the destructor gives back. Lookups hand out the stored pointers without
 * an added reference.
 */
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Platform/CoreFoundation/CFObject.h>

#include <unordered_map>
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
  // Found by the key's hash (equal keys hash alike), so that a dictionary of many keys, such as
  // one a property list from outside spells, is built in time linear in its keys.
  long Find(const void* key) const {
    const auto range = index.equal_range(CFHash(key));
    for (auto it = range.first; it != range.second; ++it)
      if (CFEqual(entries[it->second].first, key)) return static_cast<long>(it->second);
    return -1;
  }
  void Append(const void* key, const void* value) {
    // Taken before the entry is added, so the current size is the position it is about to get.
    index.emplace(CFHash(key), entries.size());
    entries.emplace_back(key, value);
  }
  // Positions behind the erased entry move down by one, so the index is rebuilt: with entries A,
  // B, C, erasing 0 puts B at 0 and C at 1. The references of the erased pair are the caller's to
  // release.
  void Erase(size_t at) {
    entries.erase(entries.begin() + static_cast<long>(at));
    index.clear();
    for (size_t i = 0; i < entries.size(); ++i) index.emplace(CFHash(entries[i].first), i);
  }
  // The same keys, each with an equal value.
  bool Equals(const Object& other) const override {
    const auto& dict = static_cast<const __CFDictionary&>(other);
    // Keys are unique within a dictionary, so equal counts plus each key found on the other side
    // means the same key set.
    if (entries.size() != dict.entries.size()) return false;
    for (const auto& entry : entries) {
      const long index = dict.Find(entry.first);
      if (index < 0 || !CFEqual(entry.second, dict.entries[static_cast<size_t>(index)].second)) return false;
    }
    return true;
  }
  // Equal dictionaries may hold their keys in different orders, so only the count goes into the
  // hash.
  CFHashCode Hash() const override { return static_cast<CFHashCode>(entries.size()); }
  // In the order they were set.
  std::vector<std::pair<const void*, const void*>> entries;
  std::unordered_multimap<CFHashCode, size_t> index;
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
  // The new value is retained before the old one is released, since both may be the same object
  // with its last reference held here. On replacement the stored key and its position stay as they
  // are.
  CFRetain(value);
  const long index = dict->Find(key);
  if (index >= 0) {
    CFRelease(dict->entries[static_cast<size_t>(index)].second);
    dict->entries[static_cast<size_t>(index)].second = value;
    return;
  }
  dict->Append(CFRetain(key), value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key) {
  if (!dict || !key) return;
  const long index = dict->Find(key);
  if (index < 0) return;
  CFRelease(dict->entries[static_cast<size_t>(index)].first);
  CFRelease(dict->entries[static_cast<size_t>(index)].second);
  dict->Erase(static_cast<size_t>(index));
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values) {
  if (!dict) return;
  for (size_t i = 0; i < dict->entries.size(); ++i) {
    if (keys) keys[i] = dict->entries[i].first;
    if (values) values[i] = dict->entries[i].second;
  }
}
}
