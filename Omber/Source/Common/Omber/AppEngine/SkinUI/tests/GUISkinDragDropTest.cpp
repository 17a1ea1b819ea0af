// Drag sources and drop targets of skin widgets: values dragged between two
// widgets of a shown skin through the AppKit dragging session (null backend,
// the test moves and ends the drag), and files dropped on a target.
#include <Omber/AppEngine/GUIActions/GUIActionsObjectFile.h>
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/System/Clipboard.h>
#include <Omber/System/ClipboardSystemTypes.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/NSDragging.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::Testing::CEventRecorder;

SEL Sel(char const* name) {
  return sel_registerName(name);
}

using Testing::CBoxes;

// Hosts skin widgets in a real frame window so that mouse events travel through AppKit's dispatch.
// Widgets are locals of the test bodies and are therefore destroyed before TearDown destroys the
// host.
class GUISkinDragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Create(static_cast<objc_object*>(nullptr)));
    host_.SetSize(Core::C2DSize(300, 200));
  }
  void TearDown() override {
    // The dragging session and the pressed buttons are kept outside the fixture, so a test that
    // stopped halfway would pass them on to the next one. The drag is ended without a drop, and
    // while the host window still exists.
    if (pf::appkit::IsDragging()) pf::appkit::EndDrag(false);
    pf::appkit::SetPressedMouseButtons(0);
    host_.Destroy();
  }

  bool Load(CGUISkinWidget& widget, std::string const& content) {
    // Each call overwrites the same file. The temporary stream is destroyed at the end of its
    // statement, which flushes and closes the file before LoadSkin reads it. The zoom of 1.0 keeps
    // skin units equal to the coordinates used in the tests.
    const std::string path = folder_ / "t.xml";
    std::ofstream(path) << "<SKIN>" << content << "</SKIN>";
    return widget.LoadSkin(path.c_str(), 1.0);
  }
  bool Open(CGUISkinWidget& widget) { return widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()); }

  // Gives null both for an unknown id and for an object that does not offer T. The static_cast is
  // valid because CastTo is asked for the type id of that same T.
  template <class T>
  static T* Find(CGUISkinWidget& widget, char const* id) {
    Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
  }

  // A point of the skin (its view's coordinates) in the host window's.
  static NSPoint InWindow(CGUISkinWidget& widget, Core::C2DPoint point) {
    // Two conversions are needed: from skin coordinates to those of the NSView, then from the view
    // to its window. A nil view in convertPoint:toView: stands for the window.
    id view = widget.GetOSRef();
    NSPoint local = GUI::OSXGUIUtils::ConvertToNSViewCoordinates(view, point);
    return objc::Send<NSPoint, NSPoint, id>(view, Sel("convertPoint:toView:"), local, nullptr);
  }
  // The location must already be in window coordinates, as InWindow returns them. The created
  // event belongs to this method, which releases it once sendEvent: has returned.
  void Send(NSEventType type, NSPoint location) {
    pf::appkit::EventDescription description;
    description.type = type;
    description.locationInWindow = location;
    description.window = host_.GetOSRef();
    description.clickCount = 1;
    NSEvent* event = pf::appkit::CreateEvent(description);
    objc::Send<void, id>(host_.GetOSRef(), Sel("sendEvent:"), event);
    objc::Send<void>(event, Sel("release"));
  }
  // Presses at `from`, drags a few pixels, moves the drag to `to` with the
  // modifiers held and drops there; the operation the source heard of.
  NSDragOperation DragAndDrop(CGUISkinWidget& widget, Core::C2DPoint from, Core::C2DPoint to,
                              NSEventModifierFlags modifiers) {
    // The button state is set before the events, so that code asking AppKit for the pressed
    // buttons agrees with what the events say.
    pf::appkit::SetPressedMouseButtons(1);
    Send(NSEventTypeLeftMouseDown, InWindow(widget, from));
    // The move of 6 pixels has to be enough for the source to open a dragging session. The check
    // comes before MoveDrag, which needs a running session.
    Send(NSEventTypeLeftMouseDragged, InWindow(widget, {from.x + 6, from.y}));
    EXPECT_TRUE(pf::appkit::IsDragging());
    pf::appkit::MoveDrag(host_.GetOSRef(), InWindow(widget, to), modifiers);
    // Passing true drops at the last position. The result is kept here because the session is over
    // afterwards, and the mouse button is released only then.
    NSDragOperation const result = pf::appkit::EndDrag(true);
    pf::appkit::SetPressedMouseButtons(0);
    Send(NSEventTypeLeftMouseUp, InWindow(widget, to));
    return result;
  }

  System::Testing::CTempFolder folder_;
  GUI::CFrameWindow host_;
};

// Two widgets side by side, 40 x 40 each: "src" drags the value of "a",
// "dst" takes values into "b".
constexpr char kTwoWidgets[] =
    "<PARAM id=\"a\" min=\"0\" max=\"10\" default=\"1\"/><PARAM id=\"b\" min=\"0\" max=\"10\" default=\"0\"/>"
    "<ROW><WIDGET id=\"src\" width=\"40\" height=\"40\" background_color=\"#808080\" drag_source_ids=\"a\"/>"
    "<WIDGET id=\"dst\" width=\"40\" height=\"40\" background_color=\"#808080\" drop_target_ids=\"b\"/></ROW>"
    "<WIDGET drag_source_ids=\"src.dragging;dst.dropping;dst.drop_operation\"/>";

TEST_F(GUISkinDragDropTest, ADragCopiesOrMovesTheSourceValueIntoTheTargetInOneGesture) {
  struct Case {
    char const* name;
    NSEventModifierFlags modifiers;
    NSDragOperation operation;
    double sourceAfter;  // a move empties the source (its default)
  };
  const Case cases[] = {
      {"Option copies", NSEventModifierFlagOption, NSDragOperationCopy, 7.0},
      {"a plain drag moves", 0, NSDragOperationMove, 1.0},
  };
  // Every case loads a fresh widget, so neither values nor published states carry over from the
  // copy to the move.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CBoxes boxes;
    CGUISkinWidget widget(nullptr);
    ASSERT_TRUE(Load(widget, kTwoWidgets)) << boxes.texts;
    ASSERT_TRUE(Open(widget));
    auto* a = Find<DataModel::ICaptureParam>(widget, "a");
    auto* b = Find<DataModel::ICaptureParam>(widget, "b");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // 7 differs from both defaults, 1 for "a" and 0 for "b". A copy leaves a = 7 and b = 7, while
    // a move leaves a = 1 and b = 7, so each outcome can be told from an untouched or reset
    // parameter.
    a->SetValue(7.0);
    // A move changes two parameters, the target and the source, yet the skin must announce one
    // capture around both changes.
    CEventRecorder gestures;
    gestures.Listen(widget.GetSkinData().GetBeginCaptureEvent(), "begin");
    gestures.Listen(widget.GetSkinData().GetEndCaptureEvent(), "end");
    // Two value changes are expected: one when the drag comes over the target and one when the
    // drop ends it.
    CEventRecorder dropping;
    dropping.Listen(Find<DataModel::IConstCaptureParam>(widget, "dst.dropping")->GetValueChangedEvent(),
                    "dropping");

    // The widgets are 40 wide and stand side by side, so x = 10 lies in "src" (0 to 39) and x = 60
    // in "dst" (40 to 79).
    EXPECT_EQ(DragAndDrop(widget, {10, 10}, {60, 20}, c.modifiers), c.operation);
    EXPECT_EQ(b->GetValue(), 7.0);
    EXPECT_EQ(a->GetValue(), c.sourceAfter);
    EXPECT_EQ(gestures.log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(dropping.log, (std::vector<std::string>{"dropping", "dropping"}));
    // The published drag states must fall back to 0 once the gesture is over, or the skin would go
    // on showing a drag.
    EXPECT_EQ(Find<DataModel::IConstCaptureParam>(widget, "src.dragging")->GetValue(), 0.0);
    EXPECT_EQ(Find<DataModel::IConstCaptureParam>(widget, "dst.drop_operation")->GetValue(), 0.0);
  }
}

TEST_F(GUISkinDragDropTest, ADisabledTargetOrASourceThatAllowsNothingDropsNothing) {
  struct Case {
    char const* name;
    char const* sourceAttributes;
    char const* targetAttributes;
  };
  // The attributes are pasted directly behind a closing quote in the markup below, so each
  // non-empty string starts with a space.
  const Case cases[] = {
      {"target disabled", "", " id=\"dst\" drop_enabled=\"0\""},
      {"only link allowed", " drag_operations=\"link\"", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    CGUISkinWidget widget(nullptr);
    ASSERT_TRUE(
        Load(widget,
             std::string("<PARAM id=\"a\" max=\"10\" default=\"3\"/><PARAM id=\"b\" max=\"10\"/><ROW>") +
                 "<WIDGET width=\"40\" height=\"40\" background_color=\"#808080\" drag_source_ids=\"a\"" +
                 c.sourceAttributes +
                 "/><WIDGET width=\"40\" height=\"40\" background_color=\"#808080\" drop_target_ids=\"b\"" +
                 c.targetAttributes + "/></ROW>"));
    ASSERT_TRUE(Open(widget));
    // DragAndDrop also expects the session to start, so in both cases the drag itself begins and
    // it is the drop that comes to nothing.
    EXPECT_EQ(DragAndDrop(widget, {10, 10}, {60, 20}, 0), NSDragOperationNone);
    EXPECT_EQ(Find<DataModel::ICaptureParam>(widget, "b")->GetValue(), 0.0);
    EXPECT_EQ(Find<DataModel::ICaptureParam>(widget, "a")->GetValue(), 3.0);
    // A refused drop must not leave a capture open, since a begin without its end would keep the
    // skin capturing.
    EXPECT_FALSE(widget.GetSkinData().IsCapturing());
  }
}

TEST_F(GUISkinDragDropTest, ConnectionErrorsFailTheLoadAndNameTheId) {
  struct Case {
    char const* content;
    char const* error;
  };
  // The cases cover an id that names nothing, on either side, and an existing object that cannot
  // be written out or read in. In the last one "b" is a valid target, so only the missing name
  // string can fail the load.
  const Case cases[] = {
      {"<WIDGET drag_source_ids=\"missing\"/>", "missing: Unknown identifier (object does not exist)."},
      {"<WIDGET drop_target_ids=\"missing\"/>", "missing: Unknown identifier (object does not exist)."},
      {"<WIDGET id=\"w\"/><WIDGET drag_source_ids=\"w.mouse_wheel_up\"/>",
       "w.mouse_wheel_up: cannot use as drag source, object is not serializable."},
      {"<WIDGET id=\"w\"/><WIDGET drop_target_ids=\"w.mouse_over\"/>",
       "w.mouse_over: cannot use as drop target, object is not deserializable."},
      {"<PARAM id=\"b\"/><WIDGET drop_target_ids=\"b\" drop_file_types=\"*.wav\" "
       "dropped_file_name_string_ids=\"nowhere\"/>",
       "nowhere: Unknown identifier (object does not exist)."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.content);
    // Created before the load so that it collects the texts of the message boxes the load raises.
    CBoxes boxes;
    CGUISkinWidget widget(nullptr);
    EXPECT_FALSE(Load(widget, c.content));
    // The error is searched for as a part of the text, because the box may say more around it.
    EXPECT_NE(boxes.texts.find(c.error), std::string::npos) << boxes.texts;
  }
}

// Files dropped on a target whose object loads from object files: the file
// types filter by extension (with case), the path string is made relative
// to the first root holding the file, the name string loses folder and
// extension; what is no regular file of at most 64 MiB loads nothing.
TEST_F(GUISkinDragDropTest, ADroppedFileLoadsTheObjectAndFillsThePathAndNameStrings) {
  const std::string sounds = folder_ / "sounds";
  const std::string other = folder_ / "other";
  std::filesystem::create_directories(sounds + "/drums");
  std::filesystem::create_directories(other);
  CGUISkinWidget widget(nullptr);
  // The first root, "none", is never created and the second is "sounds". A file in "sounds/drums"
  // therefore becomes "drums/k.wav", while one in "other" lies under neither root and keeps its
  // full path.
  ASSERT_TRUE(Load(widget,
                   "<PARAM id=\"b\" min=\"0\" max=\"10\" default=\"0\"/><STRING id=\"path\"/>"
                   "<STRING id=\"name\"/><WIDGET width=\"40\" height=\"40\" background_color=\"#808080\" "
                   "drop_target_ids=\"b\" "
                   "drop_file_types=\"*.wav,*.aif\" dropped_file_path_string_ids=\"path\" "
                   "dropped_file_name_string_ids=\"name\" dropped_file_root_paths=\"" +
                       folder_ / "none" + "," + sounds + "\"/>"));
  auto* b = Find<DataModel::ICaptureParam>(widget, "b");
  ASSERT_NE(b, nullptr);
  // Object files of b holding 4.
  b->SetValue(4.0);
  const std::string saved = folder_ / "saved";
  ASSERT_TRUE(GUIActions::SaveObjectToFile(*widget.GetSkinUI().GetModel().GetObjects().FindObject("b"),
                                           saved.c_str(), "", ""));
  // Back to 0 after saving, so that a later 4 can only have come from a file.
  b->SetValue(0.0);
  // The copies have identical content, so only the name decides whether one loads: "K.WAV" holds a
  // valid object but does not match "*.wav".
  for (char const* copy : {"sounds/drums/k.wav", "sounds/K.WAV", "other/o.aif"})
    std::filesystem::copy_file(saved, folder_ / copy);
  // The pipe has an accepted extension, so it must be turned down for its file type. Opening a
  // pipe for reading normally blocks until a writer appears, which would hang the test.
  ASSERT_EQ(mkfifo((folder_ / "sounds/pipe.wav").c_str(), 0600), 0);
  { std::ofstream big(folder_ / "sounds/big.wav"); }
  // 64 << 20 is 67,108,864 bytes, and the extra one puts the file just past the limit. The stream
  // above was closed by its own block before the size is changed.
  std::filesystem::resize_file(folder_ / "sounds/big.wav", (std::uintmax_t{64} << 20) + 1);

  struct Case {
    char const* file;
    bool loads;
    std::string path, name;
  };
  const Case cases[] = {
      {"sounds/drums/k.wav", true, "drums/k.wav", "k"},
      {"sounds/K.WAV", false, "", ""},
      {"sounds/pipe.wav", false, "", ""},
      {"sounds/big.wav", false, "", ""},
      {"other/o.aif", true, folder_ / "other/o.aif", "o"},
  };
  // The target is taken straight from the light widget and called directly, so this test opens no
  // window and runs no dragging session.
  GUI::ILightWidget& light = *widget.GetSkinData().GetLightWidgets().front();
  GUI::IDragDropTarget* target = light.GetDropTargetAt({10, 10});
  ASSERT_NE(target, nullptr);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.file);
    // The same target serves all cases, so the value and both strings are cleared first. A refused
    // file must leave them like this: 0 and two empty strings.
    b->SetValue(0.0);
    Find<DataModel::ICaptureString>(widget, "path")->SetValue("");
    Find<DataModel::ICaptureString>(widget, "name")->SetValue("");
    System::CMemClipboard clipboard;
    System::ClipboardSystemTypes::WriteFilePath(clipboard, (folder_ / c.file).c_str());
    Testing::CMouse event({10, 10}, 1);
    // DragEnter comes before Drop, as in a real drag, with the same clipboard and event for both.
    target->DragEnter(clipboard, event, GUI::kDragDropCopy);
    // Drop reports the operation it carried out, so a file that loads nothing gives kDragDropNone
    // even though a copy was offered.
    EXPECT_EQ(target->Drop(clipboard, event, GUI::kDragDropCopy),
              c.loads ? GUI::kDragDropCopy : GUI::kDragDropNone);
    EXPECT_EQ(b->GetValue(), c.loads ? 4.0 : 0.0);
    EXPECT_EQ(Find<DataModel::IConstCaptureString>(widget, "path")->GetValue(), c.path);
    EXPECT_EQ(Find<DataModel::IConstCaptureString>(widget, "name")->GetValue(), c.name);
  }
}

}  // namespace
}  // namespace Omber::AppEngine
