// A skin's scripts take at most their share of a core after the load, however busy they are: a
// timer whose trigger runs until it is stopped, served for ten seconds, costs the editor's thread
// no more than that share of its processor time. The share is the skin's, not one engine's: its
// sub-skins, worker models, a flood of timers and its paints draw on it too.
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/scriptdrawing/ScriptDrawingRecorders.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Core/CoreShare.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Core/tests/support/CoreShareSpan.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Platform/CoreFoundation/CFRunLoop.h>
#include <Platform/objc/message.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Testing::CBoxRecorder;
using Testing::CDiagnosticRecorder;

// A skin (with its files beside it) loaded into a widget whose view is open: an open view runs
// the skin's timers. Close destroys the view and its host.
struct COpenSkin {
  ::testing::AssertionResult Open(std::string const& skin,
                                  std::vector<std::pair<char const*, std::string>> const& files = {}) {
    std::string const path = folder / "skin.xml";
    std::ofstream(path) << skin;
    for (auto const& [name, text] : files) std::ofstream(folder / name) << text;
    if (!host.Create(static_cast<objc_object*>(nullptr)) || host.GetContentWidget() == nullptr)
      return ::testing::AssertionFailure() << "no host window";
    widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts);
    if (!widget.LoadSkin(path.c_str(), 1.0))
      return ::testing::AssertionFailure() << ::testing::PrintToString(boxes.texts);
    if (!widget.CreateWithOSRef(host.GetContentWidget()->GetOSRef()))
      return ::testing::AssertionFailure() << "no view";
    // Shown at the skin's size, so that the window draws whatever the skin asks it to.
    Core::C2DSize const size = widget.GetSize();
    objc::Send<void, NSSize>(host.GetOSRef(), sel_registerName("setContentSize:"),
                             NSMakeSize(size.width, size.height));
    objc::Send<void, id>(host.GetOSRef(), sel_registerName("orderFront:"), nullptr);
    return ::testing::AssertionSuccess();
  }
  void Close() {
    widget.Destroy();
    host.Destroy();
  }

  System::Testing::CTempFolder folder;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts;
  CBoxRecorder boxes;
  GUI::CFrameWindow host;
  CGUISkinWidget widget{nullptr};
};

TEST(ScriptCoreShareTest, ABusyTimerTakesAtMostTheScriptsShareOfACore) {
  COpenSkin open;
  ASSERT_TRUE(
      open.Open("<SKIN><TIMER id=\"busy\" refresh_time_ms=\"1\"/>"
                "<ACTION_TRIGGER event_id=\"busy.elapsed\" script=\"while (true) {}\"/>"
                "<WIDGET width=\"4\" height=\"4\"/></SKIN>"));

  CDiagnosticRecorder diagnostics;
  // The timer fires on this thread's run loop for ten seconds; what the thread spent meanwhile is
  // its processor time.
  long long const start = Core::CWorkBudget::ReadThreadClock();
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false);
  double const spent = static_cast<double>(Core::CWorkBudget::ReadThreadClock() - start) * 1e-9;

  open.Close();
  RecordProperty("processor_seconds_in_10_s", std::to_string(spent));
  EXPECT_FALSE(diagnostics.texts.empty()) << "the timer's script ran";
  EXPECT_THAT(::testing::PrintToString(diagnostics.texts), ::testing::HasSubstr("share of 25 % of a core"));
  // The scripts' share, and a little for the run loop's own work of each firing.
  EXPECT_LE(spent / 10.0, Core::CCoreShare::kPercent / 100.0 + 0.03)
      << spent << " s of processor time in 10 s";
}

constexpr char const* kBusyTimer =
    "<TIMER id=\"busy\" refresh_time_ms=\"1\"/>"
    "<ACTION_TRIGGER event_id=\"busy.elapsed\" script=\"while (true) {}\"/>";

struct CSpreadSkin {
  char const* name;
  // The skin, and the files beside it.
  std::string skin;
  std::vector<std::pair<char const*, std::string>> files;
  // Whether its work runs into the share (and says so).
  bool reachesTheShare = true;
};

std::string Repeat(std::string const& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A timer that turns "p" between two values every `ms` milliseconds.
std::string Toggle(int ms) {
  return "<PARAM id=\"p\" min=\"0\" max=\"1\"/><TIMER id=\"t\" refresh_time_ms=\"" + std::to_string(ms) +
         "\"/><ACTION_TRIGGER event_id=\"t.elapsed\" requires=\"p\" script=\"p = p &lt; 0.5 ? 0.9 : 0.1;\"/>";
}

// A picture of many overlapping curves: long to draw each time it is drawn.
std::string ManyCurves() {
  std::string curves;
  unsigned seed = 1;
  auto const next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return std::to_string((seed >> 16) % 400);
  };
  for (int i = 0; i < 3000; ++i)
    curves += "<path d=\"M" + next() + "," + next() + " C" + next() + "," + next() + " " + next() + "," +
              next() + " " + next() + "," + next() +
              " Z\" fill=\"#3080c0\" fill-opacity=\"0.3\" stroke=\"#000\"/>";
  return "<svg width=\"400\" height=\"400\" viewBox=\"0 0 400 400\">" + curves + "</svg>";
}

// A text of a megabyte.
std::string LongText(char const* first) {
  return first + Repeat(" lorem ipsum dolor sit amet", (1 << 20) / 27);
}

class ScriptCoreShareSpread : public ::testing::TestWithParam<CSpreadSkin> {};

// Whatever the skin spreads its work over, the process spends about the share of a core on it.
TEST_P(ScriptCoreShareSpread, TheSkinsWorkTakesAtMostItsShareOfACore) {
  CSpreadSkin const& c = GetParam();
  COpenSkin open;
  ASSERT_TRUE(open.Open(c.skin, c.files));

  CDiagnosticRecorder diagnostics;
  constexpr double kSpan = 4.0;
  double const spent = Core::Testing::SpendSpan(kSpan);
  open.Close();
  // Work charged by its processor time (a paint) reaches the share only where the machine gives
  // the process that much: on a machine whose processors other work keeps busy, the process may
  // get less than the share over the whole span, and its work then stays below it.
  bool const given = spent >= kSpan * Core::CCoreShare::kPercent / 100.0;
  if (c.reachesTheShare && given) {
    EXPECT_THAT(::testing::PrintToString(diagnostics.texts), ::testing::HasSubstr("share of 25 % of a core"))
        << spent << " s of processor time in " << kSpan << " s";
  }
  EXPECT_TRUE(Core::Testing::WithinTheShare(spent, kSpan));
}

INSTANTIATE_TEST_SUITE_P(
    Skins, ScriptCoreShareSpread,
    ::testing::Values(
        CSpreadSkin{
            "FourSubSkins",
            "<SKIN><ROW>" + Repeat("<OUIML_WIDGET src=\"busy.xml\"/>", 4) + "</ROW></SKIN>",
            {{"busy.xml", std::string("<SKIN>") + kBusyTimer + "<WIDGET width=\"4\" height=\"4\"/></SKIN>"}}},
        CSpreadSkin{"TwoWorkerModels",
                    "<SKIN><WORKER_MODEL id=\"w1\" src=\"busy.xml\"/><WORKER_MODEL id=\"w2\" "
                    "src=\"busy.xml\"/><WIDGET width=\"4\" height=\"4\"/></SKIN>",
                    {{"busy.xml", std::string("<MODEL id=\"w\">") + kBusyTimer + "</MODEL>"}}},
        // Sixteen busy worker models: their threads' waits and wake-ups between their ticks are
        // the skin's work too.
        CSpreadSkin{"SixteenWorkerModels",
                    "<SKIN>" + Repeat("<WORKER_MODEL src=\"busy.xml\"/>", 16) +
                        "<WIDGET width=\"4\" height=\"4\"/></SKIN>",
                    {{"busy.xml", std::string("<MODEL id=\"w\">") + kBusyTimer + "</MODEL>"}}},
        // The paints the skin's changes ask for cost far more than the changes: a text of a
        // megabyte laid out again each time a timer swaps it, and a picture of many curves drawn
        // again under a parameter's value that a timer changes every millisecond.
        CSpreadSkin{
            "ALongTextSwappedByATimer",
            "<SKIN>" + Toggle(10) + "<STRING id=\"a\" default=\"" + LongText("a") +
                "\"/><STRING id=\"b\" default=\"" + LongText("b") +
                "\"/><STRING id=\"s\"/><ACTION_TRIGGER event_id=\"p.value_changed\" requires=\"p;s;a;b\" "
                "script=\"if (p &lt; 0.5) s = a; else s = b;\"/><TEXT string_id=\"s\" width=\"400\" "
                "height=\"300\"/></SKIN>",
            {}},
        CSpreadSkin{"ManyCurvesUnderAValueChangedEveryMillisecond",
                    "<SKIN>" + Toggle(1) + "<LAYER_STACK>" + ManyCurves() +
                        "<PARAM_TEXT param_id=\"p\" width=\"400\" height=\"400\"/></LAYER_STACK></SKIN>",
                    {}},
        // No script at all: a plot of a parameter's history, redrawn at each of its refreshes over
        // the same picture.
        CSpreadSkin{"AHistoryPlottedOverManyCurves",
                    "<SKIN><PARAM id=\"p\"/><CURVE_FROM_PARAM_OVER_TIME id=\"c\" param_id=\"p\" "
                    "refresh_time_ms=\"1\" duration_ms=\"1000\"/><LAYER_STACK>" +
                        ManyCurves() +
                        "<CURVE_GRAPH curve_id=\"c\" width=\"400\" height=\"400\"/></LAYER_STACK></SKIN>",
                    {},
                    false},
        CSpreadSkin{
            "AFloodOfTimers",
            "<SKIN><REPEAT count=\"1000\" index_name=\"i\"><TIMER id=\"t$i$\" refresh_time_ms=\"10\"/>"
            "<ACTION_TRIGGER event_id=\"t$i$.elapsed\" script=\"int a = 1;\"/></REPEAT>"
            "<WIDGET width=\"4\" height=\"4\"/></SKIN>",
            {},
            false}),
    [](::testing::TestParamInfo<CSpreadSkin> const& info) { return std::string(info.param.name); });

// The work the share refuses is not the load's: a worker model's timers tick from the end of its
// own build on, while the skin's load may still go on. Refusals said meanwhile, on another thread,
// are the skin's messages after a load, counted, and never errors of the load.
TEST(ScriptCoreShareTest, RefusalsSaidWhileTheSkinLoadsAreNoErrorsOfTheLoad) {
  CDiagnosticRecorder diagnostics;
  COpenSkin open;
  std::atomic<bool> loaded{false};
  std::atomic<int> said{0};
  std::thread worker([&] {
    while (!loaded.load() || said.load() == 0) {
      open.widget.GetCoreShare()->Refuse("Error: Timer tick dropped: a worker model's tick");
      ++said;
    }
  });
  ::testing::AssertionResult const opened = open.Open("<SKIN><WIDGET width=\"4\" height=\"4\"/></SKIN>");
  loaded = true;
  worker.join();
  EXPECT_TRUE(opened) << opened.message();
  EXPECT_TRUE(open.boxes.texts.empty()) << ::testing::PrintToString(open.boxes.texts);
  EXPECT_GE(diagnostics.Count("Error: Timer tick dropped: a worker model's tick"), 1);
  open.Close();
}

// Worker models whose scripts' globals are refused a run once the skin's share is used up each
// say why in the skin's report: the share says its refusal once on the skin's log, and every
// "model parsing failed" follows the reason of its own model.
TEST(ScriptCoreShareTest, EachWorkerModelRefusedForTheShareSaysWhy) {
  COpenSkin open;
  std::string skin = "<SKIN>";
  for (int i = 0; i < 32; ++i) skin += "<WORKER_MODEL src=\"busy.xml\"/>";
  skin += "<WIDGET width=\"4\" height=\"4\"/></SKIN>";
  ::testing::AssertionResult const opened =
      open.Open(skin, {{"busy.xml",
                        "<MODEL><SCRIPT script=\"int f() { int a = 1; for (int i = 0; i &lt; "
                        "3000000; i++) a += i; return a; } int z = f();\"/></MODEL>"}});
  EXPECT_FALSE(opened) << "the share cannot run every model's globals";
  std::string const report = ::testing::PrintToString(open.boxes.texts);
  std::string const failed = "Fatal error: model parsing failed";
  int failures = 0;
  for (std::size_t from = 0, at = report.find(failed); at != std::string::npos;
       from = at + failed.size(), at = report.find(failed, from)) {
    ++failures;
    std::string const before = report.substr(from, at - from);
    EXPECT_TRUE(before.find("Error: Script not run: the global variables") != std::string::npos ||
                before.find("Error: Script aborted") != std::string::npos ||
                report.compare(at + failed.size(), 2, ": ") == 0)
        << "a refused model says no reason: " << report;
  }
  EXPECT_GT(failures, 1) << report;
  open.Close();
}

// A skin whose few timers and triggers cost little loses none of their ticks to the share: every
// tick reaches its triggers, and nothing is refused or dropped.
TEST(ScriptCoreShareTest, ASkinOfAFewCheapTimersLosesNoTick) {
  COpenSkin open;
  ASSERT_TRUE(
      open.Open("<SKIN><PARAM id=\"p\" min=\"0\" max=\"10\"/>"
                "<TIMER id=\"fast\" refresh_time_ms=\"5\"/><TIMER id=\"slow\" refresh_time_ms=\"20\"/>"
                "<ACTION_TRIGGER event_id=\"fast.elapsed\" script=\"int a = 1;\"/>"
                "<ACTION_TRIGGER event_id=\"slow.elapsed\" script=\"int b = 2;\"/>"
                "<ACTION_TRIGGER event_id=\"p.value_changed\" script=\"int c = 3;\"/>"
                "<WIDGET width=\"4\" height=\"4\"/></SKIN>"));
  auto const find = [&open](char const* id) {
    return open.widget.GetSkinUI().GetModel().GetObjects().FindTObject<Core::IEventProvider>(id, false);
  };
  Core::IEventProvider* fast = find("fast.elapsed");
  Core::IEventProvider* slow = find("slow.elapsed");
  ASSERT_NE(fast, nullptr);
  ASSERT_NE(slow, nullptr);
  struct CCounter : public virtual Core::ICommand {
    void Execute() override { ++ticks; }
    int ticks = 0;
  } count;
  fast->AddListener(count);
  slow->AddListener(count);

  CDiagnosticRecorder diagnostics;
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 2.0, false);
  fast->RemoveListener(count);
  slow->RemoveListener(count);
  open.Close();
  // Ticks came (about 500 in two seconds, fewer on a busy machine), and none was refused.
  EXPECT_GT(count.ticks, 20);
  EXPECT_TRUE(diagnostics.texts.empty()) << ::testing::PrintToString(diagnostics.texts);
}

}  // namespace
}  // namespace Omber::AppEngine
