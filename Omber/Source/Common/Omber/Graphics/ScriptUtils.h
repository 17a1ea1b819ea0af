#pragma once
// The drawing surface that skin scripts draw on during a canvas paint: a
// process-wide pointer, null at start, never owning the surface. The canvas
// sets it around each call into a script's draw handler and restores the
// previous value afterwards, so nested paints keep the right surface.
//
// Thread safety: main thread only.

#include <cstdint>

namespace Omber::Core {
class ICommand;
}

namespace Omber::Graphics {

class IDrawSurface;
class IFont;

// What a canvas gives its render script: the scale of its view (zoom times
// scaling), and the text font (null: none) and colour in force where it is
// declared.
struct CScriptCanvasStyle {
  double scale = 1.0;
  IFont const* font = nullptr;
  std::uint8_t red = 0, green = 0, blue = 0;
};

namespace ScriptUtils {
// Makes `surface` current and returns the previous one.
IDrawSurface* SetCurrentContext(IDrawSurface* surface);
IDrawSurface* GetCurrentContext();
// A number that changes with every SetCurrentContext, so that what a script
// took from the surface of one draw call is known to be gone in any other.
unsigned long long GetCurrentContextSerial();

// One draw call of a canvas's render script: saves the surface's state,
// selects the font, sets the source to the colour, scales by the scale, makes
// the surface current and runs the script; then makes the previous context
// current again (which ends whatever the script took from this one) and
// restores the state by one level. A script stopped by its time budget
// returns like any other.
void DrawScriptCanvas(IDrawSurface& surface, CScriptCanvasStyle const& style, Core::ICommand& render);
}  // namespace ScriptUtils

}  // namespace Omber::Graphics
