// A Debian VST3 plug-in opens its own view in a view of one of our windows
// on the X server (the test command starts Xvfb): the view's top window is a
// child of the view's embedded window, the adapter takes its size, the
// plug-in's run-loop timers keep it going, closing takes it away.

#include <Omber/Audio/VST3Host/VST3EditorAdapter.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>
#include <Omber/Core/Command.h>

#include <Platform/AppKit/Backends/Gtk/tests/support/GtkDisplayTest.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>
// After Google Test: Xlib's macros (None, Bool, ...) would change its names.
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::Audio::VST3Host {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

class CCloseCount : public Core::ICommand {
 public:
  explicit CCloseCount(Plugin::IPluginEditor& editor) : editor_(&editor) {
    editor.GetSizeChangedEvent().AddListener(*this);
  }
  ~CCloseCount() override { Forget(); }
  void Forget() {
    if (editor_) editor_->GetSizeChangedEvent().RemoveListener(*this);
    editor_ = nullptr;
  }
  void Execute() override {
    if (editor_->GetSize().GetWidth() == 0 && editor_->GetSize().GetHeight() == 0) ++zeroes;
  }
  int zeroes = 0;

 private:
  Plugin::IPluginEditor* editor_;
};

class VST3EditorOnDisplay : public pf::gtktest::CGtkDisplayTest {
 protected:
  std::vector<Window> ChildrenOf(unsigned long xid) {
    XSync(display_, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (!XQueryTree(display_, xid, &root, &parent, &children, &count)) return result;
    result.assign(children, children + count);
    if (children) XFree(children);
    return result;
  }
};

TEST_F(VST3EditorOnDisplay, ZamEQ2OpensAsAChildOfTheViewsWindowAndCloses) {
  const char* path = "/usr/lib/vst3/ZamEQ2.vst3";
  const auto classes = ListVST3AudioClasses(path);
  ASSERT_FALSE(classes.empty()) << "not installed: " << path;
  std::unique_ptr<CVST3PluginAdapter> adapter(CVST3PluginAdapter::BuildFromFile(path, classes.front().first));
  ASSERT_NE(adapter, nullptr);
  Plugin::IPluginEditor* editor = adapter->GetEditor();
  ASSERT_NE(editor, nullptr) << "the view does not take X11 windows";

  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(50, 50, 1000, 800), 1 | 2, 2,
      NO);
  id view = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                   Sel("initWithFrame:"), NSMakeRect(0, 0, 1000, 800));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);

  CCloseCount closes(*editor);
  ASSERT_TRUE(editor->Open(view));
  const unsigned long parent = pf::appkit::GetEmbedWindowID(view);
  ASSERT_TRUE(RunUntil([&] { return !ChildrenOf(parent).empty(); }))
      << "no plug-in window in the view's window";
  const Window top = ChildrenOf(parent).front();
  for (int i = 0; i < 40; ++i) {
    editor->OnIdle();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  }
  XWindowAttributes attributes = {};
  ASSERT_TRUE(XGetWindowAttributes(display_, top, &attributes));
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_EQ(editor->GetSize().GetWidth(), attributes.width);
  EXPECT_EQ(editor->GetSize().GetHeight(), attributes.height);

  closes.zeroes = 0;
  editor->Close();
  EXPECT_EQ(closes.zeroes, 1);
  EXPECT_TRUE(RunUntil([&] { return ChildrenOf(parent).empty(); })) << "the plug-in window outlived Close";
  closes.Forget();
  adapter.reset();
  objc::Send<void>(view, Sel("release"));
  objc::Send<void>(window, Sel("close"));
  RunUntil([] { return true; });
}

}  // namespace
}  // namespace Omber::Audio::VST3Host
