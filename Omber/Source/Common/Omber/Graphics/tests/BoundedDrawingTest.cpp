// One drawing call costs what its arguments ask, inside the drawing library where no deadline
// reaches: an arc of any sweep, a text of any length and a picture's one long path are bounded
// inside the call, so that a paint stops near its deadline.
#include <Omber/Core/WorkBudget.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/SVGLoader.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Omber::Graphics {
namespace {

using namespace std::chrono_literals;

struct Canvas {
  explicit Canvas(int width, int height)
      : bitmap(Core::C2DSize(width, height), IBitmap::k32Bits), surface(bitmap.BuildSurface(nullptr)) {}
  std::string Pixels() {
    surface->Flush();
    auto const* bits = static_cast<char const*>(bitmap.GetBits());
    return std::string(bits, bits + 4 * bitmap.GetSize().width * bitmap.GetSize().height);
  }
  cairo_t* Cairo() { return static_cast<cairo_t*>(surface->CastTo(Runtime::TTypeInfo<_cairo>::id)); }
  CDIBBitmap bitmap;
  std::unique_ptr<IDrawSurface> surface;
};

// The processor time a paint of `limit` spent on `draw`, with the paint's budget current.
template <class Draw>
std::chrono::nanoseconds PaintWithin(std::chrono::nanoseconds limit, Draw draw, bool* stopped = nullptr) {
  auto const paint = std::make_shared<Core::CWorkBudget>(limit, nullptr, "the test's paint");
  {
    Core::CWorkBudget::CScope const scope(paint.get());
    draw();
  }
  if (stopped != nullptr) *stopped = paint->IsPastDeadline();
  return paint->GetSpent();
}

// What a paint may spend beyond its deadline: the one piece of work in hand when it passed.
std::chrono::nanoseconds const kSlack = 500ms * Core::CWorkBudget::kBuildSlowdown;

// An arc of many turns covers the pixels an arc of one or two turns covers (as many as keep the
// fill's parity), whatever the sweep, in both directions; one whose argument is no finite number
// draws nothing.
TEST(BoundedDrawing, AnArcOfAnySweepDrawsAsItsLastTurns) {
  struct Case {
    double from, to;          // degrees, as asked
    double sameFrom, sameTo;  // an arc that draws the same
    bool negative;
  };
  Case const cases[] = {
      {0, 1e9 * 57.29577951308232, 0, std::fmod(1e9 * 57.29577951308232, 720.0) + 720.0, false},
      {30, 30 + 360 * 7 + 45, 30, 30 + 360 + 45, false},
      {30, 30 + 360 * 8 + 45, 30, 30 + 720 + 45, false},
      {0, -360.0 * 1e6 - 10, 0, -720 - 10, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.to));
    auto const draw = [&c](double from, double to, bool fill) {
      Canvas canvas(40, 40);
      IDrawSurface& s = *canvas.surface;
      s.settings().SetFillRule(kFillRuleEvenOdd);
      if (c.negative)
        s.path().ArcNegative(20, 20, 15, from, to);
      else
        s.path().Arc(20, 20, 15, from, to);
      s.source().SetRGB(1, 1, 1);
      if (fill)
        s.FillPath();
      else
        s.StrokePath();
      return canvas.Pixels();
    };
    bool stopped = true;
    std::string many;
    auto const spent = PaintWithin(
        250ms, [&] { many = draw(c.from, c.to, false); }, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_LT(spent, 250ms * Core::CWorkBudget::kBuildSlowdown);
    EXPECT_EQ(many, draw(c.sameFrom, c.sameTo, false));
    EXPECT_EQ(draw(c.from, c.to, true), draw(c.sameFrom, c.sameTo, true)) << "the fill's parity";
  }
  Canvas canvas(10, 10);
  std::string const blank = canvas.Pixels();
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    canvas.surface->path().Arc(5, 5, 4, 0, bad);
    canvas.surface->path().Arc(5, 5, bad, 0, 90);
    canvas.surface->StrokePath();
    EXPECT_EQ(canvas.Pixels(), blank) << bad;
  }
}

// A text is shown in runs that continue where the last one ended: the pixels and the extents are
// those of one call. A long text stops at the paint's deadline, a run after it, drawn or measured.
TEST(BoundedDrawing, TextIsDrawnInRunsThatStopAtThePaintsDeadline) {
  std::string text;
  // Mixed scripts, multi-byte characters across the runs' ends.
  while (text.size() < 3 * CairoUtils::kTextRunBytes) text += "ab \xC3\xA9\xE2\x82\xAC \xE4\xB8\xAD\xD0\x96 ";
  System::LocalSimpleUTF8Convert converter;
  for (bool outline : {false, true}) {
    SCOPED_TRACE(outline ? "outline" : "shown");
    auto const draw = [&](bool whole) {
      Canvas canvas(1200, 20);
      cairo_t* cr = canvas.Cairo();
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_move_to(cr, 2, 15);
      if (whole) {
        char const* normalised = converter.ConvertAndCleanupToUTF8(text.c_str());
        outline ? cairo_text_path(cr, normalised) : cairo_show_text(cr, normalised);
      } else {
        outline ? CairoUtils::BoundedTextPath(cr, converter, text.c_str())
                : CairoUtils::BoundedShowText(cr, converter, text.c_str());
      }
      if (outline) cairo_fill(cr);
      return canvas.Pixels();
    };
    // The same glyphs at the same places: pixels differ at most by the rounding of positions.
    std::string const runs = draw(false), whole = draw(true);
    ASSERT_EQ(runs.size(), whole.size());
    int differing = 0, inked = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      differing += std::abs(static_cast<unsigned char>(runs[i]) - static_cast<unsigned char>(whole[i])) > 16;
      inked += whole[i] != 0;
    }
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(differing, 0);
  }
  {
    Canvas canvas(10, 10);
    cairo_text_extents_t whole{};
    cairo_text_extents(canvas.Cairo(), converter.ConvertAndCleanupToUTF8(text.c_str()), &whole);
    cairo_text_extents_t const runs = CairoUtils::BoundedTextExtents(canvas.Cairo(), converter, text.c_str());
    EXPECT_NEAR(runs.x_advance, whole.x_advance, 1e-6 * whole.x_advance);
    EXPECT_NEAR(runs.x_bearing, whole.x_bearing, 0.01);
    EXPECT_NEAR(runs.width, whole.width, 0.01 + 1e-6 * whole.width);
    EXPECT_NEAR(runs.y_bearing, whole.y_bearing, 0.01);
    EXPECT_NEAR(runs.height, whole.height, 0.01);
  }

  // Three megabytes of eight scripts, Hangul among them (its normal form is slow to make at length).
  std::string mixed;
  for (int i = 0; mixed.size() < (3u << 20); ++i) {
    char32_t const base[] = {0x4E00, 0xAC00, 0x0600, 0x0900, 0x0E00, 0x10A0, 0x0400, 0x3040};
    char32_t const c = base[i % 8] + static_cast<char32_t>((i / 8) % 80);
    if (c < 0x800) {
      mixed += static_cast<char>(0xC0 | (c >> 6));
      mixed += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      mixed += static_cast<char>(0xE0 | (c >> 12));
      mixed += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      mixed += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  Canvas shown(400, 40);
  bool stopped = false;
  // A short paint: the text is cut, a run after the deadline.
  auto spent = PaintWithin(
      20ms,
      [&] {
        shown.surface->path().MoveTo(0, 30);
        shown.surface->WriteText(mixed.c_str());
      },
      &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_LT(spent, 20ms * Core::CWorkBudget::kBuildSlowdown + kSlack);
  spent = PaintWithin(250ms, [&] { shown.surface->font().GetTextExtents(mixed.c_str(), kTextBoundaries); });
  EXPECT_LT(spent, 250ms * Core::CWorkBudget::kBuildSlowdown + kSlack);
}

// A picture of one path of a hundred thousand segments that cross each other everywhere, filled and
// stroked, is drawn within the paint's deadline: the path is drawn in pieces, the deadline checked
// between them.
TEST(BoundedDrawing, APicturesOnePathStopsAtThePaintsDeadline) {
  std::string path = "M0 0";
  for (int i = 0; path.size() < 1'200'000; ++i)
    path += " L" + std::to_string((i * 7) % 400) + (i % 2 == 0 ? " 400" : " 0");
  std::string const svg =
      "<svg width=\"400\" height=\"400\"><path fill=\"red\" stroke=\"black\" "
      "stroke-width=\"3\" d=\"" +
      path + "\"/></svg>";
  std::unique_ptr<IConstSVGImage> image(SVGLoader::LoadSVGImageFromString(svg.c_str()));
  ASSERT_NE(image, nullptr);
  Canvas canvas(400, 400);
  bool stopped = false;
  auto const spent = PaintWithin(
      250ms,
      [&] {
        Core::CPaintDeadline deadline;
        image->Render(*canvas.surface, &deadline);
      },
      &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_LT(spent, 250ms * Core::CWorkBudget::kBuildSlowdown + kSlack);
}

// A path of more segments than one call takes is stroked in pieces over the pixels one call would
// cover (but for the joins between pieces), and the path stays whole for what follows.
TEST(BoundedDrawing, ALongPathIsStrokedInPiecesOverTheSamePixels) {
  auto const draw = [](bool pieces) {
    Canvas canvas(400, 100);
    cairo_t* cr = canvas.Cairo();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 0, 50);
    int const segments = 3 * CairoUtils::kStrokeSegmentsPerCall + 7;
    for (int i = 1; i <= segments; ++i) cairo_line_to(cr, 400.0 * i / segments, 50 + 40 * std::sin(i * 0.01));
    cairo_close_path(cr);
    if (pieces)
      CairoUtils::BoundedStroke(cr);
    else
      cairo_stroke_preserve(cr);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    EXPECT_NEAR(x2 - x1, 400, 1e-9) << "the path is kept";
    return canvas.Pixels();
  };
  std::string const pieces = draw(true), whole = draw(false);
  int differing = 0, inked = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    differing += std::abs(static_cast<unsigned char>(pieces[i]) - static_cast<unsigned char>(whole[i])) > 16;
    inked += whole[i] != 0;
  }
  EXPECT_GT(inked, 4000);
  EXPECT_LT(differing, inked / 100);
}

}  // namespace
}  // namespace Omber::Graphics
