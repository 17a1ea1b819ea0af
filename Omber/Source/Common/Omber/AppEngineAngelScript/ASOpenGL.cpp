/*
 * Expands two macro lists into the script binding of OpenGL, so an entry added to a list reaches
 * every table built from it. The constant list yields the variables and then the table of their
 * addresses; the function list yields the system table, the as_ wrappers and the registrations. At
 * run time a script call enters an as_ wrapper, which fetches the current table through
 * ScriptGL(), checks for a context and then calls the table's entry. The installed table pointer
 * is the only mutable state. Registration has its own order: typedefs, constants, then functions.
 */
#include <Omber/AppEngineAngelScript/ASGenericCall.h>
#include <Omber/AppEngineAngelScript/ASOpenGL.h>
#include <Omber/AppEngineAngelScript/ASProxyBase.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <GL/glx.h>

#include <string_view>

using namespace AngelScript;
using Omber::AppEngineAngelScript::GenericCalls::GenericCall;
using Omber::AppEngineAngelScript::GenericCalls::ParameterCount;

namespace Omber::AppEngineAngelScript {

namespace {

// The program-wide constants the script globals are bound to.
#define OMBER_GL_CONSTANT(T, name, value) constexpr T kOmber##name = value;
#include <Omber/AppEngineAngelScript/ASOpenGLConstants.inc>
#undef OMBER_GL_CONSTANT

struct GLConstantEntry {
  char const* declaration;
  // Address of a namespace-level constant, which therefore stays valid for as long as any engine
  // reads the global.
  void const* value;
};
constexpr GLConstantEntry kGLConstants[] = {
#define OMBER_GL_CONSTANT(T, name, value) {"const " #T " " #name, &kOmber##name},
#include <Omber/AppEngineAngelScript/ASOpenGLConstants.inc>
#undef OMBER_GL_CONSTANT
};

bool HasCurrentGLXContext() {
  return glXGetCurrentContext() != nullptr;
}

// Filled by position, so the order must match CScriptGLFunctions: the context test, the listed
// functions, then the four pointer functions.
CScriptGLFunctions const kSystemFunctions = {
    HasCurrentGLXContext,
#define OMBER_GL_FUNCTION(R, name, P, A, declaration) ::name,
#include <Omber/AppEngineAngelScript/ASOpenGLFunctions.inc>
#undef OMBER_GL_FUNCTION
    ::glLightfv,          ::glLightiv, ::glMaterialfv, ::glMaterialiv,
};

// Null means the system table. The pointer is borrowed and read anew on each wrapper call, so a
// change takes effect at the next call.
CScriptGLFunctions const* gInstalled = nullptr;

// Without a running script there is no active context and the message is dropped. SetException
// does not unwind C++, so callers must return by themselves.
void RaiseScriptException(char const* message) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(message);
}

// The client arrays that glDrawArrays and glArrayElement would read.
bool IsAnyClientArrayEnabled(CScriptGLFunctions const& gl) {
  constexpr GLenum kArrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY,        GL_COLOR_ARRAY,
                                GL_INDEX_ARRAY,  GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY};
  // Asks through the table passed in, so an installed table answers here too. The wrappers test
  // for a current context before they come here.
  for (GLenum array : kArrays)
    if (gl.glIsEnabled(array) != GL_FALSE) return true;
  return false;
}

constexpr char kClientArrayMessage[] = "OpenGL client arrays are not available to scripts";

// What scripts call: the table's function, when a context is current.
#define OMBER_GL_FUNCTION(R, name, P, A, declaration)            \
  R as_##name P {                                                \
    CScriptGLFunctions const& gl = ScriptGL();                   \
    if (!gl.HasCurrentContext()) return R();                     \
    if constexpr (std::string_view(#name) == "glDrawArrays" ||   \
                  std::string_view(#name) == "glArrayElement") { \
      if (IsAnyClientArrayEnabled(gl)) {                         \
        RaiseScriptException(kClientArrayMessage);               \
        return R();                                              \
      }                                                          \
    }                                                            \
    return gl.name A;                                            \
  }
#include <Omber/AppEngineAngelScript/ASOpenGLFunctions.inc>
#undef OMBER_GL_FUNCTION

// The array adapters: OpenGL reads as many values as the parameter name asks for.
template <class T>
T const* CheckedValues(CScriptArray const& values, GLenum pname) {
  // For GL_POSITION a 3-element array fails, since 3 < 4. The required count is at least 1, so an
  // empty array is refused here and At(0) below always has an element to point to.
  if (values.GetSize() < GetGLParameterValueCount(pname)) {
    RaiseScriptException("Index out of bounds");
    return nullptr;
  }
  return static_cast<T const*>(values.At(0));
}

// F picks the table member at compile time, while the table itself is looked up on each call. T
// must match the element type of the registered array, because CheckedValues casts the raw storage
// to it.
template <class T, void (*CScriptGLFunctions::*F)(GLenum, GLenum, T const*)>
void CallArrayFunction(GLenum target, GLenum pname, CScriptArray const& values) {
  // The array is checked before the context, so a short array raises its exception even when no
  // context is current.
  T const* pointer = CheckedValues<T>(values, pname);
  if (pointer == nullptr) return;
  CScriptGLFunctions const& gl = ScriptGL();
  if (gl.HasCurrentContext()) (gl.*F)(target, pname, pointer);
}

void as_glLightfv(GLenum light, GLenum pname, CScriptArray const& values) {
  CallArrayFunction<GLfloat, &CScriptGLFunctions::glLightfv>(light, pname, values);
}
void as_glLightiv(GLenum light, GLenum pname, CScriptArray const& values) {
  CallArrayFunction<GLint, &CScriptGLFunctions::glLightiv>(light, pname, values);
}
void as_glMaterialfv(GLenum face, GLenum pname, CScriptArray const& values) {
  CallArrayFunction<GLfloat, &CScriptGLFunctions::glMaterialfv>(face, pname, values);
}
void as_glMaterialiv(GLenum face, GLenum pname, CScriptArray const& values) {
  CallArrayFunction<GLint, &CScriptGLFunctions::glMaterialiv>(face, pname, values);
}

// The generic-call form takes at most six parameters.
constexpr size_t kGenericParameterLimit = 6;

}  // namespace

CScriptGLFunctions const& GetSystemScriptGLFunctions() {
  return kSystemFunctions;
}

CScriptGLFunctions const& ScriptGL() {
  return gInstalled != nullptr ? *gInstalled : kSystemFunctions;
}

void SetScriptGLFunctions(CScriptGLFunctions const* functions) {
  gInstalled = functions;
}

unsigned GetGLParameterValueCount(GLenum pname) {
  switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
      return 4;
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES:
      return 3;
    // Covers single-value names such as GL_SHININESS or GL_SPOT_EXPONENT. A name that makes OpenGL
    // read more than one value needs its own case above, or the array check lets too short an
    // array through.
    default:
      return 1;
  }
}

void RegisterOpenGL(asIScriptEngine* engine) {
  RegisterOpenGL_Native(engine);
}

void RegisterOpenGL_Native(asIScriptEngine* engine) {
  if (engine == nullptr) return;
  // Registered first because the declarations of the constants and functions below use these
  // names.
  constexpr char const* kTypedefs[][2] = {
      {"GLenum", "uint"},     {"GLboolean", "uint8"}, {"GLbitfield", "uint"}, {"GLbyte", "int8"},
      {"GLshort", "int16"},   {"GLint", "int"},       {"GLsizei", "int"},     {"GLubyte", "uint8"},
      {"GLushort", "uint16"}, {"GLuint", "uint"},     {"GLfloat", "float"},   {"GLclampf", "float"},
      {"GLdouble", "double"}, {"GLclampd", "double"}};
  for (auto const& entry : kTypedefs) engine->RegisterTypedef(entry[0], entry[1]);
  // The engine keeps the address, not a copy. The cast only fits the API's parameter type; the
  // "const" in each declaration is what stops scripts from writing to the constant.
  for (GLConstantEntry const& constant : kGLConstants)
    engine->RegisterGlobalProperty(constant.declaration, const_cast<void*>(constant.value));

  // Read once, so one registration never mixes native and generic functions.
  bool const generic = UseGenericCalls();
  // The parameter count matters only for generic calls: glCopyTexImage1D has 7, 7 <= 6 is false,
  // and the name stays unknown to scripts of that engine.
  auto global = [&](char const* declaration, asSFuncPtr const& native, asSFuncPtr const& wrapped,
                    size_t parameters) {
    if (!generic)
      engine->RegisterGlobalFunction(declaration, native, asCALL_CDECL);
    else if (parameters <= kGenericParameterLimit)
      engine->RegisterGlobalFunction(declaration, wrapped, asCALL_GENERIC);
  };
#define OMBER_GL_FUNCTION(R, name, P, A, declaration) \
  global(declaration, asFUNCTION(as_##name), asFUNCTION(GenericCall<as_##name>), ParameterCount(as_##name));
#include <Omber/AppEngineAngelScript/ASOpenGLFunctions.inc>
#undef OMBER_GL_FUNCTION
  // The array template must already be registered with the engine, or these four declarations
  // cannot be parsed. GLfloat is a typedef of float, so scripts pass a plain array<float>.
  global("void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ", asFUNCTION(as_glLightfv),
         asFUNCTION(GenericCall<as_glLightfv>), 3);
  global("void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ", asFUNCTION(as_glLightiv),
         asFUNCTION(GenericCall<as_glLightiv>), 3);
  global("void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
         asFUNCTION(as_glMaterialfv), asFUNCTION(GenericCall<as_glMaterialfv>), 3);
  global("void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ", asFUNCTION(as_glMaterialiv),
         asFUNCTION(GenericCall<as_glMaterialiv>), 3);
}

}  // namespace Omber::AppEngineAngelScript
