/*
 * Keeps name-to-text pairs in a hash map in which the set owns each value copy and must free it
 * itself. Copying and assignment go through CopyFrom, which reads the source's two iterators in
 * step and stores each pair with SetAttribute. Whatever drops or replaces a value also frees its
 * copy, so no pointer may leave the map any other way.
 */
#include <Omber/Containers/NamedAttributes.h>

#include <Omber/Containers/StdIterator.h>
#include <Omber/CoreUtilities/CharUtils.h>

#include <memory>

namespace Omber::Containers {

namespace {

using Map = CoreUtilities::CharHashMap<char const*>;

// A map entry handed out as its value.
class CValueConverter {
 public:
  template <class Pair>
  static char const* Convert(Pair const& entry) {
    return entry.second;
  }
};

}  // namespace

CNamedAttributes::CNamedAttributes(CNamedAttributes const& other)
    : IConstNamedAttributes(), INamedAttributes() {
  // During construction the virtual SetAttribute call resolves to this class's version, so a
  // derived override does not see these attributes.
  CopyFrom(other);
}

CNamedAttributes::CNamedAttributes(IConstNamedAttributes const& other) {
  CopyFrom(other);
}

CNamedAttributes& CNamedAttributes::operator=(CNamedAttributes const& other) {
  return *this = static_cast<IConstNamedAttributes const&>(other);
}

CNamedAttributes& CNamedAttributes::operator=(IConstNamedAttributes const& other) {
  // Emptying first and then copying from itself would lose every attribute.
  if (&other == static_cast<IConstNamedAttributes const*>(this)) return *this;
  Empty();
  CopyFrom(other);
  return *this;
}

CNamedAttributes::~CNamedAttributes() {
  Empty();
}

char const* CNamedAttributes::GetAttribute(char const* name) const {
  if (name == nullptr) return nullptr;
  auto const found = attributes_.find(name);
  return found == attributes_.end() ? nullptr : found->second;
}

IConstValueIterator<char const*>* CNamedAttributes::BuildNamesIterator() const {
  // Walks the same map as BuildValuesIterator, which is what keeps names and values paired.
  return new TStdConstValueIterator<char const*, Map, TMapKeyConverter<char const*>>(attributes_);
}

IConstValueIterator<char const*>* CNamedAttributes::BuildValuesIterator() const {
  return new TStdConstValueIterator<char const*, Map, CValueConverter>(attributes_);
}

void CNamedAttributes::SetAttribute(char const* name, char const* value) {
  if (name == nullptr) return;
  // The copy is made before the old value is freed: `value` may be the current value itself.
  char* const copy = CoreUtilities::CharUtils::Duplicate(value);
  auto const found = attributes_.find(name);
  if (found != attributes_.end()) {
    // Only the value changes: setting "a" to "1" and then "2" frees "1", keeps the stored key and
    // leaves the count at 1.
    delete[] found->second;
    found->second = copy;
    return;
  }
  // A refused insertion leaves the copy without an owner, so it is freed here.
  if (!attributes_.Insert(name, copy).second) delete[] copy;
}

void CNamedAttributes::RemoveAttribute(char const* name) {
  if (name == nullptr) return;
  auto const found = attributes_.find(name);
  if (found == attributes_.end()) return;
  // Erasing invalidates `found`, so the pointer is saved first.
  char const* const value = found->second;
  attributes_.Erase(found);
  delete[] value;
}

void CNamedAttributes::Empty() {
  // The entries hold dangling pointers until Clear runs.
  for (auto const& entry : attributes_) delete[] entry.second;
  attributes_.Clear();
}

int CNamedAttributes::GetCount() const {
  return static_cast<int>(attributes_.size());
}

void CNamedAttributes::CopyFrom(IConstNamedAttributes const& other) {
  std::unique_ptr<IConstValueIterator<char const*>> const names(other.BuildNamesIterator());
  std::unique_ptr<IConstValueIterator<char const*>> const values(other.BuildValuesIterator());
  if (names == nullptr || values == nullptr) return;
  names->First();
  values->First();
  // A null value does not end the loop, since IsNull tests the iterator's position, not its item.
  while (!names->IsNull() && !values->IsNull()) {
    SetAttribute(names->Item(), values->Item());
    names->Next();
    values->Next();
  }
}

}  // namespace Omber::Containers
