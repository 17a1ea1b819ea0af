/*
 * Counts open scopes per thread, so nested scopes keep the answer true until the outermost closes.
 */
#include <Omber/System/UserGesture.h>

namespace Omber::System {
namespace {

thread_local int gestureDepth = 0;

}  // namespace

CUserGestureScope::CUserGestureScope() {
  ++gestureDepth;
}

CUserGestureScope::~CUserGestureScope() {
  --gestureDepth;
}

bool IsInUserGesture() {
  return gestureDepth > 0;
}

}  // namespace Omber::System
