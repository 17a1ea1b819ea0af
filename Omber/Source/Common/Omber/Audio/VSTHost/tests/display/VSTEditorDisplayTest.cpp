// Debian VST 2 plug-ins open their own editors in a view of one of our
// windows on the X server (the test command starts Xvfb), one process per
// plug-in: the editor's top window is a child of the view's embedded window,
// the adapter takes its size, idling keeps it shown, closing takes it away.

#include <Omber/Audio/PluginHost/tests/support/EditorSizeLog.h>
#include <Omber/Audio/VSTHost/VSTEditorAdapter.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: it brings Xlib, whose macros (None, Bool, ...) would change other names.
#include <Omber/Audio/PluginHost/tests/display/support/EditorDisplayTest.h>

namespace Omber::Audio::VSTHost {
namespace {

using PluginHost::Testing::CEditorSizeLog;

class VSTEditorOnDisplay : public PluginHost::Testing::CEditorDisplayTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(VSTEditorOnDisplay, OpensAsAChildOfTheViewsWindowIdlesAndCloses) {
  if (!std::filesystem::exists(GetParam())) GTEST_FAIL() << "not installed: " << GetParam();
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(GetParam(), 0));
  ASSERT_NE(adapter, nullptr);
  auto* editor = dynamic_cast<CVSTEditorAdapter*>(adapter->GetEditor());
  ASSERT_NE(editor, nullptr) << "the plug-in has no editor";

  OpenHostWindow();

  CEditorSizeLog log(*editor);
  ASSERT_TRUE(editor->Open(view_));
  const unsigned long parent = pf::appkit::GetEmbedWindowID(view_);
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
  CloseHostWindow();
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
