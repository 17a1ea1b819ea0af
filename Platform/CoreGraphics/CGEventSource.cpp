/*
 * Keeps one bit per virtual key code in two atomic words, written by SetKeyState and
 * ClearKeyStates and read by CGEventSourceKeyState, whatever source state is asked for.
 */
#include <Platform/CoreGraphics/CGEventSource.h>

#include <atomic>

namespace {

std::atomic<uint64_t> gKeys[2] = {0, 0};  // bit k % 64 of word k / 64: key k down

}  // namespace

extern "C" {

bool CGEventSourceKeyState(CGEventSourceStateID, CGKeyCode key) {
  return key < 128 && (gKeys[key / 64].load() >> (key % 64)) & 1u;
}
}

namespace pf::cg {

// Key 70, for example, is bit 6 of word 1.
void SetKeyState(CGKeyCode key, bool down) {
  if (key >= 128) return;
  const uint64_t bit = uint64_t{1} << (key % 64);
  if (down)
    gKeys[key / 64].fetch_or(bit);
  else
    gKeys[key / 64].fetch_and(~bit);
}

void ClearKeyStates() {
  gKeys[0] = 0;
  gKeys[1] = 0;
}

}  // namespace pf::cg
