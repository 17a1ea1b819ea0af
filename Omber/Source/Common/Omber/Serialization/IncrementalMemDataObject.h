// CIncrementalMemDataObject: one snapshot of the undo history. A read-write
// data stream whose values are shared with the previous snapshot wherever they
// are equal: a write compares the value with the previous snapshot's and, when
// equal, shares its buffer (a reference-counted holder) instead of storing a
// copy. Nested objects are snapshots of their own, shared as a whole when
// nothing in them changed.
//
// ComputeIncrementalDiff builds, from two neighbouring snapshots, the
// incremental stream that turns the state of one into the other.
//
// One thread at a time; not real-time safe.
#pragma once

#include <Omber/Core/ReferenceCounter.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/Serialization/BufferReadDataStream.h>
#include <Omber/Serialization/IncrementalDataBuffer.h>
#include <Omber/Serialization/ValueWriteDataStream.h>

namespace Omber::Serialization {

class CIncrementalMemDataObject : public virtual IReadWriteDataStream,
                                  public TBufferReadDataStream<CIncrementalMemDataObject>,
                                  public TValueWriteDataStream<CIncrementalMemDataObject> {
 public:
  using Holder = Core::TReferenceCounter<CIncrementalDataBuffer>;

  // A snapshot after `previous` (not owned; may be null). It starts "same as
  // previous" when there is a previous snapshot.
  CIncrementalMemDataObject(CIncrementalMemDataObject* previous, bool incremental,
                            Containers::IConstNamedAttributes const* metadata);
  explicit CIncrementalMemDataObject(Containers::IConstNamedAttributes const* metadata = nullptr);
  CIncrementalMemDataObject(CIncrementalMemDataObject const&) = delete;
  CIncrementalMemDataObject& operator=(CIncrementalMemDataObject const&) = delete;
  ~CIncrementalMemDataObject() override;

  // Reads as CMemDataObject (TBufferReadDataStream), on this snapshot's own
  // attributes.
  bool IsIncremental() const override;
  Containers::IConstNamedAttributes const* GetReadMetadata() const override;

  virtual bool HasAttribute(char const* name) const;

  // A value equal to the previous snapshot's shares its holder; any other
  // value clears the same-as-previous flag. A null or empty name stores
  // nothing and gives false.
  using TValueWriteDataStream::WriteAttribute;
  bool WriteAttribute(char const* name, unsigned char const* data, unsigned long size) override;
  bool WriteAttribute(char const* name, ISerialize const& object) override;
  Containers::IConstNamedAttributes const* GetWriteMetadata() const override;

  // Releases every holder; the same-as-previous flag becomes false.
  virtual void Empty();
  // Removes the name and releases its holder; always true.
  virtual bool DeleteAttribute(char const* name);

  CIncrementalMemDataObject* GetPrevious() const { return previous_; }
  // Sets the previous snapshot and clears the same-as-previous flag.
  void SetPrevious(CIncrementalMemDataObject* previous);
  // Forgets the previous snapshot here and in every nested snapshot, for the
  // oldest snapshot of a history whose predecessor is destroyed.
  void ForgetPrevious();
  void SetIncremental(bool incremental) { incremental_ = incremental; }
  // Everything written so far equals the previous snapshot, and the previous
  // snapshot has no attribute that this one lacks.
  bool IsSameAsPrevious() const;
  // The flag becomes true when there is a previous snapshot, false otherwise.
  void ResetSameAsPrevious() { sameAsPrevious_ = previous_ != nullptr; }
  int GetCount() const { return static_cast<int>(attributes_.size()); }
  // The holder of a name (owned by the snapshot), or null.
  Holder* FindHolder(char const* name) const;

  template <class T>
  bool AddTItem(char const* name, T const& value);

  // Fills `out` (empty, made by the caller) with the difference that turns the
  // state of `a` into that of `b`. They must be neighbours (one is the other's
  // previous); otherwise nothing is done and the result is false. Values `b`
  // shares with `a` are left out, which makes `out` incremental; when `a` has an
  // attribute that `b` lacks, `out` holds all of `b` as a full stream, since an
  // incremental stream cannot tell a removal.
  static bool ComputeIncrementalDiff(CIncrementalMemDataObject const& a, CIncrementalMemDataObject const& b,
                                     CIncrementalMemDataObject& out);

 private:
  friend class TBufferReadDataStream<CIncrementalMemDataObject>;
  friend class TValueWriteDataStream<CIncrementalMemDataObject>;

  // The buffer of a name, or null; what every read reads.
  CIncrementalDataBuffer const* FindValueBuffer(char const* name) const;
  // Every plain value is written by AddTItem.
  template <class T>
  bool WriteValue(char const* name, T const& value) {
    return AddTItem(name, value);
  }
  // Stores a holder under a name, taking over the caller's reference.
  void Insert(char const* name, Holder* holder);

  CIncrementalMemDataObject* previous_;
  CoreUtilities::CharHashMap<Holder*> attributes_;
  bool sameAsPrevious_;
  bool incremental_;
  Containers::IConstNamedAttributes const* metadata_;
};

}  // namespace Omber::Serialization
