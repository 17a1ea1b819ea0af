#pragma once
// CWidgetIterator: walks the child widgets of a native widget, that is the
// subviews of its view, back to front. Without the all-children flag only
// subviews that carry a framework widget count; with it every subview counts,
// a foreign one through an adapter made for it on demand.
//
// Built by IWidget::BuildChildrenIterator; the caller deletes it. The view
// tree must not change while it is walked.
// Thread safety: the main thread only.

#include <Omber/Containers/Iterator.h>
#include <Omber/GUI/WidgetBase.h>

namespace Omber::GUI {

class CWidgetIterator : public virtual Containers::IIterator<IWidget> {
 public:
  CWidgetIterator(IWidget& widget, bool allChildren) : widget_(widget), allChildren_(allChildren) {}

  bool IsNull() const override { return item_ == nullptr; }
  void Null() override;
  void First() override { Find(0, 1); }
  void Next() override { Find(index_ + 1, 1); }
  // The front-most child, and the one behind the current one.
  void Last();
  void Previous() { Find(index_ - 1, -1); }
  IWidget const* Item() const override { return item_; }
  IWidget* Item() override { return item_; }

 private:
  // The nearest child from `start` on in direction `step`.
  void Find(int start, int step);

  IWidget& widget_;
  IWidget* item_ = nullptr;
  int index_ = -1;
  bool allChildren_;
};

}  // namespace Omber::GUI
