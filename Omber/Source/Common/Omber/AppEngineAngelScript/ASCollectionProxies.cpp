/*
 * Mirrors two kinds of engine object for scripts: a collection as an array of objects buffers, and
 * an event provider as a list of script functions. Two count events drive the array: the first
 * shrinks it before the collection changes, while growth is left to the commands passed in by the
 * owner. On the event side one listener stands for the whole list and passes an event on inside
 * the script context that is already running. Either proxy drops its source pointer on Disconnect
 * and stays behind as an empty object for handles that still point to it.
 */
#include <Omber/AppEngineAngelScript/ASCollectionProxies.h>
#include <Omber/AppEngineAngelScript/ASRegistration.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Collection.h>

using namespace AngelScript;

namespace Omber::AppEngineAngelScript {

// Collections.

CASCollectionProxy::CASCollectionProxy(CASObjectsBuffer& buffer, DataModel::IConstCollection* collection,
                                       unsigned long itemBlockSlots, Core::ICommand& willChange,
                                       Core::ICommand& changed)
    : CASProxyBase(buffer),
      collection_(collection),
      itemBlockSlots_(itemBlockSlots),
      changed_(changed),
      willChange_(willChange),
      willChangeListener_(this, &CASCollectionProxy::OnCollectionCountWillChange),
      changedListener_(this, &CASCollectionProxy::OnCollectionCountChanged) {
  kind_ = kCollectionClass;
  // A null collection is accepted: the proxy then hears no count changes, though its array can
  // still be sized through SetItemsCount.
  if (collection_ != nullptr) {
    collection_->GetCountWillChangeEvent().AddListener(willChangeListener_);
    collection_->GetCountChangedEvent().AddListener(changedListener_);
  }
}

// The listeners come off before the items go, so no count event can reach an array that is being
// torn down. After an earlier Disconnect the first call returns at once.
CASCollectionProxy::~CASCollectionProxy() {
  StopListening();
  SetItemsCount(0);
}

// Nulling collection_ at the end makes a second call a no-op, so Disconnect followed by the
// destructor removes the listeners once.
void CASCollectionProxy::StopListening() {
  if (collection_ == nullptr) return;
  collection_->GetCountWillChangeEvent().RemoveListener(willChangeListener_);
  collection_->GetCountChangedEvent().RemoveListener(changedListener_);
  collection_ = nullptr;
}

void CASCollectionProxy::Disconnect() {
  StopListening();
  SetItemsCount(0);
}

// A negative count is taken as 0. Going from 5 items to 3 ends slots 3 and 4 and then cuts the
// array; going from 2 to 4 skips the first loop and puts new buffers in slots 2 and 3. Items below
// both counts keep their buffers, so script handles to them stay good.
void CASCollectionProxy::SetItemsCount(int n) {
  if (n < 0) n = 0;
  std::size_t const count = static_cast<std::size_t>(n);
  for (std::size_t i = count; i < items_.size(); ++i) {
    if (CASObjectsBuffer* item = items_[i]) {
      // The slot is emptied first, so code that reaches back into this proxy during Disconnect
      // finds no half-dead buffer. Disconnect comes before Release because a script handle may
      // keep the buffer alive past it.
      items_[i] = nullptr;
      item->Disconnect();
      item->Release();
    }
  }
  std::size_t const old = items_.size();
  // New slots start as null, a state opIndex reports as uninitialized, until the loop below fills
  // them.
  items_.resize(count, nullptr);
  for (std::size_t i = old; i < count; ++i) items_[i] = new CASObjectsBuffer(itemBlockSlots_);
}

// The index is unsigned, so -1 from a script arrives as a huge number and fails the range test.
// Both failures leave a script exception behind with the null, since the script sees a reference
// as the return type.
unsigned char* CASCollectionProxy::opIndex(unsigned int index) {
  if (index >= items_.size()) {
    SetScriptException("Index out of bounds");
    return nullptr;
  }
  CASObjectsBuffer* item = items_[index];
  // A buffer made by SetItemsCount holds no object until something is built in it, so a valid
  // index alone is not enough.
  if (item == nullptr || !item->IsInitialized() || item->GetRootObject() == nullptr) {
    SetScriptException("Uninitialized element at Index");
    return nullptr;
  }
  return item->GetRootObject();
}

unsigned char const* CASCollectionProxy::opIndex(unsigned int index) const {
  // The cast is sound because the other overload changes no member of the proxy.
  return const_cast<CASCollectionProxy*>(this)->opIndex(index);
}

// Here count is the number to come. The owner's command runs while the vanishing items are still
// connected; with 5 items and a count of 7 nothing more happens, as the new objects do not exist
// yet.
void CASCollectionProxy::OnCollectionCountWillChange(int count) {
  willChange_.Execute();
  // The items about to vanish let go of their objects before the collection deletes them.
  if (count < GetItemsCount()) SetItemsCount(count);
}

void CASCollectionProxy::OnCollectionCountChanged() {
  changed_.Execute();
}

namespace {
unsigned char* CollectionIndex(unsigned int index, CASCollectionProxy* proxy) {
  return proxy->opIndex(index);
}
}  // namespace

// A null className registers the base name "Collection". With an item class Foo the operators read
// "Foo& opIndex(uint)" and "const Foo& opIndex(uint)const"; both go to the same function. False is
// returned just for a null engine.
bool CASCollectionProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                         char const* itemClassName, char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  if (itemClassName != nullptr && *itemClassName != '\0') {
    CASClassRegistrar r(engine, name);
    std::string const item(itemClassName);
    r.ObjLast((item + "& opIndex(uint)").c_str(), OMBER_AS_OBJLAST(CollectionIndex));
    r.ObjLast(("const " + item + "& opIndex(uint)const").c_str(), OMBER_AS_OBJLAST(CollectionIndex));
  }
  return true;
}

// Events.

CASEventProviderProxy::CASEventProviderProxy(CASObjectsBuffer& buffer, Core::IEventProvider* provider)
    : CASProxyBase(buffer), provider_(provider), listener_(this, &CASEventProviderProxy::OnEvent) {
  kind_ = kEventClass;
}

CASEventProviderProxy::~CASEventProviderProxy() {
  Clear();
}

void CASEventProviderProxy::Clear() {
  // The listener is registered only while the list has entries, hence the test. Once provider_ is
  // null, later += and -= calls end early.
  if (!callbacks_.empty() && provider_ != nullptr) provider_->RemoveListener(listener_);
  for (asIScriptFunction*& callback : callbacks_) {
    asIScriptFunction* function = callback;
    callback = nullptr;
    if (function != nullptr) function->Release();
  }
  callbacks_.clear();
  provider_ = nullptr;
}

void CASEventProviderProxy::Disconnect() {
  Clear();
}

// The paths that do not store the callback must give its reference back or have none to give. The
// same function may be added twice and then runs twice for each event.
CASEventProviderProxy& CASEventProviderProxy::opAddAssign(asIScriptFunction* callback) {
  if (ASThrowIfNull(provider_)) {
    if (callback != nullptr) callback->Release();
    return *this;
  }
  if (callback == nullptr) return *this;
  // The script's reference passes to the list.
  bool const wasEmpty = callbacks_.empty();
  callbacks_.push_back(callback);
  // Three callbacks still mean one AddListener call. wasEmpty has to be read before the push, and
  // the push comes first so that the list is filled when events start to arrive.
  if (wasEmpty) provider_->AddListener(listener_);
  return *this;
}

// Callbacks are matched by object and declaration, not by pointer, because a script that writes
// the same delegate again gets a new function object. The search runs from the back: with A, B, A
// subscribed, removing A leaves A, B.
CASEventProviderProxy& CASEventProviderProxy::opSubAssign(asIScriptFunction* callback) {
  if (ASThrowIfNull(provider_)) {
    if (callback != nullptr) callback->Release();
    return *this;
  }
  if (callback == nullptr) return *this;
  std::string declaration;
  void* object = nullptr;
  GetDeclarationAndObject(callback, declaration, object);
  for (auto it = callbacks_.rbegin(); it != callbacks_.rend(); ++it) {
    std::string entryDeclaration;
    void* entryObject = nullptr;
    GetDeclarationAndObject(*it, entryDeclaration, entryObject);
    if (entryObject == object && entryDeclaration == declaration) {
      asIScriptFunction* removed = *it;
      // The base of a reverse iterator lies one past its element, so the next one's base is the
      // element itself. The function was copied out first, as erase invalidates the iterator.
      callbacks_.erase(std::next(it).base());
      removed->Release();
      break;
    }
  }
  if (callbacks_.empty()) provider_->RemoveListener(listener_);
  // This is the argument's own reference, apart from the list's reference released above.
  callback->Release();
  return *this;
}

void CASEventProviderProxy::OnEvent() {
  if (callbacks_.empty()) return;
  // A counted snapshot: callbacks that a callback adds or removes change the next delivery, and a
  // removed function stays alive until this delivery is over.
  std::vector<asIScriptFunction*> snapshot(callbacks_.begin(), callbacks_.end());
  for (asIScriptFunction* function : snapshot) function->AddRef();
  for (asIScriptFunction* function : snapshot) {
    asIScriptContext* context = asGetActiveContext();
    if (context == nullptr) continue;
    // PushState sets the running call aside so that the same context can execute the callback.
    // When it fails nothing was pushed, so PopState must be skipped too.
    if (context->PushState() < 0) continue;
    // A failed Prepare gives a result other than abort, so the next callback still gets its turn.
    // A callback that ends in a script exception does not stop the others either.
    const int result = context->Prepare(function) >= 0 ? context->Execute() : asEXECUTION_UNINITIALIZED;
    context->PopState();
    // An abort (the run's time budget, a memory refusal) stops the whole run, but the library
    // forgets the request once the nested run has ended: it is made again for the run around it,
    // and no further callback of this delivery runs.
    if (result == asEXECUTION_ABORTED) {
      context->Abort();
      break;
    }
  }
  for (asIScriptFunction* function : snapshot) function->Release();
}

// Only a delegate yields an object; its method then supplies the declaration. The object is a bare
// address for comparison, with no reference taken.
void GetDeclarationAndObject(asIScriptFunction* function, std::string& declaration, void*& object) {
  object = nullptr;
  declaration.clear();
  if (function == nullptr) return;
  asIScriptFunction* target = function;
  if (function->GetFuncType() == asFUNC_DELEGATE) {
    object = function->GetDelegateObject();
    if (function->GetDelegateFunction() != nullptr) target = function->GetDelegateFunction();
  }
  char const* text = target->GetDeclaration(true, true, true);
  declaration = text != nullptr ? text : "";
}

namespace {

// The generic forms: a handle argument's reference passes to the function as in the native form.
void AddAssignGeneric(asIScriptGeneric* gen) {
  auto* callback = static_cast<asIScriptFunction*>(gen->GetArgAddress(0));
  gen->SetReturnAddress(&static_cast<CASEventProviderProxy*>(gen->GetObject())->opAddAssign(callback));
}

void SubAssignGeneric(asIScriptGeneric* gen) {
  auto* callback = static_cast<asIScriptFunction*>(gen->GetArgAddress(0));
  gen->SetReturnAddress(&static_cast<CASEventProviderProxy*>(gen->GetObject())->opSubAssign(callback));
}

}  // namespace

// A null className registers the base type together with the CallbackFunc funcdef. Other names
// rely on both, in their signatures and in the cast to Om::Event, so the base form has to be
// registered first.
bool CASEventProviderProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                            char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  if (className == nullptr) engine->RegisterFuncdef("void CallbackFunc()");
  CASClassRegistrar r(engine, name);
  r.Method("Om::Event& opAddAssign(CallbackFunc@ cb)", asMETHOD(CASEventProviderProxy, opAddAssign),
           asFUNCTION(AddAssignGeneric));
  r.Method("Om::Event& opSubAssign(CallbackFunc@ cb)", asMETHOD(CASEventProviderProxy, opSubAssign),
           asFUNCTION(SubAssignGeneric));
  if (className != nullptr) RegisterRefCast<CASEventProviderProxy>(r, "Om::Event@ opImplCast()");
  return true;
}

}  // namespace Omber::AppEngineAngelScript
