#pragma once
// The info of a string object: the object info (name, comment, metadata)
// plus a default text, which a capture string takes as its first value.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).
// Real-time safety: setters and copies allocate.

#include <Omber/DataModel/ObjectInfo.h>

namespace Omber::DataModel::Objects {

class IConstStringInfo : public virtual IConstObjectInfo {
 public:
  // Never null: an absent default reads as "".
  virtual const char* GetDefault() const = 0;
};

class IStringInfo : public virtual IConstStringInfo {
 public:
  // A copy is kept (null makes it absent); notifies once.
  virtual void SetDefault(const char* text) = 0;
  // Name, comment, metadata and default of another info; notifies once.
  virtual void SetInfo(const IConstStringInfo& info) = 0;
};

class CStringInfo : public CObjectInfo, public virtual IStringInfo {
 public:
  // No metadata; the default is copied (null leaves it absent).
  explicit CStringInfo(const char* name = nullptr, const char* comment = nullptr,
                       const char* defaultText = nullptr);
  // Its own copy of the other's default (absent stays absent).
  CStringInfo(const CStringInfo& other);
  explicit CStringInfo(const IConstStringInfo& other);
  ~CStringInfo() override;

  // Both call SetInfo (one notification).
  CStringInfo& operator=(const CStringInfo& other);
  CStringInfo& operator=(const IConstStringInfo& other);
  // From a string info, copies all of it (SetInfo); from another info,
  // name, comment and metadata only.
  void SetObjectInfo(const IConstObjectInfo& info) override;
  CObjectInfo& operator=(const CObjectInfo& other) override;

  const char* GetDefault() const override { return default_ != nullptr ? default_ : ""; }
  // Passing the pointer already held leaves the text untouched (and still
  // notifies).
  void SetDefault(const char* text) override;
  void SetInfo(const IConstStringInfo& info) override;

 private:
  char* default_ = nullptr;
};

}  // namespace Omber::DataModel::Objects
