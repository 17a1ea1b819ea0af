/*
 * Checks skins nested in other skins through OUIML_WIDGET, given as a file (src) or as skin text
 * (innerOUIML). The tests load a parent skin, attach it to a host window and then drive the nested
 * skin through model objects such as sub.src and sub.loaded. A source written while the skin is
 * shown is loaded later from the run loop, so a test must call TurnRunLoop between the write and
 * its checks. Failures are read from captured message boxes or from the diagnostic log, and the
 * size of the container tells which nested skin is in place.
 */
#include <Omber/AppEngine/SkinModel/tests/support/RecordingScriptEngine.h>
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/GUISubSkinLightWidget.h>
#include <Omber/AppEngine/SkinUI/GUISubSkinPersistentData.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

// Collects the text of message boxes in place of showing them. The object registers itself while
// it lives and leaves a null presenter behind, not the one set before, so two of them must not
// overlap in time.
class CSubSkinBoxes : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CSubSkinBoxes() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CSubSkinBoxes() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override {
    texts.emplace_back(text);
  }
  // How often `part` occurs in every box shown.
  int Count(std::string const& part) const {
    int count = 0;
    for (std::string const& text : texts)
      for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
  std::vector<std::string> texts;
};

// Runs the loop with a zero timeout and lets each pass return after one handled source, until a
// pass finds nothing ready. Work posted by a handled source is thus done as well, and a source
// that kept posting itself without end would keep this function from returning.
void TurnRunLoop() {
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

class GUISubSkinTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host_.Create(static_cast<objc_object*>(nullptr))); }
  void TearDown() override { host_.Destroy(); }

  // Names may contain folders, as in skins/inner.xml. The parent folders are made first, because
  // an ofstream does not create them and would fail without a word.
  std::string Write(std::string const& name, std::string const& text) {
    const std::string path = folder_ / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
    return path;
  }
  // Attaches the skin to the host's content. This is the step that brings a nested skin to life:
  // sub.loaded goes from 0 to 1 here, not in LoadSkin.
  bool Open(CGUISkinWidget& widget) { return widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()); }

  // Searches the model of the top skin only. Objects declared inside a nested skin live in that
  // skin's own model and are reached through NestedParam.
  template <class T>
  static T* Find(CGUISkinWidget& widget, char const* id) {
    Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
  }

  // Returns the first sub-skin among the light widgets, which is enough for parents that declare
  // one, and null when there is none.
  static CGUISubSkinLightWidget* SubSkin(CGUISkinWidget& widget) {
    for (GUI::ILightWidget* light : widget.GetSkinData().GetLightWidgets())
      if (auto* sub = dynamic_cast<CGUISubSkinLightWidget*>(light)) return sub;
    return nullptr;
  }
  // Goes through the sub-skin to the model of the nested skin it holds at the moment. A swap puts
  // another skin there, so look the parameter up again after one and do not keep the old pointer.
  static DataModel::ICaptureParam* NestedParam(CGUISkinWidget& widget, char const* id) {
    CGUISubSkinLightWidget* sub = SubSkin(widget);
    if (sub == nullptr) return nullptr;
    Runtime::IDynamicObject* object = sub->GetSkinUI().GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureParam*>(
                                   object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id))
                             : nullptr;
  }

  System::Testing::CTempFolder folder_;
  GUI::CFrameWindow host_;
};

// The parameter text element is not part of the skin UI yet: the skin refers
// to "sub.loaded" through a drag source, and the test reads the model object.
TEST_F(GUISubSkinTest, InnerSkinFillsItsContainerAndIsLoadedOnceShown) {
  CGUISkinWidget widget(nullptr);
  const std::string path = Write("t.xml",
                                 "<SKIN><OUIML_WIDGET id=\"sub\" innerOUIML=\"&lt;SKIN&gt;&lt;WIDGET "
                                 "width=&quot;20&quot; height=&quot;10&quot;/&gt;&lt;/SKIN&gt;\"/>"
                                 "<WIDGET drag_source_ids=\"sub.loaded\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  // The OUIML_WIDGET is the first element of the skin, so its container is the front light widget.
  // Other tests here count on the same order.
  GUI::ILightWidget* container = widget.GetSkinData().GetLightWidgets().front();
  // The size is known before the skin is shown: LoadSkin has already measured the inner skin,
  // although sub.loaded still reads 0.
  EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{20, 10}));
  auto* loaded = Find<DataModel::IConstCaptureParam>(widget, "sub.loaded");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetValue(), 0.0);
  ASSERT_TRUE(Open(widget));
  EXPECT_EQ(loaded->GetValue(), 1.0);
  widget.Destroy();
  // Destroy unloads the nested skin but leaves the parent's model in place, so the parameter can
  // still be read.
  EXPECT_EQ(loaded->GetValue(), 0.0);
}

TEST_F(GUISubSkinTest, ASkinNamingItsOwnFileFailsWithOneError) {
  CSubSkinBoxes boxes;
  CGUISkinWidget widget(nullptr);
  const std::string path = Write("self.xml", "<SKIN><OUIML_WIDGET src=\"self.xml\"/></SKIN>");
  EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0));
  // The failure passes through both the nested load and the outer one, yet the user must see it
  // once.
  EXPECT_EQ(boxes.Count("already being loaded"), 1);
  // Two files naming each other end as well.
  const std::string a = Write("a.xml", "<SKIN><OUIML_WIDGET src=\"b.xml\"/></SKIN>");
  Write("b.xml", "<SKIN><OUIML_WIDGET src=\"a.xml\"/></SKIN>");
  EXPECT_FALSE(widget.LoadSkin(a.c_str(), 1.0));
}

TEST_F(GUISubSkinTest, SourcesFromTheModelStayInsideTheSkinFolders) {
  System::Testing::CTempFolder outside;
  const std::string secret = outside / "secret.xml";
  std::ofstream(secret) << "<SKIN><WIDGET width=\"5\" height=\"5\"/></SKIN>";
  Write("skins/inner.xml", "<SKIN><WIDGET width=\"7\" height=\"7\"/></SKIN>");
  Write("skins/other.xml", "<SKIN><WIDGET width=\"9\" height=\"9\"/></SKIN>");
  struct Case {
    std::string src;
    bool loads;
  };
  // The first source is an absolute path into another temporary folder, the second climbs out of
  // the skin's folder, and the third contains a climb but resolves to skins/other.xml, which is
  // inside. Where a path ends up decides, not whether it contains two dots.
  const Case cases[] = {{secret, false}, {"../../x.xml", false}, {"skins/../skins/other.xml", true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.src);
    CSubSkinBoxes boxes;
    CGUISkinWidget widget(nullptr);
    const std::string path = Write("t.xml",
                                   "<SKIN><OUIML_WIDGET id=\"sub\" src=\"skins/inner.xml\"/>"
                                   "<WIDGET drag_source_ids=\"sub.loaded;sub.src\"/></SKIN>");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    auto* src = Find<DataModel::ICaptureString>(widget, "sub.src");
    ASSERT_NE(src, nullptr);
    // The model holds the source as the skin wrote it, relative and not resolved to a full path.
    EXPECT_STREQ(src->GetValue(), "skins/inner.xml");
    ASSERT_TRUE(Open(widget));
    src->SetValue(c.src.c_str());
    TurnRunLoop();
    // The string keeps what was written even when that source is refused, so it does not tell
    // which skin is shown; the container's size does.
    EXPECT_STREQ(src->GetValue(), c.src.c_str());
    GUI::ILightWidget* container = widget.GetSkinData().GetLightWidgets().front();
    if (c.loads) {
      EXPECT_TRUE(boxes.texts.empty());
      // 9 by 9 is the size of other.xml, while inner.xml is 7 by 7, so the size proves which file
      // was loaded.
      EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{9, 9}));
    } else {
      // The message is expected for the absolute path alone. The relative climb is refused as
      // well, but without this text.
      EXPECT_EQ(boxes.Count("sub-skin file lies outside the skin's folders"), c.src[0] == '/' ? 1 : 0);
      // Nothing of the refused file is read: the element's own file is shown again.
      EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{7, 7}));
      EXPECT_EQ(Find<DataModel::IConstCaptureParam>(widget, "sub.loaded")->GetValue(), 1.0);
    }
    widget.Destroy();
  }
}

TEST_F(GUISubSkinTest, ASourceSetWhileShownLoadsWhenTheRunLoopTurns) {
  Write("one.xml", "<SKIN><WIDGET width=\"4\" height=\"4\"/></SKIN>");
  Write("two.xml", "<SKIN><WIDGET width=\"8\" height=\"6\"/></SKIN>");
  CGUISkinWidget widget(nullptr);
  const std::string path = Write("t.xml",
                                 "<SKIN><OUIML_WIDGET id=\"sub\" src=\"one.xml\"/>"
                                 "<WIDGET drag_source_ids=\"sub.loaded;sub.src;sub.load_enabled\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(Open(widget));
  GUI::ILightWidget* container = widget.GetSkinData().GetLightWidgets().front();
  auto* src = Find<DataModel::ICaptureString>(widget, "sub.src");
  auto* loaded = Find<DataModel::IConstCaptureParam>(widget, "sub.loaded");
  auto* enabled = Find<DataModel::ICaptureParam>(widget, "sub.load_enabled");
  ASSERT_TRUE(src != nullptr && loaded != nullptr && enabled != nullptr);
  EXPECT_EQ(loaded->GetValue(), 1.0);
  // The three sizes used here, 4 by 4, 8 by 6 and again 4 by 4, show which of the two files fills
  // the container.
  EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{4, 4}));
  src->SetValue("two.xml");
  EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{4, 4})) << "not inside the write";
  TurnRunLoop();
  EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{8, 6}));
  EXPECT_EQ(loaded->GetValue(), 1.0);
  // While loading is disabled only the last source loads, once enabled.
  enabled->SetValue(0.0);
  src->SetValue("one.xml");
  src->SetValue("two.xml");
  // The last write has to differ from what is shown, two.xml at 8 by 6. Only then does the single
  // load after enabling become visible, as a change to 4 by 4.
  src->SetValue("one.xml");
  TurnRunLoop();
  EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{8, 6}));
  enabled->SetValue(1.0);
  TurnRunLoop();
  EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{4, 4}));
  widget.Destroy();
}

// A nested skin that swaps its own source each time it loads (through a trigger or a script of its
// own) would be reloaded by the run loop for ever: the chain of reloads posted from posted reloads
// stops at its limit, and the run loop turns no more.
TEST_F(GUISubSkinTest, AReloadThatKeepsPostingItselfStops) {
  Write("one.xml", "<SKIN><WIDGET width=\"4\" height=\"4\"/></SKIN>");
  Write("two.xml", "<SKIN><WIDGET width=\"8\" height=\"6\"/></SKIN>");
  CGUISkinWidget widget(nullptr);
  const std::string path = Write("t.xml",
                                 "<SKIN><OUIML_WIDGET id=\"sub\" src=\"one.xml\"/>"
                                 "<WIDGET drag_source_ids=\"sub.loaded;sub.src\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(Open(widget));
  auto* src = Find<DataModel::ICaptureString>(widget, "sub.src");
  CGUISubSkinLightWidget* sub = SubSkin(widget);
  ASSERT_TRUE(src != nullptr && sub != nullptr);
  int loads = 0;
  Core::Testing::CFunctionCommand swap([&] {
    // Asks for the other file after each load: two.xml has just loaded, so count 1 writes one.xml,
    // count 2 writes two.xml, and so on. The source changes every time and each load posts the
    // next. Events raised while nothing is loaded are not counted.
    if (sub->IsLoaded()) src->SetValue(++loads % 2 == 1 ? "one.xml" : "two.xml");
  });
  sub->GetLoadEvent().AddListener(swap);
  src->SetValue("two.xml");
  TurnRunLoop();
  // The command is declared after the widget and is destroyed before it, so it must be taken off
  // the event first, or Destroy could still call it.
  sub->GetLoadEvent().RemoveListener(swap);
  // The two bounds leave room for one load, so the test does not fix whether the first reload,
  // posted by the plain write above, counts towards the chain.
  EXPECT_GE(loads, CGUISubSkinLightWidget::kMaxChainedReloads);
  EXPECT_LE(loads, CGUISubSkinLightWidget::kMaxChainedReloads + 1);
  widget.Destroy();
}

// A nested skin swapped in while the skin is shown must leave the skin's drawing within the drawing
// limit at the zoom and the backing scale: else it is refused with an Error and the nested skin shown
// before comes back with its state.
TEST_F(GUISubSkinTest, ASwapBeyondTheDrawingLimitKeepsTheSkinShownBefore) {
  // The persistent parameter is there to carry state: its default is 0, so any other value found
  // after a refused swap must have been kept.
  const std::string small =
      "<SKIN><PARAM id=\"p\" persistent=\"true\" min=\"0\" max=\"1\" default=\"0\"/><WIDGET width=\"20\" "
      "height=\"10\"/></SKIN>";
  const std::string wide = "<SKIN><WIDGET width=\"9000\" height=\"10\"/></SKIN>";
  Write("small.xml", small);
  Write("wide.xml", wide);
  struct Case {
    int backing;
    double zoom;
    bool content;       // set as skin text rather than a file
    char const* error;  // null: the swap fits
  };
  // The wide skin is 9000 by 10. At scale 1 and zoom 1 it stays below 16384 and is taken; doubling
  // either one gives 18000 by 20 and refuses it. The message names the file, or innerOUIML when
  // the skin came as text.
  const Case cases[] = {
      {1, 1.0, false, nullptr},
      {2, 1.0, false,
       "OUIML_WIDGET: the skin's drawing with the sub-skin wide.xml would be 18000 x 20 pixels at zoom 1 and "
       "backing scale 2, above the limit of 16384 pixels a side (t.xml:1)"},
      {1, 2.0, false,
       "OUIML_WIDGET: the skin's drawing with the sub-skin wide.xml would be 18000 x 20 pixels at zoom 2 and "
       "backing scale 1, above the limit of 16384 pixels a side (t.xml:1)"},
      {2, 1.0, true,
       "OUIML_WIDGET: the skin's drawing with the sub-skin innerOUIML would be 18000 x 20 pixels at zoom 1 "
       "and "
       "backing scale 2, above the limit of 16384 pixels a side (t.xml:1)"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "backing " << c.backing << " zoom " << c.zoom << " content "
                                    << c.content);
    Testing::CBackingScale backing(c.backing);
    CSubSkinBoxes boxes;
    CGUISkinWidget widget(nullptr);
    const std::string path = Write("t.xml",
                                   "<SKIN><OUIML_WIDGET id=\"sub\" src=\"small.xml\"/>"
                                   "<WIDGET drag_source_ids=\"sub.loaded;sub.src;sub.innerOUIML\"/></SKIN>");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), c.zoom));
    ASSERT_TRUE(Open(widget));
    GUI::ILightWidget* container = widget.GetSkinData().GetLightWidgets().front();
    const Core::C2DSize before = container->GetGraphics().GetSize();
    // The size follows the zoom and not the backing scale: 20 by 10 at zoom 1, 40 by 20 at zoom 2.
    EXPECT_EQ(before, (Core::C2DSize{static_cast<int>(20 * c.zoom), static_cast<int>(10 * c.zoom)}));
    ASSERT_NE(NestedParam(widget, "p"), nullptr);
    // Set after opening and before the swap, so that the refused swap has a state to bring back
    // that differs from the default of 0.
    NestedParam(widget, "p")->SetValue(0.25);
    if (c.content)
      Find<DataModel::ICaptureString>(widget, "sub.innerOUIML")->SetValue(wide.c_str());
    else
      Find<DataModel::ICaptureString>(widget, "sub.src")->SetValue("wide.xml");
    TurnRunLoop();
    if (c.error == nullptr) {
      EXPECT_TRUE(boxes.texts.empty());
      EXPECT_EQ(container->GetGraphics().GetSize(), (Core::C2DSize{9000, 10}));
    } else {
      EXPECT_EQ(boxes.Count(c.error), 1) << testing::PrintToString(boxes.texts);
      EXPECT_EQ(container->GetGraphics().GetSize(), before);
      // The parent must not keep the size of the refused skin either, so the whole widget is
      // measured as well as the container.
      EXPECT_EQ(widget.GetSize(), before);
      // Looked up afresh, because the nested skin may have been built again when it came back.
      ASSERT_NE(NestedParam(widget, "p"), nullptr);
      EXPECT_EQ(NestedParam(widget, "p")->GetValue(), 0.25);
    }
    EXPECT_EQ(Find<DataModel::IConstCaptureParam>(widget, "sub.loaded")->GetValue(), 1.0);
    widget.Destroy();
  }
}

// A nested skin swapped in after the load that fails says so on the diagnostic log (nobody reads a
// loading report then), and its log file is written only inside the skin's folders: never through a
// link out or a link to nothing, never into a FIFO.
TEST_F(GUISubSkinTest, AFailedSwapIsSaidAndItsLogFileStaysInside) {
  namespace fs = std::filesystem;
  System::Testing::CTempFolder outside;
  // The log file links point outside the skin's folder: one to this existing file, whose content
  // would change if it were written, and one to new.log, which would appear if the link were
  // followed.
  std::string const canary = outside.File("canary.log", "canary");
  fs::create_symlink(canary, folder_ / "link.log");
  fs::create_symlink(outside / "new.log", folder_ / "dangling.log");
  // Opening a FIFO for writing blocks until somebody reads it, so a log written into this one
  // would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.log").c_str(), 0600), 0);
  Write("one.xml", "<SKIN><WIDGET width=\"4\" height=\"4\"/></SKIN>");
  CGUISkinWidget widget(nullptr);
  const std::string path =
      Write("t.xml",
            "<SKIN><OUIML_WIDGET id=\"sub\" src=\"one.xml\"/><WIDGET drag_source_ids=\"sub.src\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(Open(widget));
  auto* src = Find<DataModel::ICaptureString>(widget, "sub.src");
  ASSERT_NE(src, nullptr);
  struct Case {
    char const* log;
    char const* reason;
  } const cases[] = {
      {"link.log", "Cannot TABLE_ROW element outside a TABLE element."},
      {"dangling.log", "Cannot TABLE_ROW element outside a TABLE element."},
      {"fifo.log", "Cannot TABLE_ROW element outside a TABLE element."},
      {nullptr, "the skin could not be loaded"},
  };
  // Each case gets a file name of its own, bad-0.xml, bad-1.xml and so on, so each write to src is
  // a change and the log lines can be told apart.
  int n = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.log != nullptr ? c.log : "missing file");
    // A new recorder for each case lets the count of 1 below speak for that case alone.
    System::Testing::CDiagnosticRecorder diagnostics;
    std::string const name = "bad-" + std::to_string(n++) + ".xml";
    // The last case writes no file at all, so its load fails for a missing file and gives the
    // general reason. In the others the stray TABLE_ROW makes the load fail, and
    // show_messages="false" leaves the diagnostic log to report it.
    if (c.log != nullptr)
      Write(name,
            "<SKIN show_messages=\"false\" log_file_path=\"" + (folder_ / c.log) + "\"><TABLE_ROW/></SKIN>");
    src->SetValue(name.c_str());
    TurnRunLoop();
    EXPECT_EQ(diagnostics.Count("The sub-skin " + name + " of \"sub\" could not be loaded: " + c.reason), 1)
        << ::testing::PrintToString(diagnostics.texts);
    // Read back after each case, so a write through a link is pinned to the log path that caused
    // it.
    std::ifstream read(canary);
    std::string content;
    std::getline(read, content);
    EXPECT_EQ(content, "canary");
    EXPECT_FALSE(fs::exists(outside / "new.log"));
    // The FIFO must also still be one: replacing it with an ordinary log file would count as a
    // write.
    EXPECT_TRUE(fs::is_fifo(folder_ / "fifo.log"));
  }
  widget.Destroy();
}

TEST_F(GUISubSkinTest, NestingEndsAtTheLimit) {
  // Skin text nested one level deeper than allowed: each level escapes the
  // next one's text once more.
  std::string text = "<SKIN><WIDGET width=\"3\" height=\"3\"/></SKIN>";
  // Handles one character at a time, so the ampersands it adds are not escaped again in the same
  // pass. The next level does escape them: < becomes &lt;, then &amp;lt;, four characters more at
  // each further level, which keeps the deep text small enough.
  auto escape = [](std::string const& s) {
    std::string out;
    for (char c : s) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else if (c == '"')
        out += "&quot;";
      else
        out += c;
    }
    return out;
  };
  // The loop includes kMaxNesting itself, so it wraps the text once more than the limit: with the
  // 16 named in the message, 17 sub-skins lie inside each other.
  for (int level = 0; level <= CGUISubSkinLightWidget::kMaxNesting; ++level)
    text = "<SKIN><OUIML_WIDGET innerOUIML=\"" + escape(text) + "\"/></SKIN>";
  CSubSkinBoxes boxes;
  CGUISkinWidget widget(nullptr);
  EXPECT_FALSE(widget.LoadSkin(Write("deep.xml", text).c_str(), 1.0));
  // At least one, since the levels around the refused one may repeat the message.
  EXPECT_GE(boxes.Count("nested more than 16 deep"), 1);
}

// Through sub-skins the layout nests no deeper than elements nest in one file: a chain of files of
// 300 nested WIDGETs each ends at the second sub-skin, whose place is past 512 levels, with an Error.
TEST_F(GUISubSkinTest, SubSkinsNestTheLayoutNoDeeperThanOneFileMay) {
  // Puts the given element under 300 WIDGETs. One file stays well below 512 levels, but two in a
  // chain pass 600, so the place of s2.xml is already too deep.
  auto nest = [](std::string const& inner) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "<WIDGET>";
    text += inner;
    for (int i = 0; i < 300; ++i) text += "</WIDGET>";
    return text;
  };
  Write("s2.xml", "<SKIN>" + nest("<WIDGET width=\"4\" height=\"4\"/>") + "</SKIN>");
  Write("s1.xml", "<SKIN>" + nest("<OUIML_WIDGET src=\"s2.xml\"/>") + "</SKIN>");
  CSubSkinBoxes boxes;
  CGUISkinWidget widget(nullptr);
  const std::string path = Write("top.xml", "<SKIN><WIDGET width=\"5\" height=\"5\"/>" +
                                                nest("<OUIML_WIDGET src=\"s1.xml\"/>") + "</SKIN>");
  // The result is left unchecked: this test is about the single message and does not settle
  // whether the top skin loads.
  widget.LoadSkin(path.c_str(), 1.0);
  EXPECT_EQ(boxes.Count("levels deep in the skin's layout, deeper than the 512 levels elements may nest"), 1);
}

// A sub-skin draws from the load budget of the skin that declares it and gives its share back when
// it goes: each skin below hands 60,000 characters a WIDGET to its elements, of the 64 MiB of
// attribute text that one skin may use.
TEST_F(GUISubSkinTest, SubSkinsDrawFromTheirSkinsLoadBudgetAndGiveItBack) {
  // The variable holds 60,000 characters and REPEAT expands it into the note of each WIDGET, so
  // the cost is 60,000 times the count while the file stays short: 350 make 21 million, 500 make
  // 30 million and 650 make 39 million.
  auto skin = [](int widgets, std::string const& more) {
    return "<SKIN><VARIABLE id=\"a\" value=\"" + std::string(60000, 'x') + "\"/><REPEAT count=\"" +
           std::to_string(widgets) + "\"><WIDGET note=\"$a$\"/></REPEAT>" + more + "</SKIN>";
  };
  Write("small.xml", skin(350, ""));
  Write("small2.xml", skin(350, ""));
  Write("large.xml", skin(650, ""));
  CSubSkinBoxes boxes;
  CGUISkinWidget widget(nullptr);
  const std::string path = Write(
      "t.xml",
      skin(500,
           "<OUIML_WIDGET id=\"sub\" src=\"small.xml\"/><WIDGET drag_source_ids=\"sub.loaded;sub.src\"/>"));
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  auto* src = Find<DataModel::ICaptureString>(widget, "sub.src");
  auto* loaded = Find<DataModel::IConstCaptureParam>(widget, "sub.loaded");
  ASSERT_TRUE(src != nullptr && loaded != nullptr);
  ASSERT_TRUE(Open(widget));
  ASSERT_EQ(loaded->GetValue(), 1.0);
  // The skin's 30 million characters and the first sub-skin's 21 million leave room for another
  // 21 million once the first has gone, not for 39 million.
  src->SetValue("small2.xml");
  TurnRunLoop();
  EXPECT_EQ(loaded->GetValue(), 1.0);
  // The large one fails; the element's own source loads in its place, in the share it gave back.
  src->SetValue("large.xml");
  TurnRunLoop();
  EXPECT_EQ(boxes.Count("Too much attribute text at 'WIDGET'"), 1);
  // The parameter reads 1 because small.xml, the source in the element, was loaded again after the
  // failure.
  EXPECT_EQ(loaded->GetValue(), 1.0);
  widget.Destroy();
}

TEST_F(GUISubSkinTest, PersistentDataRoundTripsSourceAndState) {
  CSubSkinPersistentData data;
  data.sourceKind = CGUISubSkinLightWidget::kSkinContent;
  data.source = "<SKIN/>";
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(data.SerializeTo(stored));
  // ReadAttribute hands over an array that the caller must free, hence the delete[] below.
  char* kind = nullptr;
  ASSERT_TRUE(stored.ReadAttribute("srcType", kind));
  // The stored form is the word "string", while the field read back is the number 1. Both are
  // checked, because saved states depend on the word staying the same.
  EXPECT_STREQ(kind, "string");
  delete[] kind;
  CSubSkinPersistentData read;
  ASSERT_TRUE(read.DeSerializeFrom(stored));
  EXPECT_EQ(read.sourceKind, 1);
  EXPECT_EQ(read.source, "<SKIN/>");

  // Through the parent's state: the nested skin's parameter and its source
  // come back in a new editor.
  Write("one.xml",
        "<SKIN><PARAM id=\"p\" persistent=\"true\" min=\"0\" max=\"1\" default=\"0\"/><WIDGET/></SKIN>");
  Write("two.xml",
        "<SKIN><PARAM id=\"p\" persistent=\"true\" min=\"0\" max=\"1\" default=\"0\"/><WIDGET/></SKIN>");
  const std::string path = Write("t.xml",
                                 "<SKIN><OUIML_WIDGET id=\"sub\" persistent=\"true\" src=\"one.xml\"/>"
                                 "<WIDGET drag_source_ids=\"sub.src\"/></SKIN>");
  // Declared outside the block so that it outlives the first editor, which is gone before the
  // second is built.
  CModelState saved;
  {
    CGUISkinWidget widget(nullptr);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(Open(widget));
    // Moves away from the one.xml in the element; otherwise the second editor would show the right
    // source without restoring anything.
    Find<DataModel::ICaptureString>(widget, "sub.src")->SetValue("two.xml");
    TurnRunLoop();
    DataModel::ICaptureParam* p = NestedParam(widget, "p");
    ASSERT_NE(p, nullptr);
    // Set after the swap, on the parameter of two.xml, so that the saved state belongs to the
    // source saved with it.
    p->SetValue(0.25);
    // The state has to be taken before Destroy, while the nested skin is still loaded and can give
    // its values.
    widget.GetSkinUI().GetModel().SaveStateTo(saved, nullptr, false);
    widget.Destroy();
  }
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(Open(widget));
  widget.RestoreUIState(saved);
  // The restored source counts as a source set while the skin is shown, so its load waits for the
  // run loop. The nested parameter is looked up only after that.
  TurnRunLoop();
  EXPECT_STREQ(Find<DataModel::ICaptureString>(widget, "sub.src")->GetValue(), "two.xml");
  DataModel::ICaptureParam* p = NestedParam(widget, "p");
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->GetValue(), 0.25);
  widget.Destroy();
}

// Scripts of nested skins and of collection items run on the engine the
// top skin's host gave it.
TEST_F(GUISubSkinTest, ScriptsInNestedSkinsAndCollectionItemsReachTheScriptEngine) {
  CSubSkinBoxes boxes;
  Testing::CJournal journal;
  // The journal and the factory are declared before the widget, so they outlive it and its scripts
  // can reach them until the end.
  Testing::CRecordingScriptEngineFactory engines(journal);
  CGUISkinWidget widget(nullptr);
  // Must be set before LoadSkin, since the models built during the load take their engines from
  // this factory.
  widget.GetFactory().GetHandler().GetModelFactory().SetScriptEngineFactory(&engines);
  const std::string path =
      Write("t.xml",
            "<SKIN><SCRIPT script=\"int top;\"/><OUIML_WIDGET innerOUIML=\"&lt;SKIN&gt;&lt;SCRIPT "
            "script=&quot;int inner;&quot;/&gt;&lt;COLLECTION id=&quot;c&quot; count=&quot;1&quot;&gt;"
            "&lt;PARAM id=&quot;p&quot; on_value_changed_script=&quot;item();&quot; "
            "persistent=&quot;true&quot;/&gt;&lt;/COLLECTION&gt;"
            "&lt;/SKIN&gt;\"/>"
            "<COLLECTION id=\"t\" count=\"1\"><PARAM id=\"p\" on_value_changed_script=\"top_item();\" "
            "persistent=\"true\"/>"
            "</COLLECTION></SKIN>");
  // On failure the first message box is printed, which is the quickest way to see what is wrong in
  // the escaped skin text.
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << (boxes.texts.empty() ? "" : boxes.texts[0]);
  ASSERT_TRUE(Open(widget));
  std::string all;
  // The journal is joined into one text, so the checks ask only whether a script arrived, not in
  // which order or on which engine.
  for (std::string const& line : journal) all += line + "\n";
  for (char const* code : {"int top;", "int inner;", "item();", "top_item();"})
    EXPECT_NE(all.find(code), std::string::npos) << code << " never reached an engine:\n" << all;
  widget.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine
