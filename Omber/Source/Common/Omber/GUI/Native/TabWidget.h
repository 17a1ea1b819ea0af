#pragma once
// CTabWidget: pages (native widgets) under tabs of a native tab view. The
// pages stay their creator's; a page that is not open yet is created inside
// the tab widget when it is added. The current index follows the tab view's
// selections, including those made by SetCurrentIndex.
//
// Thread safety: main thread only.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/GUI/Native/Widget.h>

namespace Omber::Graphics {
class ISharedImage;
}

namespace Omber::GUI::Widgets {

class CTabWidget : public CWidget {
 public:
  CTabWidget();
  ~CTabWidget() override;

  bool CreateWithWidget(IWidget& parent) override;

  // Adds a tab labelled `label` (UTF-8) showing `page`; the first tab is
  // selected. The ownership and the image are accepted and not used.
  void AddItem(ICreatableWidget& page, const char* label, Core::EOwnership ownership,
               Graphics::ISharedImage const* image);
  // Stores the index and selects that tab when it exists.
  void SetCurrentIndex(int index);
  // The selected tab's index when one is selected, else the stored index.
  int GetCurrentIndex();
  // Removes every tab; the stored index stays.
  void Empty();
  void SetMultiline(bool) {}
  bool IsMultiline() const { return false; }
  // The tab view reports a selection.
  void OnItemSelected(int index);

 private:
  int TabCount() const;

  int currentIndex_ = -1;
  Core::TArgCommand<CTabWidget, int> selectedCommand_;
  objc_object* delegate_ = nullptr;  // retained
};

}  // namespace Omber::GUI::Widgets
