#pragma once
// An observable text described by a string info (skin model strings, the
// text-enumeration builder, hosted-plug-in slots).
//
// The value is the object's own copy of the text; null is a value of its
// own, different from "". A new text that equals the stored one byte for
// byte changes nothing; a real change goes through _DoSetValueWhenChanged,
// which a derived class overrides to react to real changes only.
//
// Thread safety: no lock; one thread (see CaptureObject.h for the shared
// variant's rules). Real-time safety: a change allocates a copy.

#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/StringInfo.h>

namespace Omber::DataModel::Objects {

class CCaptureString : public virtual TCaptureObject<IConstStringInfo, CStringInfo, Core::CEventProvider> {
 public:
  // Holds the initial text, "" for null (SetValue can store null later).
  explicit CCaptureString(const char* initial = nullptr);
  CCaptureString(const CCaptureString& other);
  CCaptureString& operator=(const CCaptureString&) = delete;
  ~CCaptureString() override = default;

 protected:
  // Compares, then hands real changes to _DoSetValueWhenChanged.
  void _DoSetValue(const char* text) override;
  // Stores the text (a new copy, null kept) and notifies the change.
  virtual void _DoSetValueWhenChanged(const char* text);
};

}  // namespace Omber::DataModel::Objects
