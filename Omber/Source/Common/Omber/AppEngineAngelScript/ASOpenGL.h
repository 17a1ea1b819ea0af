#pragma once
// The script extension "OpenGL": OpenGL 1.1 in immediate mode for the render scripts of a skin's
// 3-D objects. It registers, in the global namespace and under OpenGL's own names, the OpenGL
// scalar types as typedefs, the 572 OpenGL 1.1 constants as read-only globals, the 183 functions
// whose parameters and result are all scalars, and four adapters that take script arrays where
// OpenGL takes a pointer (glLightfv, glLightiv, glMaterialfv, glMaterialiv). With generic calls
// the three functions of more than six parameters (glCopyTexImage1D, glCopyTexImage2D,
// glCopyTexSubImage2D) are left out.
//
// Every call goes through a table of entry points (libGL's unless a test installs its own) and
// is guarded so that a script can never make OpenGL read memory it did not give it:
//  - with no OpenGL context current on the calling thread (outside a 3-D view's render) a call
//    does nothing and returns zero;
//  - an adapter checks that the array holds as many values as the parameter name makes OpenGL
//    read (4, 3 or 1) and otherwise raises "Index out of bounds" without calling OpenGL;
//  - glDrawArrays and glArrayElement raise a script exception while a client array is enabled,
//    as no script can set an array pointer.
//
// Thread safety: scripts call it on the thread that renders the skin's 3-D views (the main
// thread). The constants are read-only data shared by every engine.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <GL/gl.h>

namespace Omber::AppEngineAngelScript {

// The OpenGL entry points that scripts reach.
struct CScriptGLFunctions {
  // Whether an OpenGL context is current on the calling thread.
  bool (*HasCurrentContext)();
#define OMBER_GL_FUNCTION(R, name, P, A, declaration) R(*name) P;
#include <Omber/AppEngineAngelScript/ASOpenGLFunctions.inc>
#undef OMBER_GL_FUNCTION
  void (*glLightfv)(GLenum light, GLenum pname, GLfloat const* params);
  void (*glLightiv)(GLenum light, GLenum pname, GLint const* params);
  void (*glMaterialfv)(GLenum face, GLenum pname, GLfloat const* params);
  void (*glMaterialiv)(GLenum face, GLenum pname, GLint const* params);
};

// The table of libGL's functions.
CScriptGLFunctions const& GetSystemScriptGLFunctions();
// The table in use: libGL's unless a test installed its own.
CScriptGLFunctions const& ScriptGL();
// Installs a table (null: libGL's again); the table must outlive its use. Main thread.
void SetScriptGLFunctions(CScriptGLFunctions const* functions);

// The number of values OpenGL reads through the pointer of glLight*v and glMaterial*v for a
// parameter name.
unsigned GetGLParameterValueCount(GLenum pname);

// Registers the extension; the engine wrapper calls it at most once per engine
// (CASEngine::LoadAddOn("OpenGL")). RegisterOpenGL hands the engine to RegisterOpenGL_Native.
void RegisterOpenGL(AngelScript::asIScriptEngine* engine);
void RegisterOpenGL_Native(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AppEngineAngelScript
