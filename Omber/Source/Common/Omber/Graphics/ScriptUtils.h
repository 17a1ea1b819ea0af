#pragma once
// The drawing surface that skin scripts draw on during a canvas paint: a
// process-wide pointer, null at start, never owning the surface. The canvas
// sets it around each call into a script's draw handler and restores the
// previous value afterwards, so nested paints keep the right surface.
//
// Thread safety: main thread only.

namespace Omber::Graphics {

class IDrawSurface;

namespace ScriptUtils {
// Makes `surface` current and returns the previous one.
IDrawSurface* SetCurrentContext(IDrawSurface* surface);
IDrawSurface* GetCurrentContext();
// A number that changes with every SetCurrentContext, so that what a script
// took from the surface of one draw call is known to be gone in any other.
unsigned long long GetCurrentContextSerial();
}  // namespace ScriptUtils

}  // namespace Omber::Graphics
