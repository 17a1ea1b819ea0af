// The VST 2 editor adapter against our test plug-in, on the null backend
// (the embedded window is a made-up id; no editor window is drawn): what the
// plug-in is sent and when, and how its size requests reach the listeners.

#include "TestVst2.h"

#include <Omber/Audio/PluginHost/HostingFlavour.h>
#include <Omber/Audio/PluginHost/tests/support/EditorSizeLog.h>
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/VSTHost/VSTEditorAdapter.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>

#include <Platform/AppKit/NSView.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Omber::Audio::VSTHost {
namespace {

using PluginHost::Testing::GetCurrentTestName;
using PluginHost::Testing::GetFreshProcessValue;
using PluginHost::Testing::RunTestInFreshProcess;
using Testing::CTestVst2;

using CSizeLog = PluginHost::Testing::CEditorSizeLog;

class VSTEditorAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = std::make_unique<CTestVst2>();
    (*plugin_)->flags = effFlagsHasEditor;
    adapter_.reset(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
    ASSERT_NE(adapter_, nullptr);
    editor_ = dynamic_cast<CVSTEditorAdapter*>(adapter_->GetEditor());
    ASSERT_NE(editor_, nullptr);
    view_ = objc::Send<id>(objc::Send<id>(pf::appkit::ViewClass(), sel_registerName("alloc")),
                           sel_registerName("init"));
    plugin_->ClearLog();
  }
  void TearDown() override {
    adapter_.reset();
    if (view_) objc::Send<void>(view_, sel_registerName("release"));
    (*plugin_)->flags = 0;
    plugin_.reset();
  }
  std::vector<VstInt32> EditorOpcodes() const {
    std::vector<VstInt32> opcodes;
    for (const PfTestVst2Call& call : plugin_->AllCalls())
      if (call.opcode == effEditOpen || call.opcode == effEditClose || call.opcode == effEditGetRect ||
          call.opcode == effCanDo)
        opcodes.push_back(call.opcode);
    return opcodes;
  }
  VstIntPtr Host(VstInt32 opcode, VstInt32 index, VstIntPtr value, const char* ptr = nullptr) {
    AEffect* effect = &adapter_->GetEffect();
    return CVSTPluginAdapter::audioMasterCallBackProc(effect, opcode, index, value, const_cast<char*>(ptr),
                                                      0);
  }

  std::unique_ptr<CTestVst2> plugin_;
  std::unique_ptr<CVSTPluginAdapter> adapter_;
  CVSTEditorAdapter* editor_ = nullptr;
  id view_ = nullptr;
};

TEST_F(VSTEditorAdapterTest, OpensInTheViewsEmbeddedWindowAndReopeningClosesFirst) {
  CSizeLog log(*editor_);
  ASSERT_TRUE(editor_->Open(view_));
  const unsigned long window = pf::appkit::GetEmbedWindowID(view_);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>((*plugin_)->lastEditorParent), window);
  EXPECT_EQ(editor_->GetSize().GetWidth(), 300);
  EXPECT_EQ(editor_->GetSize().GetHeight(), 200);
  // The default (64-bit) flavour asks nothing about Carbon.
  EXPECT_EQ(EditorOpcodes(), (std::vector<VstInt32>{effEditGetRect, effEditOpen, effEditGetRect}));

  plugin_->ClearLog();
  EXPECT_TRUE(editor_->Open(view_));
  EXPECT_EQ(EditorOpcodes(),
            (std::vector<VstInt32>{effEditClose, effEditGetRect, effEditOpen, effEditGetRect}));

  plugin_->ClearLog();
  editor_->Close();
  editor_->Close();
  EXPECT_EQ(EditorOpcodes(), (std::vector<VstInt32>{effEditClose}))
      << "closing a closed editor sends nothing";
  std::vector<VstInt32> closing;
  for (const PfTestVst2Call& call : plugin_->AllCalls())
    if (call.opcode == effEditIdle || call.opcode == effEditClose) closing.push_back(call.opcode);
  EXPECT_EQ(closing, (std::vector<VstInt32>{effEditIdle, effEditClose}))
      << "the editor's pending work runs before it closes";
  EXPECT_EQ(log.sizes, (std::vector<std::pair<int, int>>{{300, 200}, {0, 0}, {300, 200}, {0, 0}}));
  editor_->SetContentScaleFactor(2);  // VST 2 editors take none: nothing is sent
}

TEST_F(VSTEditorAdapterTest, IdlePollsTheRectangleUntilThePlugInSizesItself) {
  ASSERT_TRUE(editor_->Open(view_));
  CSizeLog log(*editor_);
  (*plugin_)->editorRect = {0, 0, 250, 400};
  (*plugin_)->editorRect = {10, 20, 260, 420};  // the size counts, not the corner
  plugin_->ClearLog();
  editor_->OnIdle();
  EXPECT_EQ(plugin_->Calls(effIdle).size(), 1u);
  EXPECT_EQ(plugin_->Calls(effEditIdle).size(), 1u);
  EXPECT_EQ(plugin_->Calls(effEditGetRect).size(), 1u);
  EXPECT_EQ(log.sizes, (std::vector<std::pair<int, int>>{{400, 250}}));

  // Rectangles out of range, or none, change nothing.
  for (ERect rect : {ERect{0, 0, 0, 70}, ERect{0, 0, 300, -5}}) {
    (*plugin_)->editorRect = rect;
    editor_->OnIdle();
  }
  (*plugin_)->editorRectReply = 0;
  editor_->OnIdle();
  EXPECT_EQ(log.sizes.size(), 1u);

  // The plug-in asks whether the host sizes windows: idle stops polling.
  EXPECT_EQ(Host(audioMasterCanDo, 0, 0, "sizeWindow"), 1);
  plugin_->ClearLog();
  (*plugin_)->editorRectReply = 1;
  (*plugin_)->editorRect = {0, 0, 100, 100};
  editor_->OnIdle();
  EXPECT_TRUE(plugin_->Calls(effEditGetRect).empty());
  EXPECT_EQ(plugin_->Calls(effEditIdle).size(), 1u);

  struct Request {
    int width, height;
  } requests[] = {{600, 400}, {600, 400}, {0, 70000}, {16385, 10}, {-1, 400}};
  for (const Request& r : requests) EXPECT_EQ(Host(audioMasterSizeWindow, r.width, r.height), 1);
  EXPECT_EQ(log.sizes, (std::vector<std::pair<int, int>>{{400, 250}, {600, 400}}));
}

TEST_F(VSTEditorAdapterTest, ASizeRequestAloneStopsThePolling) {
  CSizeLog log(*editor_);
  ASSERT_TRUE(editor_->Open(view_));
  EXPECT_EQ(Host(audioMasterSizeWindow, 600, 400), 1);
  plugin_->ClearLog();
  editor_->OnIdle();
  EXPECT_TRUE(plugin_->Calls(effEditGetRect).empty());
  EXPECT_EQ(log.sizes, (std::vector<std::pair<int, int>>{{300, 200}, {600, 400}}));
  // The plug-in closes before the view (and its embedded window) goes.
  adapter_.reset();
  log.Forget();
  EXPECT_EQ(log.sizes.back(), (std::pair<int, int>{0, 0}));
}

// The 32-bit flavour asks the plug-in whether it takes a view; the flavour is
// fixed for a process, so this runs in a fresh one.
TEST_F(VSTEditorAdapterTest, TheCarbonFlavourAsksHasCockosViewAsConfig) {
  if (GetFreshProcessValue("PF_VST2_FLAVOUR").empty()) {
    EXPECT_EQ(RunTestInFreshProcess(GetCurrentTestName(), {{"PF_VST2_FLAVOUR", "32"}}), 0);
    return;
  }
  ASSERT_TRUE(PluginHost::SetHostingFlavour(PluginHost::EHostingFlavour::k32Bit));
  // Both answers open in the embedded window: X11 has no Carbon windows.
  (*plugin_)->cockosViewReply = 0;
  ASSERT_TRUE(editor_->Open(view_));
  EXPECT_EQ(EditorOpcodes(), (std::vector<VstInt32>{effEditGetRect, effCanDo, effEditOpen, effEditGetRect}));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>((*plugin_)->lastEditorParent),
            pf::appkit::GetEmbedWindowID(view_));
  (*plugin_)->cockosViewReply = static_cast<VstIntPtr>(0xbeef0000);
  plugin_->ClearLog();
  (*plugin_)->lastEditorParent = nullptr;
  ASSERT_TRUE(editor_->Open(view_));
  EXPECT_EQ(EditorOpcodes(),
            (std::vector<VstInt32>{effEditClose, effEditGetRect, effCanDo, effEditOpen, effEditGetRect}));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>((*plugin_)->lastEditorParent),
            pf::appkit::GetEmbedWindowID(view_));
}

}  // namespace
}  // namespace Omber::Audio::VSTHost
