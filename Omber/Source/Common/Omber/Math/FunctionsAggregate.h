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
      : functions_(count > 0 ? count : 0), ownership_(Normalize(ownership)) {}

  TNFunctionsAggregate(TNFunctionsAggregate const& other)
      : functions_(other.GetCount()), ownership_(Core::kOwned) {
    for (int i = 0; i < other.GetCount(); ++i) {
      IFunction const* entry = other.functions_[i];
      functions_[i] = entry != nullptr ? entry->Clone() : nullptr;
    }
  }
  TNFunctionsAggregate& operator=(TNFunctionsAggregate const&) = delete;

  ~TNFunctionsAggregate() override { Clean(); }

  int GetCount() const override { return functions_.GetCount(); }

  // Entries from `count` upwards are deleted (when owned) and dropped; entries added at the end are
  // empty. A negative count counts as 0.
  virtual void SetCount(int count) {
    if (count < 0) count = 0;
    int const current = GetCount();
    if (count == current) return;
    for (int i = count; i < current; ++i) {
      DeleteIfOwned(functions_[i]);
      functions_[i] = nullptr;
    }
    functions_.SetCount(count, true);
    // Slots beyond the old count may hold stale pointers when the buffer was kept.
    for (int i = current; i < count; ++i) functions_[i] = nullptr;
  }

  // A copy of the aggregate, of the object's own class, owning clones of the entries.
  virtual TNFunctionsAggregate* CloneFunctionsAggregate() const = 0;
  IFunction* Clone() const override { return CloneFunctionsAggregate(); }

  // The entry at `index` (below GetCount()), or null when it is empty.
  IFunction const* GetFunctionAt(int index) const { return functions_[index]; }

  // Replaces the entry at `index` (nothing happens beyond the count); the previous function is
  // deleted when the entries are owned and it is not the new one.
  void SetFunctionAt(int index, IFunction const* function) {
    if (index < 0 || index >= GetCount()) return;
    if (functions_[index] != function) DeleteIfOwned(functions_[index]);
    functions_[index] = function;
  }

  Core::EOwnership GetOwnership() const { return ownership_; }
  void SetOwnership(Core::EOwnership ownership) { ownership_ = Normalize(ownership); }

  // Deletes every entry when owned and leaves no entry; the ownership flag is kept.
  void Clean() {
    for (int i = 0; i < GetCount(); ++i) {
      DeleteIfOwned(functions_[i]);
      functions_[i] = nullptr;
    }
    functions_.SetCount(0, true);
  }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    CListWriter writer(*this);
    return stream.WriteAttribute("functions", writer);
  }

  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

 protected:
  Core::TDynamicVector<IFunction const*> functions_;
  Core::EOwnership ownership_;

 private:
  static Core::EOwnership Normalize(Core::EOwnership ownership) {
    return ownership == Core::kOwned ? Core::kOwned : Core::kNotOwned;
  }
  void DeleteIfOwned(IFunction const* function) const {
    if (ownership_ == Core::kOwned) delete function;
  }

  static void ItemKey(char (&key)[24], int index) { std::snprintf(key, sizeof key, "item%d", index); }

  class CListWriter : public virtual Serialization::ISerialize {
   public:
    explicit CListWriter(TNFunctionsAggregate const& aggregate) : aggregate_(aggregate) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
      int const count = aggregate_.GetCount();
      bool result = stream.WriteAttribute("itemCount", count);
      for (int i = 0; i < count; ++i) {
        char key[24];
        ItemKey(key, i);
        result = FunctionParts::WritePart(stream, key, aggregate_.GetFunctionAt(i)) && result;
      }
      return result;
    }

   private:
    TNFunctionsAggregate const& aggregate_;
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
  explicit CListReader(std::vector<SCandidate>& candidates) : candidates_(candidates) {}

  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    bool const incremental = stream.IsIncremental();
    int count = 0;
    char key[24];
    if (!FunctionParts::ReadListCount(stream, "itemCount", "item", static_cast<int>(candidates_.size()),
                                      count))
      return false;
    candidates_.resize(static_cast<std::size_t>(count));

    for (int i = 0; i < count; ++i) {
      ItemKey(key, i);
      SCandidate& candidate = candidates_[static_cast<std::size_t>(i)];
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
  std::vector<SCandidate>& candidates_;
};

inline bool TNFunctionsAggregate<IFunction>::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  bool const incremental = stream.IsIncremental();
  if (ownership_ != Core::kOwned && incremental) {
    // An incremental update never changes an entry the aggregate does not own: it works on clones,
    // which the aggregate then owns.
    for (int i = 0; i < GetCount(); ++i)
      if (functions_[i] != nullptr) functions_[i] = functions_[i]->Clone();
    ownership_ = Core::kOwned;
  }
  bool const owned = ownership_ == Core::kOwned;
  int const previousCount = GetCount();

  std::vector<SCandidate> candidates(static_cast<std::size_t>(previousCount));
  if (owned)
    for (int i = 0; i < previousCount; ++i)
      candidates[static_cast<std::size_t>(i)].function = const_cast<IFunction*>(functions_[i]);

  CListReader reader(candidates);
  if (!stream.ReadAttribute("functions", reader)) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      IFunction* function = candidates[i].function;
      bool const isEntry = static_cast<int>(i) < previousCount && function == functions_[static_cast<int>(i)];
      if (function != nullptr && !isEntry) delete function;
    }
    if (!incremental) Clean();
    return incremental;
  }

  int const count = static_cast<int>(candidates.size());
  SetCount(count);  // deletes the owned entries from the new length upwards
  for (int i = 0; i < count; ++i) {
    SCandidate const& candidate = candidates[static_cast<std::size_t>(i)];
    IFunction const* entry = functions_[i];
    if (candidate.function != nullptr) {
      if (owned && entry != nullptr && entry != candidate.function) delete entry;
      functions_[i] = candidate.function;
    } else if (candidate.storedNull) {
      if (owned) delete entry;
      functions_[i] = nullptr;
    } else if (!owned && entry != nullptr) {
      // Kept, but owned from now on: keep a copy of the caller's function instead.
      functions_[i] = entry->Clone();
    }
  }
  ownership_ = Core::kOwned;
  return true;
}

}  // namespace Omber::Math
