#pragma once
// Script proxies of the four value kinds: parameters (Om::ConstParam, Om::Param), strings
// (Om::ConstString, Om::String), curves (Om::ConstCurve, Om::Curve) and surfaces (Om::ConstSurface,
// Om::Surface). A Const class reads the model object at every call (nothing is cached); its
// writable class adds assignment and, for parameters, arithmetic assignment and the postfix
// increment and decrement (no prefix forms, so "++p" does not compile). Writes go to the model
// object's SetValue, which applies its own rules (a parameter clamps to its range); they open no
// capture. See ASProxyBase.h for reference counting and the dead-object rule.
//
// Thread safety: the thread of the skin's scripts.

#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/DataModel/DataModelTypeInfo.h>

#include <string>

namespace Omber::AppEngineAngelScript {

class CASConstCaptureParamProxy : public CASProxyBase {
 public:
  CASConstCaptureParamProxy(CASObjectsBuffer& buffer, DataModel::IConstCaptureParam* value);
  void Disconnect() override { value_ = nullptr; }

  // The current value; 0.0 on a dead proxy.
  double GetValue() const;
  static double CastToDouble(CASConstCaptureParamProxy* proxy) { return proxy->GetValue(); }
  double opAdd(double operand) const { return GetValue() + operand; }
  double opSub(double operand) const { return GetValue() - operand; }
  double opMul(double operand) const { return GetValue() * operand; }
  double opDiv(double operand) const { return GetValue() / operand; }

  static char const* GetASClassName() { return "ConstParam"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASConstCaptureParamProxy() = default;
  DataModel::IConstCaptureParam* value_;
};

class CASCaptureParamProxy : public CASConstCaptureParamProxy {
 public:
  CASCaptureParamProxy(CASObjectsBuffer& buffer, DataModel::ICaptureParam* target);
  void Disconnect() override;

  CASCaptureParamProxy& opAssign(double value);
  CASCaptureParamProxy& SetBoolValue(bool value) { return opAssign(value ? 1.0 : 0.0); }
  CASCaptureParamProxy& opPostInc() { return Write(GetValue() + 1.0); }
  CASCaptureParamProxy& opPostDec() { return Write(GetValue() - 1.0); }
  CASCaptureParamProxy& opAddAssign(double operand) { return Write(GetValue() + operand); }
  CASCaptureParamProxy& opSubAssign(double operand) { return Write(GetValue() - operand); }
  CASCaptureParamProxy& opMulAssign(double operand) { return Write(GetValue() * operand); }
  CASCaptureParamProxy& opDivAssign(double operand) { return Write(GetValue() / operand); }

  static char const* GetASClassName() { return "Param"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASCaptureParamProxy() = default;

 private:
  CASCaptureParamProxy& Write(double value) { return opAssign(value); }
  DataModel::ICaptureParam* target_;
};

class CASConstCaptureStringProxy : public CASProxyBase {
 public:
  CASConstCaptureStringProxy(CASObjectsBuffer& buffer, DataModel::IConstCaptureString* value);
  void Disconnect() override { value_ = nullptr; }

  // A copy of the current text; "" without text or on a dead proxy.
  std::string GetValue() const;
  static std::string CastToString(CASConstCaptureStringProxy* proxy) { return proxy->GetValue(); }
  std::string opAdd(CASConstCaptureStringProxy const& other) const { return GetValue() + other.GetValue(); }
  std::string opAdd(std::string const& text) const { return GetValue() + text; }

  static char const* GetASClassName() { return "ConstString"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASConstCaptureStringProxy() = default;
  DataModel::IConstCaptureString* value_;
};

class CASCaptureStringProxy : public CASConstCaptureStringProxy {
 public:
  CASCaptureStringProxy(CASObjectsBuffer& buffer, DataModel::ICaptureString* target);
  void Disconnect() override;

  CASCaptureStringProxy& opAssign(std::string const& text);
  CASCaptureStringProxy& opAssign(CASConstCaptureStringProxy const& other) {
    return opAssign(other.GetValue());
  }
  CASCaptureStringProxy& opAddAssign(CASConstCaptureStringProxy const& other) {
    return opAssign(GetValue() + other.GetValue());
  }
  CASCaptureStringProxy& opAddAssign(std::string const& text) { return opAssign(GetValue() + text); }

  static char const* GetASClassName() { return "String"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASCaptureStringProxy() = default;

 private:
  DataModel::ICaptureString* target_;
};

class CASConstCaptureCurveProxy : public CASProxyBase {
 public:
  CASConstCaptureCurveProxy(CASObjectsBuffer& buffer, DataModel::IConstCaptureCurve* value);
  void Disconnect() override { value_ = nullptr; }

  // The current function at x; 0.0 on a dead proxy.
  double f(double x) const;
  // The model object, or null when dead (no exception).
  DataModel::IConstCaptureCurve* GetObject() const { return value_; }

  static char const* GetASClassName() { return "ConstCurve"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASConstCaptureCurveProxy() = default;
  DataModel::IConstCaptureCurve* value_;
};

class CASCaptureCurveProxy : public CASConstCaptureCurveProxy {
 public:
  CASCaptureCurveProxy(CASObjectsBuffer& buffer, DataModel::ICaptureCurve* target);
  void Disconnect() override;

  CASCaptureCurveProxy& opAssign(CASConstCaptureCurveProxy const& other);

  static char const* GetASClassName() { return "Curve"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASCaptureCurveProxy() = default;

 private:
  DataModel::ICaptureCurve* target_;
};

class CASConstCaptureSurfaceProxy : public CASProxyBase {
 public:
  CASConstCaptureSurfaceProxy(CASObjectsBuffer& buffer, DataModel::IConstCaptureSurface* value);
  void Disconnect() override { value_ = nullptr; }

  double f(double x, double y) const;
  DataModel::IConstCaptureSurface* GetObject() const { return value_; }

  static char const* GetASClassName() { return "ConstSurface"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASConstCaptureSurfaceProxy() = default;
  DataModel::IConstCaptureSurface* value_;
};

class CASCaptureSurfaceProxy : public CASConstCaptureSurfaceProxy {
 public:
  CASCaptureSurfaceProxy(CASObjectsBuffer& buffer, DataModel::ICaptureSurface* target);
  void Disconnect() override;

  CASCaptureSurfaceProxy& opAssign(CASConstCaptureSurfaceProxy const& other);

  static char const* GetASClassName() { return "Surface"; }
  static bool RegisterASClass(AngelScript::asIScriptEngine* engine, char const* className,
                              char const* nameSpace);

 protected:
  ~CASCaptureSurfaceProxy() = default;

 private:
  DataModel::ICaptureSurface* target_;
};

}  // namespace Omber::AppEngineAngelScript
