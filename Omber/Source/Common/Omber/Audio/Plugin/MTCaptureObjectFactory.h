#pragma once
// Capture object factories shared between the audio thread and the other
// threads of an instance. A factory looks like a capture object (a value
// with an info, a value-changed event and gesture events) but never lends its
// value: BuildValue returns a fresh copy that the caller owns.
//
//   TMTCaptureObjectFactory          the output side: the owner points it at
//                                    the filter's own output objects (no
//                                    copy) under the output-data lock; readers
//                                    copy under the same lock.
//   TMTRefCountCaptureObjectFactory  the input side: each value lives in a
//                                    reference-counted item; the audio thread
//                                    takes a counted reference to the current
//                                    item; a replaced item waits on the
//                                    factory's garbage list until nothing but
//                                    the list holds it and is then released by
//                                    a later set or a sweep, never by the
//                                    audio thread.
//   TConstMTCaptureObjectFactories / TMTRefCountCaptureObjectFactories:
//                                    fixed-size collections of them, built once
//                                    from the filter's infos.
//
// Value types follow from the info: strings (char const*, copied as new[]
// texts, equal bytewise, a null text equal only to null), curves and
// surfaces (copied with Clone, equal only when the same object) and custom
// property values (copied with Clone, equal by the current value's Equals).
//
// Threads and locks: the external lock (the owner's recursive lock, set by
// the collection) guards the current value and the changed flag; the garbage
// lock of an input factory guards its garbage list; the two are never held
// together here, and every notification is sent after both are released.
// Events are thread-safe and run on the calling thread. Real-time safety:
// the owner's transfer operations (RetainCurrent, ReferToOutput,
// TakeChanged) copy, allocate and free nothing; everything else may.

#include <Omber/Containers/Collection.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Lock.h>
#include <Omber/Core/RefCountItem.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/CaptureObjectFactory.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/Math/Function.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/Threading.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace Omber::Audio::Plugin {

namespace Detail {

// What each info kind's values are and how they are copied and compared.
template <class IConstInfo>
struct TFactoryKind;

template <>
struct TFactoryKind<DataModel::Objects::IConstStringInfo> {
  using T = const char*;
  using Built = char*;
  using Item = Core::MTRefCountItem<const char*, Core::CCharString>;
  static constexpr bool kIsObject = false;
  static char* Copy(const char* value) {
    if (value == nullptr) return nullptr;
    const size_t size = std::strlen(value) + 1;
    char* copy = new char[size];
    std::memcpy(copy, value, size);
    return copy;
  }
  static bool Equals(const char* stored, const char* value) {
    return DataModel::Objects::StringEquals()(stored, value);
  }
  static void Free(const char* value) { delete[] value; }
  static const char* Default(const DataModel::Objects::IConstStringInfo& info) { return info.GetDefault(); }
};

template <class X, class IConstInfo, class E>
struct TObjectKind {
  using T = const X&;
  using Object = X;
  using Built = X*;
  using Item = Core::MTRefCountItem<const X&, Core::OwnedPtr<X>>;
  static constexpr bool kIsObject = true;
  static X* Copy(const X& value) { return value.Clone(); }
  static bool Equals(const X& stored, const X& value) { return E()(stored, value); }
  static void Free(const X* value) { delete value; }
  static const X& Default(const IConstInfo& info) { return info.GetDefault(); }
};

template <>
struct TFactoryKind<DataModel::Objects::IConstCurveInfo>
    : TObjectKind<Math::IFunction, DataModel::Objects::IConstCurveInfo,
                  DataModel::Objects::MathFunctionEquals> {};
template <>
struct TFactoryKind<DataModel::Objects::IConstSurfaceInfo>
    : TObjectKind<Math::IBinaryFunction, DataModel::Objects::IConstSurfaceInfo,
                  DataModel::Objects::MathBinaryFunctionEquals> {};
template <>
struct TFactoryKind<DataModel::Objects::IConstCustomPropertyInfo>
    : TObjectKind<DataModel::Objects::IDynamicPropertyValue, DataModel::Objects::IConstCustomPropertyInfo,
                  DataModel::Objects::DynamicPropertyValueEquals> {};

// What every factory shares: the info, the external lock, the gesture state,
// the changed flag and the events.
template <class T, class IConstInfo, class CInfo>
class TFactoryBase : public virtual DataModel::TIConstCaptureObjectFactory<T, IConstInfo>,
                     public virtual Core::ICapture,
                     public virtual Core::ILock {
 public:
  const IConstInfo& GetInfo() const override { return info_; }
  IConstInfo& GetInfo() override { return info_; }
  void Lock() override {
    if (lock_ != nullptr) lock_->Lock();
  }
  void UnLock() override {
    if (lock_ != nullptr) lock_->UnLock();
  }
  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return capturing_.load(std::memory_order_acquire); }
  void BeginCapture() override {
    if (!capturing_.exchange(true, std::memory_order_acq_rel)) beginCaptureEvent_.Notify();
  }
  void EndCapture() override {
    if (capturing_.exchange(false, std::memory_order_acq_rel)) endCaptureEvent_.Notify();
  }

  // The owner's view of the changed flag: set by every change of the value,
  // taken (read and cleared) by the owner's transfer. Real-time safe.
  bool IsChanged() const { return changed_.load(std::memory_order_acquire); }
  bool TakeChanged() { return changed_.exchange(false, std::memory_order_acq_rel); }
  void MarkChanged() {
    changed_.store(true, std::memory_order_release);
    if (summary_ != nullptr) summary_->store(true, std::memory_order_release);
  }
  // Owner: a flag that every change of this factory sets too, so that the
  // owner's transfer looks at the factories only when one has changed
  // (null for none).
  void SetChangeSummary(std::atomic<bool>* summary) { summary_ = summary; }
  // Notifies the value-changed event (never on the audio thread).
  void NotifyValueChanged() { valueChangedEvent_.Notify(); }
  // Owner: the lock that guards the value (null for none).
  void SetExternalLock(Core::ILock* lock) { lock_ = lock; }
  CInfo& GetConcreteInfo() { return info_; }

 protected:
  Core::ILock* lock_ = nullptr;
  CInfo info_;
  System::CMTEventProvider valueChangedEvent_;
  System::CMTEventProvider beginCaptureEvent_;
  System::CMTEventProvider endCaptureEvent_;
  std::atomic<bool> capturing_{false};
  std::atomic<bool> changed_{true};
  std::atomic<bool>* summary_ = nullptr;
};

}  // namespace Detail

// The output side.
template <class IConstInfo, class CInfo>
class TMTCaptureObjectFactory
    : public virtual DataModel::TICaptureObjectFactory<typename Detail::TFactoryKind<IConstInfo>::T,
                                                       IConstInfo>,
      public Detail::TFactoryBase<typename Detail::TFactoryKind<IConstInfo>::T, IConstInfo, CInfo> {
  using Kind = Detail::TFactoryKind<IConstInfo>;
  using Base = Detail::TFactoryBase<typename Kind::T, IConstInfo, CInfo>;
  using Base::lock_;

 public:
  using T = typename Kind::T;
  using Built = typename Kind::Built;
  // The stored value's address (a text for strings).
  using Pointer =
      std::conditional_t<Kind::kIsObject, const typename std::remove_reference_t<T>*, const char*>;

  TMTCaptureObjectFactory() = default;
  TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
  TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;
  // Deletes the value only when the factory owns it.
  ~TMTCaptureObjectFactory() override { Drop(); }

  using Base::GetValueChangedEvent;
  // A copy of the current value under the lock (null for a null text or no
  // value); the caller owns it.
  Built BuildValue() const override {
    Core::CLockGuard guard(lock_);
    if constexpr (Kind::kIsObject)
      return value_ != nullptr ? Kind::Copy(*value_) : nullptr;
    else
      return Kind::Copy(value_);
  }
  // Stores a copy when the value differs; the changed flag is set and the
  // value-changed event notified in every case.
  void SetValue(T value) override {
    {
      Core::CLockGuard guard(lock_);
      if (!Equal(value)) {
        Pointer copy = Address(value) != nullptr ? Kind::Copy(value) : nullptr;
        Drop();
        value_ = copy;
        owned_ = true;
      }
      this->MarkChanged();
    }
    this->NotifyValueChanged();
  }

  // Owner, under the external lock: the current value itself (null when none).
  Pointer PeekValue() const { return value_; }
  // Owner, under the external lock: refer to the filter's output object
  // without owning it (a previously owned value is freed) and set the
  // changed flag. Copies nothing.
  void ReferToOutput(T value) {
    if (!(Address(value) == value_ && !owned_)) {
      Drop();
      value_ = Address(value);
      owned_ = false;
    }
    this->MarkChanged();
  }

 private:
  static Pointer Address(T value) {
    if constexpr (Kind::kIsObject)
      return &value;
    else
      return value;
  }
  bool Equal(T value) const {
    if constexpr (Kind::kIsObject)
      return value_ != nullptr && Kind::Equals(*value_, value);
    else
      return Kind::Equals(value_, value);
  }
  void Drop() {
    if (owned_ && value_ != nullptr) Kind::Free(value_);
    value_ = nullptr;
    owned_ = true;
  }

  Pointer value_ = nullptr;
  bool owned_ = true;
};

// The input side.
template <class T, class IConstInfo, class CInfo>
class TMTRefCountCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<T, IConstInfo>,
                                        public Detail::TFactoryBase<T, IConstInfo, CInfo> {
  using Kind = Detail::TFactoryKind<IConstInfo>;
  using Base = Detail::TFactoryBase<T, IConstInfo, CInfo>;
  using Base::lock_;
  static_assert(std::is_same_v<T, typename Kind::T>, "the value type follows from the info");

 public:
  using Built = typename Kind::Built;
  using ItemInterface = Core::IRefCountItem<T>;
  using Item = typename Kind::Item;

  TMTRefCountCaptureObjectFactory() = default;
  TMTRefCountCaptureObjectFactory(const TMTRefCountCaptureObjectFactory&) = delete;
  TMTRefCountCaptureObjectFactory& operator=(const TMTRefCountCaptureObjectFactory&) = delete;
  // Releases the current item and every item of the garbage list; an item
  // still held elsewhere lives until its last holder releases it.
  ~TMTRefCountCaptureObjectFactory() override {
    if (current_ != nullptr) current_->Release();
    garbageLock_.Lock();
    for (ItemInterface* item : garbage_) item->Release();
    garbage_.clear();
    garbageLock_.UnLock();
    delete postCreate_;
  }

  using Base::GetValueChangedEvent;
  // A copy of the current item's value under the lock: a text is never null
  // (an empty value gives ""). The factory must hold a value.
  Built BuildValue() const override {
    Core::CLockGuard guard(lock_);
    if constexpr (Kind::kIsObject) {
      return Kind::Copy(current_->Item());
    } else {
      return Kind::Copy(current_ != nullptr ? current_->Item() : "");
    }
  }
  // A copy becomes current when the value differs (the post-create callback
  // runs on an object's copy first).
  void SetValue(T value) override { Set(value, nullptr); }
  // The factory takes `value` (new[] text or heap object) and frees it when
  // it is no longer needed; the caller must not use it afterwards.
  void SetValueNoCopy(Built value) {
    if constexpr (Kind::kIsObject)
      Set(*value, value);
    else
      Set(value != nullptr ? value : "", value);
  }
  // Strings: the new item for `text`, or null when it equals the current one.
  ItemInterface* BuildValueIfDifferent(const char* text, bool copy) requires(!Kind::kIsObject) {
    return NewItemIfDifferent(text, copy ? nullptr : const_cast<char*>(text));
  }
  // Frees the replaced items that only the garbage list still holds, unless
  // the factory is restricted to another collector thread.
  void ReleaseGarbage() {
    garbageLock_.Lock();
    Sweep();
    garbageLock_.UnLock();
  }

  // Owner: takes ownership of the callback (null allowed).
  void SetPostCreateCallback(Core::TIArgCommand<std::remove_cvref_t<T>*>* callback) requires(
      Kind::kIsObject) {
    delete postCreate_;
    postCreate_ = callback;
  }
  // Restricts sweeping to `collector` (or lifts the restriction), under the
  // garbage lock.
  void SetRestricted(bool restricted, System::Threading::ThreadId collector = {}) {
    garbageLock_.Lock();
    restricted_ = restricted;
    collector_ = collector;
    garbageLock_.UnLock();
  }
  // Under the external lock: one more reference to the current item for the
  // caller (who releases it). Real-time safe.
  ItemInterface* RetainCurrent() {
    if (current_ != nullptr) current_->Retain();
    return current_;
  }
  // Under the external lock: the current item without a reference of the
  // caller's own (valid while the lock is held).
  ItemInterface* PeekCurrent() const { return current_; }
  int GetGarbageCount() const {
    garbageLock_.Lock();
    const int count = static_cast<int>(garbage_.size());
    garbageLock_.UnLock();
    return count;
  }

 private:
  // `adopted`: the caller's buffer or object handed over, else null (copy).
  ItemInterface* NewItemIfDifferent(T value, Built adopted) {
    bool same;
    {
      Core::CLockGuard guard(lock_);
      same = current_ != nullptr && Kind::Equals(current_->Item(), value);
    }
    if (same) return nullptr;
    if constexpr (Kind::kIsObject) {
      std::remove_cvref_t<T>* object = adopted != nullptr ? adopted : Kind::Copy(value);
      if (adopted == nullptr && postCreate_ != nullptr) postCreate_->Execute(object);
      return new Item(object);
    } else {
      return adopted != nullptr ? new Item(adopted, true) : new Item(value);
    }
  }

  void Set(T value, Built adopted) {
    ItemInterface* fresh = NewItemIfDifferent(value, adopted);
    ItemInterface* previous = nullptr;
    if (fresh != nullptr) {
      Core::CLockGuard guard(lock_);
      previous = current_;
      current_ = fresh;
      this->MarkChanged();
    }
    garbageLock_.Lock();
    if (previous != nullptr) garbage_.push_back(previous);
    if (fresh == nullptr && adopted != nullptr) {
      // An equal value handed over: the next sweep frees it.
      if constexpr (Kind::kIsObject)
        garbage_.push_back(new Item(adopted));
      else
        garbage_.push_back(new Item(adopted, true));
    }
    Sweep();
    garbageLock_.UnLock();
    if (fresh != nullptr) this->NotifyValueChanged();
  }

  // Under the garbage lock.
  void Sweep() {
    if (restricted_ &&
        !System::Threading::CompareThreads(collector_, System::Threading::GetCurrentThreadId()))
      return;
    size_t kept = 0;
    for (ItemInterface* item : garbage_) {
      if (item->GetRefCount() == 1)
        item->Release();
      else
        garbage_[kept++] = item;
    }
    garbage_.resize(kept);
  }

  ItemInterface* current_ = nullptr;
  mutable System::CCriticalSection garbageLock_;
  std::vector<ItemInterface*> garbage_;
  System::Threading::ThreadId collector_{};
  bool restricted_ = false;
  Core::TIArgCommand<std::remove_cvref_t<T>*>* postCreate_ = nullptr;
};

namespace Detail {

// Owns its elements through the collection and keeps their concrete type
// for the owner.
template <class Element, class I>
class TFactoryCollection : public CoreUtilities::TCollection<Element, I, Containers::IVector<I>> {
 public:
  // The concrete element, for the owner's transfers.
  Element& Factory(int index) { return *elements_[static_cast<size_t>(index)]; }
  // Every element's changes set `summary` too (TFactoryBase::SetChangeSummary).
  void SetChangeSummary(std::atomic<bool>* summary) {
    for (Element* element : elements_) element->SetChangeSummary(summary);
  }

 protected:
  void Add(Element* element, Core::ILock* lock) {
    element->SetExternalLock(lock);
    CoreUtilities::TCollection<Element, I, Containers::IVector<I>>::Add(element);
    elements_.push_back(element);
  }

 private:
  std::vector<Element*> elements_;
};

}  // namespace Detail

// The output collection: element i refers to output value i of the filter
// without owning it.
template <class IConstInfo, class CInfo>
class TConstMTCaptureObjectFactories
    : public Detail::TFactoryCollection<
          TMTCaptureObjectFactory<IConstInfo, CInfo>,
          DataModel::TIConstCaptureObjectFactory<typename Detail::TFactoryKind<IConstInfo>::T, IConstInfo>> {
 public:
  using T = typename Detail::TFactoryKind<IConstInfo>::T;
  using Element = TMTCaptureObjectFactory<IConstInfo, CInfo>;

  TConstMTCaptureObjectFactories(const Containers::IConstVector<IConstInfo>& infos,
                                 const Containers::IConstValueVector<T>& values, Core::ILock* lock) {
    for (int i = 0; i < infos.GetCount(); ++i) {
      auto* element = new Element();
      element->GetConcreteInfo() = CInfo(infos.Item(i));
      if (i < values.GetCount()) element->ReferToOutput(values.GetValue(i));
      this->Add(element, lock);
    }
  }
};

// The input collection: element i starts with a copy of info i's default.
template <class T, class IConstInfo, class CInfo>
class TMTRefCountCaptureObjectFactories
    : public Detail::TFactoryCollection<TMTRefCountCaptureObjectFactory<T, IConstInfo, CInfo>,
                                        DataModel::TICaptureObjectFactory<T, IConstInfo>> {
 public:
  using Element = TMTRefCountCaptureObjectFactory<T, IConstInfo, CInfo>;

  TMTRefCountCaptureObjectFactories(const Containers::IConstVector<IConstInfo>& infos, Core::ILock* lock) {
    for (int i = 0; i < infos.GetCount(); ++i) {
      auto* element = new Element();
      element->GetConcreteInfo() = CInfo(infos.Item(i));
      element->SetValue(Detail::TFactoryKind<IConstInfo>::Default(infos.Item(i)));
      this->Add(element, lock);
    }
  }
};

using CInputStringFactories =
    TMTRefCountCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo,
                                      DataModel::Objects::CStringInfo>;
using CInputCurveFactories =
    TMTRefCountCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo,
                                      DataModel::Objects::CCurveInfo>;
using CInputSurfaceFactories =
    TMTRefCountCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo,
                                      DataModel::Objects::CSurfaceInfo>;
using CInputCustomPropertyFactories =
    TMTRefCountCaptureObjectFactories<const DataModel::Objects::IDynamicPropertyValue&,
                                      DataModel::Objects::IConstCustomPropertyInfo,
                                      DataModel::Objects::CCustomPropertyInfo>;
using COutputStringFactories =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;
using COutputCurveFactories =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstCurveInfo, DataModel::Objects::CCurveInfo>;
using COutputSurfaceFactories =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstSurfaceInfo, DataModel::Objects::CSurfaceInfo>;
using COutputCustomPropertyFactories =
    TConstMTCaptureObjectFactories<DataModel::Objects::IConstCustomPropertyInfo,
                                   DataModel::Objects::CCustomPropertyInfo>;

}  // namespace Omber::Audio::Plugin
