/*
 * Answers menus and panels with no screen, from two queues filled in advance. Presenting one takes
 * the front entry, works out the result at once and posts it to the main run loop in the mode of
 * the tracking or modal run about to start, so the result arrives from inside that run. An empty
 * queue dismisses the menu or cancels the panel.
 */
#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <unistd.h>

#include <functional>

namespace pf::appkit::null {

namespace {

struct MenuAnswer {
  // False leaves the menu open with nothing posted; true with an empty path dismisses it, which is
  // also what an empty script gives.
  bool answer = true;
  std::vector<int> path;
};
std::deque<MenuAnswer> gMenuScript;
std::deque<MenuInfo> gShownMenus;
std::deque<std::optional<std::string>> gPanelScript;
std::deque<PanelInfo> gShownPanels;

// Runs `work` from the run of the given mode that is about to start.
void PerformIn(CFStringRef mode, std::function<void()> work) {
  const CFStringRef modes[] = {mode};
  CFArrayRef modeArray = CFArrayCreate(
      nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray, std::move(work));
  CFRelease(modeArray);
}

id Send(id object, const char* selector, NSInteger index) {
  return objc::Send<id, NSInteger>(object, sel_registerName(selector), index);
}

// The item at the end of the path, nil when the path leads nowhere.
id ItemAtPath(id menu, const std::vector<int>& path) {
  // For {1, 3}, item 1 is fetched, `menu` becomes its submenu, and item 3 of that is returned. A
  // missing submenu fails only when another index follows.
  id item = nullptr;
  for (int index : path) {
    if (!menu) return nullptr;
    item = Send(menu, "itemAtIndex:", index);
    if (!item) return nullptr;
    menu = objc::Send<id>(item, sel_registerName("submenu"));
  }
  return item;
}

std::string InFolder(const std::string& folder, const std::string& path) {
  // "a.txt" shown in "/tmp" becomes "/tmp/a.txt"; absolute and empty paths pass unchanged.
  if (path.empty() || path.front() == '/') return path;
  std::string base = folder;
  // No folder means the current directory; if that cannot be read, the path stays relative.
  if (base.empty()) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) base = buffer;
  }
  if (!base.empty() && base.back() != '/') base += '/';
  return base + path;
}

}  // namespace

void CNullBackend::PresentMenu(const MenuInfo& menu) {
  if (KeepsRecords()) gShownMenus.push_back(menu);
  MenuAnswer answer;
  if (!gMenuScript.empty()) {
    answer = gMenuScript.front();
    gMenuScript.pop_front();
  }
  if (!answer.answer) return;
  id item = ItemAtPath(menu.menu, answer.path);
  PerformIn(NSEventTrackingRunLoopMode, [item] { EndMenuTracking(item); });
}

void CNullBackend::PresentPanel(const PanelInfo& panel) {
  if (KeepsRecords()) gShownPanels.push_back(panel);
  std::optional<std::string> answer;
  if (!gPanelScript.empty()) {
    answer = gPanelScript.front();
    gPanelScript.pop_front();
  }
  if (answer) answer = InFolder(panel.directory, *answer);
  id target = panel.panel;
  // The block holds its own copy of the string, so the pointer is valid throughout EndPanel.
  PerformIn(NSModalPanelRunLoopMode,
            [target, answer] { EndPanel(target, answer ? answer->c_str() : nullptr); });
}

void QueueMenuAnswer(std::vector<int> path) {
  gMenuScript.push_back({true, std::move(path)});
}
void QueueMenuNoAnswer() {
  gMenuScript.push_back({false, {}});
}
void ClearMenuScript() {
  gMenuScript.clear();
}
const std::deque<MenuInfo>& ShownMenus() {
  return gShownMenus;
}
void ClearShownMenus() {
  gShownMenus.clear();
}

void QueuePanelAnswer(std::optional<std::string> path) {
  gPanelScript.push_back(std::move(path));
}
void ClearPanelScript() {
  gPanelScript.clear();
}
const std::deque<PanelInfo>& ShownPanels() {
  return gShownPanels;
}
void ClearShownPanels() {
  gShownPanels.clear();
}

}  // namespace pf::appkit::null
