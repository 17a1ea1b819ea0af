#pragma once
// TOwningCharHashMap: a string-keyed map (CharHashMap) that owns its values,
// which are objects made with new: replacing, removing or clearing an entry
// deletes its value, and so does the map's destruction. The skin parser keeps
// its tag handlers, definitions and templates in such maps.
//
// Thread safety: none; one thread at a time. Not real-time safe.

#include <Omber/CoreUtilities/CharHashMap.h>

#include <memory>

namespace Omber::AppEngine {

template <class V>
class TOwningCharHashMap : public CoreUtilities::CharHashMap<V*> {
 public:
  TOwningCharHashMap() = default;
  ~TOwningCharHashMap() { DeleteAll(); }

  // The value of `key`, still owned by the map, or null.
  V* Find(char const* key) const {
    if (!key) return nullptr;
    auto const found = this->find(key);
    return found == this->end() ? nullptr : found->second;
  }
  // Takes ownership of `value`; an entry already there is deleted first. A
  // null or empty key deletes `value` and gives false.
  bool Replace(char const* key, V* value) {
    std::unique_ptr<V> owned(value);
    if (!key || !*key) return false;
    Remove(key);
    this->Insert(key, owned.release());
    return true;
  }
  // Takes ownership of `value` unless `key` is taken (or null or empty): then
  // `value` is deleted and the result is false.
  bool Add(char const* key, V* value) {
    std::unique_ptr<V> owned(value);
    if (!key || !*key || this->count(key) != 0) return false;
    this->Insert(key, owned.release());
    return true;
  }
  // Removes the entry and hands its value to the caller (null when absent).
  V* Detach(char const* key) {
    if (!key) return nullptr;
    auto const found = this->find(key);
    if (found == this->end()) return nullptr;
    V* value = found->second;
    this->Erase(found);
    return value;
  }
  void Remove(char const* key) { delete Detach(key); }
  void DeleteAll() {
    for (auto& entry : *this) delete entry.second;
    this->Clear();
  }
};

}  // namespace Omber::AppEngine
