#include <Omber/Graphics/ScriptUtils.h>

namespace Omber::Graphics::ScriptUtils {

namespace {
IDrawSurface* current = nullptr;
}

IDrawSurface* SetCurrentContext(IDrawSurface* surface) {
  IDrawSurface* previous = current;
  current = surface;
  return previous;
}

IDrawSurface* GetCurrentContext() {
  return current;
}

}  // namespace Omber::Graphics::ScriptUtils
