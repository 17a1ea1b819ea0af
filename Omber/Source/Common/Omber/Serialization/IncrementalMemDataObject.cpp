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
    : m_previous(previous),
      m_sameAsPrevious(previous != nullptr),
      m_incremental(incremental),
      m_metadata(metadata) {}

CIncrementalMemDataObject::CIncrementalMemDataObject(Containers::IConstNamedAttributes const* metadata)
    : CIncrementalMemDataObject(nullptr, false, metadata) {}

CIncrementalMemDataObject::~CIncrementalMemDataObject() {
  Empty();
}

void CIncrementalMemDataObject::SetPrevious(CIncrementalMemDataObject* previous) {
  m_previous = previous;
  m_sameAsPrevious = false;
}

void CIncrementalMemDataObject::ForgetPrevious() {
  SetPrevious(nullptr);
  for (auto const& entry : m_attributes)
    if (CIncrementalMemDataObject* nested = BufferOf(entry.second)->GetDataObject()) nested->ForgetPrevious();
}

bool CIncrementalMemDataObject::IsSameAsPrevious() const {
  // Every value written was shared from the previous snapshot, so this
  // snapshot's names are among the previous one's; equal counts then mean
  // that no attribute was removed either.
  return m_sameAsPrevious && m_previous && m_previous->GetCount() == GetCount();
}

Holder* CIncrementalMemDataObject::FindHolder(char const* name) const {
  if (!name) return nullptr;
  auto found = m_attributes.find(name);
  return found == m_attributes.end() ? nullptr : found->second;
}

CIncrementalDataBuffer const* CIncrementalMemDataObject::FindValueBuffer(char const* name) const {
  return BufferOf(FindHolder(name));
}

void CIncrementalMemDataObject::Insert(char const* name, Holder* holder) {
  if (!m_attributes.Insert(name, holder).second) holder->Release();
}

bool CIncrementalMemDataObject::IsIncremental() const {
  return m_incremental;
}
Containers::IConstNamedAttributes const* CIncrementalMemDataObject::GetReadMetadata() const {
  return m_metadata;
}
Containers::IConstNamedAttributes const* CIncrementalMemDataObject::GetWriteMetadata() const {
  return m_metadata;
}
bool CIncrementalMemDataObject::HasAttribute(char const* name) const {
  return FindHolder(name) != nullptr;
}

template <class T>
bool CIncrementalMemDataObject::AddTItem(char const* name, T const& value) {
  if (IsEmptyName(name)) return false;
  DeleteAttribute(name);
  if (m_previous) {
    if (Holder* shared = m_previous->FindHolder(name); shared && BufferOf(shared)->Equals(value)) {
      shared->AddRef();
      Insert(name, shared);
      return true;
    }
  }
  m_sameAsPrevious = false;
  auto* buffer = new CIncrementalDataBuffer(0, m_metadata);
  buffer->SetValue(value);
  Insert(name, new Holder(buffer));
  return true;
}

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
  if (m_previous) {
    if (Holder* shared = m_previous->FindHolder(name); shared && BufferOf(shared)->Equals(data, size)) {
      shared->AddRef();
      Insert(name, shared);
      return true;
    }
  }
  m_sameAsPrevious = false;
  auto* buffer = new CIncrementalDataBuffer(0, m_metadata);
  buffer->SetValue(data, size);
  Insert(name, new Holder(buffer));
  return true;
}

bool CIncrementalMemDataObject::WriteAttribute(char const* name, ISerialize const& object) {
  if (IsEmptyName(name)) return false;
  DeleteAttribute(name);
  Holder* const previous = m_previous ? m_previous->FindHolder(name) : nullptr;
  auto* buffer = new CIncrementalDataBuffer(0, m_metadata);
  auto* holder = new Holder(buffer);
  bool same = false;
  bool const written = buffer->SetValue(object, BufferOf(previous), same);
  m_sameAsPrevious = m_sameAsPrevious && same;
  if (!written) {
    holder->Release();
    return false;
  }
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
  auto found = m_attributes.find(name);
  if (found == m_attributes.end()) return true;
  Holder* holder = found->second;
  m_attributes.Erase(found);
  holder->Release();
  return true;
}

void CIncrementalMemDataObject::Empty() {
  std::vector<Holder*> holders;
  holders.reserve(m_attributes.size());
  for (auto const& entry : m_attributes) holders.push_back(entry.second);
  m_attributes.Clear();
  for (Holder* holder : holders) holder->Release();
  m_sameAsPrevious = false;
}

bool CIncrementalMemDataObject::ComputeIncrementalDiff(CIncrementalMemDataObject const& a,
                                                       CIncrementalMemDataObject const& b,
                                                       CIncrementalMemDataObject& out) {
  if (b.m_previous != &a && a.m_previous != &b) return false;

  bool removed = false;
  for (auto const& entry : a.m_attributes)
    if (!b.FindHolder(entry.first)) removed = true;

  bool leftOut = false;
  bool nestedIncremental = false;
  for (auto const& [name, holderB] : b.m_attributes) {
    Holder* const holderA = a.FindHolder(name);
    CIncrementalDataBuffer const* bufferA = BufferOf(holderA);
    CIncrementalDataBuffer const* bufferB = BufferOf(holderB);
    if (!removed && holderA && bufferA == bufferB) {
      leftOut = true;
      continue;
    }
    if (!removed && bufferA && bufferA->GetDataObject() && bufferB->GetDataObject()) {
      auto* nested = new CIncrementalMemDataObject(out.m_metadata);
      if (ComputeIncrementalDiff(*bufferA->GetDataObject(), *bufferB->GetDataObject(), *nested)) {
        nestedIncremental = nestedIncremental || nested->IsIncremental();
        auto* buffer = new CIncrementalDataBuffer(0, out.m_metadata);
        buffer->SetDataObject(nested);
        out.Insert(name, new Holder(buffer));
        continue;
      }
      delete nested;
    }
    holderB->AddRef();
    out.Insert(name, holderB);
  }
  out.SetIncremental(!removed && (leftOut || nestedIncremental));
  return true;
}

}  // namespace Omber::Serialization
