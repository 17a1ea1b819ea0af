#include <Platform/CoreFoundation/CFNumber.h>
#include <Platform/CoreFoundation/CFObject.h>

struct __CFBoolean : pf::cf::Object {
  explicit __CFBoolean(bool v) : Object(pf::cf::kBooleanTypeID, true), value(v) {}
  const bool value;
};

namespace {
// Constant objects, never destroyed.
const __CFBoolean* const gTrue = new __CFBoolean(true);
const __CFBoolean* const gFalse = new __CFBoolean(false);
}  // namespace

extern "C" {

const CFBooleanRef kCFBooleanTrue = gTrue;
const CFBooleanRef kCFBooleanFalse = gFalse;

CFTypeID CFBooleanGetTypeID(void) {
  return pf::cf::kBooleanTypeID;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  return boolean && boolean->value;
}
}
