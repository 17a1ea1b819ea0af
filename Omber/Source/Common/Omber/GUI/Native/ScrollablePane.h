#pragma once
// CScrollablePane: one document widget seen through a native scroll view.
// The scroll view's clip view is replaced by a flipped one, so that the
// document is laid out from the top left; scrollers show only while the
// document overflows. The document widget is created as a child of the pane
// first and set after the pane exists; set a null document before deleting a
// document the pane does not own.
//
// Thread safety: main thread only.

#include <Omber/Core/Ownership.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/Native/Widget.h>

namespace Omber::GUI::Widgets {

class CScrollablePane : public CWidget, public CMouseTarget, public CKeyboardTarget {
 public:
  CScrollablePane();
  ~CScrollablePane() override;

  bool CreateWithWidget(IWidget& parent) override;

  // Show or hide the scroller of each direction (kept until the view exists).
  void EnableVScroll(bool enable);
  void EnableHScroll(bool enable);
  bool IsVScrollEnabled() const;
  bool IsHScrollEnabled() const;
  // Points scrolled per line (a wheel step); kept until the view exists.
  void SetVScrollStep(int step);
  void SetHScrollStep(int step);
  // Deletes the current document when owned and it is another widget.
  void SetDocumentWidget(IWidget* widget, Core::EOwnership ownership);

 private:
  void ApplyDocument();

  bool vScroll_ = false;
  bool hScroll_ = false;
  int hScrollStep_ = 1;
  int vScrollStep_ = 1;
  Core::TOwnership<IWidget> document_;
};

}  // namespace Omber::GUI::Widgets
