#pragma once
// The null backend: no screen. Windows stay off-screen; alerts are answered by
// a script that tests (or a headless host) fill in advance.
//
// Each alert takes the next answer of the script: a button index ends the
// alert as if that button were pressed (1000 + index), kNoAnswer leaves it
// open until something else ends it (a time-out timer, for instance). With an
// empty script the default (first) button is pressed. The answer is given from
// the modal run itself, through the run loop, as a click would be, and ends
// that alert's own run even when other boxes were opened inside it meanwhile
// (EndModalRunOf); so does a panel's answer (EndPanel).
//
// Thread safety: main thread only.

#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSMenu.h>
#include <Platform/AppKit/NSSavePanel.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace pf::appkit::null {

constexpr int kNoAnswer = -1;

class CNullBackend : public IBackend {
 public:
  void PresentAlert(const AlertInfo& alert) override;
  void PresentMenu(const MenuInfo& menu) override;
  void PresentPanel(const PanelInfo& panel) override;
  void PresentModalWindow(id window) override;
  unsigned long EmbedWindowCreated(const EmbedWindowPlace& place) override;
  void EmbedWindowChanged(const EmbedWindowPlace& place) override;
  void EmbedWindowDestroyed(const EmbedWindowPlace& place) override;
};

// What the backend was shown (alerts, menus, panels, modal windows, embedded
// windows' calls) is recorded only while KeepRecords(true) is in force: tests
// read the records, a headless host shows boxes and menus for as long as it
// runs and reads none. Off, nothing is recorded and the records are emptied.
void KeepRecords(bool keep);
bool KeepsRecords();
// Tests that drive a modal window themselves (and end its run) leave such
// windows open, untold, while this is set.
void LeaveModalWindowsOpen(bool leave);

// Embedded windows have no screen here: a view's embedded window is 0 (no
// window to give), so that no foreign editor is opened off-screen. Tests of
// code that hands such ids to our own test plug-ins ask for made-up ids
// instead (GiveMadeUpEmbedIDs(true): never 0, never given twice); the calls
// are recorded, oldest first.
struct EmbedWindowCall {
  enum Kind { kCreated, kChanged, kDestroyed };
  Kind kind = kCreated;
  EmbedWindowPlace place;  // windowID is the made-up id, also for kCreated
};
const std::deque<EmbedWindowCall>& EmbedWindowCalls();
void ClearEmbedWindowCalls();
void GiveMadeUpEmbedIDs(bool give);

// Appends an answer to the alert script.
void QueueAlertAnswer(int answer);
void ClearAlertScript();
// The alerts shown so far (oldest first), and clearing that record. A modal
// window that is not an alert's nor a panel's has nobody to close it here:
// its run is ended (NSModalResponseAbort), the window drawn and closed from
// the run itself, and it is told to the hosts as a box
// (TakePresentedAlerts), not recorded as an alert.
const std::deque<AlertInfo>& ShownAlerts();
void ClearShownAlerts();

// Menus take the next answer of the menu script: the path of indexes of the
// chosen item (one index per menu level, {2, 0} being item 0 of the sub-menu
// of item 2), or an empty path, which dismisses the menu. A path that does not
// lead to an item dismisses it too. With an empty script every menu is
// dismissed. The answer is given from the tracking run, as a click would be.
void QueueMenuAnswer(std::vector<int> path);
// Leaves the next menu open until something else ends its tracking.
void QueueMenuNoAnswer();
void ClearMenuScript();
const std::deque<MenuInfo>& ShownMenus();
void ClearShownMenus();

// Panels take the next answer of the panel script: a path confirms the panel
// with it (a relative path is taken inside the folder the panel was shown in,
// as a name typed into it), std::nullopt cancels. With an empty script every
// panel is cancelled.
void QueuePanelAnswer(std::optional<std::string> path);
void ClearPanelScript();
const std::deque<PanelInfo>& ShownPanels();
void ClearShownPanels();
// Injects an input event as the system would deliver it: the modifier flags,
// the physical modifier keys (key down, key up and flags-changed events carry
// their key code), the pressed mouse buttons and the mouse location (the
// event's location moved to the screen through its window) follow the event
// first; then the event goes to NSApp's -sendEvent:, so it reaches the
// window's first responder or the view under the mouse through the normal
// dispatch.
void InjectEvent(const EventDescription& event);

}  // namespace pf::appkit::null
