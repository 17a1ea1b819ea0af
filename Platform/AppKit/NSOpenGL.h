#pragma once
// NSOpenGLPixelFormat, NSOpenGLContext and NSOpenGLView over GLX, as far as
// the toolkit's OpenGL view uses them.
//
// NSOpenGLPixelFormat:
//   -initWithAttributes: a 0-terminated attribute list; answers nil (and
//   releases itself) when there is no X display or no GLX configuration has
//   every attribute asked for. Understood: NSOpenGLPFADoubleBuffer,
//   NSOpenGLPFADepthSize n (at least min(n, 24): drivers offer 24 where the
//   original rounds 32 down), NSOpenGLPFASampleBuffers n, NSOpenGLPFASamples n
//   (at least n), NSOpenGLPFAColorSize n, NSOpenGLPFAAlphaSize n;
//   NSOpenGLPFAAccelerated and NSOpenGLPFANoRecovery are accepted and ignored
//   (software rendering counts). Other attributes make the format fail.
//   -pfSamples: the samples of the chosen configuration.
// NSOpenGLContext:
//   -initWithFormat:shareContext: (nil for a nil format) -makeCurrentContext
//   +clearCurrentContext +currentContext -flushBuffer -setView: -view
//   -clearDrawable -update (follows the view's size)
// NSOpenGLView (an NSView):
//   -initWithFrame:pixelFormat: (a nil format leaves the view without
//   context) -openGLContext -pixelFormat -reshape (nothing; subclasses draw
//   on it) -update -clearGLContext; -setFrame: resizes the drawable, makes the
//   context current and sends -reshape. -lockFocus (sent by the display pass
//   before -drawRect:) makes the context current, sending -reshape first when
//   the size changed since the last -reshape (so before the first drawing
//   too). -drawRect: draws the last flushed picture.
//
// Drawables: a context draws into an off-screen GLX pixel buffer of its view's
// size in points (1 x 1 without a view); its pixels are read with
// glReadPixels while it is current. -flushBuffer reads the picture (the back
// buffer of a double-buffered format) and, inside its view's -drawRect:,
// draws it opaque over the view's bounds into the current graphics context,
// that is the window's backing store; outside a drawing it marks the view for
// display. The X display is opened once, on first use, from DISPLAY.
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Foundation/NSObject.h>

#include <cstdint>

typedef struct objc_object NSOpenGLPixelFormat;
typedef struct objc_object NSOpenGLContext;
typedef struct objc_object NSOpenGLView;
typedef uint32_t NSOpenGLPixelFormatAttribute;

enum : NSOpenGLPixelFormatAttribute {
  NSOpenGLPFADoubleBuffer = 5,
  NSOpenGLPFAColorSize = 8,
  NSOpenGLPFAAlphaSize = 11,
  NSOpenGLPFADepthSize = 12,
  NSOpenGLPFASampleBuffers = 55,
  NSOpenGLPFASamples = 56,
  NSOpenGLPFANoRecovery = 72,
  NSOpenGLPFAAccelerated = 73,
};

namespace pf::appkit {

Class OpenGLPixelFormatClass();
Class OpenGLContextClass();
Class OpenGLViewClass();

}  // namespace pf::appkit
