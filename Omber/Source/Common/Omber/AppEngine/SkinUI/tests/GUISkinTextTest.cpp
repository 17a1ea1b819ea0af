/*
 * Checks how a skin's text and font attributes turn into fonts, text widgets and messages. The
 * first tests drive an element handler through CHarness, where a lambda runs at the start of each
 * TEST element in the full pass and copies out what the checks need. The others write a skin file
 * to a temporary folder, load it with CGUISkinWidget and look at the widgets made or at the
 * message box texts caught by CBoxes. A CBoxes has to exist before the load, since its constructor
 * installs the presenter that receives those texts.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/DataModel/GUIWidgets/StringViewers.h>
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/System/tests/support/EndsWithin.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <sys/stat.h>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Testing::CBoxes;
using Testing::CHarness;

// The height of the current font inside the innermost "TEST" element.
struct CFontCase {
  char const* content;
  // Applied to the skin data before parsing, so it multiplies the size in the markup: 12 at zoom
  // 2.0 gives a height of 24.
  double zoom;
  int height;
  char const* warning;  // "" for none
};

TEST(GUISkinTextTest, FontSizesAreAbsoluteRelativeOrIncrements) {
  // Nested rows start from the outer 12: "150%" gives 18, "+2" gives 14, and "-20" stops at 0
  // instead of reaching -8. A size that is no number leaves the inherited 12 and logs no warning.
  // The character mode warns only in the last row, where an increment is applied to an outer size
  // set without that mode.
  const CFontCase cases[] = {
      {"<TEST font_size=\"12\"/>", 2.0, 24, ""},
      {"<TEST font_height=\"12\" scaling=\"1.5\"/>", 1.0, 18, ""},
      {"<TEST font_size=\"12\"><TEST font_size=\"150%\"/></TEST>", 1.0, 18, ""},
      {"<TEST font_size=\"12\"><TEST font_size=\"+2\"/></TEST>", 1.0, 14, ""},
      {"<TEST font_size=\"12\"><TEST font_size=\"-20\"/></TEST>", 1.0, 0, ""},
      {"<TEST font_size=\"12\"><TEST font_size=\"big\"/></TEST>", 1.0, 12, ""},
      {"<TEST font_size=\"12\" font_size_mode=\"character\"/>", 1.0, 12, ""},
      {"<TEST font_size=\"12\"><TEST font_size=\"+1\" font_size_mode=\"character\"/></TEST>", 1.0, 13,
       "TEST font_size=+1: mixing font size modes may result in unexpected font size"},
  };
  for (CFontCase const& c : cases) {
    SCOPED_TRACE(c.content);
    // A new harness for each row keeps log messages and font state of one row out of the next.
    CHarness harness;
    harness.data.SetZoomFactor(c.zoom);
    // No row expects -1, so a lambda that never ran would show as a wrong height.
    int height = -1;
    ASSERT_TRUE(
        harness.Build(c.content, [&](CSkinUIElementsHandler& h, Containers::IConstNamedAttributes const& a) {
          h.UpdateDefaultTextStacks(a, false);
          // Overwritten at every TEST start. The outer element starts before the inner one, so the
          // innermost height is what remains.
          height = h.GetCurrentFont().description().GetHeight();
          return true;
        }));
    EXPECT_EQ(height, c.height);
    std::string warnings;
    for (auto const& message : harness.log.GetMessages())
      if (message.type == Core::IMessageLog::kWarning) warnings += message.text.GetChar();
    // The empty case needs an exact comparison, because searching for an empty string succeeds in
    // any text.
    if (*c.warning == '\0') {
      EXPECT_EQ(warnings, "");
    } else {
      EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    }
  }
}

TEST(GUISkinTextTest, FontStylesAndTheTextFormat) {
  CHarness harness;
  // The results are kept out here because the text widget lives only inside the lambda, while most
  // checks run after the parse.
  Graphics::CTextFormat format;
  bool bold = false, italic = false, underlined = false;
  ASSERT_TRUE(
      harness.Build("<TEST font_weight=\"bold\" font_style=\"italic\" text_decoration=\"underline\" "
                    "multiline=\"true\" word_break=\"true\" text_h_align=\"right\" text_v_align=\"top\" "
                    "font_escapement=\"90\" text_color=\"#102030\"/>",
                    [&](CSkinUIElementsHandler& h, Containers::IConstNamedAttributes const& a) {
                      // Takes the element's font attributes into the current font, so it has to
                      // come before the font is read.
                      h.UpdateDefaultTextStacks(a, false);
                      Graphics::IFontDescription const& d = h.GetCurrentFont().description();
                      bold = d.GetWeight() == 700;
                      italic = d.IsItalic();
                      underlined = d.IsUnderlined();
                      GUI::LightWidgets::CTextLightWidget text(true, false);
                      h.SetupTextDrawer(text.textDrawer, a);
                      format = text.textDrawer.GetFormat();
                      EXPECT_EQ(text.textDrawer.GetColor(), Core::CColor(0x10, 0x20, 0x30));
                      return true;
                    }));
  EXPECT_TRUE(bold);
  EXPECT_TRUE(italic);
  EXPECT_TRUE(underlined);
  // An exact comparison: word break is the only flag set, although the element also has
  // multiline="true".
  EXPECT_EQ(format.flags, Graphics::CTextFormat::kWordBreak);
  EXPECT_EQ(format.horizontalAlignment, Graphics::CTextFormat::kAlignRight);
  EXPECT_EQ(format.verticalAlignment, Graphics::CTextFormat::kAlignTop);
  EXPECT_EQ(format.rotation, 90.0);
}

TEST(GUISkinTextTest, TheEditBoxFontIsTheSystemFontAtTheScaleOfItsFirstUse) {
  CHarness harness;
  harness.data.SetZoomFactor(2.0);
  // Zero marks that no height has been stored yet: the first TEST fills first, and the second,
  // finding it nonzero, fills later.
  int first = 0, later = 0;
  ASSERT_TRUE(harness.Build("<TEST/><TEST scaling=\"3\"/>",
                            [&](CSkinUIElementsHandler& h, Containers::IConstNamedAttributes const& a) {
                              h.UpdateDefaultTextStacks(a, false);
                              (first == 0 ? first : later) = h.GetTextEditFontDesc().GetHeight();
                              return true;
                            }));
  // The first TEST has no scaling of its own, so only the zoom of 2.0 counts: a system height of
  // 13 would give 26.
  EXPECT_EQ(first, Core::RoundDoubleToInt(Graphics::GetSystemFontDescription().GetHeight() * 2.0));
  // The second TEST asks for scaling 3, yet the height fixed at the first use is returned again.
  EXPECT_EQ(later, first);
}

class GUISkinTextWidgetTest : public ::testing::Test {
 protected:
  // Replaces a file of the same name, so loops can reuse "t.xml". The stream is a temporary that
  // closes at the end of its statement, so the text is on disk before the path is returned.
  std::string Write(std::string const& name, std::string const& text) {
    const std::string path = folder_ / name;
    std::ofstream(path) << text;
    return path;
  }
  System::Testing::CTempFolder folder_;
};

TEST_F(GUISkinTextWidgetTest, TextsTakeTheirValueOrTheirStringAndTheGivenSize) {
  CGUISkinWidget widget(nullptr);
  // The second TEXT names "s" before the STRING element that defines it, so the load also has to
  // resolve a forward reference.
  const std::string path =
      Write("t.xml",
            "<SKIN><TEXT value=\"Hello\"/><TEXT string_id=\"s\" height=\"40\"/>"
            "<TEXT value=\"x\" width=\"30\" height=\"12\"/><STRING id=\"s\" default=\"Hi\"/>"
            "<TEXT_FIELD string_id=\"s\" width=\"50\" height=\"10\"/>"
            "<TEXT_EDIT_BOX string_id=\"s\" width=\"80\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  std::vector<GUI::ILightWidget*> const& widgets = widget.GetSkinData().GetLightWidgets();
  // Three TEXT elements and the TEXT_FIELD, in document order. STRING makes no light widget, and
  // the edit box is in the separate list of GUI widgets. The assertion guards the indexing below.
  ASSERT_EQ(widgets.size(), 4u);
  auto* hello = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(widgets[0]);
  ASSERT_NE(hello, nullptr);
  EXPECT_STREQ(hello->text.GetValue(), "Hello");
  // With no width or height given, the size comes from the text and depends on the font, so only
  // its being positive is checked.
  const Core::C2DSize natural = hello->GetGraphics().GetSize();
  EXPECT_GT(natural.width, 0);
  EXPECT_GT(natural.height, 0);
  auto* bound = dynamic_cast<DataModel::GUIWidgets::CGUIStringViewer*>(widgets[1]);
  ASSERT_NE(bound, nullptr);
  EXPECT_STREQ(bound->GetStringViewer().GetValue(), "Hi");
  EXPECT_EQ(bound->GetGraphics().GetSize().height, 40);
  // The extra parentheses keep the macro from splitting the braced size at its comma.
  EXPECT_EQ(widgets[2]->GetGraphics().GetSize(), (Core::C2DSize{30, 12}));

  auto* field = dynamic_cast<DataModel::GUIWidgets::CGUIStringEditableViewer*>(widgets[3]);
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(field->GetStringControl().GetValue(), "Hi");
  EXPECT_EQ(field->GetGraphics().GetSize(), (Core::C2DSize{50, 10}));
  ASSERT_EQ(widget.GetSkinData().GetGUIWidgets().size(), 1u);
  auto* box =
      dynamic_cast<DataModel::GUIWidgets::CGUISysStringEditBox*>(widget.GetSkinData().GetGUIWidgets()[0]);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetStringControl().GetValue(), "Hi");
  // Editing is a gesture of the user on the skin.
  box->GetStringControl().BeginCapture();
  EXPECT_TRUE(widget.GetSkinData().IsCapturing());
  box->GetStringControl().EndCapture();
  field->GetStringControl().BeginCapture();
  EXPECT_TRUE(widget.GetSkinData().IsCapturing());
  field->GetStringControl().EndCapture();
  // Both captures have been ended by now, so one left open by either control would show here.
  EXPECT_FALSE(widget.GetSkinData().IsCapturing());
}

TEST_F(GUISkinTextWidgetTest, AStringOfTheWrongKindFailsTheLoad) {
  struct Case {
    char const* element;
    char const* error;
  };
  // The first id names an object that exists but is no string, the second names nothing at all,
  // and each has its own message.
  const Case cases[] = {
      {"<TEXT_FIELD string_id=\"window.loaded\"/>",
       "window.loaded: Unknown string identifier (wrong object type)."},
      {"<TEXT string_id=\"nothing\"/>", "nothing: Unknown identifier (object does not exist)."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    // Declared before the widget, so it is destroyed after it and still receives anything shown
    // while the widget goes away.
    CBoxes boxes;
    CGUISkinWidget widget(nullptr);
    const std::string path = Write("t.xml", std::string("<SKIN>") + c.element + "</SKIN>");
    EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0));
    const std::size_t error = boxes.texts.find(c.error);
    ASSERT_NE(error, std::string::npos) << boxes.texts;
    // The search starts where the specific error was found, so the general failure line must come
    // after it.
    EXPECT_NE(boxes.texts.find("Fatal error: skin loading failed", error), std::string::npos) << boxes.texts;
  }
}

// Whether fontconfig's application fonts hold a face from `path`.
bool IsApplicationFont(std::string const& path) {
  // A null configuration means fontconfig's current one. The set can be null when no application
  // font was added, which the loop condition covers. The set and the file names in it belong to
  // fontconfig and must not be freed here.
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    // Paths are compared as plain text, so the argument must be spelled as it was when the font
    // was added.
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        path == reinterpret_cast<char*>(file))
      return true;
  }
  return false;
}

TEST_F(GUISkinTextWidgetTest, AFontStaysLoadedWhileOneSkinUsesIt) {
  // The copy puts the font inside the skin's own folder, where LOAD_FONT may read it, and gives it
  // a path that no installed font shares.
  const std::string font = folder_ / "skin-font.ttf";
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font);
  const std::string path = Write("t.xml", "<SKIN><LOAD_FONT file=\"skin-font.ttf\"/></SKIN>");
  auto first = std::make_unique<CGUISkinWidget>(nullptr);
  auto second = std::make_unique<CGUISkinWidget>(nullptr);
  ASSERT_TRUE(first->LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(second->LoadSkin(path.c_str(), 1.0));
  EXPECT_TRUE(IsApplicationFont(font));
  first->UnLoadSkin();
  // The second widget still uses the font, so unloading the first must not remove it. Only the
  // last unload does.
  EXPECT_TRUE(IsApplicationFont(font));
  second->UnLoadSkin();
  EXPECT_FALSE(IsApplicationFont(font));
}

TEST_F(GUISkinTextWidgetTest, LoadFontErrors) {
  struct Case {
    char const* element;
    bool loads;
    char const* error;
  };
  // Only the value "true" lets a missing font pass; "1" counts as not set, and the load fails.
  const Case cases[] = {
      {"<LOAD_FONT/>", false, "Cannot load font. \"file\" attribute missing."},
      {"<LOAD_FONT file=\"missing.ttf\"/>", false, "Could not load font "},
      {"<LOAD_FONT file=\"missing.ttf\" ignore_missing=\"1\"/>", false, "Could not load font "},
      {"<LOAD_FONT file=\"missing.ttf\" ignore_missing=\"true\"/>", true, ""},
      // Outside the skin's folders: as missing.
      {"<LOAD_FONT file=\"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"/>", false,
       "Could not load font "},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    CBoxes boxes;
    CGUISkinWidget widget(nullptr);
    const std::string path = Write("t.xml", std::string("<SKIN>") + c.element + "</SKIN>");
    EXPECT_EQ(widget.LoadSkin(path.c_str(), 1.0), c.loads);
    // An empty expected text is found in any string, so the row that loads is judged by its result
    // alone.
    EXPECT_NE(boxes.texts.find(c.error), std::string::npos) << boxes.texts;
  }
}

// A font or cursor file is opened once through the skin's folders: a FIFO without a writer and a
// link to an endless device are refused at once, each said with its reason, and the skin loads on.
TEST_F(GUISkinTextWidgetTest, AFontOrCursorThatIsNoRegularFileIsRefusedAtOnceAndSaid) {
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // the load.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.ttf").c_str(), 0600), 0);
  // The link itself lies in the skin's folder and only its target is outside, so checking the name
  // alone would let it through. Reading the device would never reach an end.
  std::filesystem::create_symlink("/dev/zero", folder_ / "zero.ttf");
  struct Case {
    char const* element;
    std::string said;
  };
  // Font messages give the full path and the reason, while cursor messages give only the reason.
  const Case cases[] = {
      {"<LOAD_FONT file=\"fifo.ttf\"/>",
       "Could not load font " + (folder_ / "fifo.ttf") + ": it is not a regular file"},
      {"<LOAD_FONT file=\"zero.ttf\"/>",
       "Could not load font " + (folder_ / "zero.ttf") + ": a link leads out of the allowed folders"},
      {"<WIDGET width=\"10\" height=\"10\" cursor=\"fifo.ttf\"/>",
       "could not load cursor. Using default cursor instead. The file is refused: it is not a regular file."},
      {"<WIDGET width=\"10\" height=\"10\" cursor=\"zero.ttf\"/>",
       "could not load cursor. Using default cursor instead. The file is refused: a link leads out of the "
       "allowed folders."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    CBoxes boxes;
    CGUISkinWidget widget(nullptr);
    const std::string path = Write("t.xml", std::string("<SKIN>") + c.element + "</SKIN>");
    // The time limit makes a blocked open or an endless read count as a failure. Beyond that, only
    // the text shown is judged, not the result of the load.
    System::Testing::EndsWithin(std::chrono::seconds(20), "the skin load",
                                [&] { widget.LoadSkin(path.c_str(), 1.0); });
    EXPECT_NE(boxes.texts.find(c.said), std::string::npos) << boxes.texts;
  }
}

}  // namespace
}  // namespace Omber::AppEngine
