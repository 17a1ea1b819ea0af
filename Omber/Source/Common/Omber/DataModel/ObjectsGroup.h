#pragma once
// Objects groups: named model objects (parameters, strings, curves, surfaces, custom properties,
// other groups) treated as one object. A group raises one value-changed event for every change
// notified by a member, brackets one gesture over all of its members (it is capturing while at
// least one member is), and stores all of their values as one nested object.
//
// The group never owns its members: they are added without ownership and must outlive their
// membership. A member feeds the group's events through the interfaces it answers by type id
// (IValueChangedEventProvider, IConstCapture); other members are held but stay silent.
//
// Stored form of a group's content (CObjectsGroupContentSerializer): one attribute per member,
// named after the member and holding its value, each preceded by "<member>.meta" when the member
// has metadata to store, in the order of the member dictionary (DataModelUtils).
//
// Thread safety: none. A group and its members live on the thread of the model that built them.
// Real-time safety: none (adding members and notifying listeners may allocate).

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/Value.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/Runtime/DynamicObjectsDictionary.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::DataModel {

class IDataModelPersistencyPolicy;

class IConstObjectsGroup : public virtual Core::IDisconnect,
                           public virtual Core::IValueChangedEventProvider,
                           public virtual Core::IConstCapture {
 public:
  // The group's info: no name, comment or metadata until its owner sets them.
  virtual const IConstObjectInfo& GetInfo() const = 0;
  virtual IObjectInfo& GetInfo() = 0;
  virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() const = 0;
};

class IObjectsGroup : public virtual IConstObjectsGroup, public virtual Core::ICapture {
 public:
  // Adds the member under `name`, not owned. False when the name is null, empty or taken (the
  // member first added under that name stays; the new object is left alone and unattached).
  virtual bool AddObject(const char* name, Runtime::IDynamicObject& object) = 0;
  // Detaches and removes the member of `name` without deleting it; an absent name does nothing.
  virtual void RemoveObject(const char* name) = 0;
  using IConstObjectsGroup::GetObjects;
  virtual Runtime::IDynamicObjectsDictionary& GetObjects() = 0;
};

class CObjectsGroup : public virtual IObjectsGroup {
 public:
  CObjectsGroup();
  CObjectsGroup(const CObjectsGroup&) = delete;
  CObjectsGroup& operator=(const CObjectsGroup&) = delete;
  // Detaches every member (Disconnect); the members stay alive.
  ~CObjectsGroup() override;

  // Detaches and removes every member.
  void Disconnect() override;

  const IConstObjectInfo& GetInfo() const override { return info_; }
  IObjectInfo& GetInfo() override { return info_; }
  const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override { return members_; }
  bool AddObject(const char* name, Runtime::IDynamicObject& object) override;
  void RemoveObject(const char* name) override;
  Runtime::IDynamicObjectsDictionary& GetObjects() override { return members_; }

  // Notified once per value-changed notification of any member.
  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // Notified when the first member begins a gesture, and when the last one inside a gesture ends
  // it (or leaves the group while still capturing).
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  // True while at least one member is capturing.
  bool IsCapturing() const override { return captureDepth_ > 0; }
  // Begin (end) a gesture on every member that answers ICapture; the group's own events follow
  // from the members' notifications.
  void BeginCapture() override;
  void EndCapture() override;

 private:
  void OnMemberAdded(Runtime::IConstDynamicObjectsDictionary::Entry& entry);
  void OnMemberRemoved(Runtime::IConstDynamicObjectsDictionary::Entry& entry);
  void OnMemberValueChanged();
  void OnMemberBeginCapture();
  void OnMemberEndCapture();
  template <class Call>
  void ForEachCapture(Call call);

  using EntryCommand = Core::TArgCommand<CObjectsGroup, Runtime::IConstDynamicObjectsDictionary::Entry&>;

  CObjectInfo info_;
  Runtime::CDynamicObjectsDictionary members_;
  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  EntryCommand memberAdded_;
  EntryCommand memberRemoved_;
  Core::TCommand<CObjectsGroup> memberValueChanged_;
  Core::TCommand<CObjectsGroup> memberBeginCapture_;
  Core::TCommand<CObjectsGroup> memberEndCapture_;
  int captureDepth_ = 0;
};

// Writes a group's content (see above). Neither the group nor the policy (may be null) is owned.
class CObjectsGroupContentSerializer : public virtual Serialization::ISerialize {
 public:
  CObjectsGroupContentSerializer(const IConstObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
      : group_(group), policy_(policy) {}
  // The members' metadata and values; false when a member has no value writer or a write failed.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;

 private:
  const IConstObjectsGroup& group_;
  const IDataModelPersistencyPolicy* policy_;
};

// Reads a group's content back into its members, those with a positive "persistence_priority"
// first. Neither the group nor the policy (may be null) is owned.
class CObjectsGroupContentDeSerializer : public virtual Serialization::IDeSerialize {
 public:
  CObjectsGroupContentDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
      : group_(group), policy_(policy) {}
  // Reads every member; false when a member could not be read (a member missing from a complete
  // stream, a member without value reader), so that the failure reaches the group's reader.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // Whether DeSerializeFrom ran (a stream calls it only when the group's attribute exists).
  bool WasCalled() const { return called_; }

 private:
  bool called_ = false;
  IObjectsGroup& group_;
  const IDataModelPersistencyPolicy* policy_;
};

}  // namespace Omber::DataModel
