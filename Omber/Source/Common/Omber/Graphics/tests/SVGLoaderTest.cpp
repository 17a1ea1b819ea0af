/*
 * Small SVG documents go through the loader and come out as script text, as calls on a recording
 * surface or as the pixels of a bitmap context, and the results are compared exactly. Convert
 * first writes the document to a temporary file because conversion takes a path, while Render
 * loads from a string and replays the picture on a CCallLogSurface. Both return plain strings, so
 * a change in call order, number format or paint shows up as a text difference. Pixels deletes the
 * context it is given, so the bitmap tests work from the copied words and the size it reports.
 */
#include <Omber/Core/tests/support/CommaLocale.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>
#include <Omber/Graphics/SVGLoader.h>
#include <Omber/Graphics/tests/support/CallLogSurface.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::Graphics {
namespace {

using Testing::CCallLogSurface;

// The converter hands over a char array that the caller must release, hence unique_ptr<char[]>. A
// null result becomes "<null>", so a failed conversion can't be mistaken for an empty script.
std::string Convert(std::string const& document) {
  System::Testing::CTempFolder folder;
  std::string path = folder.File("picture.svg", document);
  std::unique_ptr<char[]> text(SVGLoader::ConvertSVGToRenderScript(path.c_str()));
  return text ? std::string(text.get()) : std::string("<null>");
}

// A failed load is reported with EXPECT because ASSERT can't be used in a function that returns a
// value; the list is then empty. failPatterns has to be set before Render, as it decides whether
// the surface makes gradients while the calls are recorded.
std::vector<std::string> Render(std::string const& document, bool failPatterns = false) {
  std::unique_ptr<IConstSVGImage> image(SVGLoader::LoadSVGImageFromString(document.c_str()));
  EXPECT_TRUE(image) << document;
  CCallLogSurface surface;
  surface.failPatterns = failPatterns;
  if (image) image->Render(surface, nullptr);
  return surface.calls;
}

// The second conversion runs while `comma` is alive. Decimal commas would change the meaning of
// the script and not just its look: MoveTo(1,000000,2,000000) would read as four arguments.
TEST(SVGLoader, ConvertsAPathToScriptTextWhateverTheProcessLocale) {
  std::string const document = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="16">)~"
                               R"~(<path d="M1 2 C3 4 5 6 7 8" fill="#ff0000" stroke="none"/></svg>)~";
  std::string const expected =
      "double svg_width=24.000000;\ndouble svg_height=16.000000;\nctx.path.Clear();\nctx.path.NewSubPath();\n"
      "ctx.path.MoveTo(1.000000,2.000000);\n"
      "ctx.path.CurveTo(3.000000,4.000000,5.000000,6.000000,7.000000,8.000000);\n"
      "ctx.source.SetRGBA(1.000000,0.000000,0.000000,1.000000);\nctx.FillPath();\nctx.path.Clear();\n";
  EXPECT_EQ(Convert(document), expected);
  Core::Testing::CCommaLocale comma;
  EXPECT_EQ(Convert(document), expected);
}

// Each case is wrapped in the same 24 by 16 root, so its script differs from the others only after
// the shared opening lines.
TEST(SVGLoader, ConversionWritesStrokesGradientsAndSkipsHiddenShapes) {
  struct Case {
    char const* body;
    std::string script;  // after the three opening lines
  };
  // Shape opacity ends up in the alpha of SetRGBA, which is why blue at 0.5 is written as
  // 0,0,1,0.5. A gradient is written in its own braces, so `pattern` stays local to that block and
  // several gradients can't clash. In the radial case sqrt(0.999) * 4 is about 3.998, and added to
  // the centre at 10 it gives the 13.997999 in the script.
  Case const cases[] = {
      {"", ""},
      {R"~(<path d="M0 0 L3 0" fill="none" stroke="blue" stroke-width="2" display="none"/>)~", ""},
      {R"~(<path d="M0 0 L3 0" fill="none" stroke="blue" stroke-width="2" opacity="0.5"/>)~",
       "ctx.path.NewSubPath();\nctx.path.MoveTo(0.000000,0.000000);\n"
       "ctx.path.CurveTo(1.000000,0.000000,2.000000,0.000000,3.000000,0.000000);\n"
       "ctx.settings.lineWidth=2.000000;\nctx.source.SetRGBA(0.000000,0.000000,1.000000,0.500000);\n"
       "ctx.StrokePath();\nctx.path.Clear();\n"},
      {R"~(<linearGradient id="g" x1="0" y1="0" x2="0" y2="4" gradientUnits="userSpaceOnUse" )~"
       R"~(spreadMethod="reflect"><stop offset="0.25" stop-color="#ff0000"/></linearGradient>)~"
       R"~(<path d="M0 0 L3 0 L3 3z" fill="url(#g)"/>)~",
       "ctx.path.NewSubPath();\nctx.path.MoveTo(0.000000,0.000000);\n"
       "ctx.path.CurveTo(1.000000,0.000000,2.000000,0.000000,3.000000,0.000000);\n"
       "ctx.path.CurveTo(3.000000,1.000000,3.000000,2.000000,3.000000,3.000000);\n"
       "ctx.path.CurveTo(2.000000,2.000000,1.000000,1.000000,0.000000,0.000000);\n"
       "ctx.path.Close();\n{\n"
       "  auto@ pattern=ctx.patterns.NewLinearGradient(0.000000,0.000000,0.000000,4.000000);\n"
       "  pattern.AddColorStopRGBA(0.250000,1.000000,0.000000,0.000000,1.000000);\n"
       "  pattern.SetExtend(Om::Graphics::kExtendReflect);\n  pattern.SelectAsSource();\n}\n"
       "ctx.FillPath();\nctx.path.Clear();\n"},
      // The focal point (20, 10) lies outside the circle of radius 4 around
      // (10, 10): it moves to sqrt(0.999) * 4 from the centre on the same ray.
      {R"~(<radialGradient id="r" cx="10" cy="10" r="4" fx="20" fy="10" gradientUnits="userSpaceOnUse" )~"
       R"~(spreadMethod="repeat"><stop offset="1" stop-color="#0000ff" stop-opacity="0.2"/></radialGradient>)~"
       R"~(<path d="M0 0 L3 0" fill="url(#r)"/>)~",
       "ctx.path.NewSubPath();\nctx.path.MoveTo(0.000000,0.000000);\n"
       "ctx.path.CurveTo(1.000000,0.000000,2.000000,0.000000,3.000000,0.000000);\n{\n"
       "  auto@ pattern=ctx.patterns.NewRadialGradient(13.997999,10.000000,0,10.000000,10.000000,4.000000);\n"
       "  pattern.AddColorStopRGBA(1.000000,0.000000,0.000000,1.000000,0.200000);\n"
       "  pattern.SetExtend(Om::Graphics::kExtendRepeat);\n  pattern.SelectAsSource();\n}\n"
       "ctx.FillPath();\nctx.path.Clear();\n"},
  };
  // These lines are expected even when no shape is drawn, as the empty and the display="none"
  // cases show.
  std::string const opening =
      "double svg_width=24.000000;\ndouble svg_height=16.000000;\nctx.path.Clear();\n";
  for (Case const& c : cases) {
    std::string document = std::string(R"~(<svg width="24" height="16">)~") + c.body + "</svg>";
    EXPECT_EQ(Convert(document), opening + c.script) << c.body;
  }
}

// Null is the one failure signal of these entry points, whether the text is malformed, the file is
// empty or absent, or the argument itself is null.
TEST(SVGLoader, FailedLoadsAreNull) {
  System::Testing::CTempFolder folder;
  // The path element is never closed, so the closing svg tag doesn't match it.
  std::string broken = folder.File("broken.svg", "<svg><path></svg>");
  std::string empty = folder.File("empty.svg", "");
  // The last entry only builds a name in the folder; nothing is written there, so the file doesn't
  // exist.
  for (std::string const& path : {broken, empty, folder / "missing.svg"}) {
    EXPECT_EQ(SVGLoader::ConvertSVGToRenderScript(path.c_str()), nullptr) << path;
    EXPECT_EQ(SVGLoader::LoadSVGImageFromFile(path.c_str()), nullptr) << path;
  }
  EXPECT_EQ(SVGLoader::ConvertSVGToRenderScript(nullptr), nullptr);
  EXPECT_EQ(SVGLoader::LoadSVGImageFromFile(nullptr), nullptr);
  EXPECT_EQ(SVGLoader::LoadSVGImageFromString(nullptr), nullptr);
  EXPECT_EQ(SVGLoader::LoadSVGImageFromString("<svg>"), nullptr);

  // A root without shapes is a valid picture, unlike the inputs above. One inch counts as 96
  // units, and a plain 5 is taken as it is.
  std::string good = folder.File("good.svg", R"~(<svg width="1in" height="5"/>)~");
  std::unique_ptr<IConstSVGImage> image(SVGLoader::LoadSVGImageFromFile(good.c_str()));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 96.0);
  EXPECT_EQ(image->GetHeight(), 5.0);
  // An image wrapped around null must still be usable: it has no width and draws nothing.
  CNanoSVGImage none(nullptr);
  EXPECT_EQ(none.GetWidth(), 0.0);
  CCallLogSurface surface;
  none.Render(surface, nullptr);
  EXPECT_TRUE(surface.calls.empty());
}

// Fill and stroke share one path, so it is cleared only after StrokePath; clearing it after
// FillPath would leave nothing to stroke. The opacity of 0.5 reaches both colours. The round line
// cap leaves no call, and neither the shape without paints nor the hidden one adds anything to the
// log. The last path names no fill and is painted opaque black.
TEST(SVGLoader, RenderDrawsEachShapeWithItsFillRuleSourceAndStroke) {
  std::vector<std::string> const expected = {
      "settings.SetFillRule(1)",
      "path.Clear",
      "path.NewSubPath",
      "path.MoveTo(0,0)",
      "path.CurveTo(1,0,2,0,3,0)",
      "source.SetRGBA(1,0,0,0.5)",
      "FillPath",
      "settings.SetLineWidth(2)",
      "source.SetRGBA(0,0,1,0.5)",
      "StrokePath",
      "path.Clear",
      "settings.SetFillRule(0)",
      "path.Clear",
      "path.NewSubPath",
      "path.MoveTo(0,0)",
      "path.CurveTo(0,1,0,2,0,3)",
      "source.SetRGBA(0,0,0,1)",
      "FillPath",
      "path.Clear",
  };
  EXPECT_EQ(
      Render(R"~(<svg width="9" height="9">)~"
             R"~(<path d="M0 0 L3 0" fill="red" stroke="blue" stroke-width="2" opacity="0.5" )~"
             R"~(fill-rule="evenodd" stroke-linecap="round"/>)~"
             R"~(<path d="M0 0 L0 3" fill="none" stroke="none"/><path d="M0 0 L0 3" visibility="hidden"/>)~"
             R"~(<path d="M0 0 L0 3"/></svg>)~"),
      expected);
}

// The pattern has to live until FillPath has used it, so its deletion is expected between the fill
// and the final clear.
TEST(SVGLoader, GradientSourcesAreSelectedAndDeletedAfterDrawing) {
  std::string const document =
      R"~(<svg width="9" height="9"><linearGradient id="g" x1="1" y1="2" x2="5" y2="2" )~"
      R"~(gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="#fff"/>)~"
      R"~(<stop offset="1" stop-color="#000" stop-opacity="0"/></linearGradient>)~"
      R"~(<path d="M0 0 L3 0" fill="url(#g)"/></svg>)~";
  // The stop colours arrive as fractions: #fff becomes 1,1,1 with alpha 1, and #000 with
  // stop-opacity 0 becomes four zeros.
  std::vector<std::string> expected = {
      "settings.SetFillRule(0)",
      "path.Clear",
      "path.NewSubPath",
      "path.MoveTo(0,0)",
      "path.CurveTo(1,0,2,0,3,0)",
      "patterns.NewLinearGradient(1,2,5,2)",
      "pattern.AddColorStopRGBA(0,1,1,1,1)",
      "pattern.AddColorStopRGBA(1,0,0,0,0)",
      "pattern.SetExtend(3)",
      "pattern.SelectAsSource",
      "FillPath",
      "pattern.delete",
      "path.Clear",
  };
  EXPECT_EQ(Render(document), expected);
  // A surface that cannot make the gradient keeps its source.
  expected.erase(expected.begin() + 6, expected.begin() + 10);
  // The first erase drops entries 6 to 9, which are the two stops, the extend mode and the
  // selection. That moves FillPath to 6 and pattern.delete to 7, the entry removed here. The
  // attempt to make the gradient and the fill itself remain.
  expected.erase(expected.begin() + 7);
  EXPECT_EQ(Render(document, true), expected);
}

// A cubic needs its start point and six more floats. Two floats give no MoveTo at all, though the
// subpath is still opened and closed; four floats give MoveTo(1,2) and no CurveTo.
TEST(SVGLoader, RenderDrawsOnlyWholeSegmentsOfHandBuiltPaths) {
  NSVGImage image;
  // The reference points into the vector, so no further shape may be added while it is in use.
  NSVGShape& shape = image.shapes.emplace_back();
  shape.fill.type = 99;  // unknown: no source is set
  shape.paths.push_back({{5, 6}, true});
  shape.paths.push_back({{1, 2, 3, 4}, false});
  CCallLogSurface surface;
  SVGLoader::RenderNSVG(&image, surface);
  std::vector<std::string> const expected = {
      "settings.SetFillRule(0)", "path.Clear",       "path.NewSubPath", "path.Close",
      "path.NewSubPath",         "path.MoveTo(1,2)", "FillPath",        "path.Clear",
  };
  EXPECT_EQ(surface.calls, expected);
  // A null image must add no call, so the log keeps the length it had.
  SVGLoader::RenderNSVG(nullptr, surface);
  EXPECT_EQ(surface.calls.size(), expected.size());
}

// The pixels of a rendered file as words, row by row; empty for null.
std::vector<std::uint32_t> Pixels(CGContext* context, Core::C2DSize& size) {
  size = GraphicsOSUtils::GetBitmapSize(context);
  auto const* bits = static_cast<std::uint32_t const*>(GraphicsOSUtils::GetBitmapBits(context));
  std::vector<std::uint32_t> pixels;
  // The copy treats the bitmap as width * height words with no padding between rows.
  if (bits) pixels.assign(bits, bits + size.width * size.height);
  // The words are copied before this point because the bits belong to the context. Callers must
  // not use the context afterwards.
  GraphicsOSUtils::DeleteContext(context);
  return pixels;
}

// The rectangle covers columns 1 to 3 and rows 2 to 3. At scale 2 these become columns 2 to 7 and
// rows 4 to 7 of a 12 by 10 bitmap.
TEST(SVGLoader, ImageFilesRenderAtTheirScaleAndOpaqueRectanglesFillWholePixels) {
  System::Testing::CTempFolder folder;
  std::string path = folder.File(
      "rect.svg",
      R"~(<svg width="6" height="5"><rect x="1" y="2" width="3" height="2" fill="#ff0000"/></svg>)~");
  for (double scale : {1.0, 2.0}) {
    bool transparent = false;
    Core::C2DSize size;
    std::vector<std::uint32_t> pixels =
        Pixels(SVGLoader::LoadImageFile(path.c_str(), scale, &transparent), size);
    int s = static_cast<int>(scale);
    // This must stop the test on a mismatch, since the loops below index `pixels` by the reported
    // size.
    ASSERT_EQ(size, Core::C2DSize(6 * s, 5 * s));
    EXPECT_TRUE(transparent);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        bool inside = x >= 1 * s && x < 4 * s && y >= 2 * s && y < 4 * s;
        // The comparison is exact, so a soft edge that mixed red with the empty background would
        // fail on the border pixels.
        EXPECT_EQ(pixels[y * size.width + x], inside ? 0xFFFF0000u : 0u) << scale << ": " << x << ", " << y;
      }
    }
  }
  // The image loader renders ".svg" files at scale 1.0 and reports transparency.
  bool transparent = false;
  Core::C2DSize size;
  // 6 * 5 gives 30 words; scale 2 would give 120.
  EXPECT_EQ(Pixels(ImageLoader::LoadImageFile(path.c_str(), &transparent), size).size(), 30u);
  EXPECT_TRUE(transparent);
}

// The small picture at 1.5 is 36 wide and is the one accepted case. At 0.01 it would be 0.24 of a
// pixel. At 1365 each side is 32760, which at four bytes a pixel needs about 4.3 billion bytes;
// the huge one needs 3.6 billion at scale 1.
TEST(SVGLoader, ImageFilesOfEmptyOrOversizedRenderingsAreRefused) {
  System::Testing::CTempFolder folder;
  std::string small = folder.File("small.svg", R"~(<svg width="24" height="24"/>)~");
  std::string huge = folder.File("huge.svg", R"~(<svg width="30000" height="30000"/>)~");
  std::string broken = folder.File("broken.svg", "<svg");
  struct Case {
    std::string path;
    double scale;
    int width;  // 0: refused
  };
  // Scale 1365 keeps each side below 32767 but passes 512 MiB of pixels.
  Case const cases[] = {
      {small, 1.5, 36},   {small, 0.01, 0}, {small, -1.0, 0}, {small, 1e300, 0},
      {small, 1365.0, 0}, {huge, 1.0, 0},   {broken, 1.0, 0}, {folder / "missing.svg", 1.0, 0},
  };
  // A refused rendering yields a null context, for which Pixels reports width 0. The transparency
  // flag is expected to be true even then.
  for (Case const& c : cases) {
    bool transparent = false;
    Core::C2DSize size;
    Pixels(SVGLoader::LoadImageFile(c.path.c_str(), c.scale, &transparent), size);
    EXPECT_EQ(size.width, c.width) << c.path << " " << c.scale;
    EXPECT_TRUE(transparent) << c.path << " " << c.scale;
  }
  // The flag pointer may be null as well as the path.
  EXPECT_EQ(SVGLoader::LoadImageFile(nullptr, 1.0, nullptr), nullptr);
}

}  // namespace
}  // namespace Omber::Graphics
