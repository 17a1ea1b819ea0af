#pragma once
// The ids a skin refers to: a model builds an object, or a sub-object (gain.text_value,
// gain.meta.locked...), only when its exposure expects the id, so that a model of thousands of
// objects shown by a skin that uses a few stays small.
//
// AddObjectToExpect("a.b[*].c") records every prefix ending before a "." or a "[" ("a", "a.b",
// "a.b[]", "a.b[].c"); "[*]" stands for any item of a collection and is kept as "[]". A name with
// "*" or "?" is a wildcard pattern ("*" runs across dots). IsObjectExpected("coll[3].value") also
// answers for "coll[].value".
//
// Thread safety: none; the exposure belongs to the thread that builds its model.

#include <Omber/Core/CharString.h>
#include <Omber/CoreUtilities/CharHashMap.h>

#include <set>

namespace Omber::AppEngine {

class ISkinModelExposure {
 public:
  virtual void AddObjectToExpect(char const* name) = 0;
  virtual bool IsObjectExpected(char const* name) const = 0;
  // Hands every name on to `target`, names that begin with `prefix` and a "." rewritten: the
  // prefix replaced by `replacement`, or dropped with its "." when `replacement` is null.
  virtual void CopyTo(ISkinModelExposure& target, char const* prefix, char const* replacement) const = 0;
  virtual ~ISkinModelExposure() = default;
};

class CSkinModelExposure : public virtual ISkinModelExposure {
 public:
  CSkinModelExposure() = default;
  CSkinModelExposure(CSkinModelExposure const&) = delete;
  CSkinModelExposure& operator=(CSkinModelExposure const&) = delete;

  void AddObjectToExpect(char const* name) override;
  bool IsObjectExpected(char const* name) const override;
  void CopyTo(ISkinModelExposure& target, char const* prefix, char const* replacement) const override;
  // Forgets every name.
  void Clear();

 private:
  void AddName(char const* name, int length);
  bool Search(char const* name) const;

  CoreUtilities::CharHashMap<bool> exact_;
  std::set<Core::CCharString> wildcards_;
};

}  // namespace Omber::AppEngine
