#pragma once
// The null backend: no screen. Windows stay off-screen; alerts are answered by
// a script that tests (or a headless host) fill in advance.
//
// Each alert takes the next answer of the script: a button index ends the
// alert as if that button were pressed (1000 + index), kNoAnswer leaves it
// open until something else ends it (a time-out timer, for instance). With an
// empty script the default (first) button is pressed. The answer is given from
// the modal run itself, through the run loop, as a click would be.
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSApplication.h>

#include <deque>

namespace pf::appkit::null {

constexpr int kNoAnswer = -1;

class CNullBackend : public IBackend {
 public:
  void PresentAlert(const AlertInfo& alert) override;
};

// Appends an answer to the alert script.
void QueueAlertAnswer(int answer);
void ClearAlertScript();
// The alerts shown so far (oldest first), and clearing that record.
const std::deque<AlertInfo>& ShownAlerts();
void ClearShownAlerts();

}  // namespace pf::appkit::null
