#pragma once
// The key state of Core Graphics event sources: whether a physical key, named
// by its virtual key code (55 Command, 56 Shift, 58 Option, 59 Control, 60
// right Shift, 61 right Option, 62 right Control, ...), is held now. Every
// source state reads the one state that the windowing backend keeps.
//
// Thread safety: any thread.

#include <cstdint>

typedef uint16_t CGKeyCode;
typedef int32_t CGEventSourceStateID;
enum : CGEventSourceStateID {
  kCGEventSourceStatePrivate = -1,
  kCGEventSourceStateCombinedSessionState = 0,
  kCGEventSourceStateHIDSystemState = 1,
};

extern "C" {
bool CGEventSourceKeyState(CGEventSourceStateID stateID, CGKeyCode key);
}

namespace pf::cg {

// Records a key going down or up (codes 0 to 127; others are ignored).
void SetKeyState(CGKeyCode key, bool down);
// Every key up.
void ClearKeyStates();

}  // namespace pf::cg
