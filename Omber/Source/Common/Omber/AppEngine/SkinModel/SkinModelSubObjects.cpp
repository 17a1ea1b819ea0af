// The sub-objects that the skin model publishes beside each object: value-changed events, capture
// state and gestures, the range, unit, name and text of parameters, the length of strings, the
// running state and name of actions, and one object per metadata item. Each is built only when
// the exposure expects its id; the model owns everything built for it.
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/StringLength.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/CoreUtilities/EventProviderMux.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/CaptureParamToStringLink.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

#include <limits>
#include <memory>

namespace Omber::AppEngine {

using Core::kNotOwned;
using Core::kOwned;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

namespace {

// A null id counts as empty, so the result is the bare suffix; building a std::string straight
// from a null pointer would be undefined.
std::string SubId(char const* id, char const* suffix) {
  return std::string(id != nullptr ? id : "") + suffix;
}

// Wraps an object in an adapter, so that objects of unrelated types fit in the one list of
// Core::IDestroy pointers that AddSubObject takes.
template <class T>
Core::IDestroy* Owned(T* object) {
  return new CoreUtilities::TDestroyAdapter<T>(object);
}

// The lower end of the double range is -kLargest: numeric_limits<double>::min() is the smallest
// positive normal value, not the most negative one.
constexpr double kLargest = std::numeric_limits<double>::max();

}  // namespace

// Adds a built sub-object (the dictionary owning `object`); on success the model takes `built` and
// the sub-object's ".value_changed" is exposed by the same rule, on failure `built` is deleted.
bool CSkinModel::AddSubObject(std::string const& id, Runtime::IDynamicObject* object,
                              std::vector<Core::IDestroy*> built, Core::IEventProvider* valueChanged,
                              Exposure exposure) {
  // The dictionary gets the dynamic object, while the things behind it travel in `built`. Callers
  // list a dependency before what uses it, as in {mux, wrapper}, so that deleting from the back
  // removes the user first.
  if (!objects_.AddObject(id.c_str(), *object, kOwned)) {
    // Newest first, as Destroy would.
    for (auto it = built.rbegin(); it != built.rend(); ++it) delete *it;
    return false;
  }
  for (Core::IDestroy* item : built) AttachObject(*item);
  // Null means that there is no event to publish here: the gestures pass it, and so does
  // ".text_value", whose event is exposed by its own call.
  if (valueChanged == nullptr) return true;
  std::string const eventId = id + ".value_changed";
  if (!IsExpected(exposure, eventId)) return true;
  // The event is part of an object that the model has just taken over, hence not owned. If this
  // add fails the result is false, but the sub-object itself stays registered.
  return AddEvent(eventId.c_str(), *valueChanged, exposure, kNotOwned);
}

bool CSkinModel::ExposeSubObjects(char const* id, Core::IConstCapture& capture, Exposure exposure) {
  std::string const subId = SubId(id, ".capturing");
  // An id that nobody expects is a success, not a failure. Callers combine these results, so false
  // is left to mean that an add went wrong.
  if (!IsExpected(exposure, subId)) return true;
  using Wrapper =
      DataModel::TConstCaptureValueWrapper<Core::IConstCapture, IConstParamInfo, CParamInfo, bool>;
  // The capture reports its begin and its end through two events, but the wrapper takes a single
  // change event; the mux joins the two, so that ".capturing" notifies at both ends of a gesture.
  auto* mux =
      new CoreUtilities::CEventProviderMux(capture.GetBeginCaptureEvent(), capture.GetEndCaptureEvent());
  auto* wrapper = new Wrapper(capture, &Core::IConstCapture::IsCapturing, mux, nullptr);
  wrapper->GetWritableInfo().SetInfo(
      CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, SubId(id, " Capturing").c_str()));
  // The dynamic object does not own the wrapper, because the model takes the wrapper through the
  // list below. Owning it in both places would delete it twice.
  Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
      static_cast<DataModel::IConstCaptureParam&>(*wrapper), kNotOwned);
  return AddSubObject(subId, object, {Owned(mux), Owned(wrapper)}, &wrapper->GetValueChangedEvent(),
                      exposure);
}

// `withCapturing` is false when the caller has already exposed ".capturing" through the read-only
// overload; passing true there would build the same id a second time.
bool CSkinModel::ExposeSubObjects(char const* id, Core::ICapture& capture, bool withCapturing,
                                  Exposure exposure) {
  bool result =
      withCapturing ? ExposeSubObjects(id, static_cast<Core::IConstCapture&>(capture), exposure) : true;
  struct Gesture {
    char const* suffix;
    char const* name;
    void (Core::ICapture::*method)();
  };
  static constexpr Gesture kGestures[] = {{".BeginCapture", "Begin Capture", &Core::ICapture::BeginCapture},
                                          {".EndCapture", "End Capture", &Core::ICapture::EndCapture}};
  for (Gesture const& gesture : kGestures) {
    std::string const subId = SubId(id, gesture.suffix);
    if (!IsExpected(exposure, subId)) continue;
    // The action owns its command, so only the action goes into the list of built objects.
    auto* action =
        new DataModel::Objects::CAction(new Core::TCommand<Core::ICapture>(capture, gesture.method), kOwned);
    action->GetActionInfo().SetName(gesture.name);
    Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
        static_cast<DataModel::Objects::IConstAction&>(*action), kNotOwned);
    // The add stands to the left of "&&", so that it runs even after an earlier failure. With
    // `result` first, a failed ".BeginCapture" would silently skip the building of ".EndCapture".
    // The other chained results in this code are ordered the same way.
    result = AddSubObject(subId, object, {Owned(action)}, nullptr, exposure) && result;
  }
  return result;
}

bool CSkinModel::ExposeSubObjects(char const* id, DataModel::Objects::IConstAction& action,
                                  Exposure exposure) {
  bool result = true;
  auto& info = action.GetInfo();
  std::string const runningId = SubId(id, ".running");
  if (IsExpected(exposure, runningId)) {
    using Wrapper = DataModel::TConstCaptureValueWrapper<DataModel::Objects::IConstAction, IConstParamInfo,
                                                         CParamInfo, bool>;
    // The action has one event for both starting and stopping, so no mux is needed here as it is
    // for ".capturing".
    auto* wrapper = new Wrapper(action, &DataModel::Objects::IConstAction::IsRunning,
                                &action.GetRunningChangedEvent(), nullptr);
    // The displayed name comes from the action's own name and not from its id: an action named
    // "Play" gives "Play Running".
    CParamInfo running(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                       (std::string(info.GetName()) + " Running").c_str());
    // The two words go with the range of 0 to 1 set above. The converter is handed over as owned,
    // which is why it is missing from the list of built objects below.
    running.SetTextValueBuilder(*new DataModel::Objects::CEnumToText("stopped;running"), kOwned);
    wrapper->GetWritableInfo().SetInfo(running);
    Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
        static_cast<DataModel::IConstCaptureParam&>(*wrapper), kNotOwned);
    result = AddSubObject(runningId, object, {Owned(wrapper)}, &wrapper->GetValueChangedEvent(), exposure);
  }
  std::string const nameId = SubId(id, ".name");
  if (IsExpected(exposure, nameId)) {
    using Wrapper = DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, IConstStringInfo,
                                                         CStringInfo, char const*>;
    // The wrapper reads the name through the info and listens to the info's change event, so a
    // later renaming of the action is announced by "<id>.name.value_changed" when that id is
    // expected.
    auto* wrapper = new Wrapper(static_cast<DataModel::IConstObjectInfo&>(info),
                                &DataModel::IConstObjectInfo::GetName, &info.GetInfoChangedEvent(), nullptr);
    CStringInfo name((std::string(info.GetName()) + " Name").c_str());
    // The default is the name at the moment of building; nothing here sets it again when the
    // action is renamed.
    name.SetDefault(info.GetName());
    wrapper->GetWritableInfo().SetInfo(name);
    Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
        static_cast<DataModel::IConstCaptureString&>(*wrapper), kNotOwned);
    result =
        AddSubObject(nameId, object, {Owned(wrapper)}, &wrapper->GetValueChangedEvent(), exposure) && result;
  }
  // The metadata is exposed whatever happened above, since the call comes before `result` is
  // looked at.
  return ExposeObjectMetadata(id, info.GetMetadata(), exposure) && result;
}

// ".default", ".min", ".max", ".unit" and ".name" of a parameter whose info is read-only here.
template <class Const, class Info>
bool CSkinModel::ExposeConstParamInfoSubObjects(char const* id, Info& info, Exposure exposure) {
  bool result = true;
  // The name is copied into a string, because each sub-object below appends its own suffix to it.
  std::string const name = info.GetName();
  struct Range {
    char const* suffix;
    char const* nameSuffix;
    double (IConstParamInfo::*getter)() const;
  };
  // Suffix, display suffix and getter are kept together in one row, and the getter also tells the
  // loop which of the three ends it is working on.
  static constexpr Range kRanges[] = {{".default", " Default", &IConstParamInfo::GetDefault},
                                      {".min", " Min", &IConstParamInfo::GetMin},
                                      {".max", " Max", &IConstParamInfo::GetMax}};
  for (Range const& range : kRanges) {
    std::string const subId = SubId(id, range.suffix);
    if (!IsExpected(exposure, subId)) continue;
    using Wrapper =
        DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstParamInfo, CParamInfo, double>;
    // The three wrappers listen to the same event of the info, so a change to any part of the info
    // makes each of them notify, even if its own number stayed the same.
    auto* wrapper = new Wrapper(info, range.getter, &info.GetInfoChangedEvent(), nullptr);
    // Starting from a copy of the parameter's info carries over what is not overwritten below, so
    // the limit is described like the parameter itself.
    CParamInfo copy(info);
    copy.SetName((name + range.nameSuffix).c_str());
    // ".min" reads only the minimum, ".max" only the maximum; ".default" keeps the range.
    if (range.getter == &IConstParamInfo::GetMin) {
      // For a parameter of 20 to 20000 with default 1000, ".min" gets the range 20 to 20 and
      // default 20, since the copy already holds the minimum. In the same way ".max" gets 20000 to
      // 20000, while ".default" keeps 20 to 20000 and 1000.
      copy.SetMax(info.GetMin());
      copy.SetDefault(info.GetMin());
    } else if (range.getter == &IConstParamInfo::GetMax) {
      copy.SetMin(info.GetMax());
      copy.SetDefault(info.GetMax());
    }
    wrapper->GetWritableInfo().SetInfo(copy);
    Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
        static_cast<DataModel::IConstCaptureParam&>(*wrapper), kNotOwned);
    result =
        AddSubObject(subId, object, {Owned(wrapper)}, &wrapper->GetValueChangedEvent(), exposure) && result;
  }
  struct Text {
    char const* suffix;
    char const* nameSuffix;
    bool unit;
  };
  static constexpr Text kTexts[] = {{".unit", " Unit", true}, {".name", " Name", false}};
  for (Text const& text : kTexts) {
    std::string const subId = SubId(id, text.suffix);
    if (!IsExpected(exposure, subId)) continue;
    // The two branches create wrappers of different types, so what the shared add needs is carried
    // out of them in these three pointers. Both branches must set all three.
    Runtime::IDynamicObject* object = nullptr;
    Core::IDestroy* owned = nullptr;
    Core::IEventProvider* changed = nullptr;
    CStringInfo stringInfo((name + text.nameSuffix).c_str());
    if (text.unit) {
      using Wrapper =
          DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstStringInfo, CStringInfo, char const*>;
      auto* wrapper = new Wrapper(info, &IConstParamInfo::GetUnit, &info.GetInfoChangedEvent(), nullptr);
      stringInfo.SetDefault(info.GetUnit());
      wrapper->GetWritableInfo().SetInfo(stringInfo);
      object = dynamicObjectsFactory_.BuildDynamicObject(
          static_cast<DataModel::IConstCaptureString&>(*wrapper), kNotOwned);
      owned = Owned(wrapper);
      changed = &wrapper->GetValueChangedEvent();
    } else {
      using Wrapper = DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, IConstStringInfo,
                                                           CStringInfo, char const*>;
      // The name is read through IConstObjectInfo and the unit through IConstParamInfo, which is
      // why one wrapper type cannot serve both rows.
      auto* wrapper =
          new Wrapper(static_cast<DataModel::IConstObjectInfo&>(info), &DataModel::IConstObjectInfo::GetName,
                      &info.GetInfoChangedEvent(), nullptr);
      stringInfo.SetDefault(info.GetName());
      wrapper->GetWritableInfo().SetInfo(stringInfo);
      object = dynamicObjectsFactory_.BuildDynamicObject(
          static_cast<DataModel::IConstCaptureString&>(*wrapper), kNotOwned);
      owned = Owned(wrapper);
      changed = &wrapper->GetValueChangedEvent();
    }
    result = AddSubObject(subId, object, {owned}, changed, exposure) && result;
  }
  return result;
}

// ".length", ".capturing" and the metadata of a string.
bool CSkinModel::ExposeStringSubObjects(char const* id, DataModel::IConstCaptureString& string,
                                        Exposure exposure) {
  bool result = true;
  std::string const lengthId = SubId(id, ".length");
  if (IsExpected(exposure, lengthId)) {
    // The wrapper needs an object with a getter to call, so this helper stands between it and the
    // string. The change event is the string's own: a new text is what can change the length.
    auto* length = new CStringLength(string);
    using Wrapper = DataModel::TConstCaptureValueWrapper<CStringLength, IConstParamInfo, CParamInfo, int>;
    auto* wrapper = new Wrapper(*length, &CStringLength::GetLength, &string.GetValueChangedEvent(), nullptr);
    // The value is an int, but it is described as a real parameter with a range of 0 to 1e16.
    wrapper->GetWritableInfo().SetInfo(
        CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 1e16, 0.0,
                   (std::string(string.GetInfo().GetName()) + " Length").c_str()));
    Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
        static_cast<DataModel::IConstCaptureParam&>(*wrapper), kNotOwned);
    // The helper precedes the wrapper that reads it, so on a failed add the wrapper is deleted
    // first and never refers to a deleted helper.
    result = AddSubObject(lengthId, object, {Owned(length), Owned(wrapper)}, &wrapper->GetValueChangedEvent(),
                          exposure);
  }
  // The cast selects the capture overload. Without it the call would pick the string overload,
  // which calls this method again, and the recursion would not end.
  result = ExposeSubObjects(id, static_cast<Core::IConstCapture&>(string), exposure) && result;
  return ExposeObjectMetadata(id, string.GetInfo().GetMetadata(), exposure) && result;
}

// ".text_value": a string owned by the model, rewritten by a link on every change of the
// parameter, with its own ".value_changed", ".length", ".capturing" and metadata.
bool CSkinModel::ExposeTextValue(char const* id, DataModel::IConstCaptureParam& param, Exposure exposure) {
  std::string const subId = SubId(id, ".text_value");
  if (!IsExpected(exposure, subId)) return true;
  auto* string = new DataModel::Objects::CCaptureString;
  string->GetWritableInfo().SetName((std::string(param.GetInfo().GetName()) + " Value").c_str());
  Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
      static_cast<DataModel::IConstCaptureString&>(*string), kNotOwned);
  // On failure the string has already been deleted along with the list, so the method must leave
  // before the lines below use it. On success the model owns the string, and the raw pointer stays
  // usable for the link.
  if (!AddSubObject(subId, object, {Owned(string)}, nullptr, exposure)) return false;
  bool result = TExposeValueChangedEvent(subId.c_str(), *string, exposure);
  // The string is treated like any other, under the longer id: "gain" leads to
  // "gain.text_value.length" and "gain.text_value.capturing", each still subject to the exposure.
  result = ExposeStringSubObjects(subId.c_str(), *string, exposure) && result;
  // The link is made even if one of the extras above failed, because the text itself is registered
  // and would otherwise never follow the parameter.
  auto* link = new DataModel::Objects::CCaptureParamToStringLink(&param, string);
  // The pattern is set before the link is enabled, so that the link does not start work with a
  // converter that lacks its content.
  link->GetTextConverter().SetContent("{text_value}");
  link->Enable(true);
  AttachLink(*link, kOwned);
  return result;
}

bool CSkinModel::ExposeSubObjects(char const* id, DataModel::IConstCaptureParam& param, Exposure exposure) {
  bool result = ExposeConstParamInfoSubObjects<IConstParamInfo>(id, param.GetInfo(), exposure);
  result = ExposeTextValue(id, param, exposure) && result;
  // The cast is needed to end up in the capture overload; a plain `param` would match this very
  // overload again and recurse without end.
  result = ExposeSubObjects(id, static_cast<Core::IConstCapture&>(param), exposure) && result;
  return ExposeObjectMetadata(id, param.GetInfo().GetMetadata(), exposure) && result;
}

bool CSkinModel::ExposeSubObjects(char const* id, DataModel::ICaptureParam& param, Exposure exposure) {
  // Through this interface the value can be captured, but the range, unit and name are still
  // published as read-only. The overload for CCaptureParam is the one that makes them writable.
  bool const result = ExposeSubObjects(id, static_cast<DataModel::IConstCaptureParam&>(param), exposure);
  // The read-only overload has already dealt with ".capturing", so this adds just the two
  // gestures.
  return ExposeSubObjects(id, static_cast<Core::ICapture&>(param), false, exposure) && result;
}

// This overload does not delegate to the read-only one: that would register ".default", ".min",
// ".max", ".unit" and ".name" first, and the writable versions below would then claim the same
// ids.
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::Objects::CCaptureParam& param,
                                  Exposure exposure) {
  CParamInfo& info = param.GetWritableInfo();
  std::string const name = info.GetName();
  bool result = true;
  struct Range {
    char const* suffix;
    char const* nameSuffix;
    double (CParamInfo::*getter)() const;
    void (CParamInfo::*setter)(double);
  };
  // Getter and setter of a row must belong to the same property, as the wrapper reads with one and
  // writes with the other.
  static constexpr Range kRanges[] = {
      {".default", " Default", &CParamInfo::GetDefault, &CParamInfo::SetDefault},
      {".min", " Min", &CParamInfo::GetMin, &CParamInfo::SetMin},
      {".max", " Max", &CParamInfo::GetMax, &CParamInfo::SetMax}};
  for (Range const& range : kRanges) {
    std::string const subId = SubId(id, range.suffix);
    if (!IsExpected(exposure, subId)) continue;
    using Wrapper = DataModel::TCaptureValueWrapper<CParamInfo, IConstParamInfo, CParamInfo, double, double>;
    // The wrapper works on the parameter's live info, not on a copy: writing to ".max" calls
    // SetMax on the parameter itself, and the info's change event is what the wrapper listens to.
    auto* wrapper = new Wrapper(info, range.getter, range.setter, &info.GetInfoChangedEvent(), nullptr);
    // Writable: any double may be written, the parameter's own value is the default.
    CParamInfo copy(info);
    copy.SetName((name + range.nameSuffix).c_str());
    copy.SetMin(-kLargest);
    copy.SetMax(kLargest);
    // For a parameter of 0 to 1 with default 0.5, ".max" may take any finite double and has
    // default 1, ".min" has default 0 and ".default" has 0.5. The getter is called on the live
    // info, since the copy has just had its limits replaced.
    copy.SetDefault((info.*range.getter)());
    wrapper->GetWritableInfo().SetInfo(copy);
    Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
        static_cast<DataModel::ICaptureParam&>(*wrapper), kNotOwned);
    result =
        AddSubObject(subId, object, {Owned(wrapper)}, &wrapper->GetValueChangedEvent(), exposure) && result;
  }
  struct Text {
    char const* suffix;
    char const* nameSuffix;
    char const* (CParamInfo::*getter)() const;
    void (CParamInfo::*setter)(char const*);
  };
  // Here the getters and setters are all reached through CParamInfo, so a single wrapper type
  // covers both rows, unlike in the read-only version.
  static constexpr Text kTexts[] = {{".unit", " Unit", &CParamInfo::GetUnit, &CParamInfo::SetUnit},
                                    {".name", " Name", &CParamInfo::GetName, &CParamInfo::SetName}};
  for (Text const& text : kTexts) {
    std::string const subId = SubId(id, text.suffix);
    if (!IsExpected(exposure, subId)) continue;
    using Wrapper =
        DataModel::TCaptureValueWrapper<CParamInfo, IConstStringInfo, CStringInfo, char const*, char const*>;
    auto* wrapper = new Wrapper(info, text.getter, text.setter, &info.GetInfoChangedEvent(), nullptr);
    CStringInfo stringInfo((name + text.nameSuffix).c_str());
    // The text in force at building time becomes the default of the sub-object.
    stringInfo.SetDefault((info.*text.getter)());
    wrapper->GetWritableInfo().SetInfo(stringInfo);
    Runtime::IDynamicObject* object = dynamicObjectsFactory_.BuildDynamicObject(
        static_cast<DataModel::ICaptureString&>(*wrapper), kNotOwned);
    result =
        AddSubObject(subId, object, {Owned(wrapper)}, &wrapper->GetValueChangedEvent(), exposure) && result;
  }
  result = ExposeTextValue(id, param, exposure) && result;
  // True, because nothing above in this overload has exposed ".capturing"; the writable interfaces
  // that go through a read-only overload first pass false.
  result = ExposeSubObjects(id, static_cast<Core::ICapture&>(param), true, exposure) && result;
  return ExposeObjectMetadata(id, info.GetMetadata(), exposure) && result;
}

bool CSkinModel::ExposeSubObjects(char const* id, DataModel::IConstCaptureString& string, Exposure exposure) {
  return ExposeStringSubObjects(id, string, exposure);
}

bool CSkinModel::ExposeSubObjects(char const* id, DataModel::ICaptureString& string, Exposure exposure) {
  // Length, capturing state and metadata come from the shared part, which leaves the gestures for
  // the line below.
  bool const result = ExposeStringSubObjects(id, string, exposure);
  return ExposeSubObjects(id, static_cast<Core::ICapture&>(string), false, exposure) && result;
}

namespace {
// ".capturing" and the metadata: what curves, surfaces and custom properties share.
template <class Object>
bool ExposeCaptureAndMetadata(CSkinModel& model, char const* id, Object& object,
                              ISkinModelExposure const* exposure) {
  // The cast leads to the capture overload. With the object's own type the call would return to
  // the overload that called this template, and so on without end.
  bool const result = model.ExposeSubObjects(id, static_cast<Core::IConstCapture&>(object), exposure);
  return model.ExposeObjectMetadata(id, object.GetInfo().GetMetadata(), exposure) && result;
}
template <class Object>
bool ExposeWritableCaptureAndMetadata(CSkinModel& model, char const* id, Object& object,
                                      ISkinModelExposure const* exposure) {
  // The shared part has published ".capturing", so the gestures are added with false.
  bool const result = ExposeCaptureAndMetadata(model, id, object, exposure);
  return model.ExposeSubObjects(id, static_cast<Core::ICapture&>(object), false, exposure) && result;
}
}  // namespace

// The overloads from here on differ only in the type of their object: read-only interfaces get the
// shared part, writable ones the gestures as well.
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::IConstCaptureCurve& curve, Exposure exposure) {
  return ExposeCaptureAndMetadata(*this, id, curve, exposure);
}
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::ICaptureCurve& curve, Exposure exposure) {
  return ExposeWritableCaptureAndMetadata(*this, id, curve, exposure);
}
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::IConstCaptureSurface& surface,
                                  Exposure exposure) {
  return ExposeCaptureAndMetadata(*this, id, surface, exposure);
}
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::ICaptureSurface& surface, Exposure exposure) {
  return ExposeWritableCaptureAndMetadata(*this, id, surface, exposure);
}
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::IConstCaptureCustomProperty& property,
                                  Exposure exposure) {
  return ExposeCaptureAndMetadata(*this, id, property, exposure);
}
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::ICaptureCustomProperty& property,
                                  Exposure exposure) {
  return ExposeWritableCaptureAndMetadata(*this, id, property, exposure);
}
// A collection has no sub-objects of its own here. Returning true keeps this from looking like a
// failed add.
bool CSkinModel::ExposeSubObjects(char const*, DataModel::IConstCollection&, Exposure) {
  return true;
}
// What is published concerns the group itself, its capturing state and its metadata; the members
// of the group are not visited here.
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::IConstObjectsGroup& group, Exposure exposure) {
  return ExposeCaptureAndMetadata(*this, id, group, exposure);
}
bool CSkinModel::ExposeSubObjects(char const* id, DataModel::IObjectsGroup& group, Exposure exposure) {
  return ExposeWritableCaptureAndMetadata(*this, id, group, exposure);
}

namespace {

// The interfaces a metadata item is tried as, in order, with the add of each kind.
template <class I>
I* BuildItem(Runtime::IClonableNamedObjectsFactory const& metadata, char const* key,
             System::IThreadInvoker& invoker) {
  // The factory returns an untyped pointer, so the cast is valid only because the type id asked
  // for is that of I. A null result means that the item cannot be had as I, and the caller then
  // tries the next interface.
  return static_cast<I*>(metadata.BuildObjectWithType(key, Runtime::TTypeInfo<I>::id, &invoker));
}

}  // namespace

bool CSkinModel::ExposeObjectMetadata(char const* id, Runtime::IClonableNamedObjectsFactory const* metadata,
                                      Exposure exposure) {
  // An object without metadata has nothing to publish, which is a success, as is a factory that
  // gives no iterator.
  if (metadata == nullptr) return true;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> keys(metadata->BuildIdsConstIterator());
  if (!keys) return true;
  bool result = true;
  for (keys->First(); !keys->IsNull(); keys->Next()) {
    char const* const key = keys->Item();
    // Id "gain" and key "locked" give "gain.meta.locked". A null id or key counts as empty text.
    std::string const subId = std::string(id != nullptr ? id : "") + ".meta." + (key != nullptr ? key : "");
    // The check comes before any building, so an item that the skin does not use is never created.
    if (!IsExpected(exposure, subId)) continue;
    char const* const itemId = subId.c_str();
    // The writable interface is tried before its read-only counterpart. An item that offers both
    // would otherwise be added as read-only and lose its gestures. The first interface that fits
    // ends the search, so an item is added once.
    if (auto* item = BuildItem<DataModel::ICaptureParam>(*metadata, key, invoker_)) {
      // The item was built for this call alone, so it is handed over as owned; the same holds for
      // the kinds below.
      result = AddWrappedParam(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::IConstCaptureParam>(*metadata, key, invoker_)) {
      result = AddConstParam(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::ICaptureString>(*metadata, key, invoker_)) {
      result = AddString(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::IConstCaptureString>(*metadata, key, invoker_)) {
      result = AddConstString(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::ICaptureCurve>(*metadata, key, invoker_)) {
      result = AddCurve(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::IConstCaptureCurve>(*metadata, key, invoker_)) {
      result = AddConstCurve(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::ICaptureSurface>(*metadata, key, invoker_)) {
      result = AddSurface(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::IConstCaptureSurface>(*metadata, key, invoker_)) {
      result = AddConstSurface(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::ICaptureCustomProperty>(*metadata, key, invoker_)) {
      result = AddCustomProperty(itemId, *item, exposure, kOwned) && result;
    } else if (auto* item = BuildItem<DataModel::IConstCaptureCustomProperty>(*metadata, key, invoker_)) {
      // An item that fits none of the interfaces is passed over, and `result` stays as it was.
      result = AddConstCustomProperty(itemId, *item, exposure, kOwned) && result;
    }
  }
  return result;
}

}  // namespace Omber::AppEngine
