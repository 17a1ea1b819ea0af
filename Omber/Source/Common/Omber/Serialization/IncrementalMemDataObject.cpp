/*
 * Stores attributes as reference-counted holders, so that an unchanged value is one buffer seen
 * from several snapshots. Each write looks the name up in the previous snapshot and either adds a
 * reference to the holder found there or makes a new one and clears sameAsPrevious_.
 * ComputeIncrementalDiff relies on this sharing: between neighbours, the same buffer pointer means
 * an unchanged value. The previous snapshot is not owned and must stay alive while values are
 * written against it.
 */
#include <Omber/Serialization/IncrementalMemDataObject.h>

#include <string>
#include <vector>

namespace Omber::Serialization {

namespace {

using Holder = CIncrementalMemDataObject::Holder;

CIncrementalDataBuffer* BufferOf(Holder const* holder) {
  return holder ? holder->object : nullptr;
}

bool IsEmptyName(char const* name) {
  return !name || !*name;
}

}  // namespace

CIncrementalMemDataObject::CIncrementalMemDataObject(CIncrementalMemDataObject* previous, bool incremental,
                                                     Containers::IConstNamedAttributes const* metadata)
    : previous_(previous),
      sameAsPrevious_(previous != nullptr),
      incremental_(incremental),
      metadata_(metadata) {}

CIncrementalMemDataObject::CIncrementalMemDataObject(Containers::IConstNamedAttributes const* metadata)
    : CIncrementalMemDataObject(nullptr, false, metadata) {}

CIncrementalMemDataObject::~CIncrementalMemDataObject() {
  Empty();
}

void CIncrementalMemDataObject::SetPrevious(CIncrementalMemDataObject* previous) {
  previous_ = previous;
  sameAsPrevious_ = false;
}

void CIncrementalMemDataObject::ForgetPrevious() {
  SetPrevious(nullptr);
  // Nested snapshots have previous pointers of their own, into the nested snapshots of the
  // predecessor, so the call has to go down through them.
  for (auto const& entry : attributes_)
    if (CIncrementalMemDataObject* nested = BufferOf(entry.second)->GetDataObject()) nested->ForgetPrevious();
}

bool CIncrementalMemDataObject::IsSameAsPrevious() const {
  // Every value written was shared from the previous snapshot, so this
  // snapshot's names are among the previous one's; equal counts then mean
  // that no attribute was removed either.
  return sameAsPrevious_ && previous_ && previous_->GetCount() == GetCount();
}

Holder* CIncrementalMemDataObject::FindHolder(char const* name) const {
  if (!name) return nullptr;
  auto found = attributes_.find(name);
  return found == attributes_.end() ? nullptr : found->second;
}

CIncrementalDataBuffer const* CIncrementalMemDataObject::FindValueBuffer(char const* name) const {
  return BufferOf(FindHolder(name));
}

void CIncrementalMemDataObject::Insert(char const* name, Holder* holder) {
  // When the map does not take the holder, the reference handed over is dropped here, so callers
  // need not check.
  if (!attributes_.Insert(name, holder).second) holder->Release();
}

bool CIncrementalMemDataObject::IsIncremental() const {
  return incremental_;
}
Containers::IConstNamedAttributes const* CIncrementalMemDataObject::GetReadMetadata() const {
  return metadata_;
}
Containers::IConstNamedAttributes const* CIncrementalMemDataObject::GetWriteMetadata() const {
  return metadata_;
}
bool CIncrementalMemDataObject::HasAttribute(char const* name) const {
  return FindHolder(name) != nullptr;
}

template <class T>
bool CIncrementalMemDataObject::AddTItem(char const* name, T const& value) {
  if (IsEmptyName(name)) return false;
  // The old value goes first, so writing a name twice keeps the last value.
  DeleteAttribute(name);
  if (previous_) {
    if (Holder* shared = previous_->FindHolder(name); shared && BufferOf(shared)->Equals(value)) {
      // The shared holder gets its own reference for this snapshot; either snapshot can then
      // release it without affecting the other.
      shared->AddRef();
      Insert(name, shared);
      return true;
    }
  }
  sameAsPrevious_ = false;
  auto* buffer = new CIncrementalDataBuffer(0, metadata_);
  buffer->SetValue(value);
  Insert(name, new Holder(buffer));
  return true;
}

// The template body is visible only in this source file, so these instantiations provide the code
// that other files link to. A new plain value type needs a line here.
template bool CIncrementalMemDataObject::AddTItem<bool>(char const*, bool const&);
template bool CIncrementalMemDataObject::AddTItem<int>(char const*, int const&);
template bool CIncrementalMemDataObject::AddTItem<long long>(char const*, long long const&);
template bool CIncrementalMemDataObject::AddTItem<float>(char const*, float const&);
template bool CIncrementalMemDataObject::AddTItem<double>(char const*, double const&);
template bool CIncrementalMemDataObject::AddTItem<char const*>(char const*, char const* const&);

bool CIncrementalMemDataObject::WriteAttribute(char const* name, unsigned char const* data,
                                               unsigned long size) {
  if (IsEmptyName(name)) return false;
  DeleteAttribute(name);
  if (previous_) {
    if (Holder* shared = previous_->FindHolder(name); shared && BufferOf(shared)->Equals(data, size)) {
      shared->AddRef();
      Insert(name, shared);
      return true;
    }
  }
  sameAsPrevious_ = false;
  auto* buffer = new CIncrementalDataBuffer(0, metadata_);
  buffer->SetValue(data, size);
  Insert(name, new Holder(buffer));
  return true;
}

bool CIncrementalMemDataObject::WriteAttribute(char const* name, ISerialize const& object) {
  if (IsEmptyName(name)) return false;
  DeleteAttribute(name);
  Holder* const previous = previous_ ? previous_->FindHolder(name) : nullptr;
  auto* buffer = new CIncrementalDataBuffer(0, metadata_);
  auto* holder = new Holder(buffer);
  bool same = false;
  bool const written = buffer->SetValue(object, BufferOf(previous), same);
  // One changed nested object marks the whole snapshot as changed. This runs before the check for
  // failure, so a failed write that differed also counts as a change.
  sameAsPrevious_ = sameAsPrevious_ && same;
  if (!written) {
    holder->Release();
    return false;
  }
  // same can be true only when the previous value was an Object buffer with a nested snapshot. The
  // new copy is then dropped for the old holder, which lets a later difference recognise the
  // object by its pointer and leave it out.
  if (same && previous) {
    // Nothing changed inside: share the previous nested snapshot as a whole.
    holder->Release();
    previous->AddRef();
    Insert(name, previous);
  } else {
    Insert(name, holder);
  }
  return true;
}

bool CIncrementalMemDataObject::DeleteAttribute(char const* name) {
  if (!name) return true;
  auto found = attributes_.find(name);
  if (found == attributes_.end()) return true;
  Holder* holder = found->second;
  attributes_.Erase(found);
  holder->Release();
  return true;
}

void CIncrementalMemDataObject::Empty() {
  // The holders are set aside and the map cleared before the first release, so the map never
  // contains a holder that may already be destroyed.
  std::vector<Holder*> holders;
  holders.reserve(attributes_.size());
  for (auto const& entry : attributes_) holders.push_back(entry.second);
  attributes_.Clear();
  for (Holder* holder : holders) holder->Release();
  sameAsPrevious_ = false;
}

bool CIncrementalMemDataObject::ComputeIncrementalDiff(CIncrementalMemDataObject const& a,
                                                       CIncrementalMemDataObject const& b,
                                                       CIncrementalMemDataObject& out) {
  // Either direction is accepted: a redo has a as the previous of b, an undo has b as the previous
  // of a.
  if (b.previous_ != &a && a.previous_ != &b) return false;

  // Removals must be known before the main loop, since a single one forbids leaving anything out.
  // For example, from {x=1, y=2} to {x=1, y=3} the result is an incremental {y=3}, but from {x=1,
  // z=5} to {x=1} it is the full {x=1}.
  bool removed = false;
  for (auto const& entry : a.attributes_)
    if (!b.FindHolder(entry.first)) removed = true;

  bool leftOut = false;
  bool nestedIncremental = false;
  for (auto const& [name, holderB] : b.attributes_) {
    Holder* const holderA = a.FindHolder(name);
    CIncrementalDataBuffer const* bufferA = BufferOf(holderA);
    CIncrementalDataBuffer const* bufferB = BufferOf(holderB);
    if (!removed && holderA && bufferA == bufferB) {
      leftOut = true;
      continue;
    }
    if (!removed && bufferA && bufferA->GetDataObject() && bufferB->GetDataObject()) {
      auto* nested = new CIncrementalMemDataObject(out.metadata_);
      // The nested pair must be neighbours too. If they are not, the nested result is deleted and
      // the whole value of b is shared instead.
      if (ComputeIncrementalDiff(*bufferA->GetDataObject(), *bufferB->GetDataObject(), *nested)) {
        nestedIncremental = nestedIncremental || nested->IsIncremental();
        auto* buffer = new CIncrementalDataBuffer(0, out.metadata_);
        buffer->SetDataObject(nested);
        out.Insert(name, new Holder(buffer));
        continue;
      }
      delete nested;
    }
    holderB->AddRef();
    out.Insert(name, holderB);
  }
  // A nested incremental stream makes the outer one incremental as well, even if no attribute was
  // left out at this level. When every value changed in full, the result is an ordinary full
  // stream.
  out.SetIncremental(!removed && (leftOut || nestedIncremental));
  return true;
}

}  // namespace Omber::Serialization
