#pragma once
// CF booleans: the two constant objects kCFBooleanTrue and kCFBooleanFalse.

#include <Platform/CoreFoundation/CFBase.h>

typedef const struct __CFBoolean* CFBooleanRef;

extern "C" {

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

CFTypeID CFBooleanGetTypeID(void);
Boolean CFBooleanGetValue(CFBooleanRef boolean);
}
