/*
 * Builds, for a named object and an interface id, a proxy through which another thread can use
 * that object. A static table maps each served id to a build and a destroy function; the factory
 * finds the object in its dictionary, then lets the build function cast it and wrap it. The
 * serialization and info proxies reach their target by running commands on the object thread and
 * waiting, while change announcements travel the other way through the proxy invoker. An object
 * must be destroyed with the id it was built with, because that id decides how the untyped pointer
 * is cast back.
 */
#include <Omber/DataModel/Objects/NamedObjectsMTProxyFactory.h>

#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/DataModel/CaptureObjectMTProxy.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/EventProviderMTProxy.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/ActionMTProxy.h>
#include <Omber/DataModel/ProxyPostbox.h>
#include <Omber/Serialization/DataHolder.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <Omber/System/MTEventProvider.h>

#include <atomic>
#include <cstring>

namespace Omber::DataModel::Objects {

namespace {

using Runtime::TTypeInfo;
using System::IThreadInvoker;

// Neither argument may be null; the table lookups reject a null type id before a build or destroy
// function gets here.
bool SameId(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

// Every call runs on the object thread while the caller waits; the result is
// the target's own. A call that the invoker refuses (its thread no longer
// serves commands) reports failure rather than the result of an earlier call.
class CValueDeSerializeProxy : public virtual Serialization::IValueDeSerialize {
 public:
  CValueDeSerializeProxy(Serialization::IValueDeSerialize& target, IThreadInvoker& objectInvoker)
      : target_(target), objectInvoker_(objectInvoker) {}

  bool DeSerializeValueFrom(const Serialization::IReadDataHolder& holder) override {
    // The command takes no argument, so the holder travels through a member. This allows one call
    // at a time on a proxy.
    pending_ = &holder;
    // Cleared before the call, so that a command that never runs leaves false.
    result_ = false;
    // The command can live on the stack because InvokeAndWait returns only when it is finished
    // with; kNotOwned leaves its lifetime to this function.
    Core::TCommand<CValueDeSerializeProxy> command(this, &CValueDeSerializeProxy::DoDeSerializeValue);
    objectInvoker_.InvokeAndWait(command, Core::kNotOwned);
    // The holder belongs to the caller, so its address is not kept beyond the call.
    pending_ = nullptr;
    return result_;
  }
  void DoDeSerializeValue() {
    if (pending_ != nullptr) result_ = target_.DeSerializeValueFrom(*pending_);
  }

 private:
  Serialization::IValueDeSerialize& target_;
  IThreadInvoker& objectInvoker_;
  const Serialization::IReadDataHolder* pending_ = nullptr;
  bool result_ = false;
};

// The writing counterpart of CValueDeSerializeProxy, with the same hand-over through members.
class CValueSerializeProxy : public virtual Serialization::IValueSerialize {
 public:
  CValueSerializeProxy(Serialization::IValueSerialize& target, IThreadInvoker& objectInvoker)
      : target_(target), objectInvoker_(objectInvoker) {}

  bool SerializeValueTo(Serialization::IWriteDataHolder& holder) const override {
    pending_ = &holder;
    result_ = false;
    Core::TConstCommand<CValueSerializeProxy> command(this, &CValueSerializeProxy::DoSerializeValue);
    objectInvoker_.InvokeAndWait(command, Core::kNotOwned);
    pending_ = nullptr;
    return result_;
  }
  void DoSerializeValue() const {
    if (pending_ != nullptr) result_ = target_.SerializeValueTo(*pending_);
  }

 private:
  Serialization::IValueSerialize& target_;
  IThreadInvoker& objectInvoker_;
  // Mutable because SerializeValueTo is const yet has to pass its argument and result through the
  // object.
  mutable Serialization::IWriteDataHolder* pending_ = nullptr;
  mutable bool result_ = false;
};

// Joins the two directions. Each base keeps its own target reference, pending holder and result,
// so reading and writing do not share state.
class CValueSerializableProxy : public CValueDeSerializeProxy,
                                public CValueSerializeProxy,
                                public virtual Serialization::IValueSerializable {
 public:
  CValueSerializableProxy(Serialization::IValueSerializable& target, IThreadInvoker& objectInvoker)
      : CValueDeSerializeProxy(target, objectInvoker), CValueSerializeProxy(target, objectInvoker) {}
};

// A copy of the target info's name and comment, sharing its metadata object
// (not owned). A change of the target marks the copy out of date and is
// announced on the proxy thread; the copy is refreshed, on the object
// thread, when the name or the comment is read next.
class CConstObjectInfoProxy : public virtual IConstObjectInfo {
 public:
  // Construction alone does not listen to the target: RegisterEvents has to run on the object
  // thread before the proxy is handed out, and the destructor counts on it having run.
  CConstObjectInfoProxy(IConstObjectInfo& target, IThreadInvoker& objectInvoker, IThreadInvoker* proxyInvoker)
      : target_(target),
        objectInvoker_(objectInvoker),
        proxyInvoker_(proxyInvoker),
        updateInfoCommand_(this, &CConstObjectInfoProxy::UpdateInfoEvt),
        syncCommand_(this, &CConstObjectInfoProxy::DoThreadSyncUpdateProxyInfo) {
    // Without a proxy invoker there is no postbox, and changes are announced directly on the
    // thread that reports them.
    if (proxyInvoker_ != nullptr) postbox_ = CProxyPostbox::Open({&updateInfoCommand_});
  }
  // Unregisters on the object thread and waits; a queued announcement does
  // not reach the proxy any more.
  ~CConstObjectInfoProxy() override {
    // Unregistering comes first: once it has run on the object thread, no change can post any
    // more, and the postbox can be closed. The other order would let a change post to a closed
    // postbox.
    Detail::RunOnObjectThread(objectInvoker_, this, &CConstObjectInfoProxy::UnregisterEvents);
    if (postbox_ != nullptr) postbox_->Close();
  }
  CConstObjectInfoProxy(const CConstObjectInfoProxy&) = delete;
  CConstObjectInfoProxy& operator=(const CConstObjectInfoProxy&) = delete;

  const char* GetName() const override {
    Refresh();
    return cache_.GetName();
  }
  const char* GetComment() const override {
    Refresh();
    return cache_.GetComment();
  }
  // Not refreshed: the metadata object is the target's own.
  const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return cache_.GetMetadata(); }
  Core::IEventProvider& GetInfoChangedEvent() override { return event_; }

  // Object thread.
  void RegisterEvents() {
    // Kept in a member because UnregisterEvents must name the same listener.
    listener_ = new Core::TCommand<CConstObjectInfoProxy>(this, &CConstObjectInfoProxy::OnThreadInfoUpdate);
    target_.GetInfoChangedEvent().AddListener(listener_);
    // The first copy is made on the object thread right after registering, so a later change is
    // sure to reach the listener.
    DoThreadSyncUpdateProxyInfo();
  }
  void UnregisterEvents() { target_.GetInfoChangedEvent().RemoveListener(listener_, true); }
  void OnThreadInfoUpdate() {
    // Set before the announcement, since UpdateInfoEvt stays silent and Refresh skips its work
    // while the flag is false.
    pending_.store(true, std::memory_order_release);
    if (postbox_ != nullptr) {
      postbox_->Post(*proxyInvoker_, 0);
    } else {
      event_.Notify();
    }
  }
  void DoThreadSyncUpdateProxyInfo() {
    cache_.SetObjectInfoWithoutMetadata(target_);
    cache_.SetMetadataPtr(target_.GetMetadata(), Core::kNotOwned);
    // Cleared last: the release store pairs with the acquire load in Refresh, so a reader that
    // sees false also sees the finished copy.
    pending_.store(false, std::memory_order_release);
  }
  // Proxy thread: a change that a read has already taken over is not
  // announced again.
  void UpdateInfoEvt() {
    // For example, the name changes and an announcement is queued; GetName then refreshes the copy
    // and clears the flag, so the queued command finds false and notifies nobody.
    if (pending_.load(std::memory_order_acquire)) event_.Notify();
  }

 private:
  void Refresh() const {
    // An up-to-date copy is read without a switch to the object thread.
    if (!pending_.load(std::memory_order_acquire)) return;
    // If the invoker refuses the command, the flag stays true: this read returns the older copy
    // and the next one tries again.
    objectInvoker_.InvokeAndWait(const_cast<CConstObjectInfoProxy*>(this)->syncCommand_, Core::kNotOwned);
  }

  IConstObjectInfo& target_;
  IThreadInvoker& objectInvoker_;
  CObjectInfo cache_;
  IThreadInvoker* proxyInvoker_;
  System::CMTEventProvider event_;
  Core::ICommand* listener_ = nullptr;
  // Starts true because the copy is empty until the first synchronisation.
  std::atomic<bool> pending_{true};
  // Both commands are members, so the postbox and Refresh can use them again without allocating
  // one per change.
  Core::TCommand<CConstObjectInfoProxy> updateInfoCommand_;
  Core::TCommand<CConstObjectInfoProxy> syncCommand_;
  CProxyPostbox* postbox_ = nullptr;
};

// Serves only the value-changed event: listeners register with the member proxy, which stands
// between them and the target's event.
class CValueChangedEventProviderMTProxy : public virtual Core::IValueChangedEventProvider {
 public:
  CValueChangedEventProviderMTProxy(Core::IValueChangedEventProvider& target, IThreadInvoker* proxyInvoker,
                                    IThreadInvoker& objectInvoker)
      : event_(target.GetValueChangedEvent(), proxyInvoker, objectInvoker) {}
  Core::IEventProvider& GetValueChangedEvent() override { return event_; }

 private:
  CEventProviderMTProxy event_;
};

using BuildFunction = void* (*)(Runtime::IDynamicObject& object, const char* typeId,
                                IThreadInvoker* proxyInvoker, IThreadInvoker& objectInvoker);
using DestroyFunction = bool (*)(void* object, const char* typeId);

// A writable capture object of one kind, served as the plain interface or
// as its proxy interface.
template <class ICapture, class IConstCapture, class Info>
void* CreateProxy(Runtime::IDynamicObject& object, const char* typeId, IThreadInvoker* proxyInvoker,
                  IThreadInvoker& objectInvoker) {
  using IProxy = TICaptureObjectProxy<IConstCapture, ICapture>;
  // Two table rows share this function, so the id is compared again to learn which interface the
  // caller expects.
  const bool plain = SameId(typeId, TTypeInfo<ICapture>::id);
  if (!plain && !SameId(typeId, TTypeInfo<IProxy>::id)) return nullptr;
  // CastTo returns an untyped pointer for the id it was given, so the static_cast must name that
  // same interface.
  auto* target = static_cast<ICapture*>(object.CastTo(TTypeInfo<ICapture>::id));
  if (target == nullptr) return nullptr;
  auto* proxy =
      new TCaptureObjectMTProxy<ICapture, IConstCapture, Info>(*target, proxyInvoker, objectInvoker);
  // The cast to the requested interface comes before the conversion to void*. Base classes can lie
  // at different addresses within the proxy, and DestroyObject casts back to exactly this type.
  if (plain) return static_cast<ICapture*>(proxy);
  return static_cast<IProxy*>(proxy);
}

// The read-only counterpart of CreateProxy: it needs only the const interface of the object, so it
// also serves objects that cannot be written.
template <class IConstCapture, class Info>
void* CreateConstProxy(Runtime::IDynamicObject& object, const char* typeId, IThreadInvoker* proxyInvoker,
                       IThreadInvoker& objectInvoker) {
  using IProxy = TIConstCaptureObjectProxy<IConstCapture>;
  const bool plain = SameId(typeId, TTypeInfo<IConstCapture>::id);
  if (!plain && !SameId(typeId, TTypeInfo<IProxy>::id)) return nullptr;
  auto* target = static_cast<IConstCapture*>(object.CastTo(TTypeInfo<IConstCapture>::id));
  if (target == nullptr) return nullptr;
  auto* proxy = new TConstCaptureObjectMTProxy<IConstCapture, Info>(*target, proxyInvoker, objectInvoker);
  if (plain) return static_cast<IConstCapture*>(proxy);
  return static_cast<IProxy*>(proxy);
}

template <class I>
I* LookUp(Runtime::IDynamicObject& object, const char* typeId) {
  if (!SameId(typeId, TTypeInfo<I>::id)) return nullptr;
  return static_cast<I*>(object.CastTo(TTypeInfo<I>::id));
}

// The table uses it with IConstAction; the template parameter fixes both the id looked up and the
// interface returned.
template <class IConstActionT>
void* CreateActionProxy(Runtime::IDynamicObject& object, const char* typeId, IThreadInvoker* proxyInvoker,
                        IThreadInvoker& objectInvoker) {
  auto* target = LookUp<IConstActionT>(object, typeId);
  if (target == nullptr) return nullptr;
  return static_cast<IConstActionT*>(new CConstActionMTProxy(*target, proxyInvoker, objectInvoker));
}

// The proxy invoker is unnamed because this proxy announces nothing; the parameter stays so that
// the function fits BuildFunction.
void* CreateValueDeSerializeProxy(Runtime::IDynamicObject& object, const char* typeId, IThreadInvoker*,
                                  IThreadInvoker& objectInvoker) {
  auto* target = LookUp<Serialization::IValueDeSerialize>(object, typeId);
  if (target == nullptr) return nullptr;
  return static_cast<Serialization::IValueDeSerialize*>(new CValueDeSerializeProxy(*target, objectInvoker));
}

void* CreateValueSerializeProxy(Runtime::IDynamicObject& object, const char* typeId, IThreadInvoker*,
                                IThreadInvoker& objectInvoker) {
  auto* target = LookUp<Serialization::IValueSerialize>(object, typeId);
  if (target == nullptr) return nullptr;
  return static_cast<Serialization::IValueSerialize*>(new CValueSerializeProxy(*target, objectInvoker));
}

// Asks for the combined interface itself, so an object that offers only the separate reading and
// writing interfaces gets null here.
void* CreateValueSerializableProxy(Runtime::IDynamicObject& object, const char* typeId, IThreadInvoker*,
                                   IThreadInvoker& objectInvoker) {
  auto* target = LookUp<Serialization::IValueSerializable>(object, typeId);
  if (target == nullptr) return nullptr;
  return static_cast<Serialization::IValueSerializable*>(new CValueSerializableProxy(*target, objectInvoker));
}

void* CreateObjectInfoProxy(Runtime::IDynamicObject& object, const char* typeId, IThreadInvoker* proxyInvoker,
                            IThreadInvoker& objectInvoker) {
  auto* target = LookUp<IConstObjectInfo>(object, typeId);
  if (target == nullptr) return nullptr;
  auto* proxy = new CConstObjectInfoProxy(*target, objectInvoker, proxyInvoker);
  // Registered after construction and on the object thread, where the target may be read; the
  // proxy is returned with its first copy made.
  Detail::RunOnObjectThread(objectInvoker, proxy, &CConstObjectInfoProxy::RegisterEvents);
  return static_cast<IConstObjectInfo*>(proxy);
}

void* CreateValueChangedEventProxy(Runtime::IDynamicObject& object, const char* typeId,
                                   IThreadInvoker* proxyInvoker, IThreadInvoker& objectInvoker) {
  auto* target = LookUp<Core::IValueChangedEventProvider>(object, typeId);
  if (target == nullptr) return nullptr;
  return static_cast<Core::IValueChangedEventProvider*>(
      new CValueChangedEventProviderMTProxy(*target, proxyInvoker, objectInvoker));
}

// The pointer must have been built for the same T, since it is cast straight back from void*. A
// null object with a matching id deletes nothing and still returns true.
template <class T>
bool DestroyObject(void* object, const char* typeId) {
  if (!SameId(typeId, TTypeInfo<T>::id)) return false;
  delete static_cast<T*>(object);
  return true;
}

struct CProxyRow {
  BuildFunction build;
  DestroyFunction destroy;
};

using CProxyTable = CoreUtilities::CharHashMap<CProxyRow>;

// The table's rows in order: type id, build and destroy function.
struct CRowSpec {
  const char* typeId;
  CProxyRow row;
};

// Takes the id and the destroy function from the same T, so the two cannot drift apart; the build
// function passed in must return a T pointer.
template <class T>
CRowSpec Row(BuildFunction build) {
  return {TTypeInfo<T>::id, {build, &DestroyObject<T>}};
}

// Writes four rows for one kind, writable and const, each as plain and as proxy interface, and
// moves the caller's pointer past them.
template <class ICapture, class IConstCapture, class Info>
void AddKindRows(CRowSpec*& out) {
  using IProxy = TICaptureObjectProxy<IConstCapture, ICapture>;
  using IConstProxy = TIConstCaptureObjectProxy<IConstCapture>;
  *out++ = Row<ICapture>(&CreateProxy<ICapture, IConstCapture, Info>);
  *out++ = Row<IProxy>(&CreateProxy<ICapture, IConstCapture, Info>);
  *out++ = Row<IConstCapture>(&CreateConstProxy<IConstCapture, Info>);
  *out++ = Row<IConstProxy>(&CreateConstProxy<IConstCapture, Info>);
}

// Five kinds of four rows plus six single rows: 5 * 4 + 6 = 26. It must change together with
// GetRows, which fills the array through a bare pointer: too small a number writes past the end,
// too large a one leaves rows with a null id.
constexpr int kRowsCount = 26;

// The rows are built once on the first call and live as long as the process, so the pointer can be
// kept. The array sits in a struct because a lambda cannot return a plain array.
const CRowSpec* GetRows() {
  static const auto rows = [] {
    struct Rows {
      CRowSpec items[kRowsCount];
    } result{};
    CRowSpec* out = result.items;
    AddKindRows<ICaptureParam, IConstCaptureParam, CParamInfo>(out);
    AddKindRows<ICaptureString, IConstCaptureString, CStringInfo>(out);
    AddKindRows<ICaptureCurve, IConstCaptureCurve, CCurveInfo>(out);
    AddKindRows<ICaptureSurface, IConstCaptureSurface, CSurfaceInfo>(out);
    AddKindRows<ICaptureCustomProperty, IConstCaptureCustomProperty, CCustomPropertyInfo>(out);
    *out++ = Row<IConstAction>(&CreateActionProxy<IConstAction>);
    *out++ = Row<Serialization::IValueDeSerialize>(&CreateValueDeSerializeProxy);
    *out++ = Row<Serialization::IValueSerialize>(&CreateValueSerializeProxy);
    *out++ = Row<Serialization::IValueSerializable>(&CreateValueSerializableProxy);
    *out++ = Row<IConstObjectInfo>(&CreateObjectInfoProxy);
    *out++ = Row<Core::IValueChangedEventProvider>(&CreateValueChangedEventProxy);
    return result;
  }();
  return rows.items;
}

// Empty until InitFactories has run, which is why both lookups call that first.
CProxyTable& GetTable() {
  static CProxyTable table;
  return table;
}

// Fills the table in row order; a row whose key is empty or taken is left out.
bool _DoInitfactories() {
  CProxyTable& table = GetTable();
  const CRowSpec* rows = GetRows();
  for (int i = 0; i < kRowsCount; ++i) table.Insert(rows[i].typeId, rows[i].row);
  return true;
}

// Once per process; concurrent first callers wait for the one that fills.
bool InitFactories() {
  static const bool initialised = _DoInitfactories();
  return initialised;
}

// Null for a null id or one without a row. After the fill the table is only read, through a const
// reference, so lookups need no lock.
BuildFunction GetFactoryForType(const char* typeId) {
  InitFactories();
  if (typeId == nullptr) return nullptr;
  const CProxyTable& table = GetTable();
  auto found = table.find(typeId);
  return found != table.end() ? found->second.build : nullptr;
}

// Finds the destroy function from the same row that GetFactoryForType reads, with the same null
// results.
DestroyFunction GetDestructorForType(const char* typeId) {
  InitFactories();
  if (typeId == nullptr) return nullptr;
  const CProxyTable& table = GetTable();
  auto found = table.find(typeId);
  return found != table.end() ? found->second.destroy : nullptr;
}

}  // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(
    const Runtime::IConstDynamicObjectsDictionary& dictionary, System::IThreadInvoker& objectInvoker)
    : dictionary_(dictionary), objectInvoker_(objectInvoker) {
  // Fills the table now, so the first build does not bear that cost. The factory keeps references
  // only: the dictionary and the invoker must outlive it, and the invoker also the proxies built
  // with it.
  InitFactories();
}

void* CNamedObjectsMTProxyFactory::BuildObjectWithType(const char* name, const char* typeId,
                                                       System::IThreadInvoker* proxyInvoker) const {
  // The result is null at three points: the name is unknown, the type id has no row, or the build
  // function finds that the object lacks the interface.
  Runtime::IDynamicObject* object = dictionary_.FindObject(name);
  if (object == nullptr) return nullptr;
  BuildFunction build = GetFactoryForType(typeId);
  if (build == nullptr) return nullptr;
  return build(*object, typeId, proxyInvoker, objectInvoker_);
}

// Needs neither the name nor the dictionary: the type id alone selects the cast and the delete. An
// id that is null or not served returns false and leaves the object alone.
bool CNamedObjectsMTProxyFactory::DestroyObjectWithType(void* object, const char* typeId) const {
  DestroyFunction destroy = GetDestructorForType(typeId);
  return destroy != nullptr && destroy(object, typeId);
}

Containers::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::BuildIdsConstIterator() const {
  // Lists the dictionary's names as they are, without checking that an object has an interface
  // served here.
  return dictionary_.BuildIdsConstIterator();
}

const char* const* CNamedObjectsMTProxyFactory::GetServedTypeIds(int& count) {
  // Copied once from the rows into a static array, so the caller gets a lasting pointer in row
  // order and must not free it.
  static const auto ids = [] {
    struct Ids {
      const char* items[kRowsCount];
    } result{};
    const CRowSpec* rows = GetRows();
    for (int i = 0; i < kRowsCount; ++i) result.items[i] = rows[i].typeId;
    return result;
  }();
  count = kRowsCount;
  return ids.items;
}

}  // namespace Omber::DataModel::Objects
