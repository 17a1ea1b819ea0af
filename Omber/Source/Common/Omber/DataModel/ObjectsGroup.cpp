/*
 * Members are attached and detached from the dictionary's added and will-be-removed events, so
 * every path into or out of the dictionary that raises them wires the member. Member events then
 * flow inward: value changes are passed on one for one, while gesture begins and ends move
 * captureDepth_, and only its steps from 0 to 1 and back raise the group's events. BeginCapture
 * and EndCapture go the other way, to the members. The two serializers hand the group's dictionary
 * and the policy to DataModelUtils.
 */
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/ObjectsGroup.h>

#include <memory>

namespace Omber::DataModel {

namespace {

using Runtime::TTypeInfo;

template <class I>
I* Find(Runtime::IDynamicObject& object) {
  // The id asked for and the cast target come from the same I, so they must stay paired; callers
  // test the result for null.
  return static_cast<I*>(object.CastTo(TTypeInfo<I>::id));
}

}  // namespace

CObjectsGroup::CObjectsGroup()
    : memberAdded_(this, &CObjectsGroup::OnMemberAdded),
      memberRemoved_(this, &CObjectsGroup::OnMemberRemoved),
      memberValueChanged_(this, &CObjectsGroup::OnMemberValueChanged),
      memberBeginCapture_(this, &CObjectsGroup::OnMemberBeginCapture),
      memberEndCapture_(this, &CObjectsGroup::OnMemberEndCapture) {
  members_.GetObjectAddedEvent().AddListener(memberAdded_);
  members_.GetObjectWillBeRemovedEvent().AddListener(memberRemoved_);
}

CObjectsGroup::~CObjectsGroup() {
  // Must come before the listeners are removed: clearing announces each departure, and
  // OnMemberRemoved needs that to take the group's commands off the members, which outlive them.
  Disconnect();
  members_.GetObjectAddedEvent().RemoveListener(memberAdded_);
  members_.GetObjectWillBeRemovedEvent().RemoveListener(memberRemoved_);
}

void CObjectsGroup::Disconnect() {
  members_.Clear();
}

bool CObjectsGroup::AddObject(const char* name, Runtime::IDynamicObject& object) {
  return members_.AddObject(name, object, Core::kNotOwned);
}

void CObjectsGroup::RemoveObject(const char* name) {
  // Not owned: the dictionary only forgets the member after announcing its departure.
  members_.DeleteObject(name);
}

void CObjectsGroup::OnMemberAdded(Runtime::IConstDynamicObjectsDictionary::Entry& entry) {
  if (entry.object == nullptr) return;
  if (auto* provider = Find<Core::IValueChangedEventProvider>(*entry.object))
    provider->GetValueChangedEvent().AddListener(memberValueChanged_);
  if (auto* capture = Find<Core::IConstCapture>(*entry.object)) {
    capture->GetBeginCaptureEvent().AddListener(memberBeginCapture_);
    capture->GetEndCaptureEvent().AddListener(memberEndCapture_);
    // The begin event of a gesture already running has passed, so it is counted here; its later
    // end then finds a count to take back.
    if (capture->IsCapturing()) OnMemberBeginCapture();
  }
}

void CObjectsGroup::OnMemberRemoved(Runtime::IConstDynamicObjectsDictionary::Entry& entry) {
  if (entry.object == nullptr) return;
  if (auto* provider = Find<Core::IValueChangedEventProvider>(*entry.object))
    provider->GetValueChangedEvent().RemoveListener(memberValueChanged_);
  if (auto* capture = Find<Core::IConstCapture>(*entry.object)) {
    capture->GetBeginCaptureEvent().RemoveListener(memberBeginCapture_);
    capture->GetEndCaptureEvent().RemoveListener(memberEndCapture_);
    // The leaving member's end will no longer be heard, so its share is taken back now. With two
    // members capturing, the first removal goes from 2 to 1 silently and the second from 1 to 0
    // with an end event.
    if (capture->IsCapturing()) OnMemberEndCapture();
  }
}

void CObjectsGroup::OnMemberValueChanged() {
  valueChangedEvent_.Notify();
}

void CObjectsGroup::OnMemberBeginCapture() {
  // The depth is raised before the event goes out, so a listener that asks IsCapturing already
  // gets true.
  if (captureDepth_++ == 0) beginCaptureEvent_.Notify();
}

void CObjectsGroup::OnMemberEndCapture() {
  // A member that ends a gesture the group never counted (it was added while its end was being
  // notified, say) must not drive the depth below zero.
  if (captureDepth_ <= 0) return;
  if (captureDepth_-- == 1) endCaptureEvent_.Notify();
}

template <class Call>
void CObjectsGroup::ForEachCapture(Call call) {
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> objects(members_.BuildIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(members_.BuildIdsConstIterator());
  if (objects == nullptr || ids == nullptr) return;
  for (objects->First(), ids->First(); !objects->IsNull() && !ids->IsNull(); objects->Next(), ids->Next()) {
    // A member that answers only IConstCapture is skipped here, yet its own gestures still count.
    if (Runtime::IDynamicObject* member = objects->Item())
      if (auto* capture = Find<Core::ICapture>(*member)) call(*capture);
  }
}

void CObjectsGroup::BeginCapture() {
  ForEachCapture([](Core::ICapture& capture) { capture.BeginCapture(); });
}

void CObjectsGroup::EndCapture() {
  ForEachCapture([](Core::ICapture& capture) { capture.EndCapture(); });
}

bool CObjectsGroupContentSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const {
  return DataModelUtils::SerializeModelObjectsValuesTo(stream, group_.GetObjects(), policy_);
}

bool CObjectsGroupContentDeSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  // Set before reading, so WasCalled stays true when the read fails.
  called_ = true;
  return DataModelUtils::DeSerializeModelObjectsValuesFrom(stream, group_.GetObjects(), policy_);
}

}  // namespace Omber::DataModel
