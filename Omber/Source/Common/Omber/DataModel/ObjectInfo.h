#pragma once
// Object infos: the name, comment and metadata that describe an object of the
// data model, with one event raised whenever any of them is replaced.
//
// CObjectInfo is the base of every info (parameters, strings, curves,
// surfaces, custom properties, actions, products). Names and comments are
// owned copies; metadata is an owned clone, or an object adopted with an
// explicit ownership (SetMetadataPtr). Every public setter notifies the
// info-changed event once, after the change, even when nothing changed.
// The protected _Set... variants do the same work silently, so that a derived
// info can change several fields and notify once.
//
// Thread safety: no lock; an info is used by one thread at a time. Objects
// shared between threads reach other threads through proxies that copy infos.
// Real-time safety: setters allocate; getters do not.

#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Ownership.h>
#include <Omber/Runtime/NamedObjectsFactory.h>

namespace Omber::DataModel {

// The read-only view of an info.
class IConstObjectInfo {
 public:
  // Never null: an absent name or comment reads as "".
  virtual const char* GetName() const = 0;
  virtual const char* GetComment() const = 0;
  // Null when the object has no metadata.
  virtual const Runtime::IClonableNamedObjectsFactory* GetMetadata() const = 0;
  // Notified after every change of the info.
  virtual Core::IEventProvider& GetInfoChangedEvent() = 0;
  virtual ~IConstObjectInfo() = default;
};

class IObjectInfo : public virtual IConstObjectInfo {
 public:
  // A copy of the text is kept; null makes the field absent.
  virtual void SetName(const char* name) = 0;
  virtual void SetComment(const char* comment) = 0;
  // A clone of the metadata is kept (null: no metadata).
  virtual void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) = 0;
  // Name, comment and a clone of the metadata of another info.
  virtual void SetObjectInfo(const IConstObjectInfo& info) = 0;
};

class CObjectInfo : public virtual IObjectInfo {
 public:
  // Copies the texts (null leaves a field absent) and keeps a clone of the
  // metadata; the caller keeps its own metadata object.
  explicit CObjectInfo(const char* name = nullptr, const char* comment = nullptr,
                       const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
  // Copies the stored texts as they are (absent stays absent) and clones the
  // metadata. The copy has its own event, without listeners.
  CObjectInfo(const CObjectInfo& other);
  // Takes name and comment through the getters (present, maybe empty).
  explicit CObjectInfo(const IConstObjectInfo& other);
  ~CObjectInfo() override;

  const char* GetName() const override;
  const char* GetComment() const override;
  const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return metadata_.pointer; }
  Core::IEventProvider& GetInfoChangedEvent() override { return infoChangedEvent_; }

  // Passing the pointer already held leaves the text untouched (and still notifies).
  void SetName(const char* name) override;
  void SetComment(const char* comment) override;
  void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) override;
  void SetObjectInfo(const IConstObjectInfo& info) override;

  // Name and comment of another info; the metadata is kept.
  virtual void SetObjectInfoWithoutMetadata(const IConstObjectInfo& info);
  // Calls the virtual SetObjectInfo, so that a derived info copies all of
  // its own fields, and notifies once.
  virtual CObjectInfo& operator=(const CObjectInfo& other);
  // True when names and then comments are equal, read through the getters on
  // both sides (an absent text equals ""); metadata is not compared.
  virtual bool operator==(const IConstObjectInfo& other) const;

  // Adopts the metadata object itself with the given ownership, so that
  // proxies can share one metadata object without copying it. The previous
  // metadata is deleted when it was owned and is not the object now held.
  void SetMetadataPtr(const Runtime::IClonableNamedObjectsFactory* metadata, Core::EOwnership ownership);

 protected:
  // The setters' work without notification.
  void _SetObjectInfo(const IConstObjectInfo& info);
  void _SetObjectInfoWithoutMetadata(const IConstObjectInfo& info);
  void _SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata);
  void _SetMetadataPtr(const Runtime::IClonableNamedObjectsFactory* metadata, Core::EOwnership ownership);
  void _NotifyInfoChanged() { infoChangedEvent_.Notify(); }

 private:
  Core::CEventProvider infoChangedEvent_;
  char* name_ = nullptr;
  char* comment_ = nullptr;
  Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> metadata_;
};

}  // namespace Omber::DataModel
