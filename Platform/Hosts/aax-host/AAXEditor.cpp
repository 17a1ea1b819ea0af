#include <Platform/AppKit/NSView.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Hosts/Common/EditorWindow.h>
#include <Platform/Hosts/aax-host/AAXEditor.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

namespace AAXHost {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

}  // namespace

CEditorContainer::CEditorContainer() {
  view_ = objc::Send<id>(objc_getClass("NSView"), Sel("alloc"));
  view_ = objc::Send<id, NSRect>(view_, Sel("initWithFrame:"), NSMakeRect(0, 0, 0, 0));
}

CEditorContainer::~CEditorContainer() {
  Close();
  if (view_ != nullptr) objc::Send<void>(view_, Sel("release"));
}

bool CEditorContainer::Open(AAX_CEffectGUI* gui, std::string& error) {
  if (gui == nullptr || view_ == nullptr) {
    error = "the plug-in has no editor";
    return false;
  }
  gui_ = gui;
  gui_->SetViewContainer(this);
  // The editor sizes the container through SetViewSize as it opens; ask once
  // more in case it had nothing to report.
  AAX_Point size;
  if (gui_->GetViewSize(&size) == AAX_SUCCESS && size.horz > 0 && size.vert > 0) SetViewSize(size);
  NSRect frame = objc::Send<NSRect>(view_, Sel("frame"));
  if (frame.size.width < 1 || frame.size.height < 1) {
    // An editor whose skin did not load shows the factory skin from the main
    // loop, sizing the container as it does.
    HostCommon::LetEditorSettle();
    frame = objc::Send<NSRect>(view_, Sel("frame"));
  }
  if (frame.size.width < 1 || frame.size.height < 1) {
    error = "the plug-in's editor has no size (its skin did not load)";
    return false;
  }
  return true;
}

void CEditorContainer::Close() {
  if (gui_ != nullptr) gui_->SetViewContainer(nullptr);
  gui_ = nullptr;
}

AAX_Result CEditorContainer::SetViewSize(AAX_Point& size) {
  objc::Send<void, NSSize>(view_, Sel("setFrameSize:"), NSMakeSize(size.horz, size.vert));
  // The editor stays at the container's top left (Cocoa's origin is at the
  // bottom), as a host's editor area keeps it.
  for (id subview : pf::appkit::Subviews(view_)) {
    const NSRect frame = objc::Send<NSRect>(subview, Sel("frame"));
    objc::Send<void, NSPoint>(subview, Sel("setFrameOrigin:"), NSMakePoint(0, size.vert - frame.size.height));
  }
  return AAX_SUCCESS;
}

}  // namespace AAXHost
