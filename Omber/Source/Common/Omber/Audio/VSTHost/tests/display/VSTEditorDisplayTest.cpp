// Debian VST 2 plug-ins open their own editors in a view of one of our
// windows on the X server (the test command starts Xvfb), one process per
// plug-in: the editor's top window is a child of the view's embedded window,
// the adapter takes its size, idling keeps it shown, closing takes it away.

#include <Omber/Audio/VSTHost/VSTEditorAdapter.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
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
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::Audio::VSTHost {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

class CSizeLog : public Core::ICommand {
 public:
  explicit CSizeLog(Plugin::IPluginEditor& editor) : editor_(&editor) {
    editor.GetSizeChangedEvent().AddListener(*this);
  }
  ~CSizeLog() override {
    if (editor_) editor_->GetSizeChangedEvent().RemoveListener(*this);
  }
  // The editor went (with its event): nothing to leave.
  void Forget() { editor_ = nullptr; }
  void Execute() override {
    sizes.push_back({editor_->GetSize().GetWidth(), editor_->GetSize().GetHeight()});
  }
  std::vector<std::pair<int, int>> sizes;

 private:
  Plugin::IPluginEditor* editor_;
};

class VSTEditorOnDisplay : public pf::gtktest::CGtkDisplayTest,
                           public ::testing::WithParamInterface<const char*> {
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
  XWindowAttributes AttributesOf(Window xid) {
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display_, xid, &attributes);
    return attributes;
  }
};

TEST_P(VSTEditorOnDisplay, OpensAsAChildOfTheViewsWindowIdlesAndCloses) {
  if (!std::filesystem::exists(GetParam())) GTEST_FAIL() << "not installed: " << GetParam();
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(GetParam(), 0));
  ASSERT_NE(adapter, nullptr);
  auto* editor = dynamic_cast<CVSTEditorAdapter*>(adapter->GetEditor());
  ASSERT_NE(editor, nullptr) << "the plug-in has no editor";

  id window = objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc"));
  window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(50, 50, 1000, 800), 1 | 2, 2,
      NO);
  id view = objc::Send<id, NSRect>(objc::Send<id>(pf::appkit::ViewClass(), Sel("alloc")),
                                   Sel("initWithFrame:"), NSMakeRect(0, 0, 1000, 800));
  objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
  objc::Send<void, id>(window, Sel("makeKeyAndOrderFront:"), nullptr);

  CSizeLog log(*editor);
  ASSERT_TRUE(editor->Open(view));
  const unsigned long parent = pf::appkit::GetEmbedWindowID(view);
  ASSERT_NE(parent, 0u);
  ASSERT_TRUE(RunUntil([&] { return !ChildrenOf(parent).empty(); }))
      << "no editor window in the view's window";
  const Window top = ChildrenOf(parent).front();

  // Idle as the editor window does: 40 times at 50 ms.
  for (int i = 0; i < 40; ++i) {
    editor->OnIdle();
    RunUntil([] { return false; }, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XWindowAttributes attributes = AttributesOf(top);
  EXPECT_EQ(attributes.map_state, IsViewable) << "the editor window is not shown";
  EXPECT_EQ(editor->GetSize().GetWidth(), attributes.width);
  EXPECT_EQ(editor->GetSize().GetHeight(), attributes.height);
  EXPECT_GT(attributes.width, 0);

  log.sizes.clear();
  editor->Close();
  EXPECT_EQ(log.sizes, (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_TRUE(RunUntil([&] { return ChildrenOf(parent).empty(); })) << "the editor window outlived Close";

  adapter.reset();
  log.Forget();
  objc::Send<void>(view, Sel("release"));
  objc::Send<void>(window, Sel("close"));
  RunUntil([] { return true; });
}

std::string PeerName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(DebianPeers, VSTEditorOnDisplay,
                         ::testing::Values("/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so",
                                           "/usr/lib/vst/ZamEQ2-vst.so",
                                           "/usr/lib/lxvst/DragonflyRoomReverb-vst.so"),
                         PeerName);

}  // namespace
}  // namespace Omber::Audio::VSTHost
