// Opening a hosted editor is journalled: a plug-in whose editor stops the
// process is quarantined with the operation "editor", in the next process.

#include "TestVst2.h"

#include <Omber/Audio/PluginHost/CrashJournal.h>
#include <Omber/Audio/PluginHost/tests/support/FreshProcess.h>
#include <Omber/Audio/VSTHost/VSTEditorAdapter.h>
#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/NSView.h>
#include <Platform/objc/message.h>

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Omber::Audio::VSTHost {
namespace {

using PluginHost::Testing::GetFreshProcessValue;

// The test runs in two roles, picked by PF_EDITOR_STOP_AT. The parent finds it empty, reads the
// plug-in's ID, then starts itself twice as a child, once per mode. The child opens the editor and
// must not come back from Open. Both work on one data folder, so the parent can look up the
// quarantine that the child's end leaves behind.
TEST(VSTEditorJournal, AnEditorThatStopsTheProcessQuarantinesItsPlugin) {
  const std::string child = GetFreshProcessValue("PF_EDITOR_STOP_AT");
  std::unique_ptr<System::Testing::CTempFolder> temp =
      child.empty() ? std::make_unique<System::Testing::CTempFolder>() : nullptr;
  const std::string data = child.empty() ? temp->Path() : GetFreshProcessValue("PF_EDITOR_DATA");
  // Set before any plug-in is built, so that parent and child look for the journal in the same
  // folder.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  if (!child.empty()) {
    Testing::CTestVst2 plugin;
    plugin->flags = effFlagsHasEditor;
    if (child == "crash")
      plugin->crashAt = effEditOpen;
    else
      plugin->hangAt = effEditOpen;
    std::unique_ptr<CVSTPluginAdapter> adapter(
        CVSTPluginAdapter::BuildFromFile(Testing::CTestVst2::kPath, 0));
    ASSERT_NE(adapter, nullptr);
    id view = objc::Send<id>(objc::Send<id>(pf::appkit::ViewClass(), sel_registerName("alloc")),
                             sel_registerName("init"));
    adapter->GetEditor()->Open(view);
    // Reached only when Open returns; the child then ends without a signal and the parent's check
    // fails too.
    ADD_FAILURE() << "the editor was to stop this process";
    return;
  }
  std::string idText;
  {
    Testing::CTestVst2 plugin;
    std::unique_ptr<CVSTPluginAdapter> adapter(
        CVSTPluginAdapter::BuildFromFile(Testing::CTestVst2::kPath, 0));
    ASSERT_NE(adapter, nullptr);
    // Cast to unsigned so that an ID with the top bit set gives no minus sign: -1 becomes
    // "4294967295".
    idText = std::to_string(static_cast<std::uint32_t>(adapter->GetVSTPluginID()));
  }
  for (const char* mode : {"crash", "hang"}) {
    SCOPED_TRACE(mode);
    const bool hangs = std::string(mode) == "hang";
    const int status = PluginHost::Testing::RunCurrentTestInChild(
        {{"PF_EDITOR_STOP_AT", mode}, {"PF_EDITOR_DATA", data}}, hangs ? "editor" : nullptr);
    // A hung child cannot end by itself, so SIGKILL is expected there and SIGABRT for the crash.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (hangs ? SIGKILL : SIGABRT))
        << "the child crashed or was killed";
    PluginHost::CrashRecord record;
    ASSERT_TRUE(PluginHost::CrashJournal::IsQuarantined(Testing::CTestVst2::kPath, idText, &record));
    EXPECT_EQ(record.operation, "editor");
    EXPECT_NE(record.pluginName, "");
    // Lifted so that the second mode's quarantine can only come from its own child.
    PluginHost::CrashJournal::LiftQuarantine(Testing::CTestVst2::kPath, idText);
  }
}

}  // namespace
}  // namespace Omber::Audio::VSTHost
