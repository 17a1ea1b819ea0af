/*
 * Exercises a skin widget through its whole life: pre-pass, load, opening and closing its native
 * view, unloading, and saving and restoring its state. Most tests write a skin into a temporary
 * folder, load it, and look at the resulting light widgets, model objects, message boxes,
 * diagnostics or files. Loading builds the skin, while a separate step attaches it to the content
 * view of a shared host window, and tests that need a view do this after the load. Other groups
 * cover which files a skin may reach, undo gestures, and model changes coming from another thread.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/Serialization/HistoryManager.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/tests/support/WrittenBy.h>
#include <Omber/System/ObjCRuntime.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::Testing::CEventRecorder;

// A rectangle that can be compared as a whole, so a test can check a list of them in one step; the
// output operator below makes a mismatch readable.
struct CRect {
  int x, y, width, height;
  bool operator==(CRect const&) const = default;
};

std::ostream& operator<<(std::ostream& out, CRect const& r) {
  return out << "(" << r.x << "," << r.y << "," << r.width << "," << r.height << ")";
}

// The message boxes the loading report shows.
class CBoxRecorder : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  // Registers itself as the one presenter for the whole process, and the destructor puts back null
  // rather than an earlier presenter. Two recorders must therefore not overlap, and a recorder has
  // to exist before the load whose boxes it should catch.
  CBoxRecorder() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CBoxRecorder() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const* title, char const* text, objc_object*) override {
    // The texts are copied, so they can be read after the call that passed them has returned.
    titles.emplace_back(title);
    texts.emplace_back(text);
  }
  std::vector<std::string> titles;
  std::vector<std::string> texts;
};

// Delivers what is already posted to this thread and returns without waiting: the timeout is 0,
// each pass ends after one handled source, and the loop stops at the first pass that handles none.
void ServeRunLoop() {
  while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
  }
}

class GUISkinWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Create(static_cast<objc_object*>(nullptr)));
    // The tests hang their views on this content widget, so a host without one stops the test here
    // instead of at a null pointer.
    ASSERT_NE(host_.GetContentWidget(), nullptr);
  }
  void TearDown() override { host_.Destroy(); }

  std::string WriteSkin(std::string const& name, std::string const& text) {
    const std::string path = folder_ / name;
    // The unnamed stream closes with this statement, so the file is complete when its path is
    // returned. Writing the same name again replaces the earlier text, which the loops over cases
    // rely on.
    std::ofstream(path) << text;
    return path;
  }
  // Attaches an already loaded skin to the host's content view; LoadSkin alone leaves the widget
  // without a native view.
  bool OpenView(CGUISkinWidget& widget) {
    return widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef());
  }

  // A light widget's rectangle in the root light widget's pixels.
  static CRect RootRect(CGUISkinWidget& widget, GUI::ILightWidget& light) {
    // A position is relative to the parent, so the parents' positions are added up to, but not
    // including, the root light widget. A widget at 5 inside a container at 20 ends up at 25.
    Core::C2DPoint at = light.GetPosition();
    for (GUI::ILightWidget* parent = light.GetParent();
         parent != nullptr && parent != widget.GetSkinLightWidget(); parent = parent->GetParent()) {
      at.x += parent->GetPosition().x;
      at.y += parent->GetPosition().y;
    }
    const Core::C2DSize size = light.GetGraphics().GetSize();
    return CRect{at.x, at.y, size.width, size.height};
  }

  System::Testing::CTempFolder folder_;
  GUI::CFrameWindow host_;
};

TEST_F(GUISkinWidgetTest, PlacesWidgetsInRootPixels) {
  struct Case {
    char const* content;
    std::vector<CRect> rectangles;
    Core::C2DSize rootSize;
    double zoom = 1.0;
  };
  // In the first case the small widget is pushed to the right and bottom: x = 100 - 20 = 80 and y
  // = 50 - 10 = 40. In the scaled row 6 units become 12 pixels, centred in a height of 20, so y =
  // (20 - 12) / 2 = 4. With zoom 1.5 the position 50 becomes 75, and the row ends at 75 + 15 = 90.
  const Case cases[] = {
      {"<LAYER_STACK><WIDGET width=\"100\" height=\"50\"/>"
       "<WIDGET width=\"20\" height=\"10\" h_align=\"right\" v_align=\"bottom\"/></LAYER_STACK>",
       {{0, 0, 100, 50}, {80, 40, 20, 10}},
       {100, 50}},
      {"<ROW><WIDGET width=\"10\" height=\"10\"/><WIDGET width=\"10\" height=\"10\" "
       "h_position=\"50\"/></ROW>",
       {{0, 0, 10, 10}, {50, 0, 10, 10}},
       {60, 10}},
      // The comparison is exact: "ROW" is no "row", the cell is a column.
      {"<CELL layout_type=\"ROW\"><WIDGET width=\"10\" height=\"10\"/><WIDGET width=\"10\" "
       "height=\"10\"/></CELL>",
       {{0, 0, 10, 10}, {0, 10, 10, 10}},
       {10, 20}},
      // Sizes are skin units: a container's "scaling" and the zoom multiply them.
      {"<ROW scaling=\"2\"><WIDGET width=\"10\" height=\"10\"/><WIDGET width=\"6\" height=\"6\"/></ROW>",
       {{0, 0, 20, 20}, {20, 4, 12, 12}},
       {32, 20}},
      {"<ROW><WIDGET width=\"10\" height=\"10\"/><WIDGET width=\"10\" height=\"10\" "
       "h_position=\"50\"/></ROW>",
       {{0, 0, 15, 15}, {75, 0, 15, 15}},
       {90, 15},
       1.5},
      // Each container tells its content its pixel scale (2 x 1.5): 3 units of 3 pixels.
      {"<ROW scaling=\"2\"><WIDGET width=\"$PIXEL_SCALE_FACTOR$\" height=\"1\"/></ROW>",
       {{0, 0, 9, 3}},
       {9, 3},
       1.5},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.content);
    CGUISkinWidget widget(nullptr);
    const std::string path = WriteSkin("t.xml", std::string("<SKIN>") + c.content + "</SKIN>");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), c.zoom));
    std::vector<CRect> rectangles;
    for (GUI::ILightWidget* light : widget.GetSkinData().GetLightWidgets())
      rectangles.push_back(RootRect(widget, *light));
    // Compared as a list, so the number and the order of the light widgets count too: they come in
    // the order of the document.
    EXPECT_EQ(rectangles, c.rectangles);
    EXPECT_EQ(widget.GetSize(), c.rootSize);
  }
}

TEST_F(GUISkinWidgetTest, AFailedLoadReportsInABoxAndTheLogFile) {
  // Must be in place before LoadSkin, which shows its report before it returns.
  CBoxRecorder boxes;
  CGUISkinWidget widget(nullptr);
  const std::string path = WriteSkin("t.xml", "<SKIN log_file_path=\"t.log\"><TABLE_ROW/></SKIN>");
  EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0));
  // A failed load leaves no path behind that would make a later question answer yes.
  EXPECT_FALSE(widget.IsSkinLoaded(path.c_str(), 1.0));
  ASSERT_EQ(boxes.titles, std::vector<std::string>{"OUIML Loading Error"});
  const std::string& text = boxes.texts[0];
  const auto error = text.find("Cannot TABLE_ROW element outside a TABLE element.");
  ASSERT_NE(error, std::string::npos) << text;
  // The search starts at the first error, so the closing line has to come after the message that
  // explains it.
  EXPECT_NE(text.find("Fatal error: skin loading failed", error), std::string::npos) << text;
  // The relative name in the skin is resolved against the folder of the skin file, not the working
  // directory.
  std::ifstream log(folder_ / "t.log");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first, "There were errors while loading t.xml:");
}

TEST_F(GUISkinWidgetTest, ASkinLoadsAfterAFailedOne) {
  // A failing element, and a document that ends in the middle of its root.
  for (char const* content : {"<TABLE_ROW/></SKIN>", "<ROW><WIDGET></ROW></SKIN>"}) {
    SCOPED_TRACE(content);
    CGUISkinWidget widget(nullptr);
    // Messages are switched off because no recorder is installed in this test to take the box.
    const std::string broken =
        WriteSkin("broken.xml", std::string("<SKIN show_messages=\"false\">") + content);
    const std::string good = WriteSkin("good.xml", "<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>");
    EXPECT_FALSE(widget.LoadSkin(broken.c_str(), 1.0));
    // The same widget is used again on purpose: whatever the failed load had built or left open
    // must not get into the next skin.
    ASSERT_TRUE(widget.LoadSkin(good.c_str(), 1.0));
    ASSERT_TRUE(OpenView(widget));
    EXPECT_TRUE(widget.IsLoaded());
    EXPECT_EQ(widget.GetSize(), (Core::C2DSize{10, 10}));
    widget.Destroy();
  }
}

TEST_F(GUISkinWidgetTest, WritesTheLogFileOnlyBelowTheSkinFolderWithTheLogExtension) {
  System::Testing::CTempFolder outside;
  // An absolute path elsewhere, a step up, a wrong extension, and a path that starts below the
  // skin folder but leaves it: "sub/../../x.log" comes down to "../x.log". A check of only the
  // beginning of the path would let the last one through.
  const std::string refused[] = {outside / "x.log", "../x.log", "x.txt", "sub/../../x.log"};
  for (std::string const& logPath : refused) {
    SCOPED_TRACE(logPath);
    CBoxRecorder boxes;
    CGUISkinWidget widget(nullptr);
    // Warnings are switched on because the refusal is reported as one; the box text is the only
    // place this test looks for it.
    const std::string path =
        WriteSkin("t.xml", "<SKIN log_file_path=\"" + logPath + "\" show_warnings=\"true\"><WIDGET/></SKIN>");
    // A refused log file does not stop the skin from loading.
    EXPECT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    EXPECT_FALSE(std::filesystem::exists(outside / "x.log"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_.Path()).parent_path() / "x.log"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.txt"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("is not written"), std::string::npos) << boxes.texts[0];
  }
}

// What a skin's actions, menus, images and log file reach: nothing outside the skin's folders is
// created, changed or listed, whether named outright, through a link out, a link to nothing or a
// hard link, a FIFO never blocks the load, and the user's presets are read only.
TEST_F(GUISkinWidgetTest, ASkinsFilesStayInsideItsFolders) {
  namespace fs = std::filesystem;
  // Holds exactly two files that are looked at again after every case, so a write, a new file or a
  // replaced one all show.
  System::Testing::CTempFolder outside;
  std::string const canary = outside.File("canary.txt", "canary");
  std::string const other = outside.File("other.txt", "other");
  // A hard link is a full name of the same file and its path lies inside the skin folder, so no
  // look at the path can tell; only the file's link count gives it away.
  fs::create_hard_link(canary, folder_ / "hard.log");
  fs::create_hard_link(other, folder_ / "hard.png");
  System::Testing::CTempFolder documents;
  // Lies under the folder that is given to the parser as the user data folder, where reading is
  // allowed and writing is not.
  std::string const preset = documents.File("Presets/mine.preset", "mine");
  // The target does not exist. Opening such a link for writing would create the file outside, so a
  // check that only asks whether the target exists is not enough.
  fs::create_symlink(outside / "new.log", folder_ / "dangling.log");
  fs::create_symlink(canary, folder_ / "link.log");
  fs::create_symlink(outside.Path(), folder_ / "dir-out");
  fs::create_symlink(outside / "new.xml", folder_ / "dangling.xml");
  // Opening a FIFO waits until another process opens its other end, so a load that opened this one
  // without care would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.log").c_str(), 0600), 0);
  std::string const skin = folder_.Path();
  struct Case {
    char const* name;
    std::string log;    // the skin's log file
    std::string model;  // an action "a" when it is to run
    char const* said;   // what the refusal says
  };
  std::string const collection = "<COLLECTION id=\"files\"><STRING id=\"$item_id$.name\"/></COLLECTION>";
  // Each case names one way out of the folders and a part of the message that must report it.
  // Cases with a log file or an image are refused during the load; those with an action "a" are
  // refused when it is executed below.
  Case const cases[] = {
      {"save outside", "",
       "<ACTION type=\"SaveObject\" id=\"a\" object_id=\"p\" file_path=\"" + canary + "\"/>",
       "it lies outside the allowed folders"},
      {"save through a link to nothing", "",
       "<ACTION type=\"SaveObject\" id=\"a\" object_id=\"p\" file_path=\"" + skin + "/dangling.xml\"/>",
       "a link leads out of the allowed folders"},
      {"save into a linked folder", "",
       "<ACTION type=\"SaveObject\" id=\"a\" object_id=\"p\" file_path=\"" + skin + "/dir-out/new.xml\"/>",
       "a link leads out of the allowed folders"},
      {"scan outside", "",
       collection + "<ACTION type=\"ScanDirectory\" id=\"a\" root_path=\"" + outside.Path() +
           "\" files_collection_id=\"files\"/>",
       "it lies outside the allowed folders"},
      {"scan a linked folder", "",
       collection + "<ACTION type=\"ScanDirectory\" id=\"a\" root_path=\"" + skin +
           "/dir-out\" files_collection_id=\"files\"/>",
       "a link leads out of the allowed folders"},
      {"menu of an outside folder", "",
       "<FILE_SELECT_MENU id=\"fm\" directories=\"" + outside.Path() +
           "\"/><REQUIRED_OBJECTS object_ids=\"fm.selected_file_index\"/>",
       "it lies outside the allowed folders"},
      {"log through a link to nothing", "dangling.log", "", "is not written: a link leads out"},
      {"log through a link out", "link.log", "", "is not written: a link leads out"},
      {"log that is a FIFO", "fifo.log", "", "is not written: it is not a regular file"},
      {"log that is a hard link", "hard.log", "", "is not written: it has 1 other hard link(s)"},
      {"image that is a hard link", "", "<IMAGE image=\"hard.png\"/>",
       "is refused: it has 1 other hard link(s)"},
      {"save into the user's presets", "",
       "<ACTION type=\"SaveObject\" id=\"a\" object_id=\"p\" file_path=\"" + preset + "\"/>",
       "is refused: it lies in a folder that may only be read"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CBoxRecorder boxes;
    System::Testing::CDiagnosticRecorder diagnostics;
    CGUISkinWidget widget(nullptr);
    // Set before the load, so that the last case is refused as read-only and not simply as lying
    // outside.
    widget.GetParser().SetUserDataFolder(documents.Path().c_str());
    // A button that names the action is added whenever the case has one: the reference gets the
    // action published, so that FindObject finds it below.
    std::string const path = WriteSkin(
        "t.xml",
        "<SKIN show_warnings=\"true\" log_file_path=\"" + c.log + "\"><PARAM id=\"p\" max=\"10\"/>" +
            c.model +
            (c.model.find("id=\"a\"") != std::string::npos ? "<SYSTEM_ACTION_BUTTON action=\"a\"/>" : "") +
            "<WIDGET/></SKIN>");
    // Every case loads, because a refused file is a warning and not an error of the skin.
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    Runtime::IDynamicObject* const action = widget.GetSkinUI().GetModel().GetObjects().FindObject("a");
    // Null for the cases that are settled during the load; there is nothing to execute then.
    if (action != nullptr) {
      static_cast<DataModel::Objects::IConstAction*>(
          action->CastTo(Runtime::TTypeInfo<DataModel::Objects::IConstAction>::id))
          ->Execute();
    }
    // Refusals during the load end up in the box, those of an executed action in the diagnostics.
    // Either place will do, but a diagnostic must come exactly once.
    std::string const said = boxes.texts.empty() ? "" : boxes.texts[0];
    EXPECT_TRUE(said.find(c.said) != std::string::npos || diagnostics.Count(c.said) == 1)
        << said << ::testing::PrintToString(diagnostics.texts);
    auto& objects = widget.GetSkinUI().GetModel().GetObjects();
    if (Runtime::IDynamicObject* files = objects.FindObject("files")) {
      auto* list =
          static_cast<DataModel::ICollection*>(files->CastTo(Runtime::TTypeInfo<DataModel::ICollection>::id));
      // A refused scan leaves the collection empty; names of files outside must not reach the
      // skin's model.
      EXPECT_EQ(list->GetCount(), 0);
    }
    if (Runtime::IDynamicObject* index = objects.FindObject("fm.selected_file_index")) {
      auto* param = static_cast<DataModel::ICaptureParam*>(
          index->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id));
      // The index ends at 0 when the menu has listed nothing.
      EXPECT_EQ(param->GetInfo().GetMax(), 0.0) << "no item";
    }
    // Unloaded before the files are examined, so that anything written while the skin is taken
    // down would be seen as well.
    widget.UnLoadSkin();
    std::ifstream read(canary);
    std::string content;
    std::getline(read, content);
    EXPECT_EQ(content, "canary");
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(outside.Path())) names.push_back(entry.path().filename());
    // A directory is listed in no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"canary.txt", "other.txt"}));
    // The link and the FIFO themselves must still be there: replacing them with an ordinary file
    // would also count as a change.
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.log"));
    EXPECT_TRUE(fs::is_fifo(folder_ / "fifo.log"));
    std::ifstream mine(preset);
    std::getline(mine, content);
    EXPECT_EQ(content, "mine");
  }
  // The alerts are kept by the null backend and not by this test, so they are cleared before the
  // next test runs.
  pf::appkit::null::ClearShownAlerts();
}

// An object file is loaded from inside the skin's folders only, and a FIFO or a hard link to a file
// elsewhere there is refused at once; a save keeps the file's mode.
TEST_F(GUISkinWidgetTest, ASkinLoadsObjectFilesOnlyFromItsFolders) {
  System::Testing::CTempFolder outside;
  ASSERT_EQ(::mkfifo((folder_ / "fifo.xml").c_str(), 0600), 0);
  std::string const skin = folder_.Path();
  CGUISkinWidget widget(nullptr);
  // All the actions work on the one parameter "p" and differ only in the file. Each has a button,
  // so that each id is referred to and can be found in the model.
  std::string const path =
      WriteSkin("t.xml",
                "<SKIN><PARAM id=\"p\" max=\"10\"/>"
                "<ACTION type=\"SaveObject\" id=\"save\" object_id=\"p\" file_path=\"" +
                    skin +
                    "/p.xml\"/>"
                    "<ACTION type=\"LoadObject\" id=\"in\" object_id=\"p\" file_path=\"" +
                    skin +
                    "/p.xml\"/>"
                    "<ACTION type=\"LoadObject\" id=\"out\" object_id=\"p\" file_path=\"" +
                    outside.Path() +
                    "/p.xml\"/>"
                    "<ACTION type=\"LoadObject\" id=\"fifo\" object_id=\"p\" file_path=\"" +
                    skin +
                    "/fifo.xml\"/>"
                    "<ACTION type=\"LoadObject\" id=\"hard\" object_id=\"p\" file_path=\"" +
                    skin +
                    "/hard.xml\"/>"
                    "<SYSTEM_ACTION_BUTTON action=\"save\"/><SYSTEM_ACTION_BUTTON action=\"in\"/>"
                    "<SYSTEM_ACTION_BUTTON action=\"out\"/><SYSTEM_ACTION_BUTTON action=\"fifo\"/>"
                    "<SYSTEM_ACTION_BUTTON action=\"hard\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  auto find = [&](char const* id) {
    Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject(id);
    return object;
  };
  // Expects an id that exists and names an action; there is no null check, so it is used only with
  // the ids of the skin above.
  auto run = [&](char const* id) {
    static_cast<DataModel::Objects::IConstAction*>(
        find(id)->CastTo(Runtime::TTypeInfo<DataModel::Objects::IConstAction>::id))
        ->Execute();
  };
  auto& p = *static_cast<DataModel::ICaptureParam*>(
      find("p")->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id));
  p.SetValue(5.0);
  run("save");
  ASSERT_TRUE(std::filesystem::exists(folder_ / "p.xml"));
  // The outside file is a valid copy holding 5. If it were loaded after all, "p" would become 5,
  // so the refusals below are not just the result of an unreadable file.
  std::filesystem::copy_file(folder_ / "p.xml", outside / "p.xml");
  // Made only now, because the link needs an existing file to point to. It carries the same
  // readable content under a name inside the skin folder.
  std::filesystem::create_hard_link(outside / "p.xml", folder_ / "hard.xml");
  System::Testing::CDiagnosticRecorder diagnostics;
  // Differs from the saved 5, so that any load that goes through changes the value.
  p.SetValue(1.0);
  run("out");
  EXPECT_EQ(p.GetValue(), 1.0);
  run("fifo");
  EXPECT_EQ(p.GetValue(), 1.0);
  run("hard");
  EXPECT_EQ(p.GetValue(), 1.0);
  EXPECT_EQ(
      diagnostics.Count("hard: the file \"" + skin + "/hard.xml\" is refused: it has 1 other hard link(s)"),
      1)
      << ::testing::PrintToString(diagnostics.texts);
  EXPECT_EQ(diagnostics.Count("out: the file \"" + outside.Path() + "/p.xml\" is refused: it lies outside"),
            1)
      << ::testing::PrintToString(diagnostics.texts);
  EXPECT_EQ(
      diagnostics.Count("fifo: the file \"" + skin + "/fifo.xml\" is refused: it is not a regular file"), 1);
  run("out");
  // The second run of "out" is refused as before but adds no message, so the count stays at three:
  // one each for "out", "fifo" and "hard".
  EXPECT_EQ(diagnostics.Count("is refused"), 3) << "each element and file said once";
  // The allowed file still loads and brings back the 5, which shows that the refusals did not
  // disturb the loading itself.
  run("in");
  EXPECT_EQ(p.GetValue(), 5.0);
  // A file only its owner may read stays so when it is saved again.
  ASSERT_EQ(::chmod((folder_ / "p.xml").c_str(), 0600), 0);
  // A new value makes this a real rewrite of the file whose mode was just narrowed.
  p.SetValue(7.0);
  run("save");
  struct stat status {};
  ASSERT_EQ(::stat((folder_ / "p.xml").c_str(), &status), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  pf::appkit::null::ClearShownAlerts();
}

// After the load a message that comes again and again (a timer's script failing on every tick) is
// said once, then counted; another message is said in its own right.
TEST_F(GUISkinWidgetTest, AfterTheLoadARepeatedMessageIsCountedNotSaidAgain) {
  CGUISkinWidget widget(nullptr);
  const std::string path = WriteSkin("t.xml", "<SKIN><WIDGET/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  Core::IMessageLog* log = widget.GetSkinUI().GetModel().GetObjects().GetMessageLog();
  ASSERT_NE(log, nullptr);
  // Installed after the load, so the list holds only what is said from here on.
  System::Testing::CDiagnosticRecorder diagnostics;
  // "boom" is logged 1000 times and is said at the 1st, 10th, 100th and 1000th time. The other
  // message comes once, after the 501st "boom", so it stands between the 100 and the 1000; the
  // count of "boom" runs on across it.
  for (int i = 0; i < 1000; ++i) {
    log->LogMessage(Core::IMessageLog::kError, "Script exception: boom", 0);
    if (i == 500) log->LogMessage(Core::IMessageLog::kError, "Script exception: other", 0);
  }
  EXPECT_EQ(diagnostics.texts,
            (std::vector<std::string>{
                "Script exception: boom", "Script exception: boom (the same message 10 times)",
                "Script exception: boom (the same message 100 times)", "Script exception: other",
                "Script exception: boom (the same message 1000 times)"}));
}

TEST_F(GUISkinWidgetTest, ThePrePassReportUsesTheDefaultFlagsNotThePreviousSkins) {
  CBoxRecorder boxes;
  CGUISkinWidget widget(nullptr);
  const std::string quiet =
      WriteSkin("quiet.xml", "<SKIN show_messages=\"false\" log_file_path=\"t.log\"><WIDGET/></SKIN>");
  // This load leaves the widget with messages off and a log file set, the two settings that must
  // not carry over to the next report.
  ASSERT_TRUE(widget.LoadSkin(quiet.c_str(), 1.0));
  EXPECT_TRUE(boxes.titles.empty());
  // Removed so that its absence at the end proves that the failed pre-pass did not write it again.
  std::filesystem::remove(folder_ / "t.log");
  const std::string broken = WriteSkin("broken.xml", "<SKIN><WIDGET></SKIN>");
  // The pre-pass fails on the unclosed element before any root attribute of a new skin can take
  // effect, and answers null.
  EXPECT_EQ(widget.PreProcessSkin(broken.c_str()), nullptr);
  EXPECT_EQ(boxes.titles, std::vector<std::string>{"OUIML Loading Error"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "t.log"));
}

TEST_F(GUISkinWidgetTest, IsSkinLoadedComparesThePathBytewiseAndTheZoomExactly) {
  CGUISkinWidget widget(nullptr);
  const std::string path = WriteSkin("t.xml", "<SKIN><WIDGET/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  struct Case {
    std::string path;
    double zoom;
    bool loaded;
  };
  // 1.0000000000000002 is the next double above 1, so no tolerance is applied to the zoom. The
  // path with "/./" leads to the same file but differs as text, and so counts as another skin.
  const Case cases[] = {{path, 1.0, true},
                        {path, 2.0, false},
                        {path, 1.0000000000000002, false},
                        {folder_.Path() + "/./t.xml", 1.0, false}};
  for (Case const& c : cases) EXPECT_EQ(widget.IsSkinLoaded(c.path.c_str(), c.zoom), c.loaded) << c.path;
  Runtime::IDynamicObject* root = widget.GetSkinUI().GetModel().GetObjects().FindObject("omberUI.widget");
  ASSERT_NE(root, nullptr);
  // The widget publishes itself under this id as its IWidget part, so the cast result is compared
  // with a pointer converted to the same base.
  EXPECT_EQ(root->CastTo(Runtime::TTypeInfo<GUI::IWidget>::id), static_cast<GUI::IWidget*>(&widget));
  EXPECT_NE(widget.GetSkinUI().GetModel().GetObjects().FindObject("omberUI.model_thread"), nullptr);
  widget.UnLoadSkin();
  EXPECT_FALSE(widget.IsSkinLoaded(path.c_str(), 1.0));
  EXPECT_FALSE(widget.IsSkinLoaded("", 0.0));
}

TEST_F(GUISkinWidgetTest, TheViewActivatesTheSkinAndReopensItsNativeWidgetsInOrder) {
  CGUISkinWidget widget(nullptr);
  const std::string path =
      WriteSkin("t.xml",
                "<SKIN><ROW><WIDGET system_widget=\"true\" width=\"10\" height=\"10\"/>"
                "<WIDGET system_widget=\"true\" width=\"10\" height=\"10\"/></ROW></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  EXPECT_FALSE(widget.IsLoaded()) << "no view yet";
  // The native widgets exist as objects after the load, yet have no system reference until the
  // view opens. The same pointers are used through closing and reopening, because the skin is kept
  // all along.
  std::vector<GUI::IWidget*> natives = widget.GetSkinData().GetGUIWidgets();
  ASSERT_EQ(natives.size(), 2u);
  CEventRecorder events;
  // The load event is raised in both directions, when the view opens and when it closes; a
  // listener asks IsLoaded to tell them apart.
  events.Listen(widget.GetLoadEvent(), "load");
  events.Listen(natives[0]->GetCreateEvent(), "first");
  events.Listen(natives[1]->GetCreateEvent(), "second");
  for (GUI::IWidget* native : natives) EXPECT_EQ(native->GetOSRef(), nullptr);

  ASSERT_TRUE(OpenView(widget));
  EXPECT_TRUE(widget.IsLoaded());
  // The native children are created in document order, and only then is the load event raised, so
  // its listeners find them ready.
  EXPECT_EQ(events.log, (std::vector<std::string>{"first", "second", "load"}));
  for (GUI::IWidget* native : natives) EXPECT_NE(native->GetOSRef(), nullptr);

  events.log.clear();
  widget.Destroy();
  EXPECT_FALSE(widget.IsLoaded());
  EXPECT_EQ(events.log, std::vector<std::string>{"load"});
  // Closing the view takes the system reference from the children but leaves the objects in the
  // skin.
  for (GUI::IWidget* native : natives) EXPECT_EQ(native->GetOSRef(), nullptr);
  EXPECT_TRUE(widget.IsSkinLoaded(path.c_str(), 1.0)) << "closing the view keeps the skin built";

  events.log.clear();
  ASSERT_TRUE(OpenView(widget));
  EXPECT_EQ(events.log, (std::vector<std::string>{"first", "second", "load"}));
  for (GUI::IWidget* native : natives) EXPECT_NE(native->GetOSRef(), nullptr);
  events.StopAll();
}

TEST_F(GUISkinWidgetTest, PublishesOnlyTheObjectsThePrePassRecorded) {
  CGUISkinWidget widget(nullptr);
  // The drag source list serves only as a place to name ids: it refers to "w.visible" and
  // "window.opacity", and to nothing that belongs to "v".
  const std::string path = WriteSkin("t.xml",
                                     "<SKIN window.opacity=\"50%\"><WIDGET id=\"w\" width=\"5\" height=\"5\" "
                                     "drag_source_ids=\"w.visible;window.opacity\"/>"
                                     "<WIDGET id=\"v\" width=\"5\" height=\"5\"/></SKIN>");
  // The pre-pass can be run by itself ahead of the load and tells which ids the skin refers to,
  // whether or not the objects exist yet.
  ISkinModelExposure* exposure = widget.PreProcessSkin(path.c_str());
  ASSERT_NE(exposure, nullptr);
  EXPECT_TRUE(exposure->IsObjectExpected("w.visible"));
  EXPECT_FALSE(exposure->IsObjectExpected("v.visible"));
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));

  // Null means either that the id is not published or that the object cannot be written as a
  // parameter; where the difference counts, the tests ask FindObject directly.
  auto find = [&](char const* id) -> DataModel::ICaptureParam* {
    Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureParam*>(
                                   object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id))
                             : nullptr;
  };
  EXPECT_EQ(find("v.visible"), nullptr);
  EXPECT_EQ(widget.GetSkinUI().GetModel().GetObjects().FindObject("window.loaded"), nullptr);
  DataModel::ICaptureParam* opacity = find("window.opacity");
  ASSERT_NE(opacity, nullptr);
  // The root's "50%" arrives as the parameter's default, as the fraction 0.5.
  EXPECT_DOUBLE_EQ(opacity->GetInfo().GetDefault(), 0.5);
  DataModel::ICaptureParam* visible = find("w.visible");
  ASSERT_NE(visible, nullptr);
  GUI::ILightWidget* shown = widget.GetSkinData().GetLightWidgets().front();
  EXPECT_TRUE(shown->GetShow());
  // The parameter is bound to the light widget: 0 hides it at once, without a new load.
  visible->SetValue(0.0);
  EXPECT_FALSE(shown->GetShow());
}

TEST_F(GUISkinWidgetTest, PublishedCellPropertiesChangeTheLayout) {
  CGUISkinWidget widget(nullptr);
  const std::string path = WriteSkin(
      "t.xml",
      "<SKIN><ROW id=\"r\" spacing=\"5\"><WIDGET width=\"10\" height=\"10\"/>"
      "<WIDGET width=\"10\" height=\"10\" drag_source_ids=\"r.spacing;r.width;r.h_position;r.flex\"/>"
      "</ROW></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ISkinModel& model = widget.GetSkinUI().GetModel();
  auto find = [&](char const* id) -> DataModel::ICaptureParam* {
    Runtime::IDynamicObject* object = model.GetObjects().FindObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureParam*>(
                                   object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id))
                             : nullptr;
  };
  DataModel::ICaptureParam* spacing = find("r.spacing");
  DataModel::ICaptureParam* width = find("r.width");
  ASSERT_NE(spacing, nullptr);
  ASSERT_NE(width, nullptr);
  EXPECT_NE(find("r.flex"), nullptr);
  // The object is there, as the next check shows, but it does not offer the writable interface, so
  // the cast in find gives null.
  EXPECT_EQ(find("r.h_position"), nullptr) << "read-only";
  EXPECT_NE(model.GetObjects().FindObject("r.h_position"), nullptr);
  EXPECT_EQ(model.GetObjects().FindObject("r.height"), nullptr) << "not referred to";
  // Two widgets of 10 with the spacing of 5 between them: 10 + 5 + 10 = 25.
  EXPECT_DOUBLE_EQ(width->GetValue(), 25.0);
  // The range reaches below zero, so the spacing may be negative.
  EXPECT_DOUBLE_EQ(spacing->GetInfo().GetMin(), -100.0);
  // The layout follows at once: the width falls to 10 + 10 = 20 and the second widget moves from x
  // = 15 to x = 10.
  spacing->SetValue(0.0);
  EXPECT_DOUBLE_EQ(width->GetValue(), 20.0);
  GUI::ILightWidget* second = widget.GetSkinData().GetLightWidgets()[1];
  EXPECT_EQ(RootRect(widget, *second), (CRect{10, 0, 10, 10}));
}

TEST_F(GUISkinWidgetTest, TheOwnerWindowOpacityStaysWithinOne) {
  CGUISkinWidget widget(nullptr);
  // There is no window to apply it to yet, so the value is only remembered and read back.
  widget.SetParentOpacity(0.5);
  EXPECT_DOUBLE_EQ(widget.GetParentOpacity(), 0.5) << "stored while there is no owner window";
  const std::string path = WriteSkin("t.xml", "<SKIN window.opacity=\"0\"><WIDGET/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(OpenView(widget));
  // Reads the opacity from the host's native window itself, so the checks see what was applied and
  // not what the widget remembers.
  auto alpha = [&] { return objc::Send<double>(host_.GetOSRef(), sel_registerName("alphaValue")); };
  EXPECT_DOUBLE_EQ(alpha(), 1.0) << "the view's creation sets opacity 1";
  widget.SetParentOpacity(0.0);
  // An opacity of 0 is not passed on as 0: the window stops at 35.5 / 255, about 0.139, while 1
  // below still gives exactly 1.
  EXPECT_NEAR(alpha(), 35.5 / 255.0, 1e-6);
  widget.SetParentOpacity(1.0);
  EXPECT_DOUBLE_EQ(alpha(), 1.0);
}

// A history that counts the items added.
class CCountingHistory : public virtual Serialization::IHistoryManager {
 public:
  bool HasNext() const override { return false; }
  bool HasPrevious() const override { return items > 0; }
  void Next() override {}
  void Previous() override {}
  void AddItem() override { ++items; }
  void UpdateCurrentItem() override {}
  void Empty() override { items = 0; }
  bool IsLoading() const override { return loading; }
  // Both change events are the same object and neither is raised here; the interface just needs
  // something to return.
  Core::IEventProvider& GetHasNextChangedEvent() override { return event_; }
  Core::IEventProvider& GetHasPreviousChangedEvent() override { return event_; }
  int items = 0;
  bool loading = false;

 private:
  Core::CEventProvider event_;
};

TEST_F(GUISkinWidgetTest, AGestureWithUndoableChangesAddsOneHistoryItem) {
  CGUISkinWidget widget(nullptr);
  CCountingHistory history;
  // The widget keeps a plain pointer to the local history and does not own it.
  widget.historyManager = &history;
  const std::string path = WriteSkin("t.xml", "<SKIN><WIDGET/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(OpenView(widget));
  // The model shows the event only for listening; the cast reaches the side that raises it, so the
  // test can play the part of an undoable change.
  auto& undoDirty = dynamic_cast<Core::INotify&>(widget.GetSkinUI().GetModel().GetUndoDirtyEvent());
  ISkinUI& skin = widget.GetSkinUI();
  CEventRecorder events;
  events.Listen(widget.GetHistoryWillChangeEvent(), "will change");

  // Two changes inside one gesture are counted as two but become a single history item when the
  // gesture ends, so one undo takes back the whole gesture.
  skin.BeginCapture();
  undoDirty.Notify();
  undoDirty.Notify();
  EXPECT_EQ(widget.GetChangesCount(), 2);
  skin.EndCapture();
  EXPECT_EQ(history.items, 1);

  skin.BeginCapture();  // a gesture without undoable changes
  // The count starts again with each gesture; the two changes of the first one must not make this
  // empty one look changed.
  EXPECT_EQ(widget.GetChangesCount(), 0);
  skin.EndCapture();
  EXPECT_EQ(history.items, 1);

  history.loading = true;
  skin.BeginCapture();
  undoDirty.Notify();
  skin.EndCapture();
  EXPECT_EQ(history.items, 1) << "nothing is added while the history applies a state";
  // Announced once, for the one item that was added; neither the empty gesture nor the one during
  // loading announces anything.
  EXPECT_EQ(events.log, std::vector<std::string>{"will change"});
  events.StopAll();
  // The history was declared after the widget and is destroyed before it, so the pointer is taken
  // back first.
  widget.historyManager = nullptr;
}

TEST_F(GUISkinWidgetTest, TheRightClickActionFollowsTheRootAttribute) {
  CGUISkinWidget widget(nullptr);
  const std::string none = WriteSkin("none.xml", "<SKIN><WIDGET/></SKIN>");
  const std::string empty = WriteSkin("empty.xml", "<SKIN right_click_action=\"\"><WIDGET/></SKIN>");
  const std::string unknown =
      WriteSkin("unknown.xml", "<SKIN right_click_action=\"nothing\"><WIDGET/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(empty.c_str(), 1.0));
  EXPECT_NE(widget.GetRightClickCmd(), nullptr) << "an owned action that does nothing";
  widget.UnLoadSkin();
  EXPECT_EQ(widget.GetRightClickCmd(), nullptr) << "disconnecting the skin clears it";
  ASSERT_TRUE(widget.LoadSkin(none.c_str(), 1.0));
  EXPECT_EQ(widget.GetRightClickCmd(), nullptr);
  widget.UnLoadSkin();
  EXPECT_FALSE(widget.LoadSkin(unknown.c_str(), 1.0)) << "an id naming no action fails the load";
  // The failed load must not leave an action behind for the next right click.
  EXPECT_EQ(widget.GetRightClickCmd(), nullptr);

  // An owner publishes its actions only when the pre-pass expects them: the
  // root's action is among them.
  const std::string named = WriteSkin("named.xml", "<SKIN right_click_action=\"menu\"><WIDGET/></SKIN>");
  ISkinModelExposure* exposure = widget.PreProcessSkin(named.c_str());
  ASSERT_NE(exposure, nullptr);
  EXPECT_TRUE(exposure->IsObjectExpected("menu"));
  DataModel::Objects::CAction menu;
  // The action has to be in the model before the load, which looks the id up. It is passed as not
  // owned, so this function keeps it alive while the skin may use it.
  ASSERT_TRUE(widget.GetSkinUI().GetModel().AddConstAction("menu", menu, exposure, Core::kNotOwned));
  ASSERT_TRUE(widget.LoadSkin(named.c_str(), 1.0));
  EXPECT_NE(widget.GetRightClickCmd(), nullptr);
  // The action is a local declared after the widget and goes first, so the skin that points to it
  // is unloaded here.
  widget.UnLoadSkin();
}

TEST_F(GUISkinWidgetTest, StateRoundTripsWithItsVersion) {
  const std::string path = WriteSkin("t.xml", "<SKIN><WIDGET/></SKIN>");
  // Lives outside the block below, so the saved state outlasts the widget that wrote it and
  // nothing but the stream reaches the second one.
  Serialization::CMemDataObject stream;
  {
    CGUISkinWidget widget(nullptr);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(OpenView(widget));
    EXPECT_TRUE(widget.SerializeTo(stream));
  }
  int version = 0;
  EXPECT_TRUE(stream.ReadAttribute("version", version));
  EXPECT_EQ(version, 2);
  CModelState state;
  EXPECT_TRUE(stream.ReadAttribute("state", state));

  CGUISkinWidget restored(nullptr);
  // This widget has no skin loaded. It must still accept the state, hold it, and write it out
  // again with its version.
  ASSERT_TRUE(restored.DeSerializeFrom(stream));
  EXPECT_EQ(restored.GetChangesCount(), 0) << "restoring is no user change";
  Serialization::CMemDataObject again;
  EXPECT_TRUE(restored.SerializeTo(again));
  EXPECT_TRUE(again.ReadAttribute("version", version));
  EXPECT_TRUE(again.ReadAttribute("state", state));
}

// The lists of a stored skin state ("params" of `params` values, "strings" of `strings`) and
// `groups` nested group states holding `perGroup` parameter values each.
void WriteModelState(Serialization::IWriteDataStream& out, int params, int strings, int groups,
                     int perGroup) {
  // Writes one list under `key`: a count named after the prefix, then the numbered entries, each
  // with a name and what `item` adds. Two parameters give "pCount" = 2, "p0" named "v0" with value
  // 0, and "p1" named "v1" with value 1.
  const auto list = [&out](char const* key, char const* prefix, int count,
                           std::function<void(Serialization::IWriteDataStream&, int)> item) {
    // A list without entries is left out altogether instead of being written with a count of 0.
    if (count == 0) return;
    out.WriteAttribute(key, Serialization::Testing::CWrittenBy([&](Serialization::IWriteDataStream& items) {
                         items.WriteAttribute((std::string(prefix) + "Count").c_str(), count);
                         for (int i = 0; i < count; ++i)
                           items.WriteAttribute(
                               (prefix + std::to_string(i)).c_str(),
                               Serialization::Testing::CWrittenBy([&](Serialization::IWriteDataStream& one) {
                                 one.WriteAttribute("name", ("v" + std::to_string(i)).c_str());
                                 item(one, i);
                               }));
                       }));
  };
  out.WriteAttribute("version", CModelState::kVersion);
  list("params", "p", params,
       [](Serialization::IWriteDataStream& one, int i) { one.WriteAttribute("value", i * 1.0); });
  list("strings", "s", strings,
       [](Serialization::IWriteDataStream& one, int) { one.WriteAttribute("value", "t"); });
  list("groups", "g", groups, [perGroup](Serialization::IWriteDataStream& one, int) {
    one.WriteAttribute(
        "value", Serialization::Testing::CWrittenBy([perGroup](Serialization::IWriteDataStream& nested) {
          // The nested state gets parameters but no groups, so the recursion ends one level down.
          WriteModelState(nested, perGroup, 0, 0, 0);
        }));
  });
}

TEST_F(GUISkinWidgetTest, AStoredSkinStateOfMoreValuesThanTheLimitRestoresNoneAndSaysSo) {
  constexpr int kMost = static_cast<int>(CGUISkinWidget::kMaxStateValues);
  struct CCase {
    char const* what;
    int params, strings, groups, perGroup;
    bool restored;
  };
  // A group costs one value for itself plus those inside it. With a limit of 65536 the fourth case
  // holds 1 + 2 * (1 + 32768) = 65539 and is refused, though no single list is too long; the last
  // holds 1 + 65535 = 65536 and just fits.
  const CCase cases[] = {
      {"the limit's values in one list", kMost, 0, 0, 0, true},
      {"the limit's values over two lists", kMost - 1, 1, 0, 0, true},
      {"one value more than the limit", kMost, 1, 0, 0, false},
      {"nested group states and their values counted", 1, 0, 2, kMost / 2, false},
      {"a group state and its values within the limit", 0, 0, 1, kMost - 1, true},
  };
  for (CCase const& c : cases) {
    SCOPED_TRACE(c.what);
    Serialization::CMemDataObject stream;
    stream.WriteAttribute("version", 2);
    stream.WriteAttribute("state",
                          Serialization::Testing::CWrittenBy([&c](Serialization::IWriteDataStream& out) {
                            WriteModelState(out, c.params, c.strings, c.groups, c.perGroup);
                          }));
    // Set up before restoring, which is when the refusal is said.
    System::Testing::CDiagnosticRecorder diagnostics;
    CGUISkinWidget restored(nullptr);
    // Too large a state does not make the call fail; the widget drops it and goes on without one,
    // so the result alone does not tell the caller.
    ASSERT_TRUE(restored.DeSerializeFrom(stream));
    Serialization::CMemDataObject saved;
    EXPECT_TRUE(restored.SerializeTo(saved));
    CModelState state;
    ASSERT_TRUE(saved.ReadAttribute("state", state));
    // The same sum the widget must come to, nested values included; the message below has to name
    // it exactly.
    const std::size_t held = static_cast<std::size_t>(c.params + c.strings + c.groups * (1 + c.perGroup));
    // All or nothing: a state over the limit is not cut down to its first 65536 values.
    EXPECT_EQ(state.GetValueCount(), c.restored ? held : 0);
    EXPECT_EQ(diagnostics.Count("Skin state not restored: it holds " + std::to_string(held) +
                                " values, more than the 65536 a skin's state may hold"),
              c.restored ? 0 : 1);
  }
}

TEST_F(GUISkinWidgetTest, ADirtyModelFromAnotherThreadReachesTheViewThreadOnlyWhileTheWidgetLives) {
  const std::string path = WriteSkin("t.xml", "<SKIN><WIDGET/></SKIN>");
  auto raiseDirtyFromAnotherThread = [](CGUISkinWidget& widget) {
    auto& dirty = dynamic_cast<Core::INotify&>(widget.GetSkinUI().GetModel().GetDirtyEvent());
    // Joined at once, so the event has been raised and its handlers have returned when the caller
    // goes on; only a notification posted to the view's thread can still be waiting.
    std::thread([&dirty] { dirty.Notify(); }).join();
  };
  {
    CGUISkinWidget widget(nullptr);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(OpenView(widget));
    CEventRecorder events;
    events.Listen(widget.GetUserChangesEvent(), "changes");
    raiseDirtyFromAnotherThread(widget);
    EXPECT_TRUE(events.log.empty()) << "posted, not raised on the other thread";
    // The change becomes visible only when this thread serves its run loop, so listeners are
    // called on the view's thread.
    ServeRunLoop();
    EXPECT_EQ(events.log, std::vector<std::string>{"changes"});
    events.StopAll();
  }
  // Held by pointer so that the widget can be destroyed between the posting of the notification
  // and its delivery.
  auto widget = std::make_unique<CGUISkinWidget>(nullptr);
  ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(OpenView(*widget));
  raiseDirtyFromAnotherThread(*widget);
  widget.reset();
  ServeRunLoop();  // the posted notification finds the widget gone
}

}  // namespace
}  // namespace Omber::AppEngine
