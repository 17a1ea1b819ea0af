#pragma once
// Tests read what the null backend was shown (alerts, menus, panels, modal
// windows, embedded windows' calls); the backend keeps those records only when
// asked. Including this header asks for them, and for made-up embedded
// window ids, for the whole test binary: the
// framework's test support library includes it, so every framework test
// binary keeps them. CModalWindowsLeftOpen is for tests that drive modal
// windows themselves.

#include <Platform/AppKit/Backends/Null/NullBackend.h>

namespace pf::testing {

inline const bool kNullBackendKeepsRecords = [] {
  pf::appkit::null::KeepRecords(true);
  // The tests' foreign editors are our own test plug-ins, which take a
  // made-up embedded window; a test of the off-screen refusal turns it off.
  pf::appkit::null::GiveMadeUpEmbedIDs(true);
  return true;
}();

// For the life of a test that runs a modal window and ends that run itself:
// the null backend leaves modal windows open (by default it closes them at
// once, as nobody could off-screen).
class CModalWindowsLeftOpen {
 public:
  CModalWindowsLeftOpen() { pf::appkit::null::LeaveModalWindowsOpen(true); }
  ~CModalWindowsLeftOpen() { pf::appkit::null::LeaveModalWindowsOpen(false); }
  CModalWindowsLeftOpen(const CModalWindowsLeftOpen&) = delete;
  CModalWindowsLeftOpen& operator=(const CModalWindowsLeftOpen&) = delete;
};

}  // namespace pf::testing
