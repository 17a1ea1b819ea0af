#pragma once
// Tests read what the null backend was shown (alerts, menus, panels, modal
// windows, embedded windows' calls); the backend keeps those records only when
// asked. Including this header asks for them for the whole test binary: the
// framework's test support library includes it, so every framework test
// binary keeps them.

#include <Platform/AppKit/Backends/Null/NullBackend.h>

namespace pf::testing {

inline const bool kNullBackendKeepsRecords = [] {
  pf::appkit::null::KeepRecords(true);
  return true;
}();

}  // namespace pf::testing
