/*
 * Checks the cairo drawing surface through its interfaces: paths, sources, masks, transforms,
 * clips, fonts and groups. Each test sets up a Canvas, calls the surface, and then reads back
 * pixels, a returned value or the state of the cairo context that CastTo hands out. The surface is
 * stateful: the path, source, mask and font size chosen by one call stay in force for the calls
 * after it, and several tests depend on that order.
 */
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoDrawSurface.h>
#include <Omber/Graphics/Font.h>

#include <Platform/CoreText/CTFont.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Omber::Graphics {
namespace {

using Core::C2DSize;

// A 32-bit bitmap with a drawing surface on it.
struct Canvas {
  explicit Canvas(int width, int height = 1)
      : bitmap(C2DSize(width, height), IBitmap::k32Bits), surface(bitmap.BuildSurface(nullptr)) {}
  // Flushes first, so that pending drawing has reached the bitmap. The offset takes rows as width
  // * 4 bytes with no padding: on a canvas 4 wide, (1, 2) is word 9, byte 36. A word reads as
  // alpha, red, green, blue from the top byte down.
  std::uint32_t Word(int x, int y = 0) {
    surface->Flush();
    std::uint32_t v;
    std::memcpy(&v, static_cast<unsigned char*>(bitmap.GetBits()) + 4 * (y * bitmap.GetSize().width + x), 4);
    return v;
  }
  // Declared before the surface because members are built in this order and destroyed in reverse:
  // the surface is made from the bitmap and goes before it.
  CDIBBitmap bitmap;
  std::unique_ptr<IDrawSurface> surface;
};

TEST(CairoDrawSurface, FillsPixelAlignedShapesExactlyAndKeepsThePath) {
  Canvas canvas(4, 4);
  IDrawSurface& s = *canvas.surface;
  // Edges on whole pixels leave no partly covered pixels, so the colours can be compared exactly.
  s.path().Rectangle(1, 1, 2, 2);
  s.source().SetRGB(1, 0, 0);
  s.FillPath();
  s.source().SetRGB(0, 0, 1);
  s.FillPath();  // the same path again
  s.path().Clear();
  s.source().SetRGB(0, 1, 0);
  s.FillPath();  // an empty path draws nothing
  // Blue in the middle 2 x 2 square proves that the second fill still had the path. Green anywhere
  // would mean that Clear had left some of it.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(canvas.Word(x, y), (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 0xFF0000FFu : 0u)
          << x << ", " << y;
}

TEST(CairoDrawSurface, RotatesRightAnglesByExactMatrices) {
  struct Case {
    double degrees;
    double xx, yx, xy, yy;
  };
  // The factor is pi / 180. The matrices are compared without tolerance, and the cosine of 90
  // degrees computed in radians is about 6e-17 rather than 0, so quarter turns have to get
  // whole-number entries. Whole turns drop out: 450 gives the matrix of 90, and -720 the identity.
  double const c30 = std::cos(30 * 0.017453292519943295), s30 = std::sin(30 * 0.017453292519943295);
  Case const cases[] = {{450, 0, 1, -1, 0}, {90, 0, 1, -1, 0},   {-90, 0, -1, 1, 0},
                        {270, 0, -1, 1, 0}, {180, -1, 0, 0, -1}, {0, 1, 0, 0, 1},
                        {360, 1, 0, 0, 1},  {-720, 1, 0, 0, 1},  {30, c30, s30, -s30, c30}};
  for (Case const& c : cases) {
    Canvas canvas(1);
    canvas.surface->transform().Rotate(c.degrees);
    cairo_matrix_t m;
    cairo_get_matrix(static_cast<cairo_t*>(canvas.surface->CastTo(Runtime::TTypeInfo<_cairo>::id)), &m);
    EXPECT_EQ(m.xx, c.xx) << c.degrees;
    EXPECT_EQ(m.yx, c.yx) << c.degrees;
    EXPECT_EQ(m.xy, c.xy) << c.degrees;
    EXPECT_EQ(m.yy, c.yy) << c.degrees;
    EXPECT_EQ(m.x0, 0);
    EXPECT_EQ(m.y0, 0);
  }
}

TEST(CairoDrawSurface, PaintsThroughTheMaskItKeeps) {
  Canvas plain(1);
  plain.surface->source().SetRGB(1, 0, 0);
  plain.surface->PaintWithMask();  // no mask yet: a plain paint
  EXPECT_EQ(plain.Word(0), 0xFFFF0000u);

  Canvas masked(1);
  masked.surface->source().SetRGB(1, 0, 0);
  IDrawPattern* half = masked.surface->patterns().NewRGBA(0, 0, 0, 0.5);
  ASSERT_NE(half, nullptr);
  half->SelectAsMask();
  delete half;  // the surface keeps its own reference
  masked.surface->PaintWithMask();
  std::uint32_t const word = masked.Word(0);
  // Half of 255 is 127.5, so 127 and 128 both pass.
  EXPECT_NEAR(static_cast<int>(word >> 24), 128, 1);
  EXPECT_EQ(word >> 16 & 255, word >> 24);  // premultiplied red
  EXPECT_EQ(word & 0xFFFF, 0u);
}

TEST(CairoDrawSurface, BitmapSourcesArePlacedOppositeWays) {
  // A 2 x 1 source: red, then blue.
  CDIBBitmap source(C2DSize(2, 1), IBitmap::k32Bits);
  std::uint32_t const pixels[2] = {0xFFFF0000u, 0xFF0000FFu};
  std::memcpy(source.GetBits(), pixels, sizeof pixels);

  // The selector puts the bitmap's pixel (1, 0) on user point 0, 0.
  Canvas selected(4);
  selected.surface->source().SetBitmap(source, 1, 0, kExtendNone, kFilterNearest);
  selected.surface->Paint();
  // The blue pixel lands on 0 and the red one on -1, off the canvas. Without extension, the pixels
  // to the right stay clear.
  EXPECT_EQ(selected.Word(0), 0xFF0000FFu);
  EXPECT_EQ(selected.Word(1), 0u);

  // A pattern from the factory puts the bitmap's corner on user point (1, 0).
  Canvas patterned(4);
  std::unique_ptr<IDrawPattern> pattern(patterned.surface->patterns().NewBitmap(source, 1, 0));
  ASSERT_NE(pattern, nullptr);
  pattern->SelectAsSource();
  patterned.surface->Paint();
  // The same arguments 1, 0 now move the picture right instead of left: red lands on 1 and blue on
  // 2.
  EXPECT_EQ(patterned.Word(0), 0u);
  EXPECT_EQ(patterned.Word(1), 0xFFFF0000u);
  EXPECT_EQ(patterned.Word(2), 0xFF0000FFu);
  EXPECT_EQ(patterned.Word(3), 0u);
}

TEST(CairoDrawSurface, HandsOutItsNativeObjects) {
  Canvas canvas(2);
  IDrawSurface& s = *canvas.surface;
  EXPECT_EQ(s.CastTo(nullptr), nullptr);
  EXPECT_EQ(s.CastTo("{00000000-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_NE(s.CastTo(Runtime::TTypeInfo<_cairo>::id), nullptr);
  EXPECT_EQ(s.CastTo(Runtime::TTypeInfo<CGContext>::id), canvas.bitmap.GetOSRef());
  // CastTo returns an untyped pointer, so the cast must name the type whose id was asked for. The
  // surface gives the same view on each request, also when constant, and the caller does not
  // delete it.
  auto* view = static_cast<IBitmap*>(s.CastTo(Runtime::TTypeInfo<IBitmap>::id));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, s.CastTo(Runtime::TTypeInfo<IBitmap>::id));
  EXPECT_EQ(view->GetBits(), canvas.bitmap.GetBits());
  IDrawSurface const& constant = s;
  EXPECT_EQ(constant.CastTo(Runtime::TTypeInfo<IBitmap>::id), view);
}

TEST(CairoDrawSurface, ClippingToAnEmptyPathLeavesNothingToDraw) {
  Canvas canvas(4, 4);
  EXPECT_EQ(canvas.surface->clipRegion().GetBox(), Geometry::Rectangle<double>(0, 0, 4, 4));
  EXPECT_TRUE(canvas.surface->clipRegion().Contains(3.5, 3.5));
  // No path has been added, so the clip shrinks from the whole 4 x 4 canvas to nothing.
  canvas.surface->ClipWithPath();
  Geometry::Rectangle<double> const box = canvas.surface->clipRegion().GetBox();
  // The product is zero if either side is, so the test does not fix which one collapses.
  EXPECT_EQ(box.size.x * box.size.y, 0);
  EXPECT_FALSE(canvas.surface->clipRegion().Contains(1, 1));
  // An empty region yields a null iterator, not one without elements, so callers have to check for
  // it.
  EXPECT_EQ(canvas.surface->clipRegion().BuildRectanglesIterator(), nullptr);
}

TEST(CairoDrawSurface, MeasuresTextWithTheCoreTextFont) {
  Canvas canvas(1);
  IDrawFont& font = canvas.surface->font();
  CTFontRef dejaVu = CTFontCreateWithName(CFSTR("DejaVu Sans"), 20, nullptr);
  font.SetOSFont(dejaVu);
  // The test gives up its reference before measuring, so the surface's font cannot rely on the
  // caller to keep the Core Text font alive.
  CFRelease(dejaVu);
  cairo_font_extents_t f;
  cairo_font_extents(static_cast<cairo_t*>(canvas.surface->CastTo(Runtime::TTypeInfo<_cairo>::id)), &f);

  EXPECT_EQ(font.GetTextExtents("", kTextBoundaries), Geometry::Rectangle<double>(0, 0, 0, 0));
  // The typographic line depends on the font, not the ink: even an empty text has the full line
  // height, starting one ascent above the baseline.
  EXPECT_EQ(font.GetTextExtents("", kTextAsTypographicLine),
            Geometry::Rectangle<double>(0, -f.ascent, 0, f.ascent + f.descent));
  Geometry::Rectangle<double> const ink = font.GetTextExtents("Hx", kTextBoundaries);
  // The baseline is at y = 0 and y grows downwards, so ink above it has a negative origin.
  EXPECT_LT(ink.origin.y, 0);
  EXPECT_GT(ink.size.x, 0);
  // A mode other than the two measures ink boundaries.
  EXPECT_EQ(font.GetTextSize("Hx", static_cast<TextExtentMode>(7)), ink.size);
  // Composed and decomposed forms of a text measure the same.
  EXPECT_EQ(font.GetTextSize("\xC3\xA9", kTextBoundaries), font.GetTextSize("e\xCC\x81", kTextBoundaries));
}

// A font whose Core Text font cannot be made.
class CNoOSFont : public IFont {
 public:
  IFontDescription& description() override { return description_; }
  IFontDescription const& description() const override { return description_; }
  double GetEmSize(CGContext*) const override { return 0; }
  IFont* Clone() const override { return nullptr; }
  // Both overloads answer null, which leaves the surface only the description to choose a face
  // from.
  CTFontRef GetOSFontRef() const override { return nullptr; }
  CTFontRef GetOSFontRef() override { return nullptr; }
  CFontDescription description_;
};

TEST(CairoDrawSurface, AFontWithoutCoreTextFontSelectsItsFaceByName) {
  struct Case {
    int weight;
    bool italic;
    cairo_font_weight_t cairoWeight;
    cairo_font_slant_t cairoSlant;
  };
  Case const cases[] = {{700, false, CAIRO_FONT_WEIGHT_BOLD, CAIRO_FONT_SLANT_NORMAL},
                        {400, true, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_ITALIC}};
  for (Case const& c : cases) {
    Canvas canvas(1);
    // Set before the font, to show that SetFont keeps the size: the 0 from GetEmSize must not
    // replace 17.
    canvas.surface->font().SetFontSize(17);
    CNoOSFont font;
    font.description_.SetFaceName("DejaVu Sans");
    font.description_.SetWeight(c.weight);
    font.description_.SetItalic(c.italic);
    canvas.surface->font().SetFont(&font);
    auto* cr = static_cast<cairo_t*>(canvas.surface->CastTo(Runtime::TTypeInfo<_cairo>::id));
    cairo_font_face_t* face = cairo_get_font_face(cr);
    // Asserted, since the toy getters below are meaningful only for a toy face.
    ASSERT_EQ(cairo_font_face_get_type(face), CAIRO_FONT_TYPE_TOY);
    EXPECT_STREQ(cairo_toy_font_face_get_family(face), "DejaVu Sans");
    EXPECT_EQ(cairo_toy_font_face_get_weight(face), c.cairoWeight);
    EXPECT_EQ(cairo_toy_font_face_get_slant(face), c.cairoSlant);
    cairo_matrix_t m;
    cairo_get_font_matrix(cr, &m);
    EXPECT_EQ(m.xx, 17);  // the size stays
  }
}

TEST(CairoDrawSurface, GroupsBecomePatterns) {
  Canvas canvas(2);
  IDrawSurface& s = *canvas.surface;
  s.PushGroup();
  s.source().SetRGB(0, 0, 1);
  s.path().Rectangle(1, 0, 1, 1);
  s.FillPath();
  std::unique_ptr<IDrawPattern> group(s.PopGroup());
  ASSERT_NE(group, nullptr);
  // The canvas stays clear until the popped group is selected as the source and painted. The
  // caller owns the pattern that PopGroup returns.
  EXPECT_EQ(canvas.Word(1), 0u);  // drawn into the group only
  group->SelectAsSource();
  s.Paint();
  EXPECT_EQ(canvas.Word(0), 0u);
  EXPECT_EQ(canvas.Word(1), 0xFF0000FFu);
}

}  // namespace
}  // namespace Omber::Graphics
