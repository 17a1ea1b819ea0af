#include <Omber/Graphics/ScriptUtils.h>

namespace Omber::Graphics::ScriptUtils {

namespace {
IDrawSurface* current = nullptr;
unsigned long long serial = 0;
}  // namespace

IDrawSurface* SetCurrentContext(IDrawSurface* surface) {
  IDrawSurface* previous = current;
  current = surface;
  ++serial;
  return previous;
}

IDrawSurface* GetCurrentContext() {
  return current;
}

unsigned long long GetCurrentContextSerial() {
  return serial;
}

}  // namespace Omber::Graphics::ScriptUtils
