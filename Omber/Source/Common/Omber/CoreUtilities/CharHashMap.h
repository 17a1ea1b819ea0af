#pragma once
// String-keyed hash maps: a Boost unordered_map from C-string keys to values, hashed with 32-bit
// FNV-1a and compared byte for byte. The map owns a new[] copy of every key, so callers may free
// or reuse their key strings right after a call. Values are stored as given and never deleted or
// freed by the map: the map's owner does that.
//
// Iteration follows the hash table (bucket chains): it is neither insertion order nor sorted, and
// it is stable only while the map is not modified. Nothing may rely on it.
//
// Thread safety: none. A map is used by one thread at a time, or only read by several threads once
// it is no longer written. Nothing here allocates unless a key is inserted.

#include <Omber/CoreUtilities/CharUtils.h>

#include <boost/unordered_map.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Omber::CoreUtilities {

// 32-bit FNV-1a over the bytes of `text` up to its terminating zero; "" (and null) hash to the
// offset basis 0x811C9DC5.
constexpr std::uint32_t HashFNV1a(char const* text) noexcept {
  std::uint32_t hash = 2166136261u;
  if (text != nullptr) {
    for (; *text != '\0'; ++text) {
      hash ^= static_cast<unsigned char>(*text);
      hash *= 16777619u;
    }
  }
  return hash;
}

// Key equality of the string-keyed maps: byte comparison of two C strings.
struct CCharEquals {
  bool operator()(char const* a, char const* b) const noexcept { return std::strcmp(a, b) == 0; }
};

}  // namespace Omber::CoreUtilities

namespace boost {
// The framework's key hash, named as the hasher of every string-keyed map.
template <>
struct hash<char*> {
  std::size_t operator()(char const* key) const noexcept { return Omber::CoreUtilities::HashFNV1a(key); }
};
}  // namespace boost

namespace Omber::CoreUtilities {

template <class V>
using CharHashMapType = boost::unordered_map<char const*, V, boost::hash<char*>, CCharEquals>;

// The Boost map M with key ownership added. Lookups (find, count, at), iteration, size, emptiness
// and bucket operations are M's own. The operations of M that would add or drop keys without
// copying or freeing them are hidden; keys go in through Insert and out through Erase or Clear.
// A map cannot be copied or moved: it owns its key copies.
template <class V, class M = CharHashMapType<V>>
class CharHashMapBase : public M {
 public:
  using typename M::const_iterator;
  using typename M::iterator;
  using typename M::size_type;

  CharHashMapBase() = default;
  // A map with at least `bucketCount` buckets (Boost rounds up to its next prime count).
  explicit CharHashMapBase(size_type bucketCount) : M(bucketCount) {}
  CharHashMapBase(CharHashMapBase const&) = delete;
  CharHashMapBase& operator=(CharHashMapBase const&) = delete;

  // Frees every key copy; the values are left to the owner.
  ~CharHashMapBase() { FreeKeys(); }

  // Inserts (copy of `key`, `value`). A null or empty key inserts nothing and gives (end(), false).
  // When the key is present the map is unchanged and the result is (that entry, false).
  std::pair<iterator, bool> Insert(char const* key, V const& value) {
    if (CharUtils::IsEmpty(key)) return {this->end(), false};
    char* const copy = CharUtils::Duplicate(key);
    std::pair<iterator, bool> result;
    try {
      result = M::emplace(copy, value);
    } catch (...) {
      delete[] copy;
      throw;
    }
    if (!result.second) delete[] copy;
    return result;
  }

  // Removes the entry of `key` and frees its key copy; the value is not touched. A null or absent
  // key does nothing and gives end().
  iterator Erase(char const* key) {
    if (key == nullptr) return this->end();
    iterator const found = this->find(key);
    if (found == this->end()) return found;
    return Erase(found);
  }

  // Removes the entry at `position` (which must be valid) and frees its key copy.
  iterator Erase(const_iterator position) {
    char const* const key = position->first;
    iterator const next = M::erase(position);
    delete[] key;
    return next;
  }

  // Removes every entry and frees every key copy; the values are not touched.
  void Clear() noexcept {
    FreeKeys();
    M::clear();
  }

 private:
  void FreeKeys() noexcept {
    for (auto& entry : *this) delete[] entry.first;
  }

  using M::clear;
  using M::emplace;
  using M::emplace_hint;
  using M::erase;
  using M::erase_return_void;
  using M::extract;
  using M::insert;
  using M::insert_or_assign;
  using M::merge;
  using M::operator[];
  using M::quick_erase;
  using M::swap;
  using M::try_emplace;
};

// The string-keyed map of the framework, on the default Boost map type.
template <class V>
class CharHashMap : public CharHashMapBase<V, CharHashMapType<V>> {
 public:
  using CharHashMapBase<V, CharHashMapType<V>>::CharHashMapBase;
};

}  // namespace Omber::CoreUtilities
