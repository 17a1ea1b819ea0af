// A skin's scripts take at most their share of a core after the load, however busy they are: a
// timer whose trigger runs until it is stopped, served for ten seconds, costs the editor's thread
// no more than that share of its processor time.
#include <Omber/AngelScriptEngine/ScriptCoreShare.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/scriptdrawing/ScriptDrawingRecorders.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace Omber::AppEngine {
namespace {

using Testing::CBoxRecorder;
using Testing::CDiagnosticRecorder;

TEST(ScriptCoreShareTest, ABusyTimerTakesAtMostTheScriptsShareOfACore) {
  System::Testing::CTempFolder folder;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts;
  std::string const path = folder / "skin.xml";
  std::ofstream(path) << "<SKIN><TIMER id=\"busy\" refresh_time_ms=\"1\"/>"
                         "<ACTION_TRIGGER event_id=\"busy.elapsed\" script=\"while (true) {}\"/>"
                         "<WIDGET width=\"4\" height=\"4\"/></SKIN>";
  CBoxRecorder boxes;
  GUI::CFrameWindow host;
  ASSERT_TRUE(host.Create(static_cast<objc_object*>(nullptr)));
  ASSERT_NE(host.GetContentWidget(), nullptr);
  CGUISkinWidget widget(nullptr);
  widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << ::testing::PrintToString(boxes.texts);
  // An open view runs the skin's timers.
  ASSERT_TRUE(widget.CreateWithOSRef(host.GetContentWidget()->GetOSRef()));

  CDiagnosticRecorder diagnostics;
  // The timer fires on this thread's run loop for ten seconds; what the thread spent meanwhile is
  // its processor time.
  long long const start = Core::CWorkBudget::ReadThreadClock();
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false);
  double const spent = static_cast<double>(Core::CWorkBudget::ReadThreadClock() - start) * 1e-9;

  widget.Destroy();
  host.Destroy();
  RecordProperty("processor_seconds_in_10_s", std::to_string(spent));
  EXPECT_FALSE(diagnostics.texts.empty()) << "the timer's script ran";
  EXPECT_THAT(::testing::PrintToString(diagnostics.texts), ::testing::HasSubstr("share of 25 % of a core"));
  // The scripts' share, and a little for the run loop's own work of each firing.
  EXPECT_LE(spent / 10.0, AngelScriptEngine::CScriptCoreShare::kPercent / 100.0 + 0.03)
      << spent << " s of processor time in 10 s";
}

}  // namespace
}  // namespace Omber::AppEngine
