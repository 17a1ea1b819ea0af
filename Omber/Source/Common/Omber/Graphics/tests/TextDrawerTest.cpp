#include <Omber/Core/MemoryAccount.h>
#include <Omber/Core/Value.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Graphics/DrawTextUtils.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/TextDrawer.h>
#include <Omber/Graphics/TextLayoutCharge.h>
#include <Omber/Graphics/tests/support/RecordingSurface.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Omber::Graphics {
namespace {

using Core::C2DSize;

// A drawer on a text value, drawn on a recording surface.
struct Label {
  explicit Label(char const* initial, bool autoSize = true) : text(initial), drawer(text, autoSize) {}
  // The texts written by one Draw.
  std::vector<std::string> Draw() {
    CDIBBitmap bitmap(C2DSize(300, 60), IBitmap::k32Bits);
    Testing::CRecordingSurface surface(bitmap);
    drawer.Draw(surface);
    std::vector<std::string> texts;
    for (auto const& w : surface.written) texts.push_back(w.text);
    return texts;
  }
  // The width of `text` as the drawer's font measures it.
  double Width(char const* candidate) const {
    return DrawTextUtils::GetTextExtent(candidate, &drawer.GetFont(), nullptr).size.x;
  }
  Core::TValue<char const*> text;
  CTextDrawer drawer;
};

// The layout of a text is charged to the current memory account before it is made, as a
// script's text is: a text whose layout the account refuses is neither measured nor drawn, said
// once, and the account is left refused so that the work it belongs to stops; a text it takes is
// laid out and its charge given back.
TEST(CTextDrawer, ATextWhoseLayoutTheMemoryAccountRefusesIsNotLaidOut) {
  auto const account = std::make_shared<Core::CMemoryAccount>(1 << 20);
  Core::CMemoryAccount::CScope const current(account.get());
  System::Testing::CDiagnosticRecorder diagnostics;
  std::string const longText((1 << 20) / kLayoutBytesPerTextByte + 1, 'x');
  Label label(longText.c_str());
  EXPECT_LT(label.drawer.GetSize().width, label.Width("x"));
  EXPECT_TRUE(label.Draw().empty());
  EXPECT_TRUE(account->WasRefused());
  EXPECT_EQ(diagnostics.Count("Text not shown: laying out its 26215 bytes needs 1048600 bytes of memory"), 1);
  label.text.SetValue("OK");
  EXPECT_EQ(label.drawer.GetSize(), DrawTextUtils::GetTextSize("OK", &label.drawer.GetFont(), nullptr));
  long long const held = account->GetHeld();
  EXPECT_EQ(label.Draw(), std::vector<std::string>{"OK"});
  EXPECT_EQ(account->GetHeld(), held) << "the layout's charge is given back";
}

TEST(CTextDrawer, SizesItselfToItsText) {
  Label label("OK");
  EXPECT_EQ(label.drawer.GetSize(), DrawTextUtils::GetTextSize("OK", &label.drawer.GetFont(), nullptr));
  Core::Testing::CEventRecorder recorder;
  recorder.Listen(label.drawer.GetSizeChangedEvent(), "size");
  label.text.SetValue("Cancel");
  EXPECT_EQ(label.drawer.GetSize(), DrawTextUtils::GetTextSize("Cancel", &label.drawer.GetFont(), nullptr));
  EXPECT_GT(label.drawer.GetSize().width,
            DrawTextUtils::GetTextSize("OK", &label.drawer.GetFont(), nullptr).width);
  EXPECT_EQ(recorder.Count("size"), 1);

  // Only the height follows the text once the width is the owner's.
  label.drawer.SetAutoSize(false, true);
  label.drawer.SetSize(C2DSize(40, 5));
  CFontDescription big(label.drawer.GetFont().description());
  big.SetHeight(30, IFontDescription::kCharacterHeight);
  label.drawer.SetFont(CFont(big));
  EXPECT_EQ(label.drawer.GetSize().width, 40);
  EXPECT_EQ(label.drawer.GetSize().height,
            DrawTextUtils::GetTextSize("Cancel", &label.drawer.GetFont(), nullptr).height);
  EXPECT_GT(label.drawer.GetSize().height, 30);
}

TEST(CTextDrawer, ShortensTextThatDoesNotFit) {
  Label label("Frequency", false);
  double const full = label.Width("Frequency");
  struct Case {
    CTextDrawer::EFitTextMethod method;
    int width;
    bool fits;  // the text is drawn whole
  };
  Case const cases[] = {{CTextDrawer::kFitEllipsis, static_cast<int>(full) + 2, true},
                        {CTextDrawer::kFitEllipsis, static_cast<int>(full) - 10, false},
                        {CTextDrawer::kFitTruncate, static_cast<int>(full) - 10, false},
                        {CTextDrawer::kFitAbbreviate, static_cast<int>(full) - 10, false}};
  for (Case const& c : cases) {
    label.drawer.SetFitTextMethod(c.method);
    label.drawer.SetSize(C2DSize(c.width, 20));
    std::vector<std::string> const written = label.Draw();
    ASSERT_EQ(written.size(), 1u);
    std::string const& shown = written[0];
    if (c.fits) {
      EXPECT_EQ(shown, "Frequency");
      continue;
    }
    EXPECT_NE(shown, "Frequency") << c.method;
    EXPECT_LE(std::floor(label.Width(shown.c_str()) + 0.5), c.width) << shown;
    if (c.method == CTextDrawer::kFitEllipsis) {
      EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    }
    if (c.method == CTextDrawer::kFitTruncate) {
      EXPECT_EQ(std::string("Frequency").rfind(shown, 0), 0u);
    }
  }
}

TEST(CTextDrawer, ShorteningEndsAndKeepsWholeCharacters) {
  struct Case {
    char const* text;
    CTextDrawer::EFitTextMethod method;
    int width;
    char const* shown;
  };
  Case const cases[] = {
      // Nothing fits: truncation and abbreviation end with an empty text.
      {"Wide", CTextDrawer::kFitTruncate, 0, ""},
      {"Wide words here", CTextDrawer::kFitAbbreviate, 0, ""},
      // The dots are kept even when they do not fit.
      {"Wide", CTextDrawer::kFitEllipsis, 0, "..."},
  };
  for (Case const& c : cases) {
    Label label(c.text, false);
    label.drawer.SetFitTextMethod(c.method);
    label.drawer.SetSize(C2DSize(c.width, 20));
    std::vector<std::string> const written = label.Draw();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], c.shown) << c.text;
  }
  // A two-byte last character goes in one step.
  Label accented("caf\xC3\xA9", false);
  accented.drawer.SetFitTextMethod(CTextDrawer::kFitTruncate);
  accented.drawer.SetSize(C2DSize(static_cast<int>(std::ceil(accented.Width("caf"))), 20));
  EXPECT_EQ(accented.Draw(), std::vector<std::string>{"caf"});
}

// Whether `text` is a sequence of whole UTF-8 characters.
bool IsWholeUTF8(std::string const& text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char const lead = static_cast<unsigned char>(text[i]);
    std::size_t const length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST(CTextDrawer, ShortenedTextsAreWholeCharactersAtEveryWidth) {
  char const* const text =
      "\xC3\xA9t\xC3\xA9 \xC3\xA0 l'\xC3\xA9gal\xC3\xA9 \xE2\x82\xAC";  // "été à l'égalé €"
  Label label(text, false);
  int const full = static_cast<int>(std::ceil(label.Width(text)));
  for (auto method : {CTextDrawer::kFitTruncate, CTextDrawer::kFitEllipsis, CTextDrawer::kFitAbbreviate}) {
    label.drawer.SetFitTextMethod(method);
    for (int width = 0; width <= full; width += 3) {
      label.drawer.SetSize(C2DSize(width, 20));
      std::vector<std::string> const written = label.Draw();
      ASSERT_EQ(written.size(), 1u);
      EXPECT_TRUE(IsWholeUTF8(written[0])) << method << " at " << width << ": " << written[0];
    }
  }
}

TEST(CTextDrawer, InvalidatesOnRealChangesAndFadesOnlyWhenTransparent) {
  Label label("Gain");
  struct Recorder : Core::TIArgCommand<Core::C2DRectangle const&> {
    void Execute(Core::C2DRectangle const& r) override { rectangles.push_back(r); }
    std::vector<Core::C2DRectangle> rectangles;
  } recorder;
  label.drawer.GetGraphicsChangedEvent().AddListener(recorder);
  label.drawer.SetColor(Core::CColor());  // black already
  EXPECT_TRUE(recorder.rectangles.empty());
  label.drawer.SetColor(Core::CColor(255, 0, 0));
  ASSERT_EQ(recorder.rectangles.size(), 1u);
  EXPECT_EQ(recorder.rectangles[0], Core::C2DRectangle(Core::C2DPoint(0, 0), label.drawer.GetSize()));
  label.drawer.GetGraphicsChangedEvent().RemoveListener(recorder);

  EXPECT_FALSE(label.drawer.HandleOpacity(0.5));
  label.drawer.SetTransparent(true);
  EXPECT_TRUE(label.drawer.HandleOpacity(0.5));
  EXPECT_TRUE(label.drawer.IsTransparent());
  EXPECT_TRUE(label.drawer.ContainsPoint(Core::C2DPoint(-4, 1000)));
}

}  // namespace
}  // namespace Omber::Graphics
