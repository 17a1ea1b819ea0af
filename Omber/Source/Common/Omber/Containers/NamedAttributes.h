#pragma once
// Named attribute sets: name-to-text tables (the attributes of a skin element, the metadata of a
// data-model object, the context of a stream). IConstNamedAttributes is the read-only view that
// handlers receive; INamedAttributes adds writing; CNamedAttributes is the implementation.
//
// Names are case-sensitive and never null or empty; a value may be null (stored, counted, and read
// back as null). The set keeps its own copies of names and values, so callers may free theirs
// right after a call. Iteration order is that of a hash table: neither insertion order nor sorted.
//
// Thread safety: none; a set is used by one thread at a time. Nothing here is real-time safe
// (setting an attribute allocates).

#include <Omber/Containers/Iterator.h>
#include <Omber/CoreUtilities/CharHashMap.h>

namespace Omber::Containers {

class IConstNamedAttributes {
 public:
  // The value of `name`, or null when the name is null or absent (or its value is null). The text
  // stays valid until that attribute is changed or removed or the set is destroyed.
  virtual char const* GetAttribute(char const* name) const = 0;
  // New iterators over the names and over the values, owned by the caller. Both visit the
  // attributes in the same order: the n-th name belongs to the n-th value. They must not outlive
  // the set, nor be used after it changes.
  virtual IConstValueIterator<char const*>* BuildNamesIterator() const = 0;
  virtual IConstValueIterator<char const*>* BuildValuesIterator() const = 0;
  virtual ~IConstNamedAttributes() = default;
};

class INamedAttributes : public virtual IConstNamedAttributes {
 public:
  // Sets (or replaces) the value of `name`; a null name, or an empty one, changes nothing.
  virtual void SetAttribute(char const* name, char const* value) = 0;
  // Removes `name`; a null or absent name does nothing.
  virtual void RemoveAttribute(char const* name) = 0;
  // Removes every attribute.
  virtual void Empty() = 0;
};

class CNamedAttributes : public virtual INamedAttributes {
 public:
  CNamedAttributes() = default;
  CNamedAttributes(CNamedAttributes const& other);
  explicit CNamedAttributes(IConstNamedAttributes const& other);
  // Replace the content with a copy of `other`'s (assigning a set to itself changes nothing).
  CNamedAttributes& operator=(CNamedAttributes const& other);
  CNamedAttributes& operator=(IConstNamedAttributes const& other);
  ~CNamedAttributes() override;

  char const* GetAttribute(char const* name) const override;
  IConstValueIterator<char const*>* BuildNamesIterator() const override;
  IConstValueIterator<char const*>* BuildValuesIterator() const override;
  void SetAttribute(char const* name, char const* value) override;
  void RemoveAttribute(char const* name) override;
  void Empty() override;
  // The number of attributes, those with a null value included.
  virtual int GetCount() const;

 protected:
  // Adds every attribute of `other` through SetAttribute (so derived sets see each one).
  void CopyFrom(IConstNamedAttributes const& other);

 private:
  // Name copies belong to the map, value copies (new[] or null) to the set.
  CoreUtilities::CharHashMap<char const*> attributes_;
};

}  // namespace Omber::Containers
