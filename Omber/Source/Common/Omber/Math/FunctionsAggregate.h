#pragma once
// TNFunctionsAggregate<IFunction>: N curves held in one list, with one ownership flag for all
// entries. An entry may be empty (null). Two kinds of aggregate exist:
//   CFunctionsComposition  (FunctionsComposition.h)  chains the entries, entry 0 applied first;
//   TFunctionsOperation    (FunctionsOperation.h)    folds their values with +, -, * or /.
// The data model's multiple links keep an operation and fill it with one curve per linked object.
//
// Entries: an owned entry is deleted when it is replaced, dropped by SetCount, cleaned or when the
// aggregate is destroyed; an entry that is not owned is never deleted. A copy (and Clone) owns
// clones of the entries (an empty entry stays empty).
//
// Capacity follows the growable array's step rule with a step of 1: growing past the capacity
// takes the larger of capacity + 1 and the count; shrinking below capacity - 1 shrinks to the count.
//
// Stored form: "functions", a nested list with the item name "item": "itemCount" (int), then
// "item0", "item1", ... each a typed object (an empty entry as a typed object whose null flag is
// set). Reading (DeSerializeFrom):
//   - the count sets the length; on a full stream every item must be read, on an incremental stream
//     a missing item leaves its entry as it was;
//   - an item of the same type as an owned entry reads in place, another type builds a new entry, a
//     stored null empties the entry;
//   - afterwards the aggregate owns its entries (a kept entry that it did not own is cloned);
//   - when the list cannot be read, objects built on the way are deleted, and the aggregate is
//     emptied on a full stream or left unchanged on an incremental one; the result is then the
//     stream's IsIncremental.
//
// Threads: f is real-time safe when the entries are; SetCount, SetFunctionAt, Clean and the stream
// operations allocate or free and must not overlap with evaluation. No locking.

#include <Omber/Containers/Vector.h>
#include <Omber/Core/DynamicVector.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Math/Function.h>
#include <Omber/Math/FunctionParts.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/TypeSerializer.h>

#include <cstdio>
#include <vector>

namespace Omber::Math {

template <class T>
class TNFunctionsAggregate;

template <>
class TNFunctionsAggregate<IFunction> : public virtual IFunction, public virtual Containers::ICount {
 public:
  // `count` empty entries (a negative count gives none), capacity equal to the count.
  explicit TNFunctionsAggregate(int count = 0, Core::EOwnership ownership = Core::kNotOwned)
      : m_functions(count > 0 ? count : 0), m_ownership(Normalize(ownership)) {}

  TNFunctionsAggregate(TNFunctionsAggregate const& other)
      : m_functions(other.GetCount()), m_ownership(Core::kOwned) {
    for (int i = 0; i < other.GetCount(); ++i) {
      IFunction const* entry = other.m_functions[i];
      m_functions[i] = entry != nullptr ? entry->Clone() : nullptr;
    }
  }
  TNFunctionsAggregate& operator=(TNFunctionsAggregate const&) = delete;

  ~TNFunctionsAggregate() override { Clean(); }

  int GetCount() const override { return m_functions.GetCount(); }

  // Entries from `count` upwards are deleted (when owned) and dropped; entries added at the end are
  // empty. A negative count counts as 0.
  virtual void SetCount(int count) {
    if (count < 0) count = 0;
    int const current = GetCount();
    if (count == current) return;
    for (int i = count; i < current; ++i) {
      DeleteIfOwned(m_functions[i]);
      m_functions[i] = nullptr;
    }
    m_functions.SetCount(count, true);
    // Slots beyond the old count may hold stale pointers when the buffer was kept.
    for (int i = current; i < count; ++i) m_functions[i] = nullptr;
  }

  // A copy of the aggregate, of the object's own class, owning clones of the entries.
  virtual TNFunctionsAggregate* CloneFunctionsAggregate() const = 0;
  IFunction* Clone() const override { return CloneFunctionsAggregate(); }

  // The entry at `index` (below GetCount()), or null when it is empty.
  IFunction const* GetFunctionAt(int index) const { return m_functions[index]; }

  // Replaces the entry at `index` (nothing happens beyond the count); the previous function is
  // deleted when the entries are owned and it is not the new one.
  void SetFunctionAt(int index, IFunction const* function) {
    if (index < 0 || index >= GetCount()) return;
    if (m_functions[index] != function) DeleteIfOwned(m_functions[index]);
    m_functions[index] = function;
  }

  Core::EOwnership GetOwnership() const { return m_ownership; }
  void SetOwnership(Core::EOwnership ownership) { m_ownership = Normalize(ownership); }

  // Deletes every entry when owned and leaves no entry; the ownership flag is kept.
  void Clean() {
    for (int i = 0; i < GetCount(); ++i) {
      DeleteIfOwned(m_functions[i]);
      m_functions[i] = nullptr;
    }
    m_functions.SetCount(0, true);
  }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    CListWriter writer(*this);
    return stream.WriteAttribute("functions", writer);
  }

  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 protected:
  Core::TDynamicVector<IFunction const*> m_functions;
  Core::EOwnership m_ownership;

 private:
  static Core::EOwnership Normalize(Core::EOwnership ownership) {
    return ownership == Core::kOwned ? Core::kOwned : Core::kNotOwned;
  }
  void DeleteIfOwned(IFunction const* function) const {
    if (m_ownership == Core::kOwned) delete function;
  }

  static void ItemKey(char (&key)[24], int index) { std::snprintf(key, sizeof key, "item%d", index); }

  class CListWriter : public virtual Serialization::ISerialize {
   public:
    explicit CListWriter(TNFunctionsAggregate const& aggregate) : m_aggregate(aggregate) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
      int const count = m_aggregate.GetCount();
      bool result = stream.WriteAttribute("itemCount", count);
      for (int i = 0; i < count; ++i) {
        char key[24];
        ItemKey(key, i);
        result = FunctionParts::WritePart(stream, key, m_aggregate.GetFunctionAt(i)) && result;
      }
      return result;
    }

   private:
    TNFunctionsAggregate const& m_aggregate;
  };

  // The working list of a reading: one candidate per item (the entry itself when owned, or a
  // newly built function) and whether the item was stored as null.
  struct SCandidate {
    IFunction* function = nullptr;
    bool storedNull = false;
  };

  class CListReader;
};

// Reads the nested list into the candidates.
class TNFunctionsAggregate<IFunction>::CListReader : public virtual Serialization::IDeSerialize {
 public:
  explicit CListReader(std::vector<SCandidate>& candidates) : m_candidates(candidates) {}

  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    bool const incremental = stream.IsIncremental();
    int count = 0;
    char key[24];
    if (!FunctionParts::ReadListCount(stream, "itemCount", "item", static_cast<int>(m_candidates.size()),
                                      count))
      return false;
    m_candidates.resize(static_cast<std::size_t>(count));

    for (int i = 0; i < count; ++i) {
      ItemKey(key, i);
      SCandidate& candidate = m_candidates[static_cast<std::size_t>(i)];
      IFunction* function = candidate.function;
      Serialization::TRuntimeDeSerializer<IFunction> reader(&function);
      FunctionParts::CPresence presence(&reader);
      bool const read = stream.ReadAttribute(key, presence);
      // A new object whose content failed is deleted by the reader; what is left is the candidate,
      // a new function, or null for a stored null (or a failed build).
      if (read && function == nullptr) candidate.storedNull = true;
      candidate.function = function;
      if (!read && (presence.present || !incremental)) return false;
    }
    return true;
  }

 private:
  std::vector<SCandidate>& m_candidates;
};

inline bool TNFunctionsAggregate<IFunction>::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  bool const incremental = stream.IsIncremental();
  if (m_ownership != Core::kOwned && incremental) {
    // An incremental update never changes an entry the aggregate does not own: it works on clones,
    // which the aggregate then owns.
    for (int i = 0; i < GetCount(); ++i)
      if (m_functions[i] != nullptr) m_functions[i] = m_functions[i]->Clone();
    m_ownership = Core::kOwned;
  }
  bool const owned = m_ownership == Core::kOwned;
  int const previousCount = GetCount();

  std::vector<SCandidate> candidates(static_cast<std::size_t>(previousCount));
  if (owned)
    for (int i = 0; i < previousCount; ++i)
      candidates[static_cast<std::size_t>(i)].function = const_cast<IFunction*>(m_functions[i]);

  CListReader reader(candidates);
  if (!stream.ReadAttribute("functions", reader)) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      IFunction* function = candidates[i].function;
      bool const isEntry =
          static_cast<int>(i) < previousCount && function == m_functions[static_cast<int>(i)];
      if (function != nullptr && !isEntry) delete function;
    }
    if (!incremental) Clean();
    return incremental;
  }

  int const count = static_cast<int>(candidates.size());
  SetCount(count);  // deletes the owned entries from the new length upwards
  for (int i = 0; i < count; ++i) {
    SCandidate const& candidate = candidates[static_cast<std::size_t>(i)];
    IFunction const* entry = m_functions[i];
    if (candidate.function != nullptr) {
      if (owned && entry != nullptr && entry != candidate.function) delete entry;
      m_functions[i] = candidate.function;
    } else if (candidate.storedNull) {
      if (owned) delete entry;
      m_functions[i] = nullptr;
    } else if (!owned && entry != nullptr) {
      // Kept, but owned from now on: keep a copy of the caller's function instead.
      m_functions[i] = entry->Clone();
    }
  }
  m_ownership = Core::kOwned;
  return true;
}

}  // namespace Omber::Math
