/*
 * Drives light widgets built from small skins and checks what their attributes do and which values
 * and events they publish in the skin's object model. Each fixture test writes a skin to a
 * temporary file, loads it without opening a native view, and calls the widget's input handlers
 * directly with hand-made events. Results are read back by id from the model, which holds an
 * optional object only when the skin refers to its id. The remaining tests check the name lookups
 * and the drag image of a native widget.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidgetAttributes.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidgetEvents.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::Testing::CEventRecorder;
using Testing::CBoxes;
using Testing::CEvent;
using Testing::CMouse;

// A wheel event that carries only its delta; no modifier key is ever held.
class CWheel : public virtual GUI::IMouseWheelEvent, public CEvent {
 public:
  explicit CWheel(int delta) : delta_(delta) {}
  int GetDelta() const override { return delta_; }
  bool IsKeyDown(GUI::Keys::EVirtualModifierKey) const override { return false; }

 private:
  int delta_;
};

class CKey : public virtual GUI::IKeyEvent, public CEvent {
 public:
  // A character is passed only with kCharacter; the other keys in the tests pass 0, which the
  // getters below do not hand out.
  CKey(GUI::Keys::EVirtualKey key, char character, int repetitions = 1)
      : key_(key), text_{character, 0}, repetitions_(repetitions) {}
  GUI::Keys::EVirtualKey GetVirtualKey() const override { return key_; }
  // For a key that is no character this answers -1 and GetUniChar answers null, so a handler has
  // to look at the virtual key before it uses the text.
  char GetChar() const override { return key_ == GUI::Keys::kCharacter ? text_[0] : -1; }
  char const* GetUniChar() const override { return key_ == GUI::Keys::kCharacter ? text_ : nullptr; }
  bool IsKeyDown(GUI::Keys::EVirtualModifierKey) const override { return false; }
  int GetRepetitionCount() const override { return repetitions_; }

 private:
  GUI::Keys::EVirtualKey key_;
  // The character and its terminating zero, so that GetUniChar can return a C string that lives as
  // long as the event.
  char text_[2];
  int repetitions_;
};

class GUISkinWidgetAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host_.Create(static_cast<objc_object*>(nullptr))); }
  void TearDown() override { host_.Destroy(); }

  // Loads <SKIN>content</SKIN>; `refers` lists further ids the skin refers to.
  bool Load(CGUISkinWidget& widget, std::string const& content, std::string const& refers,
            double zoom = 1.0) {
    std::string text = "<SKIN>" + content;
    // A reference is enough to have an object published; without it Find would return null for
    // most of the ids the tests ask for.
    if (!refers.empty()) text += "<REQUIRED_OBJECTS object_ids=\"" + refers + "\"/>";
    text += "</SKIN>";
    const std::string path = folder_ / "t.xml";
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before LoadSkin reads it.
    std::ofstream(path) << text;
    return widget.LoadSkin(path.c_str(), zoom);
  }

  // Looks an object up by id and casts it through the runtime type id. The result is null both
  // when the id is not published and when the object does not offer T, so callers test it before
  // use or rely on the id being referred to.
  template <class T>
  static T* Find(CGUISkinWidget& widget, char const* id) {
    Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
  }
  static double Value(CGUISkinWidget& widget, char const* id) {
    auto* param = Find<DataModel::IConstCaptureParam>(widget, id);
    EXPECT_NE(param, nullptr) << id;
    // The missing object is already recorded as a failure above; -1 lets the test go on without
    // touching a null pointer.
    return param != nullptr ? param->GetValue() : -1.0;
  }

  System::Testing::CTempFolder folder_;
  GUI::CFrameWindow host_;
};

TEST_F(GUISkinWidgetAttributesTest, PublishesMouseInputInSkinUnits) {
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(Load(widget, "<WIDGET id=\"w\" width=\"100\" height=\"50\"/>",
                   "w.mouse_position.x;w.mouse_position.y;w.mouse_down;w.mouse_over;w.mouse_wheel_down",
                   2.0));
  GUI::ILightWidget& light = *widget.GetSkinData().GetLightWidgets().front();
  GUI::IMouseTarget& mouse = light.GetMouseEventsHandler();
  CEventRecorder events;
  // Three separate events write into one log, so the log shows their order as well as their
  // number.
  events.Listen(*Find<Core::IEventProvider>(widget, "w.mouse_wheel_down"), "down");
  events.Listen(Find<DataModel::IConstCaptureParam>(widget, "w.mouse_position.x")->GetValueChangedEvent(),
                "x");
  events.Listen(Find<DataModel::IConstCaptureParam>(widget, "w.mouse_position.y")->GetValueChangedEvent(),
                "y");

  // The skin is loaded at zoom 2, so pixel (50, 20) has to be published as (50 / 2, 20 / 2) = (25,
  // 10) in skin units.
  mouse.OnMouseEnter(CMouse({50, 20}, 0));
  EXPECT_EQ(Value(widget, "w.mouse_over"), 1.0);
  mouse.OnMouseMove(CMouse({50, 20}, 0));
  EXPECT_EQ(Value(widget, "w.mouse_position.x"), 25.0);
  EXPECT_EQ(Value(widget, "w.mouse_position.y"), 10.0);
  // A vertical move signals only the vertical position.
  mouse.OnMouseMove(CMouse({50, 30}, 0));
  // The first move changes both positions and gives "x", "y"; the second goes from y = 20 to y =
  // 30 at the same x and adds a single "y".
  EXPECT_EQ(events.log, (std::vector<std::string>{"x", "y", "y"}));

  // The published number is the button state the event carries, not the button the handler is
  // named after: 5 after this press, and 1 after the release of the other button below.
  mouse.OnLButtonDown(CMouse({50, 30}, 5));
  EXPECT_EQ(Value(widget, "w.mouse_down"), 5.0);
  mouse.OnRButtonUp(CMouse({50, 30}, 1));
  EXPECT_EQ(Value(widget, "w.mouse_down"), 1.0);
  // Leaving without the capture forgets the buttons.
  mouse.OnMouseLeave(CEvent());
  EXPECT_EQ(Value(widget, "w.mouse_down"), 0.0);
  EXPECT_EQ(Value(widget, "w.mouse_over"), 0.0);

  events.log.clear();
  // A negative delta signals the wheel-down event once per step, so -3 gives three entries; the
  // positive delta that follows adds none.
  mouse.OnMouseWheel(CWheel(-3));
  mouse.OnMouseWheel(CWheel(2));
  EXPECT_EQ(events.log, (std::vector<std::string>{"down", "down", "down"}));
  // Listening stops while the widget that owns the events still exists.
  events.StopAll();
}

TEST_F(GUISkinWidgetAttributesTest, KeyEventsFollowTheHandledKeys) {
  struct Case {
    char const* handled;  // null: no attribute
    GUI::Keys::EVirtualKey key;
    char character;
    int repetitions;
    std::vector<std::string> events;
    double code;
  };
  using GUI::Keys::kCharacter;
  using GUI::Keys::kEnter;
  using GUI::Keys::kSpace;
  // The code stays at 38 when no listed key arrives. Names and characters are separated by
  // semicolons, and characters are compared with their case, so "A" is not "a". With "all", four
  // repetitions signal the key four times but the code only once, since its value changes just
  // once.
  const Case cases[] = {
      {"Enter;a", kEnter, 0, 1, {"code", "key"}, 1.0},
      {"Enter;a", kCharacter, 'a', 1, {"code", "characters", "key"}, 0.0},
      {"Enter;a", kCharacter, 'A', 1, {}, 38.0},
      {"Enter;a", kSpace, 0, 1, {}, 38.0},
      {nullptr, kEnter, 0, 1, {}, 38.0},
      {"all", kSpace, 0, 4, {"code", "key", "key", "key", "key"}, 2.0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.handled != nullptr ? c.handled : "(none)") + " " + std::to_string(c.key) +
                 " " + c.character);
    CGUISkinWidget widget(nullptr);
    const std::string handled =
        c.handled != nullptr ? std::string(" handled_keys=\"") + c.handled + "\"" : "";
    ASSERT_TRUE(Load(widget, "<WIDGET id=\"w\" width=\"10\" height=\"10\"" + handled + "/>",
                     "w.key_pressed;w.key_pressed.characters"));
    GUI::ILightWidget& light = *widget.GetSkinData().GetLightWidgets().front();
    CEventRecorder events;
    events.Listen(*Find<Core::IEventProvider>(widget, "w.key_pressed"), "key");
    // The key code is there although nothing refers to it.
    auto* code = Find<DataModel::IConstCaptureParam>(widget, "w.key_pressed.key");
    ASSERT_NE(code, nullptr);
    events.Listen(code->GetValueChangedEvent(), "code");
    events.Listen(
        Find<DataModel::IConstCaptureString>(widget, "w.key_pressed.characters")->GetValueChangedEvent(),
        "characters");
    const CKey key(c.key, c.character, c.repetitions);
    // The toolkit delivers a key only to a widget that claims it.
    if (light.GetKeyboardEventsHandler().IsHandledKey(key)) light.GetKeyboardEventsHandler().OnKeyDown(key);
    // The order matters to a skin: code and characters are already up to date when the key event
    // itself is raised.
    EXPECT_EQ(events.log, c.events);
    EXPECT_EQ(code->GetValue(), c.code);
    events.StopAll();
  }
}

TEST_F(GUISkinWidgetAttributesTest, CursorsBlendModesOpacityAndVisibility) {
  struct Case {
    char const* attributes;
    char const* warning;  // "" for none
    Graphics::BlendMode blend;
    float opacity;
    bool shown;
    bool cursor;
  };
  // Names are matched exactly: "system::Hand", "XOR" and "FALSE" fall back to the default cursor,
  // the normal blend mode and a shown widget. Opacity is a fraction or a percentage held between 0
  // and 1, so 150% gives 1 and -1 gives 0, while text that is no number gives 1. Only the cursor
  // cases expect a warning.
  const Case cases[] = {
      {"cursor=\"system::hand\"", "", Graphics::kDrawOpOver, 1.0f, true, true},
      {"cursor=\"system::Hand\"", "'Hand': unknown system cursor. Using default cursor instead.",
       Graphics::kDrawOpOver, 1.0f, true, false},
      {"cursor=\"arrow.cur\"", "arrow.cur': could not load cursor. Using default cursor instead.",
       Graphics::kDrawOpOver, 1.0f, true, false},
      {"blend_mode=\"xor\" opacity=\"50%\"", "", Graphics::kDrawOpXor, 0.5f, true, false},
      {"blend_mode=\"XOR\" opacity=\"150%\" visible=\"FALSE\"", "", Graphics::kDrawOpOver, 1.0f, true, false},
      {"blend_mode=\"multiply\" opacity=\"-1\" visible=\"false\"", "", Graphics::kDrawOpMultiply, 0.0f, false,
       false},
      {"opacity=\"half\"", "", Graphics::kDrawOpOver, 1.0f, true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.attributes);
    // Created before the load, because the warnings are shown while the skin is being loaded.
    CBoxes boxes;
    CGUISkinWidget widget(nullptr);
    // The load succeeds in each case: an attribute value that is not understood costs the widget
    // its setting, not the skin.
    ASSERT_TRUE(Load(widget, std::string("<WIDGET width=\"10\" height=\"10\" ") + c.attributes + "/>", ""));
    GUI::ILightWidget& light = *widget.GetSkinData().GetLightWidgets().front();
    if (*c.warning != '\0') {
      EXPECT_NE(boxes.texts.find(c.warning), std::string::npos) << boxes.texts;
    } else {
      // Only the cursor warnings are ruled out here; the cases do not claim that the box text is
      // empty.
      EXPECT_EQ(boxes.texts.find("cursor"), std::string::npos) << boxes.texts;
    }
    EXPECT_EQ(light.GetBlendMode(), c.blend);
    EXPECT_FLOAT_EQ(light.GetOpacity(), c.opacity);
    EXPECT_EQ(light.GetShow(), c.shown);
    EXPECT_EQ(light.GetCursor() != nullptr, c.cursor);
  }
}

TEST_F(GUISkinWidgetAttributesTest, PublishesFocusOpacityAndEnabledState) {
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(Load(widget, "<WIDGET id=\"w\" width=\"10\" height=\"10\" opacity=\"0.25\" enabled=\"false\"/>",
                   "w.opacity;w.enabled;w.focus"));
  GUI::ILightWidget& light = *widget.GetSkinData().GetLightWidgets().front();
  auto* opacity = Find<DataModel::ICaptureParam>(widget, "w.opacity");
  ASSERT_NE(opacity, nullptr);
  // The attribute's value becomes the parameter's default, so resetting the parameter leads back
  // to what the skin asked for.
  EXPECT_DOUBLE_EQ(opacity->GetInfo().GetDefault(), 0.25);
  // Writing the published parameter changes the widget itself; the enabled state below works the
  // same way, with 1 for enabled.
  opacity->SetValue(0.75);
  EXPECT_FLOAT_EQ(light.GetOpacity(), 0.75f);
  auto* enabled = Find<DataModel::ICaptureParam>(widget, "w.enabled");
  ASSERT_NE(enabled, nullptr);
  EXPECT_FALSE(light.IsEnabled());
  enabled->SetValue(1.0);
  EXPECT_TRUE(light.IsEnabled());
  EXPECT_NE(Find<DataModel::ICaptureParam>(widget, "w.focus"), nullptr);
}

TEST(GUISkinWidgetAttributeNamesTest, BlendModesCursorsAndDragOperations) {
  EXPECT_EQ(GetBlendMode("clear"), Graphics::kDrawOpClear);
  EXPECT_EQ(GetBlendMode("value"), Graphics::kDrawOpLuminosity);
  EXPECT_EQ(GetBlendMode("plus"), Graphics::kDrawOpAdd);
  EXPECT_EQ(GetBlendMode(nullptr), Graphics::kDrawOpOver);
  EXPECT_EQ(GetBlendMode("saturate"), Graphics::kDrawOpOver);
  // Starts at another cursor than the ones looked up, so a lookup that succeeds without writing
  // its result is noticed.
  GUI::Cursors::ESystemCursor cursor = GUI::Cursors::kNormal;
  // Cursor names are compared with their case: "Ibeam" is known, while "ibeam" below is not.
  EXPECT_TRUE(GetSystemCursor("Ibeam", cursor));
  EXPECT_EQ(cursor, GUI::Cursors::kIBeam);
  EXPECT_TRUE(GetSystemCursor("open_hand", cursor));
  EXPECT_EQ(cursor, GUI::Cursors::kOpenHand);
  EXPECT_FALSE(GetSystemCursor("ibeam", cursor));
  // Drag operations ignore case and combine as bits, so a repeated name adds nothing: copy and
  // link give 5, move and copy give 3 however often move is named. Unknown names and null add no
  // bit and leave 0.
  EXPECT_EQ(GetDragOperations("Copy;LINK"), 5);
  EXPECT_EQ(GetDragOperations("move;copy;move"), 3);
  EXPECT_EQ(GetDragOperations("drag;drop"), 0);
  EXPECT_EQ(GetDragOperations(nullptr), 0);
}

}  // namespace
}  // namespace Omber::AppEngine

namespace Omber::AppEngine {
namespace {

TEST_F(GUISkinWidgetAttributesTest, SkinsCanUseTheStockActions) {
  CGUISkinWidget widget(nullptr);
  ASSERT_TRUE(Load(widget,
                   "<PARAM id=\"gain\"/><ACTION type=\"SaveObject\" id=\"save\" object_id=\"gain\" "
                   "file_path=\"gain.xml\"/>",
                   "save"));
  // The action only has to exist; it is not executed, so nothing is saved.
  EXPECT_NE(Find<DataModel::Objects::IConstAction>(widget, "save"), nullptr);
}

}  // namespace
}  // namespace Omber::AppEngine

namespace Omber::AppEngine {
namespace {

TEST_F(GUISkinWidgetAttributesTest, TheDragImageOfANativeWidgetIsTheWidget) {
  GUI::IWidget& native = *host_.GetContentWidget();
  CRecursiveWidgetGraphics image(native);
  // The size is set on the image and read from the native widget, which shows that the image
  // passes it on instead of keeping a size of its own.
  image.SetSize(Core::C2DSize{30, 20});
  EXPECT_EQ(native.GetSize(), (Core::C2DSize{30, 20}));
  EXPECT_EQ(image.GetSize(), native.GetSize());
  EXPECT_EQ(image.IsTransparent(), native.IsTransparent());
  // Without children the drawer gets the widget's opacity, and the caller keeps its own.
  EXPECT_FALSE(image.HandleOpacity(0.5));
}

}  // namespace
}  // namespace Omber::AppEngine
