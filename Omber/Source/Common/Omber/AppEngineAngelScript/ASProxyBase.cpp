/*
 * Provides the shared lifetime, error and registration support for script proxies, and maps model
 * objects to proxy kinds. Proxies enter their CASObjectsBuffer on construction and share its one
 * reference count, so they live and die together. Disconnecting the buffer cuts the proxies off
 * from the model while script handles remain valid. GetBaseClassType picks a kind, from which the
 * proxy's size and script name follow; the three functions must agree on the kinds.
 */
#include <Omber/AppEngineAngelScript/ASCollectionProxies.h>
#include <Omber/AppEngineAngelScript/ASPropertyProxies.h>
#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/AppEngineAngelScript/ASRegistration.h>
#include <Omber/AppEngineAngelScript/ASValueProxies.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Runtime/DynamicObject.h>

#include <atomic>
#include <cstring>

using namespace AngelScript;

namespace Omber::AppEngineAngelScript {

namespace {
std::atomic<bool> g_genericForced{false};
}  // namespace

bool UseGenericCalls() {
  // A library built with AS_MAX_PORTABILITY has no native calling conventions, so generic calls
  // are then used whatever the flag says. Clearing the flag cannot switch them off.
  return g_genericForced.load() || std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr;
}

void SetGenericCallsForced(bool forced) {
  // Affects only later registrations; functions already registered keep their calling convention.
  g_genericForced.store(forced);
}

void SetScriptException(char const* message) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(message);
}

CASProxyBase::CASProxyBase(CASObjectsBuffer& buffer) : buffer_(buffer) {
  buffer.AddProxy(*this);
}

void CASProxyBase::AddRef() {
  // Counts on the buffer, so a handle to one proxy keeps its neighbours alive too.
  buffer_.AddRef();
}

void CASProxyBase::Release() {
  buffer_.Release();
}

// Returns true for null, so callers can leave at once. They must do so, since setting the
// exception does not stop the C++ code.
bool CASProxyBase::ASThrowIfNull(void const* pointer) const {
  if (pointer != nullptr) return false;
  SetScriptException(kDeadObjectAccess);
  return true;
}

bool CASProxyBase::RegisterASClass(asIScriptEngine* engine, char const* className, char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  // Must come before the behaviours and methods, which attach to the type by name. A reference
  // type is registered with size 0 because the engine never allocates it.
  engine->RegisterObjectType(name, 0, asOBJ_REF);
  CASClassRegistrar registrar(engine, name);
  registrar.Behaviour(asBEHAVE_ADDREF, "void f()", OMBER_AS_METHOD(CASProxyBase, AddRef));
  registrar.Behaviour(asBEHAVE_RELEASE, "void f()", OMBER_AS_METHOD(CASProxyBase, Release));
  if (className != nullptr) RegisterRefCast<CASProxyBase>(registrar, "Om::Object@ opImplCast()");
  return true;
}

CASObjectsBuffer::CASObjectsBuffer(unsigned long blockSlots) {
  // The argument is a number of block pointers to make room for, not a size in bytes.
  Allocate(blockSlots);
}

CASObjectsBuffer::~CASObjectsBuffer() {
  // Every proxy lets go of the model before any proxy memory goes: a collection's items and an
  // event's listener are off the model first.
  Disconnect();
  for (CASProxyBase*& proxy : proxies_) {
    // Proxies are destroyed while their blocks still exist; FreeBlocks comes last.
    proxy->Destroy();
    proxy = nullptr;
  }
  proxies_.clear();
  FreeBlocks();
}

void CASObjectsBuffer::FreeBlocks() {
  // Blocks added with AddBuffer belong to the buffer and must come from new unsigned char[], to
  // match this delete[].
  for (unsigned char* block : blocks_) delete[] block;
  blocks_.clear();
}

// Frees the blocks already held, so it must not run while proxies live in them.
void CASObjectsBuffer::Allocate(unsigned long n) {
  FreeBlocks();
  blocks_.shrink_to_fit();
  blocks_.reserve(n);
}

void CASObjectsBuffer::AddBuffer(unsigned char* block) {
  blocks_.push_back(block);
}

void CASObjectsBuffer::Release() {
  // The last release also destroys the proxy through which it came, so nothing may use that proxy
  // afterwards.
  if (--count_ == 0) delete this;
}

void CASObjectsBuffer::Disconnect() {
  for (CASProxyBase* proxy : proxies_)
    if (proxy != nullptr) proxy->Disconnect();
}

// The first match wins, with each writable interface tested before its const form. An object that
// answers both ICaptureParam and IConstCaptureParam thus becomes a Param and not a ConstParam.
EBaseClassType GetBaseClassType(Runtime::IDynamicObject* object) {
  if (object == nullptr) return kObjectClass;
  auto has = [object](char const* id) { return object->CastTo(id) != nullptr; };
  using Runtime::TTypeInfo;
  if (has(TTypeInfo<DataModel::ICaptureParam>::id)) return kParamClass;
  if (has(TTypeInfo<DataModel::IConstCaptureParam>::id)) return kConstParamClass;
  if (has(TTypeInfo<DataModel::ICaptureString>::id)) return kStringClass;
  if (has(TTypeInfo<DataModel::IConstCaptureString>::id)) return kConstStringClass;
  if (has(TTypeInfo<DataModel::ICaptureCurve>::id)) return kCurveClass;
  if (has(TTypeInfo<DataModel::IConstCaptureCurve>::id)) return kConstCurveClass;
  if (has(TTypeInfo<DataModel::ICaptureSurface>::id)) return kSurfaceClass;
  if (has(TTypeInfo<DataModel::IConstCaptureSurface>::id)) return kConstSurfaceClass;
  if (has(TTypeInfo<DataModel::ICaptureCustomProperty>::id)) return kPropertyClass;
  if (has(TTypeInfo<DataModel::IConstCaptureCustomProperty>::id)) return kConstPropertyClass;
  if (has(TTypeInfo<DataModel::IObjectsGroup>::id)) return kGroupClass;
  if (has(TTypeInfo<DataModel::IConstObjectsGroup>::id)) return kConstGroupClass;
  if (has(TTypeInfo<DataModel::Objects::IConstAction>::id)) return kActionClass;
  if (has(TTypeInfo<DataModel::IConstCollection>::id)) return kCollectionClass;
  if (has(TTypeInfo<Core::IEventProvider>::id)) return kEventClass;
  return kObjectClass;
}

// Each size must be that of the class constructed for the kind, as a smaller one would let the
// constructor write past its memory. Kinds without a case get the base size.
std::size_t GetASProxyObjectSizeForType(int kind) {
  switch (kind) {
    case kParamClass:
      return sizeof(CASCaptureParamProxy);
    case kConstParamClass:
      return sizeof(CASConstCaptureParamProxy);
    case kStringClass:
      return sizeof(CASCaptureStringProxy);
    case kConstStringClass:
      return sizeof(CASConstCaptureStringProxy);
    case kCurveClass:
      return sizeof(CASCaptureCurveProxy);
    case kConstCurveClass:
      return sizeof(CASConstCaptureCurveProxy);
    case kSurfaceClass:
      return sizeof(CASCaptureSurfaceProxy);
    case kConstSurfaceClass:
      return sizeof(CASConstCaptureSurfaceProxy);
    case kPropertyClass:
      return sizeof(CASCaptureCustomPropertyProxy);
    case kConstPropertyClass:
      return sizeof(CASConstCaptureCustomPropertyProxy);
    case kGroupClass:
      return sizeof(CASObjectsGroupProxy);
    case kConstGroupClass:
      return sizeof(CASConstObjectsGroupProxy);
    case kActionClass:
      return sizeof(CASConstActionProxy);
    case kCollectionClass:
      return sizeof(CASCollectionProxy);
    case kEventClass:
      return sizeof(CASEventProviderProxy);
    default:
      return sizeof(CASProxyBase);
  }
}

char const* GetASClassNameForType(int kind) {
  static char const* const kNames[] = {
      "Object",       "Param",    "ConstParam",    "String", "ConstString", "Curve",  "ConstCurve", "Surface",
      "ConstSurface", "Property", "ConstProperty", "Group",  "ConstGroup",  "Action", "Collection", "Event"};
  // The names are indexed by kind and must keep the order of the enum. A kind outside the range,
  // such as -1, gives "Object".
  return kind >= 0 && kind <= kEventClass ? kNames[kind] : kNames[0];
}

}  // namespace Omber::AppEngineAngelScript
