/*
 * Walks subviews by index: every move goes through Find, which reads the subview list afresh and
 * stops at the first entry that yields a widget.
 */
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/WidgetAdapter.h>
#include <Omber/GUI/Native/WidgetIterator.h>

#include <Platform/AppKit/NSView.h>

namespace Omber::GUI {

void CWidgetIterator::Null() {
  item_ = nullptr;
  // With -1 here, a following Next starts at 0, just as First does.
  index_ = -1;
}

void CWidgetIterator::Last() {
  objc_object* view = widget_.GetOSRef();
  // Three subviews give a start of 2; none gives -1, so the loop never runs.
  Find(view ? static_cast<int>(pf::appkit::Subviews(view).size()) - 1 : -1, -1);
}

void CWidgetIterator::Find(int start, int step) {
  // A failed search clears the item but keeps index_ at the last child found.
  item_ = nullptr;
  objc_object* view = widget_.GetOSRef();
  if (!view) return;
  const std::vector<objc_object*> subviews = pf::appkit::Subviews(view);
  for (int i = start; i >= 0 && i < static_cast<int>(subviews.size()); i += step) {
    IWidget* child = allChildren_ ? CWidgetAdapter::FromOSWidgetRef(subviews[i])
                                  : Private::OSUtilsImpl::GetGUIWidgetPtr(subviews[i]);
    if (child) {
      item_ = child;
      index_ = i;
      return;
    }
  }
}

}  // namespace Omber::GUI
