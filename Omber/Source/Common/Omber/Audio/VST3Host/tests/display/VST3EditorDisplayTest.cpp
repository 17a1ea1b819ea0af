// A Debian VST3 plug-in opens its own view in a view of one of our windows
// on the X server (the test command starts Xvfb): the view's top window is a
// child of the view's embedded window, the adapter takes its size, the
// plug-in's run-loop timers keep it going, closing takes it away.

#include <Omber/Audio/PluginHost/tests/support/EditorSizeLog.h>
#include <Omber/Audio/VST3Host/VST3EditorAdapter.h>
#include <Omber/Audio/VST3Host/VST3PluginAdapter.h>

#include <Platform/CoreFoundation/CFRunLoop.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: it brings Xlib, whose macros (None, Bool, ...) would change other names.
#include <Omber/Audio/PluginHost/tests/display/support/EditorDisplayTest.h>

namespace Omber::Audio::VST3Host {
namespace {

using PluginHost::Testing::CEditorSizeLog;
using VST3EditorOnDisplay = PluginHost::Testing::CEditorDisplayTest;

TEST_F(VST3EditorOnDisplay, ZamEQ2OpensAsAChildOfTheViewsWindowAndCloses) {
  const char* path = "/usr/lib/vst3/ZamEQ2.vst3";
  const auto classes = ListVST3AudioClasses(path);
  ASSERT_FALSE(classes.empty()) << "not installed: " << path;
  std::unique_ptr<CVST3PluginAdapter> adapter(CVST3PluginAdapter::BuildFromFile(path, classes.front().first));
  ASSERT_NE(adapter, nullptr);
  Plugin::IPluginEditor* editor = adapter->GetEditor();
  ASSERT_NE(editor, nullptr) << "the view does not take X11 windows";

  OpenHostWindow();

  CEditorSizeLog log(*editor);
  ASSERT_TRUE(editor->Open(view_));
  const unsigned long parent = pf::appkit::GetEmbedWindowID(view_);
  ASSERT_TRUE(RunUntil([&] { return !ChildrenOf(parent).empty(); }))
      << "no plug-in window in the view's window";
  const Window top = ChildrenOf(parent).front();
  for (int i = 0; i < 40; ++i) {
    editor->OnIdle();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  }
  const XWindowAttributes attributes = AttributesOf(top);
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_EQ(editor->GetSize().GetWidth(), attributes.width);
  EXPECT_EQ(editor->GetSize().GetHeight(), attributes.height);

  log.sizes.clear();
  editor->Close();
  EXPECT_EQ(std::count(log.sizes.begin(), log.sizes.end(), std::make_pair(0, 0)), 1);
  EXPECT_TRUE(RunUntil([&] { return ChildrenOf(parent).empty(); })) << "the plug-in window outlived Close";
  log.Stop();
  adapter.reset();
  CloseHostWindow();
}

}  // namespace
}  // namespace Omber::Audio::VST3Host
