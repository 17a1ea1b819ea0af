/*
 * Gives scripts access to custom properties, object groups and actions through proxies that hold
 * bare pointers to model objects. A call first tests its pointer with ASThrowIfNull, then asks the
 * object for the interface it needs and forwards to it. Saving and loading run the object's own
 * value serializer over a dictionary stream. Disconnect clears the pointers, after which calls
 * raise a script exception instead of reaching the model. Each RegisterASClass calls its base
 * class's version first, passing on its own script name.
 */
#include <Omber/AngelScriptEngine/ASDictionaryDataStream.h>
#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/AppEngineAngelScript/ASPropertyProxies.h>
#include <Omber/AppEngineAngelScript/ASRegistration.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/GenericPropertyValueWrapper.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Serialization/DataStreamAttribute.h>
#include <Omber/Serialization/MemDataObject.h>

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>

#include <memory>

using namespace AngelScript;

namespace Omber::AppEngineAngelScript {

namespace {

// Asks the object for interface T by its type id. A null object and a missing interface both give
// null, so callers need only one test.
template <class T>
T* Facet(Runtime::IDynamicObject* object) {
  return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
}

// SaveTo: the object's value serializer writes under "" of a dictionary stream.
bool SaveValue(Runtime::IDynamicObject* object, CScriptDictionary& dictionary) {
  auto* serializer = Facet<Serialization::IValueSerialize>(object);
  // An object that cannot be serialized gives a plain false, without the script exception that a
  // dead object raises.
  if (serializer == nullptr) return false;
  // The stream needs an engine and property proxies keep none, so it is taken from the script
  // being run. Called from outside a script, the function returns false and leaves the dictionary
  // alone.
  asIScriptContext* context = asGetActiveContext();
  asIScriptEngine* engine = context != nullptr ? context->GetEngine() : nullptr;
  if (engine == nullptr) return false;
  // The attribute works on the stream and the stream on the dictionary, so they are built in this
  // order. Both are gone when the function returns; only the dictionary keeps the result.
  AngelScriptEngine::CASDictionaryWriteDataStream stream(*engine, dictionary);
  Serialization::CWriteDataStreamAttribute holder(stream, "");
  return serializer->SerializeValueTo(holder);
}

// LoadFrom: the mirror image.
bool LoadValue(Runtime::IDynamicObject* object, CScriptDictionary const& dictionary) {
  auto* deserializer = Facet<Serialization::IValueDeSerialize>(object);
  if (deserializer == nullptr) return false;
  asIScriptContext* context = asGetActiveContext();
  asIScriptEngine* engine = context != nullptr ? context->GetEngine() : nullptr;
  if (engine == nullptr) return false;
  AngelScriptEngine::CASDictionaryReadDataStream stream(*engine, dictionary);
  Serialization::CReadDataStreamAttribute holder(stream, "");
  return deserializer->DeSerializeValueFrom(holder);
}

}  // namespace

// Custom properties.

CASConstCaptureCustomPropertyProxy::CASConstCaptureCustomPropertyProxy(CASObjectsBuffer& buffer,
                                                                       Runtime::IDynamicObject* value)
    : CASProxyBase(buffer), value_(value) {
  // Runs before the body of a derived constructor, so a writable proxy replaces this with its own
  // kind and the last assignment stands.
  kind_ = kConstPropertyClass;
}

bool CASConstCaptureCustomPropertyProxy::SerializeValueToDict(CScriptDictionary& dictionary) const {
  if (ASThrowIfNull(value_)) return false;
  return SaveValue(value_, dictionary);
}

// A null className registers the class under its own name; a derived class passes its name to have
// these methods added to its type. Registering Property with null calls this with "Property",
// which calls CASProxyBase with "Property": the type is created there, SaveTo is added here, and
// LoadFrom and the assignments follow in the derived class.
bool CASConstCaptureCustomPropertyProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                                         char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  r.Method("bool SaveTo(dictionary&)const",
           OMBER_AS_METHOD(CASConstCaptureCustomPropertyProxy, SerializeValueToDict));
  // A name was passed, so the type may belong to a derived class and gets an implicit cast to this
  // one. The cast's declaration names Om::ConstProperty, so that type must be registered before
  // Om::Property.
  if (className != nullptr)
    RegisterRefCast<CASConstCaptureCustomPropertyProxy>(r, "Om::ConstProperty@ opImplCast()");
  return true;
}

// The same object is stored twice: value_ serves the inherited reading methods and target_ the
// writing ones.
CASCaptureCustomPropertyProxy::CASCaptureCustomPropertyProxy(CASObjectsBuffer& buffer,
                                                             Runtime::IDynamicObject* target)
    : CASConstCaptureCustomPropertyProxy(buffer, target), target_(target) {
  kind_ = kPropertyClass;
}

// Both copies of the pointer must go. The base version clears only value_, which would leave
// target_ pointing at an object that may no longer exist.
void CASCaptureCustomPropertyProxy::Disconnect() {
  value_ = nullptr;
  target_ = nullptr;
}

bool CASCaptureCustomPropertyProxy::DeSerializeValueFromDict(CScriptDictionary const& dictionary) {
  // Only a dead object raises an exception; an object without a deserializer, or a load that
  // fails, shows as false.
  if (ASThrowIfNull(target_)) return false;
  return LoadValue(target_, dictionary);
}

CASCaptureCustomPropertyProxy& CASCaptureCustomPropertyProxy::opAssign(
    CASConstCaptureCustomPropertyProxy const& other) {
  auto* source = Facet<DataModel::IConstCaptureCustomProperty>(other.GetObject());
  auto* target = Facet<DataModel::ICaptureCustomProperty>(target_);
  // A missing interface counts as a dead object.
  if (ASThrowIfNull(source) || ASThrowIfNull(target)) return *this;
  // Passes the value directly from getter to setter, without the dictionary or a running script
  // that SaveTo and LoadFrom need.
  target->SetValue(source->GetValue());
  return *this;
}

CASCaptureCustomPropertyProxy& CASCaptureCustomPropertyProxy::opAssign(
    CASConstCaptureCurveProxy const& curve) {
  auto* target = Facet<DataModel::ICaptureCustomProperty>(target_);
  if (ASThrowIfNull(target) || ASThrowIfNull(curve.GetObject())) return *this;
  using Wrapper = DataModel::Objects::CFunctionPropertyValue;
  // The clone detaches the property from the curve, so a later change to the curve's function does
  // not reach the property. If there is no clone, the wrapper is built from null and is still
  // assigned.
  Math::IFunction* clone = curve.GetObject()->GetValue().Clone();
  Wrapper value(clone != nullptr ? Wrapper::BuildSharedItem(clone) : nullptr);
  // The property keeps its own copy, which shares the function's holder.
  target->SetValue(value);
  return *this;
}

bool CASCaptureCustomPropertyProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                                    char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASConstCaptureCustomPropertyProxy::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  using P = CASCaptureCustomPropertyProxy;
  r.Method("bool LoadFrom(const dictionary&)", OMBER_AS_METHOD(P, DeSerializeValueFromDict));
  // opAssign has two overloads, so the parameter and return types are spelled out to choose one
  // for each declaration.
  r.Method("Om::Property &opAssign(const ConstProperty & )",
           OMBER_AS_METHODPR(P, opAssign, (CASConstCaptureCustomPropertyProxy const&), P&));
  r.Method("Om::Property &opAssign(const ConstCurve & )",
           OMBER_AS_METHODPR(P, opAssign, (CASConstCaptureCurveProxy const&), P&));
  if (className != nullptr) RegisterRefCast<P>(r, "Om::Property@ opImplCast()");
  return true;
}

// Groups.

CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASObjectsBuffer& buffer, Runtime::IDynamicObject* value,
                                                     CASAppScriptEngine* engine)
    : CASProxyBase(buffer), value_(value), engine_(engine) {
  kind_ = kConstGroupClass;
  asIScriptEngine* scriptEngine = engine != nullptr ? engine->GetWrapper().GetEngine() : nullptr;
  // Looked up once per proxy for GetAliases. It stays null without an engine, or when
  // array<string> is not known to it, and GetAliases then returns null.
  if (scriptEngine != nullptr) stringArrayType_ = scriptEngine->GetTypeInfoByDecl("array<string>");
}

bool CASConstObjectsGroupProxy::SerializeValueToDict(CScriptDictionary& dictionary) const {
  if (ASThrowIfNull(value_)) return false;
  return SaveValue(value_, dictionary);
}

// A dead group raises an exception, whereas an empty alias, an unknown alias or a missing engine
// quietly gives a null handle, which the script has to test for.
CScriptHandle CASConstObjectsGroupProxy::GetObjectByAlias(std::string const& alias) const {
  if (ASThrowIfNull(value_)) return CScriptHandle();
  auto* group = Facet<DataModel::IConstObjectsGroup>(value_);
  if (group == nullptr || alias.empty() || engine_ == nullptr) return CScriptHandle();
  Runtime::IDynamicObject* member = group->GetObjects().FindObject(alias.c_str());
  if (member == nullptr) return CScriptHandle();
  // The handle comes from the script engine wrapper and not from this proxy's buffer, so a member
  // is reached through whatever handle the wrapper supplies for that pointer.
  return engine_->GetObjectByPtr(member);
}

// Walks the ids twice, because the array is created at its final length. With aliases "a" and "b"
// the first pass counts 2, Create makes two empty strings, and the second pass fills indexes 0 and
// 1. A group without members gives an empty array, not null.
CScriptArray* CASConstObjectsGroupProxy::GetAliases() const {
  if (ASThrowIfNull(value_)) return nullptr;
  auto* group = Facet<DataModel::IConstObjectsGroup>(value_);
  if (group == nullptr || stringArrayType_ == nullptr) return nullptr;
  // The iterator is owned here and is deleted on each way out, including the early return when no
  // array could be made.
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(
      group->GetObjects().BuildIdsConstIterator());
  asUINT count = 0;
  for (ids->First(); !ids->IsNull(); ids->Next()) ++count;
  CScriptArray* array = CScriptArray::Create(stringArrayType_, count);
  if (array == nullptr) return nullptr;
  asUINT index = 0;
  // The index test keeps writes inside the array should the second pass yield more ids than were
  // counted. The text is copied into std::string elements, so the array does not depend on the
  // group afterwards.
  for (ids->First(); !ids->IsNull() && index < count; ids->Next(), ++index)
    *static_cast<std::string*>(array->At(index)) = ids->Item();
  return array;
}

// Follows the same naming scheme as the property classes: Om::ConstGroup has to exist before
// Om::Group, whose inherited cast names it.
bool CASConstObjectsGroupProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                                char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  using P = CASConstObjectsGroupProxy;
  r.Method("bool SaveTo(dictionary&)const", OMBER_AS_METHOD(P, SerializeValueToDict));
  r.Method("ref@ opIndex(const string &in)const", OMBER_AS_METHOD(P, GetObjectByAlias));
  r.Method("array<string> @getKeys() const", OMBER_AS_METHOD(P, GetAliases));
  if (className != nullptr) RegisterRefCast<P>(r, "Om::ConstGroup@ opImplCast()");
  return true;
}

CASObjectsGroupProxy::CASObjectsGroupProxy(CASObjectsBuffer& buffer, Runtime::IDynamicObject* target,
                                           CASAppScriptEngine* engine)
    : CASConstObjectsGroupProxy(buffer, target, engine), target_(target) {
  kind_ = kGroupClass;
}

void CASObjectsGroupProxy::Disconnect() {
  value_ = nullptr;
  // Cleared along with value_, since add, remove, LoadFrom and assignment test only target_.
  target_ = nullptr;
}

bool CASObjectsGroupProxy::DeSerializeValueFromDict(CScriptDictionary const& dictionary) {
  if (ASThrowIfNull(target_)) return false;
  return LoadValue(target_, dictionary);
}

// Copies by serializing the source into memory and reading that back into the target. The value is
// complete in memory before the target changes, so assigning a group to itself does not read a
// half-changed one.
CASObjectsGroupProxy& CASObjectsGroupProxy::opAssign(CASConstObjectsGroupProxy const& other) {
  auto* source = Facet<Serialization::IValueSerialize>(other.GetObject());
  auto* target = Facet<Serialization::IValueDeSerialize>(target_);
  if (ASThrowIfNull(target) || ASThrowIfNull(source)) return *this;
  Serialization::CMemDataObject data;
  Serialization::CWriteDataStreamAttribute writer(data, "");
  // A failed save leaves here with the target untouched.
  if (!source->SerializeValueTo(writer)) return *this;
  Serialization::CReadDataStreamAttribute reader(data, "");
  target->DeSerializeValueFrom(reader);
  return *this;
}

// The id is looked up in the connected dictionary, while the alias is only the key within the
// group: add("lamp", "") stores the object under "lamp", add("lamp", "left") under "left". False
// means that the id is empty or unknown, no model is connected or the target is not a writable
// group.
bool CASObjectsGroupProxy::AddObject(std::string const& id, std::string const& alias) {
  if (ASThrowIfNull(target_)) return false;
  auto* group = Facet<DataModel::IObjectsGroup>(target_);
  if (group == nullptr || id.empty() || engine_ == nullptr) return false;
  AppEngine::IConstAppObjectsDictionary const* dictionary = engine_->GetConnectedDictionary();
  if (dictionary == nullptr) return false;
  Runtime::IDynamicObject* object = dictionary->FindObject(id.c_str());
  if (object == nullptr) return false;
  group->AddObject(alias.empty() ? id.c_str() : alias.c_str(), *object);
  return true;
}

void CASObjectsGroupProxy::RemoveObject(std::string const& alias) {
  if (ASThrowIfNull(target_)) return;
  auto* group = Facet<DataModel::IObjectsGroup>(target_);
  // An empty alias is ignored without an exception, as is an object that lacks the writable group
  // interface.
  if (group != nullptr && !alias.empty()) group->RemoveObject(alias.c_str());
}

bool CASObjectsGroupProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                           char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  // Creates the type and adds the read-only methods first; the registrar below then extends that
  // type by name.
  CASConstObjectsGroupProxy::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  using P = CASObjectsGroupProxy;
  r.Method("bool LoadFrom(const dictionary&)", OMBER_AS_METHOD(P, DeSerializeValueFromDict));
  r.Method("Om::Group &opAssign(const ConstGroup & )", OMBER_AS_METHOD(P, opAssign));
  r.Method("bool add(const string &in id,const string &in alias)", OMBER_AS_METHOD(P, AddObject));
  r.Method("void remove(const string &in alias)", OMBER_AS_METHOD(P, RemoveObject));
  if (className != nullptr) RegisterRefCast<P>(r, "Om::Group@ opImplCast()");
  return true;
}

// Actions.

CASConstActionProxy::CASConstActionProxy(CASObjectsBuffer& buffer, DataModel::Objects::IConstAction* value)
    : CASProxyBase(buffer), value_(value) {
  // An action has a single proxy class with no writable variant. Its pointer is already of the
  // interface type, so no lookup through CastTo is needed.
  kind_ = kActionClass;
}

void CASConstActionProxy::execute() {
  if (!ASThrowIfNull(value_)) value_->Execute();
}

bool CASConstActionProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                          char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  // Registered as opCall so that a script runs the action by calling the handle like a function.
  r.Method("void opCall()", OMBER_AS_METHOD(CASConstActionProxy, execute));
  if (className != nullptr) RegisterRefCast<CASConstActionProxy>(r, "Om::Action@ opImplCast()");
  return true;
}

}  // namespace Omber::AppEngineAngelScript
