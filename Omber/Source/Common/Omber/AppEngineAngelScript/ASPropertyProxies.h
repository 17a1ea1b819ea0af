#pragma once
// Script proxies of custom properties (Om::ConstProperty, Om::Property), object groups
// (Om::ConstGroup, Om::Group) and actions (Om::Action). Properties and groups have no script type
// for their values: scripts save a value into a dictionary (SaveTo, under the empty key), load it
// back (LoadFrom) and copy values between objects of one kind. Groups also index their members by
// alias, list their aliases and take members by id. An action's call runs it at once. See
// ASProxyBase.h for reference counting and the dead-object rule.
//
// Thread safety: the thread of the skin's scripts.

#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/AppEngineAngelScript/ASValueProxies.h>

#include <string>

namespace Omber::DataModel::Objects {
class IConstAction;
}

namespace Omber::AppEngineAngelScript {

class CASAppScriptEngine;

class CASConstCaptureCustomPropertyProxy : public CASProxyBase {
 public:
  CASConstCaptureCustomPropertyProxy(CASObjectsBuffer& buffer, Runtime::IDynamicObject* value);
  void Disconnect() override { value_ = nullptr; }

  // The current value into the dictionary under ""; false without a value serializer or a running
  // script.
  bool SerializeValueToDict(AngelScript::CScriptDictionary& dictionary) const;
  Runtime::IDynamicObject* GetObject() const { return value_; }

  static char const* GetASClassName() { return "ConstProperty"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASConstCaptureCustomPropertyProxy() = default;
  Runtime::IDynamicObject* value_;
};

class CASCaptureCustomPropertyProxy : public CASConstCaptureCustomPropertyProxy {
 public:
  CASCaptureCustomPropertyProxy(CASObjectsBuffer& buffer, Runtime::IDynamicObject* target);
  void Disconnect() override;

  bool DeSerializeValueFromDict(AngelScript::CScriptDictionary const& dictionary);
  CASCaptureCustomPropertyProxy& opAssign(CASConstCaptureCustomPropertyProxy const& other);
  // The property's value becomes a function value holding a clone of the curve's function.
  CASCaptureCustomPropertyProxy& opAssign(CASConstCaptureCurveProxy const& curve);

  static char const* GetASClassName() { return "Property"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASCaptureCustomPropertyProxy() = default;

 private:
  Runtime::IDynamicObject* target_;
};

class CASConstObjectsGroupProxy : public CASProxyBase {
 public:
  CASConstObjectsGroupProxy(CASObjectsBuffer& buffer, Runtime::IDynamicObject* value,
                            CASAppScriptEngine* engine);
  void Disconnect() override { value_ = nullptr; }

  bool SerializeValueToDict(AngelScript::CScriptDictionary& dictionary) const;
  // The member under the alias as the engine's handle of it; null when there is none.
  AngelScript::CScriptHandle GetObjectByAlias(std::string const& alias) const;
  // A new array of the aliases (the script takes its only reference), or null.
  AngelScript::CScriptArray* GetAliases() const;
  Runtime::IDynamicObject* GetObject() const { return value_; }

  static char const* GetASClassName() { return "ConstGroup"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASConstObjectsGroupProxy() = default;
  Runtime::IDynamicObject* value_;
  CASAppScriptEngine* engine_;
  AngelScript::asITypeInfo* stringArrayType_ = nullptr;
};

class CASObjectsGroupProxy : public CASConstObjectsGroupProxy {
 public:
  CASObjectsGroupProxy(CASObjectsBuffer& buffer, Runtime::IDynamicObject* target, CASAppScriptEngine* engine);
  void Disconnect() override;

  bool DeSerializeValueFromDict(AngelScript::CScriptDictionary const& dictionary);
  CASObjectsGroupProxy& opAssign(CASConstObjectsGroupProxy const& other);
  // Adds the object of `id` in the engine's connected model under `alias` (the id when empty).
  bool AddObject(std::string const& id, std::string const& alias);
  void RemoveObject(std::string const& alias);

  static char const* GetASClassName() { return "Group"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASObjectsGroupProxy() = default;

 private:
  Runtime::IDynamicObject* target_;
};

class CASConstActionProxy : public CASProxyBase {
 public:
  CASConstActionProxy(CASObjectsBuffer& buffer, DataModel::Objects::IConstAction* value);
  void Disconnect() override { value_ = nullptr; }

  // Runs the action now, on the calling thread.
  void execute();

  static char const* GetASClassName() { return "Action"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASConstActionProxy() = default;

 private:
  DataModel::Objects::IConstAction* value_;
};

}  // namespace Omber::AppEngineAngelScript
