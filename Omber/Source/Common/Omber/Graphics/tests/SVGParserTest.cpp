/*
 * SVG text is parsed into an NSVGImage, whose points, sizes, paints and flags are then compared
 * with values worked out by hand. Most tests pass a fragment to ParseBody, which wraps it in an
 * svg root, and then look at the shapes in document order. Points are flat x, y floats: a start
 * point, then six floats for each cubic, so a path of n cubics holds 2 + 6n floats. Colours are
 * packed words with alpha in the top byte and red in the lowest. The last tests turn to refused
 * documents and to randomly damaged ones.
 */
#include <Omber/Graphics/SVGParser.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Omber::Graphics {
namespace {

// The default root has a size and no viewBox, so coordinates in the body reach the points
// unscaled. Another root can be passed to test how the picture is sized. `text` is gone when the
// caller reads the image, so the image has to hold its own data.
std::unique_ptr<NSVGImage> ParseBody(std::string const& body,
                                     std::string const& root = R"~(width="100" height="100")~") {
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
  return SVGParser::Parse(text.c_str());
}

// Maps a user-space point through a gradient's stored transform.
std::vector<float> ToGradientSpace(NSVGGradient const& g, float x, float y) {
  // Floats 0 and 1 say where the x axis goes, 2 and 3 do the same for y, and 4 and 5 are the
  // offset. The input is a point after the shape's own transforms have been applied.
  return {g.xform[0] * x + g.xform[2] * y + g.xform[4], g.xform[1] * x + g.xform[3] * y + g.xform[5]};
}

// The size check keeps the loop from reading past the end of `actual`. A failed ASSERT leaves only
// this helper; the calling test goes on.
void ExpectPoints(std::vector<float> const& actual, std::vector<float> const& expected, char const* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-4) << what << " at " << i;
}

TEST(SVGParser, ShapesAndPathCommandsBecomeCubics) {
  struct Case {
    char const* element;
    std::vector<float> points;
    bool closed;
  };
  // A quadratic's control point is pulled two thirds of the way from each end: for Q3 3 6 0 that
  // gives (2,2) and (4,2). T mirrors the old control (3,3) about (6,0) to (9,-3), which becomes
  // (8,-2) and (10,-2). S mirrors (2,1) about (2,0) to (2,-1). The odd 9 at the end of the polygon
  // has no partner and is dropped.
  Case const cases[] = {
      {R"~(<path d="M1 2 C3 4 5 6 7 8"/>)~", {1, 2, 3, 4, 5, 6, 7, 8}, false},
      // Lines put their control points at a third and two thirds.
      {R"~(<path d="M0 0 L3 0"/>)~", {0, 0, 1, 0, 2, 0, 3, 0}, false},
      // After a move further pairs are lines; relative coordinates; Z adds
      // the closing segment.
      {R"~(<path d="m1 1 3 0z"/>)~", {1, 1, 2, 1, 3, 1, 4, 1, 3, 1, 2, 1, 1, 1}, true},
      {R"~(<path d="M0 0 H3 V3"/>)~", {0, 0, 1, 0, 2, 0, 3, 0, 3, 1, 3, 2, 3, 3}, false},
      {R"~(<path d="M0 0 Q3 3 6 0"/>)~", {0, 0, 2, 2, 4, 2, 6, 0}, false},
      {R"~(<path d="M0 0 Q3 3 6 0 T12 0"/>)~", {0, 0, 2, 2, 4, 2, 6, 0, 8, -2, 10, -2, 12, 0}, false},
      {R"~(<path d="M0 0 C0 1 2 1 2 0 S4 -1 4 0"/>)~", {0, 0, 0, 1, 2, 1, 2, 0, 2, -1, 4, -1, 4, 0}, false},
      {R"~(<path d="M0 0 c0 1 2 1 2 0 s2 -1 2 0"/>)~", {0, 0, 0, 1, 2, 1, 2, 0, 2, -1, 4, -1, 4, 0}, false},
      // Data stops at the first error, keeping what came before.
      {R"~(<path d="M0 0 L3 0 L x 1"/>)~", {0, 0, 1, 0, 2, 0, 3, 0}, false},
      {R"~(<rect x="1" y="2" width="3" height="6"/>)~",
       {1, 2, 2, 2, 3, 2, 4, 2, 4, 4, 4, 6, 4, 8, 3, 8, 2, 8, 1, 8, 1, 6, 1, 4, 1, 2},
       true},
      {R"~(<line x1="0" y1="0" x2="0" y2="3"/>)~", {0, 0, 0, 1, 0, 2, 0, 3}, false},
      {R"~(<polyline points="0,0 3,0 3,3"/>)~", {0, 0, 1, 0, 2, 0, 3, 0, 3, 1, 3, 2, 3, 3}, false},
      {R"~(<polygon points="0,0 3,0 3,3 9"/>)~",
       {0, 0, 1, 0, 2, 0, 3, 0, 3, 1, 3, 2, 3, 3, 2, 2, 1, 1, 0, 0},
       true},
  };
  for (Case const& c : cases) {
    auto image = ParseBody(c.element);
    ASSERT_TRUE(image) << c.element;
    // The index below needs a shape to be there, so a wrong count ends the test here.
    ASSERT_EQ(image->shapes.size(), 1u) << c.element;
    ASSERT_EQ(image->shapes[0].paths.size(), 1u) << c.element;
    ExpectPoints(image->shapes[0].paths[0].pts, c.points, c.element);
    EXPECT_EQ(image->shapes[0].paths[0].closed, c.closed) << c.element;
  }
}

// In the second spelling "0110" has to be read as the flags 0 and 1 followed by the number 10,
// because a flag is a single digit.
TEST(SVGParser, ArcsCircleAndEllipsePassThroughTheirExtremes) {
  // A half turn, flags written without separators, is two quarter cubics
  // through the top of the circle (y grows downwards).
  for (char const* d : {"M0 0 A5 5 0 0 1 10 0", "M0 0a5 5 0 0110 0"}) {
    auto image = ParseBody(std::string("<path d=\"") + d + "\"/>");
    ASSERT_TRUE(image);
    auto const& pts = image->shapes[0].paths[0].pts;
    // Two cubics take 2 + 2 * 6 = 14 floats. Floats 6 and 7 are the point where they meet, and 12
    // and 13 are the end of the arc.
    ASSERT_EQ(pts.size(), 14u) << d;
    EXPECT_NEAR(pts[6], 5, 1e-4);
    EXPECT_NEAR(pts[7], -5, 1e-4);
    EXPECT_NEAR(pts[12], 10, 1e-4);
    EXPECT_NEAR(pts[13], 0, 1e-4);
  }
  // Radii too small for the end points are scaled up; a zero radius draws a line.
  auto small = ParseBody(R"~(<path d="M0 0 A1 1 0 0 0 10 0"/><path d="M0 0 A0 5 0 0 0 3 0"/>)~");
  ASSERT_TRUE(small);
  // The ends are 10 apart, so a radius of 1 grows to 5, the smallest that reaches both. The sweep
  // flag is 0 here, which puts the middle of the arc at y = 5 and not at -5.
  EXPECT_NEAR(small->shapes[0].paths[0].pts[7], 5, 1e-4);
  ExpectPoints(small->shapes[1].paths[0].pts, {0, 0, 1, 0, 2, 0, 3, 0}, "zero radius");

  auto round = ParseBody(R"~(<circle cx="10" cy="20" r="5"/><ellipse cx="0" cy="0" rx="4" ry="2"/>)~");
  ASSERT_TRUE(round);
  auto const& circle = round->shapes[0].paths[0];
  // Four quarter cubics take 2 + 4 * 6 = 26 floats, and a quarter ends at every sixth float. The
  // outline starts at the right and goes towards larger y first: (15,20), (10,25), (5,20).
  ASSERT_EQ(circle.pts.size(), 26u);
  EXPECT_TRUE(circle.closed);
  ExpectPoints({circle.pts[0], circle.pts[1], circle.pts[6], circle.pts[7], circle.pts[12], circle.pts[13]},
               {15, 20, 10, 25, 5, 20}, "circle");
  auto const& ellipse = round->shapes[1].paths[0];
  ExpectPoints({ellipse.pts[0], ellipse.pts[1], ellipse.pts[6], ellipse.pts[7]}, {4, 0, 0, 2}, "ellipse");
}

// The outline starts where the top left corner ends, so the first float is rx itself.
TEST(SVGParser, RoundedRectangleRadiiDefaultToEachOtherAndAreClamped) {
  auto image = ParseBody(R"~(<rect width="10" height="4" rx="3"/><rect width="10" height="4" ry="9"/>)~");
  ASSERT_TRUE(image);
  // ry follows rx (3, clamped to half the height: 2); rx follows ry (9,
  // clamped to 5).
  EXPECT_NEAR(image->shapes[0].paths[0].pts[0], 3, 1e-4);
  // Point 3 ends the top edge, point 6 the corner and point 9 the right side. That side has length
  // 4 - 2 * 2 = 0 but still takes up three points, so float 19 is its y, equal to the clamped ry.
  EXPECT_NEAR(image->shapes[0].paths[0].pts[19], 2, 1e-4);
  EXPECT_NEAR(image->shapes[1].paths[0].pts[0], 5, 1e-4);
}

// The innermost transform acts first. Rotation about (1,1) keeps that point and takes (2,1) to
// (1,2); doubling gives (2,2) and (2,4); moving by 10 gives (12,2) and (12,4).
TEST(SVGParser, TransformsNestAndScaleTheStrokeWidth) {
  auto image = ParseBody(
      R"~(<g transform="translate(10, 0)"><g transform="scale(2)">)~"
      R"~(<path d="M1 1 L2 1" stroke="black" stroke-width="3" transform="rotate(90 1 1)"/></g></g>)~");
  ASSERT_TRUE(image);
  NSVGShape const& shape = image->shapes[0];
  ExpectPoints({shape.paths[0].pts[0], shape.paths[0].pts[1], shape.paths[0].pts[6], shape.paths[0].pts[7]},
               {12, 2, 12, 4}, "translate scale rotate");
  // Only the scale affects the width: 3 * 2 = 6.
  EXPECT_NEAR(shape.strokeWidth, 6, 1e-4);

  // Within one list the rightmost entry acts first: the skew takes (1,0) to (1,1), and the matrix
  // then adds (5,6). The opposite order would give (6,12).
  auto matrix = ParseBody(R"~(<path d="M1 0 L2 0" transform="matrix(1 0 0 1 5 6) skewY(45)"/>)~");
  ASSERT_TRUE(matrix);
  ExpectPoints({matrix->shapes[0].paths[0].pts[0], matrix->shapes[0].paths[0].pts[1]}, {6, 7}, "matrix skew");
}

TEST(SVGParser, SizeComesFromUnitsViewBoxOrShapes) {
  struct Case {
    char const* root;
    char const* body;
    float width, height;
    float x0, y0;  // where the body's first point lands
  };
  // 72pt, 2.54cm and 25.4mm are all one inch, or 96 units. Fitting a 10 by 10 viewBox into 20 by
  // 40 uses the smaller factor, 2, and leaves 20 units of height: half of it goes above the
  // picture when centred, all of it with YMax. With "none" the axes scale by 2 and 4 separately.
  // In the last two rows the shapes also move so that their bounds start at the origin, and a
  // percentage counts as no size.
  Case const cases[] = {
      {R"~(width="1in" height="72pt")~", R"~(<path d="M1 2 L3 4"/>)~", 96, 96, 1, 2},
      {R"~(width="2.54cm" height="25.4mm")~", R"~(<path d="M1 2 L3 4"/>)~", 96, 96, 1, 2},
      {R"~(viewBox="10 20 30 40")~", R"~(<path d="M10 20 L3 4"/>)~", 30, 40, 0, 0},
      // The viewBox is fitted into the size, centred (meet).
      {R"~(width="20" height="40" viewBox="0 0 10 10")~", R"~(<path d="M0 0 L3 4"/>)~", 20, 40, 0, 10},
      {R"~(width="20" height="40" viewBox="0 0 10 10" preserveAspectRatio="xMinYMax meet")~",
       R"~(<path d="M0 0 L3 4"/>)~", 20, 40, 0, 20},
      {R"~(width="20" height="40" viewBox="0 0 10 10" preserveAspectRatio="none")~",
       R"~(<path d="M1 1 L3 4"/>)~", 20, 40, 2, 4},
      // Without size and viewBox, the bounds of the shapes.
      {"", R"~(<rect x="5" y="6" width="10" height="20"/>)~", 10, 20, 0, 0},
      {R"~(width="100%")~", R"~(<rect x="5" y="6" width="10" height="20"/>)~", 10, 20, 0, 0},
  };
  for (Case const& c : cases) {
    auto image = ParseBody(c.body, c.root);
    ASSERT_TRUE(image) << c.root;
    EXPECT_FLOAT_EQ(image->width, c.width) << c.root;
    EXPECT_FLOAT_EQ(image->height, c.height) << c.root;
    EXPECT_NEAR(image->shapes[0].paths[0].pts[0], c.x0, 1e-4) << c.root;
    EXPECT_NEAR(image->shapes[0].paths[0].pts[1], c.y0, 1e-4) << c.root;
  }
}

TEST(SVGParser, PaintsColoursAndOpacities) {
  struct Case {
    char const* attributes;
    unsigned char fillType;
    unsigned int fill;
    float opacity;
  };
  // With red lowest, #f00 is 0xFF0000FF. 50% of 255 is 127.5 and rounds up to 0x80. fill-opacity
  // goes into the colour's alpha, so 25% gives 0x40, while opacity is kept apart on the shape. A
  // style entry wins over the attribute of the same name, and colour names ignore case.
  Case const cases[] = {
      {"", kNSVGPaintColor, 0xFF000000, 1},  // black by default
      {R"~(fill="#f00")~", kNSVGPaintColor, 0xFF0000FF, 1},
      {R"~(fill="#00FF00")~", kNSVGPaintColor, 0xFF00FF00, 1},
      {R"~(fill="rgb(0, 0, 255)")~", kNSVGPaintColor, 0xFFFF0000, 1},
      {R"~(fill="rgb(100%,0%,50%)")~", kNSVGPaintColor, 0xFF8000FF, 1},
      {R"~(fill="DarkOrange")~", kNSVGPaintColor, 0xFF008CFF, 1},
      {R"~(fill="none")~", kNSVGPaintNone, 0, 1},
      {R"~(fill="#12345" )~", kNSVGPaintColor, 0xFF000000, 1},  // invalid: unchanged
      {R"~(fill="red" fill-opacity="0.5")~", kNSVGPaintColor, 0x800000FF, 1},
      {R"~(fill="red" fill-opacity="25%")~", kNSVGPaintColor, 0x400000FF, 1},
      {R"~(fill="red" opacity="0.5")~", kNSVGPaintColor, 0xFF0000FF, 0.5f},
      {R"~(fill="red" style="fill: blue; fill-opacity:0")~", kNSVGPaintColor, 0x00FF0000, 1},
      {R"~(color="lime" fill="currentColor")~", kNSVGPaintColor, 0xFF00FF00, 1},
      {R"~(fill="url(#missing)")~", kNSVGPaintNone, 0, 1},
  };
  for (Case const& c : cases) {
    auto image = ParseBody(std::string("<path d=\"M0 0 L1 1\" ") + c.attributes + "/>");
    ASSERT_TRUE(image) << c.attributes;
    NSVGShape const& shape = image->shapes[0];
    EXPECT_EQ(shape.fill.type, c.fillType) << c.attributes;
    // The colour is compared only for plain paints; the 0 in the "none" rows just fills the
    // column.
    if (c.fillType == kNSVGPaintColor) {
      EXPECT_EQ(shape.fill.color, c.fill) << std::hex << c.attributes;
    }
    EXPECT_FLOAT_EQ(shape.opacity, c.opacity) << c.attributes;
    EXPECT_EQ(shape.stroke.type, kNSVGPaintNone) << c.attributes;
  }
}

TEST(SVGParser, GroupsPassStyleDownAndHiddenOrDefinedShapesAreNotShown) {
  auto image =
      ParseBody(R"~(<g fill="red" stroke="#00f" stroke-opacity="0.5" opacity="0.5" fill-rule="evenodd">)~"
                R"~(<path d="M0 0 L1 1" opacity="0.5"/>)~"
                R"~(<g style="display:none"><path d="M0 0 L1 1"/></g>)~"
                R"~(<path d="M0 0 L1 1" visibility="hidden"/></g>)~"
                R"~(<defs><path d="M0 0 L1 1"/></defs><text>ignored</text>)~");
  ASSERT_TRUE(image);
  // The two hidden paths are kept as shapes with no flags set, so whoever draws the image must
  // test the visible flag. The path in defs and the text element add no shape.
  ASSERT_EQ(image->shapes.size(), 3u);
  NSVGShape const& shown = image->shapes[0];
  EXPECT_EQ(shown.flags, kNSVGFlagsVisible);
  EXPECT_EQ(shown.fill.color, 0xFF0000FFu);
  EXPECT_EQ(shown.stroke.color, 0x80FF0000u);
  EXPECT_FLOAT_EQ(shown.opacity, 0.25f);
  EXPECT_EQ(shown.fillRule, kNSVGFillRuleEvenOdd);
  EXPECT_EQ(image->shapes[1].flags, 0);
  EXPECT_EQ(image->shapes[2].flags, 0);
}

// A linear gradient's own space runs along y: the start of its line maps to (0,0) and the end to
// (0,1). Colour therefore depends on the second result of ToGradientSpace alone.
TEST(SVGParser, LinearGradientsMapTheirLineOntoTheUnitSegment) {
  auto image = ParseBody(
      R"~(<defs><linearGradient id="base" x1="0" y1="0" x2="10" y2="0" gradientUnits="userSpaceOnUse" )~"
      R"~(spreadMethod="reflect"><stop offset="0" stop-color="red"/>)~"
      R"~(<stop offset="150%" style="stop-color:#0000ff;stop-opacity:0.5"/></linearGradient>)~"
      R"~(<linearGradient id="derived" href="#base" gradientTransform="translate(5 0)"/>)~"
      R"~(<linearGradient id="box"><stop offset="0.5" stop-color="red"/><stop offset="0.2"/></linearGradient>)~"
      R"~(</defs>)~"
      R"~(<rect width="20" height="20" fill="url(#base)" fill-opacity="0.5"/>)~"
      R"~(<rect width="20" height="20" fill="url(#derived)"/>)~"
      R"~(<rect x="10" y="20" width="100" height="50" fill="url('#box')" stroke="url(#box)"/>)~");
  ASSERT_TRUE(image);
  NSVGPaint const& base = image->shapes[0].fill;
  ASSERT_EQ(base.type, kNSVGPaintLinearGradient);
  ExpectPoints(ToGradientSpace(*base.gradient, 0, 0), {0, 0}, "base start");
  ExpectPoints(ToGradientSpace(*base.gradient, 10, 0), {0, 1}, "base end");
  EXPECT_EQ(base.gradient->spread, kNSVGSpreadReflect);
  ASSERT_EQ(base.gradient->stops.size(), 2u);
  // Offsets clamp to 1; stop-opacity and the fill-opacity go into the alpha.
  EXPECT_FLOAT_EQ(base.gradient->stops[1].offset, 1.0f);
  // The fill-opacity of 0.5 halves each stop: red goes from opaque to 0x80, and blue, already at
  // 0.5, goes to 0.25 or 0x40.
  EXPECT_EQ(base.gradient->stops[0].color, 0x800000FFu);
  EXPECT_EQ(base.gradient->stops[1].color, 0x40FF0000u);

  NSVGPaint const& derived = image->shapes[1].fill;
  ASSERT_EQ(derived.type, kNSVGPaintLinearGradient);
  // The line from 0 to 10, its units, its spread and both stops come from the referenced gradient.
  // The added translation by 5 moves the end to 15.
  ExpectPoints(ToGradientSpace(*derived.gradient, 15, 0), {0, 1}, "derived end");
  EXPECT_EQ(derived.gradient->spread, kNSVGSpreadReflect);
  EXPECT_EQ(derived.gradient->stops.size(), 2u);

  // Bounding-box units by default: the line runs across the shape's box;
  // offsets never go back.
  NSVGPaint const& box = image->shapes[2].fill;
  ASSERT_EQ(box.type, kNSVGPaintLinearGradient);
  // The box starts at (10,20) and is 100 wide, so the line ends at x = 110.
  ExpectPoints(ToGradientSpace(*box.gradient, 10, 20), {0, 0}, "box start");
  ExpectPoints(ToGradientSpace(*box.gradient, 110, 20), {0, 1}, "box end");
  EXPECT_EQ(box.gradient->spread, kNSVGSpreadPad);
  // The second stop asks for 0.2 but follows one at 0.5, so it is raised to 0.5.
  EXPECT_FLOAT_EQ(box.gradient->stops[1].offset, 0.5f);
  EXPECT_EQ(image->shapes[2].stroke.type, kNSVGPaintLinearGradient);
}

// The radial space has its centre at (0,0) and its edge at distance 1. The group's translation
// moves the centre from 50 to 150 and the edge to 160.
TEST(SVGParser, RadialGradientsKeepTheirFocalPointInTheirOwnSpace) {
  auto image = ParseBody(
      R"~(<radialGradient id="r" cx="50" cy="40" r="10" fx="55" gradientUnits="userSpaceOnUse">)~"
      R"~(<stop offset="0" stop-color="red"/></radialGradient>)~"
      R"~(<radialGradient id="loop1" href="#loop2"/><radialGradient id="loop2" href="#loop1"/>)~"
      R"~(<radialGradient id="flat" r="0"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/>)~"
      R"~(</radialGradient>)~"
      R"~(<g transform="translate(100 0)"><circle r="5" fill="url(#r)"/></g>)~"
      R"~(<circle r="5" fill="url(#loop1)"/><circle r="5" fill="url(#flat)"/>)~");
  ASSERT_TRUE(image);
  NSVGPaint const& paint = image->shapes[0].fill;
  ASSERT_EQ(paint.type, kNSVGPaintRadialGradient);
  ExpectPoints(ToGradientSpace(*paint.gradient, 150, 40), {0, 0}, "centre");
  ExpectPoints(ToGradientSpace(*paint.gradient, 160, 40), {1, 0}, "edge");
  // (55 - 50) / 10 = 0.5. The translation plays no part here, because the focal point is stored
  // relative to the centre and radius. fy is not given and follows cy, hence 0.
  EXPECT_FLOAT_EQ(paint.gradient->fx, 0.5f);
  EXPECT_FLOAT_EQ(paint.gradient->fy, 0.0f);
  // A loop of references ends; a gradient without stops paints nothing; a
  // collapsed one paints its last stop.
  EXPECT_EQ(image->shapes[1].fill.type, kNSVGPaintNone);
  // The zero radius leaves nothing to spread the colours over, so the paint turns into a plain
  // colour and the gradient checks above don't apply to it.
  EXPECT_EQ(image->shapes[2].fill.type, kNSVGPaintColor);
  EXPECT_EQ(image->shapes[2].fill.color, 0xFFFF0000u);
}

TEST(SVGParser, MalformedAndHostileDocumentsFailAndEmptyOnesAreEmptyPictures) {
  std::string deep;
  for (int i = 0; i < 150; ++i) deep += "<g>";
  for (int i = 0; i < 150; ++i) deep += "</g>";
  std::string many = "<path d=\"M0 0";
  // Each line adds three points, so the count passes the limit by more than 20 even after the
  // division has rounded down.
  for (int i = 0; i < SVGParser::kMaxPointCount / 3 + 10; ++i) many += " L1 1";
  many += "\"/>";
  // Few stops and few shapes, but each shape copies every stop.
  std::string stops = "<linearGradient id=\"g\">";
  for (int i = 0; i < 2000; ++i) stops += "<stop/>";
  stops += "</linearGradient>";
  // 600 shapes with 2000 stops each would come to 1,200,000 copied stops.
  for (int i = 0; i < 600; ++i) stops += "<path d=\"M0 0 L1 1\" fill=\"url(#g)\"/>";
  // The last two entries concern overflow. 1e39 is beyond the largest float, about 3.4e38. In the
  // other, each coordinate still fits, but the distance between 3e38 and -3e38 does not.
  std::string const failing[] = {
      "",
      "not xml at all",
      "<svg width=\"10\">",
      "<svg><path d=\"M0 0 L1 1\"></svg>",
      "<foo width=\"10\"/>",
      "<svg/><svg/>",
      "<svg/>trailing text",
      "<svg>" + deep + "</svg>",
      "<svg>" + many + "</svg>",
      "<svg>" + stops + "</svg>",
      "<svg><rect width=\"1e39\" height=\"1\"/></svg>",
      "<svg><path d=\"M0 0 L3e38 0 L-3e38 0\" stroke=\"red\" stroke-width=\"1e38\"/></svg>",
  };
  // Some of these texts are very long, so the failure message shows just the first 60 characters.
  for (std::string const& text : failing) EXPECT_FALSE(SVGParser::Parse(text.c_str())) << text.substr(0, 60);
  EXPECT_FALSE(SVGParser::Parse(nullptr));

  // Entities are not expanded; a DOCTYPE is skipped.
  auto entities = SVGParser::Parse(
      "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
      "<svg width=\"3\" height=\"4\"><title>&b;</title></svg>");
  // Refusing the document and accepting it without shapes both pass; a shape appearing from it
  // would not.
  if (entities) {
    EXPECT_TRUE(entities->shapes.empty());
  }

  // A null result and an empty picture are different answers: this one has a size and simply
  // nothing to draw.
  auto empty = SVGParser::Parse("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"16\"/>");
  ASSERT_TRUE(empty);
  EXPECT_FLOAT_EQ(empty->width, 24);
  EXPECT_FLOAT_EQ(empty->height, 16);
  EXPECT_TRUE(empty->shapes.empty());
}

// The main check is that Parse returns at all for 3000 damaged texts. Most of the work is done by
// running this where memory errors and hangs become visible.
TEST(SVGParser, MutatedDocumentsNeverCrash) {
  std::string const seed =
      "<svg width=\"40\" height=\"30\" viewBox=\"0 0 40 30\"><defs><linearGradient id=\"g\" x1=\"0\" "
      "x2=\"1\">"
      "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient>"
      "<radialGradient id=\"h\" href=\"#g\" fx=\"0.9\"/></defs>"
      "<g transform=\"rotate(30 20 15) scale(1.5)\" style=\"opacity:.5\">"
      "<path d=\"M1 1 C2 3 4 5 6 7 S9 9 10 1 Q3 3 4 4 T5 5 A3 4 30 1 0 9 9 H2 V3 z m1 1 l2 2z\" "
      "fill=\"url(#h)\"/>"
      "<rect x=\"1\" y=\"1\" width=\"5\" height=\"6\" rx=\"1\" stroke=\"url(#g)\"/>"
      "<polygon points=\"1,2 3,4 5,6\"/></g></svg>";
  // The fixed seed makes every run produce the same texts, so a failing round can be repeated.
  std::mt19937 random(1234);
  char const alphabet[] = "<>/\"= -.0123456789eEMLHVCSQTAZmlhvcsqtaz#(),;:%gxyrd";
  for (int round = 0; round < 3000; ++round) {
    std::string text = seed;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // Four edits can remove at most 4 * 8 = 32 characters, far fewer than the seed has, so the
      // text is never empty and the modulo never divides by zero.
      size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          // One is taken off sizeof to leave out the closing zero byte, which would cut the text
          // short for the parser.
          text[at] = alphabet[random() % (sizeof(alphabet) - 1)];
          break;
        case 1:
          // erase stops at the end of the text by itself when fewer characters remain.
          text.erase(at, 1 + random() % 8);
          break;
        default:
          text.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]);
          break;
      }
    }
    auto image = SVGParser::Parse(text.c_str());
    // Null is an ordinary outcome for damaged text. If there is an image, its points must still
    // come in whole x, y pairs.
    if (image) {
      for (NSVGShape const& shape : image->shapes) {
        for (NSVGPath const& path : shape.paths) EXPECT_EQ(path.pts.size() % 2, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace Omber::Graphics
