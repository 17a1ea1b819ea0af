/*
 * Checks text measuring: how a raw extent becomes a whole-pixel size, how rotation changes it, and
 * that the result doesn't depend on the surface, its scale or the calling thread. GetTextExtent
 * gives the unrounded measure; the size functions add a margin and round, and the formatted ones
 * also fit the turned box. Passing a null surface uses a shared measuring surface, which is why
 * one test measures from several threads at once.
 */
#include <Omber/Graphics/AdaptedDrawSurface.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawTextUtils.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/TextFormat.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace Omber::Graphics {
namespace {

using Core::C2DSize;
using Geometry::XYPair;

TEST(DrawTextUtils, SizesAddAMarginAndHoldRotatedText) {
  // The margin is 3 in each direction, and the sum is rounded to the nearest integer: 13.4 gives
  // 13 and 10.5 gives 11. An empty extent keeps the bare margin.
  EXPECT_EQ(DrawTextUtils::TextExtentToSize(XYPair<double>(10.4, 7.5)), C2DSize(13, 11));
  EXPECT_EQ(DrawTextUtils::TextExtentToSize(XYPair<double>(0, 0)), C2DSize(3, 3));
  struct Case {
    double rotation;
    C2DSize size;
  };
  // An extent of 94 x 14 is 97 x 17 with its margin.
  Case const cases[] = {
      {0, C2DSize(97, 17)}, {90, C2DSize(17, 97)}, {45, C2DSize(81, 81)}, {-90, C2DSize(17, 97)}};
  // The margin is added before turning. At 45 degrees both sides are (97 + 17) x 0.7071 = 80.6,
  // which becomes 81; a quarter turn in either direction swaps width and height.
  for (Case const& c : cases) {
    CTextFormat format;
    format.rotation = c.rotation;
    EXPECT_EQ(DrawTextUtils::TextExtentToFormattedSize(XYPair<double>(94, 14), format, 500), c.size)
        << c.rotation;
  }
}

TEST(DrawTextUtils, MeasuresTypographicLinesWithTheGivenFont) {
  CFontDescription description;
  description.SetFaceName("DejaVu Sans");
  description.SetHeight(20, IFontDescription::kCharacterHeight);
  CFont font(description);
  cairo_font_extents_t line;
  {
    // The reference line height comes straight from cairo. Only metrics are needed, so a 1 x 1
    // image is enough.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(image);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 20);
    // Hinted metrics are fitted to whole pixels, which would break the comparison within 1e-6
    // below.
    cairo_font_options_t* unhinted = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(unhinted, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(unhinted, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, unhinted);
    // cairo_set_font_options copies the options, so they can be destroyed at once.
    cairo_font_options_destroy(unhinted);
    cairo_font_extents(cr, &line);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
  }
  // An empty text: no width, the line's height.
  Geometry::Rectangle<double> const empty = DrawTextUtils::GetTextExtent("", &font, nullptr);
  EXPECT_EQ(empty.size.x, 0);
  EXPECT_NEAR(empty.size.y, line.ascent + line.descent, 1e-6);
  EXPECT_EQ(DrawTextUtils::GetTextSize("", &font, nullptr),
            C2DSize(3, Core::RoundDoubleToInt(empty.size.y + 3)));

  // On a given surface the measure is the same, and the surface's own font is kept.
  CDIBBitmap bitmap(C2DSize(1, 1), IBitmap::k32Bits);
  std::unique_ptr<IDrawSurface> surface(bitmap.BuildSurface(nullptr));
  // Far from the 20 being measured, so that a font left behind on the surface would be noticed.
  surface->font().SetFontSize(5);
  Geometry::Rectangle<double> const wide = DrawTextUtils::GetTextExtent("Wide text", &font, surface.get());
  EXPECT_EQ(wide, DrawTextUtils::GetTextExtent("Wide text", &font, nullptr));
  // At size 5 the text is about a quarter as wide as at 20. Staying under half shows that
  // measuring put the surface's own font back.
  EXPECT_LT(surface->font().GetTextSize("Wide text", kTextBoundaries).x, wide.size.x / 2);
  CTextFormat turned;
  turned.rotation = 90;
  C2DSize const plain = DrawTextUtils::GetTextSize("Wide text", &font, nullptr);
  EXPECT_EQ(DrawTextUtils::GetFormattedTextSize("Wide text", turned, 0, &font, nullptr),
            C2DSize(plain.height, plain.width));
}

TEST(DrawTextUtils, TextMeasuresTheSameAtEveryDeviceScale) {
  CFontDescription description;
  description.SetFaceName("DejaVu Sans");
  description.SetHeight(13, IFontDescription::kCharacterHeight);
  CFont font(description);
  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(C2DSize(400, 100), 32);
  // 400 x 100 pixels at scale 2 make the 200 x 50 units given to the surface.
  CGContextScaleCTM(context, 2, 2);
  std::unique_ptr<IAdaptedDrawSurface> doubled(IAdaptedDrawSurface::BuildSurface(context, 200, 50));
  ASSERT_NE(doubled, nullptr);
  // The repeated narrow letter is a sensitive case: rounding each advance to device pixels would
  // add the same error ten times.
  for (char const* text : {"Wide text", "iiiiiiiiii", "Measured 1234567890"}) {
    Geometry::Rectangle<double> const atOne = DrawTextUtils::GetTextExtent(text, &font, nullptr);
    Geometry::Rectangle<double> const atTwo = DrawTextUtils::GetTextExtent(text, &font, doubled.get());
    // Raw extents may differ slightly between scales, but the rounded sizes compared below must be
    // identical, or layouts would shift with the display.
    EXPECT_NEAR(atTwo.size.x, atOne.size.x, 0.02) << text;
    EXPECT_NEAR(atTwo.size.y, atOne.size.y, 0.02) << text;
    EXPECT_EQ(DrawTextUtils::TextExtentToSize(atTwo.size), DrawTextUtils::TextExtentToSize(atOne.size))
        << text;
  }
  // The surface was built on the context, so it goes first; the release then gives up the
  // reference from BuildDIBBitmap.
  doubled.reset();
  CFRelease(context);
}

TEST(DrawTextUtils, MeasuringFromSeveralThreadsIsSerialised) {
  CFontDescription description;
  description.SetFaceName("DejaVu Sans");
  description.SetHeight(15, IFontDescription::kCharacterHeight);
  CFont font(description);
  C2DSize const expected = DrawTextUtils::GetTextSize("Measured text", &font, nullptr);
  std::vector<std::thread> threads;
  // One counter per thread, all created up front: no two threads write the same element and the
  // vector never reallocates, so the counters need no lock.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own font; the measuring surface is shared.
      std::unique_ptr<IFont> own(font.Clone());
      for (int i = 0; i < 50; ++i)
        if (DrawTextUtils::GetTextSize("Measured text", own.get(), nullptr) != expected) ++mismatches[t];
    });
  // Joining makes the counters readable here and keeps the locals captured by reference alive
  // until every thread is done.
  for (auto& thread : threads) thread.join();
  for (int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace Omber::Graphics
