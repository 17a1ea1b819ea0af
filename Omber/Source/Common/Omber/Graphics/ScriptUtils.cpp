/*
 * Keeps one current surface pointer and a counter, and wraps a script's drawing call so that both
 * surface state and current pointer are back in place afterwards.
 */
#include <Omber/Core/Command.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/ScriptUtils.h>

namespace Omber::Graphics::ScriptUtils {

namespace {
IDrawSurface* current = nullptr;
unsigned long long serial = 0;
}  // namespace

IDrawSurface* SetCurrentContext(IDrawSurface* surface) {
  IDrawSurface* previous = current;
  current = surface;
  // Restoring counts as a change too: from 0, a nested draw gives 1, 2, then 3 for the resumed
  // outer one, never 1 again.
  ++serial;
  return previous;
}

IDrawSurface* GetCurrentContext() {
  return current;
}

unsigned long long GetCurrentContextSerial() {
  return serial;
}

void DrawScriptCanvas(IDrawSurface& surface, CScriptCanvasStyle const& style, Core::ICommand& render) {
  surface.SaveState();
  if (style.font != nullptr) surface.font().SetFont(style.font);
  surface.source().SetRGB(style.red / 255.0, style.green / 255.0, style.blue / 255.0);
  surface.transform().Scale(style.scale, style.scale);
  IDrawSurface* previous = SetCurrentContext(&surface);
  render.Execute();
  SetCurrentContext(previous);
  surface.RestoreState();
}

}  // namespace Omber::Graphics::ScriptUtils
