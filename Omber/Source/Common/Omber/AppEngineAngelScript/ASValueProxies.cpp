/*
 * Carries script reads and writes of parameters, strings, curves and surfaces to the model objects
 * and registers their script classes. A writable proxy passes its model object to its Const base
 * as well, so value_ serves reads and target_ serves writes on one object, and Disconnect clears
 * both. Registration runs from the writable class through its Const class to CASProxyBase under
 * one class name, so the members of all three levels end up on the same script class.
 */
#include <Omber/AppEngineAngelScript/ASRegistration.h>
#include <Omber/AppEngineAngelScript/ASValueProxies.h>
#include <Omber/Math/Function.h>

using namespace AngelScript;

namespace Omber::AppEngineAngelScript {

// Parameters.

CASConstCaptureParamProxy::CASConstCaptureParamProxy(CASObjectsBuffer& buffer,
                                                     DataModel::IConstCaptureParam* value)
    : CASProxyBase(buffer), value_(value) {
  // The constructor bodies run from base to derived, so the last one decides the kind: a
  // CASCaptureParamProxy passes through kObjectClass and kConstParamClass before it settles on
  // kParamClass.
  kind_ = kConstParamClass;
}

// The arithmetic operators, the conversion to double and the read half of "+=" all read through
// here, so this one check covers a dead proxy for all of them.
double CASConstCaptureParamProxy::GetValue() const {
  // ASThrowIfNull only marks the script context and returns, so the C++ code runs on and has to
  // leave by itself before the pointer is used.
  if (ASThrowIfNull(value_)) return 0.0;
  return value_->GetValue();
}

bool CASConstCaptureParamProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                                char const* nameSpace) {
  // This test has to come before the scope object, whose constructor already calls the engine.
  if (engine == nullptr) return false;
  // Type names in the declarations below are looked up from this namespace. The nested base
  // registration opens a scope of its own and puts this one back when it returns.
  CASNamespaceScope scope(engine, nameSpace);
  // A null className registers the class under its own script name. A derived class passes its
  // name instead, which makes the members below land on that class.
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  // CastToDouble is a static function that takes the proxy as its argument, so it is registered
  // with the object-last convention and not as a method.
  r.ObjLast("double opImplConv() const", OMBER_AS_OBJLAST(CastToDouble));
  r.Method("double opAdd(double) const", OMBER_AS_METHOD(CASConstCaptureParamProxy, opAdd));
  r.Method("double opSub(double) const", OMBER_AS_METHOD(CASConstCaptureParamProxy, opSub));
  r.Method("double opMul(double) const", OMBER_AS_METHOD(CASConstCaptureParamProxy, opMul));
  r.Method("double opDiv(double) const", OMBER_AS_METHOD(CASConstCaptureParamProxy, opDiv));
  // Only a class registered under a given name needs a cast to this one. Registering Param arrives
  // here with "Param" and so gives Param its cast to Om::ConstParam@; a plain ConstParam arrives
  // with null and gets none.
  if (className != nullptr) RegisterRefCast<CASConstCaptureParamProxy>(r, "Om::ConstParam@ opImplCast()");
  return true;
}

CASCaptureParamProxy::CASCaptureParamProxy(CASObjectsBuffer& buffer, DataModel::ICaptureParam* target)
    : CASConstCaptureParamProxy(buffer, target), target_(target) {
  kind_ = kParamClass;
}

// The inherited version clears value_ alone, which would leave writes still reaching a model
// object that may be gone.
void CASCaptureParamProxy::Disconnect() {
  value_ = nullptr;
  target_ = nullptr;
}

// Every write of a parameter ends here, the arithmetic ones through Write. With a range of 0 to 1
// and a value of 0.5, "gain += 10" hands 10.5 to SetValue, and the model object, not the proxy,
// cuts it to 1.
CASCaptureParamProxy& CASCaptureParamProxy::opAssign(double value) {
  if (!ASThrowIfNull(target_)) target_->SetValue(value);
  return *this;
}

bool CASCaptureParamProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                           char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  // The resolved name is passed on, never null, so the Const level always adds its cast here,
  // while the cast to Om::Param@ below still depends on the className of the caller.
  CASConstCaptureParamProxy::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  using P = CASCaptureParamProxy;
  r.Method("Om::Param &opAssign(double)", OMBER_AS_METHODPR(P, opAssign, (double), P&));
  // A separate overload for bool, so that "gain = true" writes 1.0 and "gain = false" writes 0.0.
  r.Method("Om::Param &opAssign(bool)", OMBER_AS_METHOD(P, SetBoolValue));
  // The postfix forms return the proxy after the write, not the earlier value: with count at 4,
  // the result of "count++" reads 5.
  r.Method("Om::Param &opPostInc()", OMBER_AS_METHOD(P, opPostInc));
  r.Method("Om::Param &opPostDec()", OMBER_AS_METHOD(P, opPostDec));
  r.Method("Om::Param &opAddAssign(double)", OMBER_AS_METHOD(P, opAddAssign));
  r.Method("Om::Param &opSubAssign(double)", OMBER_AS_METHOD(P, opSubAssign));
  r.Method("Om::Param &opMulAssign(double)", OMBER_AS_METHOD(P, opMulAssign));
  r.Method("Om::Param &opDivAssign(double)", OMBER_AS_METHOD(P, opDivAssign));
  if (className != nullptr) RegisterRefCast<P>(r, "Om::Param@ opImplCast()");
  return true;
}

// Strings.

CASConstCaptureStringProxy::CASConstCaptureStringProxy(CASObjectsBuffer& buffer,
                                                       DataModel::IConstCaptureString* value)
    : CASProxyBase(buffer), value_(value) {
  kind_ = kConstStringClass;
}

// The result is a copy, so it stays as it is when a later write changes the model's text.
std::string CASConstCaptureStringProxy::GetValue() const {
  if (ASThrowIfNull(value_)) return std::string();
  char const* text = value_->GetValue();
  // Building a std::string from a null pointer is undefined, so a string object without text is
  // turned into an empty string here.
  return text != nullptr ? std::string(text) : std::string();
}

bool CASConstCaptureStringProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                                 char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  using P = CASConstCaptureStringProxy;
  r.ObjLast("string opImplConv() const", OMBER_AS_OBJLAST(CastToString));
  // opAdd has two overloads, so the parameter list and result are spelled out to pick one of them.
  r.Method("string opAdd(const ConstString &in) const",
           OMBER_AS_METHODPR(P, opAdd, (CASConstCaptureStringProxy const&) const, std::string));
  r.Method("string opAdd(const string &in) const",
           OMBER_AS_METHODPR(P, opAdd, (std::string const&) const, std::string));
  if (className != nullptr) RegisterRefCast<P>(r, "Om::ConstString@ opImplCast()");
  return true;
}

CASCaptureStringProxy::CASCaptureStringProxy(CASObjectsBuffer& buffer, DataModel::ICaptureString* target)
    : CASConstCaptureStringProxy(buffer, target), target_(target) {
  kind_ = kStringClass;
}

void CASCaptureStringProxy::Disconnect() {
  value_ = nullptr;
  target_ = nullptr;
}

// All string writes end here. The text goes over as a C string, so nothing after a first zero
// character reaches the model.
CASCaptureStringProxy& CASCaptureStringProxy::opAssign(std::string const& text) {
  if (!ASThrowIfNull(target_)) target_->SetValue(text.c_str());
  return *this;
}

bool CASCaptureStringProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                            char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASConstCaptureStringProxy::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  using P = CASCaptureStringProxy;
  using C = CASConstCaptureStringProxy;
  // The second overload reads the other proxy into a string of its own and then calls the first,
  // so even "text = text" never hands the model a pointer to its own buffer.
  r.Method("String &opAssign(const string&)", OMBER_AS_METHODPR(P, opAssign, (std::string const&), P&));
  r.Method("String &opAssign(const ConstString&)", OMBER_AS_METHODPR(P, opAssign, (C const&), P&));
  r.Method("String &opAddAssign(const ConstString&)", OMBER_AS_METHODPR(P, opAddAssign, (C const&), P&));
  r.Method("String &opAddAssign(const string&)", OMBER_AS_METHODPR(P, opAddAssign, (std::string const&), P&));
  if (className != nullptr) RegisterRefCast<P>(r, "Om::String@ opImplCast()");
  return true;
}

// Curves.

CASConstCaptureCurveProxy::CASConstCaptureCurveProxy(CASObjectsBuffer& buffer,
                                                     DataModel::IConstCaptureCurve* value)
    : CASProxyBase(buffer), value_(value) {
  kind_ = kConstCurveClass;
}

double CASConstCaptureCurveProxy::f(double x) const {
  if (ASThrowIfNull(value_)) return 0.0;
  // The function is fetched from the model object at each call, so a script sees a changed curve
  // at its next evaluation.
  return value_->GetValue().f(x);
}

bool CASConstCaptureCurveProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                                char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  // Registered as the call operator, so a script evaluates a curve like a function: "curve(0.5)"
  // runs f(0.5).
  r.Method("double opCall(double)const", OMBER_AS_METHOD(CASConstCaptureCurveProxy, f));
  if (className != nullptr) RegisterRefCast<CASConstCaptureCurveProxy>(r, "Om::ConstCurve@ opImplCast()");
  return true;
}

CASCaptureCurveProxy::CASCaptureCurveProxy(CASObjectsBuffer& buffer, DataModel::ICaptureCurve* target)
    : CASConstCaptureCurveProxy(buffer, target), target_(target) {
  kind_ = kCurveClass;
}

void CASCaptureCurveProxy::Disconnect() {
  value_ = nullptr;
  target_ = nullptr;
}

CASCaptureCurveProxy& CASCaptureCurveProxy::opAssign(CASConstCaptureCurveProxy const& other) {
  // GetObject sets no exception for a dead source, so it is checked here. The target is tested
  // first, and with either side dead the target curve keeps its function.
  if (ASThrowIfNull(target_) || ASThrowIfNull(other.GetObject())) return *this;
  target_->SetValue(other.GetObject()->GetValue());
  return *this;
}

bool CASCaptureCurveProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                           char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  // This level adds the call operator and the cast to Om::ConstCurve@ to the class named here;
  // only the assignment and the class's own cast are left for this function.
  CASConstCaptureCurveProxy::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  r.Method("Om::Curve &opAssign(const ConstCurve & )", OMBER_AS_METHOD(CASCaptureCurveProxy, opAssign));
  if (className != nullptr) RegisterRefCast<CASCaptureCurveProxy>(r, "Om::Curve@ opImplCast()");
  return true;
}

// Surfaces.

CASConstCaptureSurfaceProxy::CASConstCaptureSurfaceProxy(CASObjectsBuffer& buffer,
                                                         DataModel::IConstCaptureSurface* value)
    : CASProxyBase(buffer), value_(value) {
  kind_ = kConstSurfaceClass;
}

double CASConstCaptureSurfaceProxy::f(double x, double y) const {
  if (ASThrowIfNull(value_)) return 0.0;
  // Like a curve, a surface is read from the model at each evaluation, here with two coordinates.
  return value_->GetValue().f(x, y);
}

bool CASConstCaptureSurfaceProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                                  char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  CASProxyBase::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  r.Method("double opCall(double,double)const", OMBER_AS_METHOD(CASConstCaptureSurfaceProxy, f));
  if (className != nullptr) RegisterRefCast<CASConstCaptureSurfaceProxy>(r, "Om::ConstSurface@ opImplCast()");
  return true;
}

CASCaptureSurfaceProxy::CASCaptureSurfaceProxy(CASObjectsBuffer& buffer, DataModel::ICaptureSurface* target)
    : CASConstCaptureSurfaceProxy(buffer, target), target_(target) {
  kind_ = kSurfaceClass;
}

void CASCaptureSurfaceProxy::Disconnect() {
  value_ = nullptr;
  target_ = nullptr;
}

CASCaptureSurfaceProxy& CASCaptureSurfaceProxy::opAssign(CASConstCaptureSurfaceProxy const& other) {
  // The same rule as for curves: both sides must be alive before anything is written, and a dead
  // target ends the test before the source is looked at.
  if (ASThrowIfNull(target_) || ASThrowIfNull(other.GetObject())) return *this;
  target_->SetValue(other.GetObject()->GetValue());
  return *this;
}

bool CASCaptureSurfaceProxy::RegisterASClass(asIScriptEngine* engine, char const* className,
                                             char const* nameSpace) {
  if (engine == nullptr) return false;
  CASNamespaceScope scope(engine, nameSpace);
  char const* name = className != nullptr ? className : GetASClassName();
  // The base comes first with the resolved name, so a Surface can also be evaluated and cast to
  // Om::ConstSurface@.
  CASConstCaptureSurfaceProxy::RegisterASClass(engine, name, nameSpace);
  CASClassRegistrar r(engine, name);
  r.Method("Om::Surface &opAssign(const ConstSurface & )", OMBER_AS_METHOD(CASCaptureSurfaceProxy, opAssign));
  if (className != nullptr) RegisterRefCast<CASCaptureSurfaceProxy>(r, "Om::Surface@ opImplCast()");
  return true;
}

}  // namespace Omber::AppEngineAngelScript
