/*
 * Wraps a native scroll view around one document widget. Scroller flags, line steps and the
 * document are stored in members as well as sent to the view, so they can be set before it exists;
 * CreateWithWidget replaces the clip view and then sends the stored values again. The document's
 * native view is attached in one place, ApplyDocument, which both creation and SetDocumentWidget
 * go through.
 */
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/ScrollablePane.h>

#include <Platform/AppKit/NSScrollView.h>
#include <Platform/AppKit/NSView.h>

namespace Omber::GUI::Widgets {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

}  // namespace

CScrollablePane::CScrollablePane() = default;

CScrollablePane::~CScrollablePane() {
  // A document that is not owned is only forgotten here; its owner deletes it.
  if (document_.ownership == Core::kOwned) delete document_.pointer;
  document_.pointer = nullptr;
}

bool CScrollablePane::CreateWithWidget(IWidget& parent) {
  bool created =
      OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), objc_getClass("NSScrollView"), "CScrollablePane");
  objc_object* scroll = GetOSRef();
  if (!scroll) return created;
  // The document view is kept across the change of clip view.
  objc_object* document = objc::Send<id>(scroll, Sel("documentView"));
  // Replacing the clip view can drop the last reference to the document view, so one is held until
  // it is set again. A nil document passes through, as Objective-C ignores messages to nil.
  objc::Send<id>(document, Sel("retain"));
  objc_object* oldClip = objc::Send<id>(scroll, Sel("contentView"));
  const NSRect frame = oldClip ? objc::Send<NSRect>(oldClip, Sel("frame")) : NSMakeRect(0, 0, 0, 0);
  // Subclassing the class of the clip view in place keeps whatever behaviour that class has; the
  // plain clip view class serves only when there is none.
  objc_class* flipped =
      OSXGUIUtils::BuildFlippedViewSubClass(oldClip ? object_getClass(oldClip) : pf::appkit::ClipViewClass());
  objc_object* clip =
      objc::Send<id, NSRect>(objc::Send<id>(flipped, Sel("alloc")), Sel("initWithFrame:"), frame);
  objc::Send<void, id>(scroll, Sel("setContentView:"), clip);
  // The scroll view retains its content view, so this gives back the reference from alloc.
  objc::Send<void>(clip, Sel("release"));
  objc::Send<void, id>(scroll, Sel("setDocumentView:"), document);
  objc::Send<void>(document, Sel("release"));
  objc::Send<void, BOOL>(scroll, Sel("setAutohidesScrollers:"), YES);
  EnableVScroll(vScroll_);
  EnableHScroll(hScroll_);
  SetVScrollStep(vScrollStep_);
  SetHScrollStep(hScrollStep_);
  ApplyDocument();
  return created;
}

void CScrollablePane::EnableVScroll(bool enable) {
  vScroll_ = enable;
  // Before creation this message goes to nil and has no effect; the stored flag is what counts
  // until then.
  objc::Send<void, BOOL>(GetOSRef(), Sel("setHasVerticalScroller:"), enable ? YES : NO);
}

void CScrollablePane::EnableHScroll(bool enable) {
  hScroll_ = enable;
  objc::Send<void, BOOL>(GetOSRef(), Sel("setHasHorizontalScroller:"), enable ? YES : NO);
}

bool CScrollablePane::IsVScrollEnabled() const {
  objc_object* scroll = GetOSRef();
  // Once the view exists its own state is the answer, not the stored flag.
  return scroll ? objc::Send<BOOL>(scroll, Sel("hasVerticalScroller")) != NO : vScroll_;
}

bool CScrollablePane::IsHScrollEnabled() const {
  objc_object* scroll = GetOSRef();
  return scroll ? objc::Send<BOOL>(scroll, Sel("hasHorizontalScroller")) != NO : hScroll_;
}

void CScrollablePane::SetVScrollStep(int step) {
  vScrollStep_ = step;
  objc::Send<void, double>(GetOSRef(), Sel("setVerticalLineScroll:"), static_cast<double>(step));
}

void CScrollablePane::SetHScrollStep(int step) {
  hScrollStep_ = step;
  objc::Send<void, double>(GetOSRef(), Sel("setHorizontalLineScroll:"), static_cast<double>(step));
}

void CScrollablePane::SetDocumentWidget(IWidget* widget, Core::EOwnership ownership) {
  // Passing the current widget again deletes nothing and only changes who owns it.
  if (document_.ownership == Core::kOwned && document_.pointer != widget) delete document_.pointer;
  document_.pointer = widget;
  document_.ownership = ownership;
  ApplyDocument();
}

void CScrollablePane::ApplyDocument() {
  objc_object* scroll = GetOSRef();
  if (!scroll) return;
  objc::Send<void, id>(scroll, Sel("setDocumentView:"),
                       document_.pointer ? document_.pointer->GetOSRef() : nullptr);
}

}  // namespace Omber::GUI::Widgets
