/*
 * Checks the two drawables that show SVG pictures. CSVGGraphics takes a loaded image;
 * CSVGSourceGraphics takes markup, attributes, a scale and margins, builds a document from them
 * and shows it through an inner graphics object that is smaller by the margins. Draws go to a
 * surface that logs its calls, so transforms and fills can be compared or counted. Hit tests and
 * transparency go by the pixels of a bitmap copy instead, which is why they can differ from what a
 * paint has drawn.
 */
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Graphics/SVGGraphics.h>
#include <Omber/Graphics/SVGLoader.h>
#include <Omber/Graphics/tests/support/CallLogSurface.h>
#include <Omber/Graphics/tests/support/GraphicsChangeRecorder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Graphics {
namespace {

using Testing::CCallLogSurface;
using Testing::CGraphicsChangeRecorder;

Containers::CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& list) {
  Containers::CNamedAttributes attributes;
  for (auto const& [name, value] : list) attributes.SetAttribute(name, value);
  return attributes;
}

TEST(CSVGSourceGraphics, DocumentCarriesTheAttributesAndTheAreaInsideTheMargins) {
  struct Case {
    std::vector<std::pair<char const*, char const*>> attributes;
    double scale, xMargin;
    char const* expected;
  };
  // The document's size is the area inside the margins divided by the scale: in the third case
  // (100 - 2 * 5) / 2 = 45 by 50 / 2 = 25. A viewBox with a value among the attributes is kept,
  // and none is generated beside it. Attribute values are escaped, while the content goes in as it
  // is.
  Case const cases[] = {
      {{{"a", "1"}},
       1.0,
       0.0,
       "<svg a=\"1\" width=\"100.000000\" height=\"50.000000\" viewBox=\"0 0 100.000000 "
       "50.000000\">\nC</svg>\n"},
      {{},
       2.0,
       0.0,
       "<svg width=\"50.000000\" height=\"25.000000\" viewBox=\"0 0 50.000000 25.000000\">\nC</svg>\n"},
      {{},
       2.0,
       5.0,
       "<svg width=\"45.000000\" height=\"25.000000\" viewBox=\"0 0 45.000000 25.000000\">\nC</svg>\n"},
      {{{"viewBox", "0 0 9 9"}},
       1.0,
       0.0,
       "<svg viewBox=\"0 0 9 9\" width=\"100.000000\" height=\"50.000000\">\nC</svg>\n"},
      {{{"viewBox", ""}},
       1.0,
       0.0,
       "<svg viewBox=\"\" width=\"100.000000\" height=\"50.000000\" viewBox=\"0 0 100.000000 "
       "50.000000\">\nC</svg>\n"},
      {{{"q", "a\"b&c"}},
       -1.0,  // a scale of 0 or below counts as 1
       0.0,
       "<svg q=\"a&quot;b&amp;c\" width=\"100.000000\" height=\"50.000000\" viewBox=\"0 0 100.000000 "
       "50.000000\">\nC</svg>\n"},
  };
  for (Case const& c : cases) {
    CSVGSourceGraphics graphics;
    graphics.SetSVGContent("C", Attributes(c.attributes));
    graphics.SetScaleFactor(c.scale);
    graphics.SetXMargin(c.xMargin);
    graphics.SetSize(Core::C2DSize(100, 50));
    EXPECT_STREQ(graphics.BuildDocument(true).GetChar(), c.expected);
  }
  CSVGSourceGraphics plain;
  plain.SetSVGContent("<rect/>", Attributes({{"b", "2"}}));
  // Without the size, only the given attributes are written: no width, height or viewBox.
  EXPECT_STREQ(plain.BuildDocument(false).GetChar(), "<svg b=\"2\">\n<rect/></svg>\n");
}

TEST(CSVGSourceGraphics, AutoSizeTakesThePictureSizeTimesTheScalePlusTheMargins) {
  struct Case {
    char const* width;
    char const* height;
    double scale, xMargin, yMargin;
    Core::C2DSize size, inner;
  };
  // The picture's size is rounded before it is scaled, and the product is rounded again. In the
  // first case 30.4 becomes 30 and 30 * 1.5 = 45, while 12.6 becomes 13 and 19.5 becomes 20;
  // scaling first would give 46 and 19. The margins are then added on both sides: 45 + 4 = 49 and
  // 20 + 3 = 23.
  Case const cases[] = {
      {"30.4", "12.6", 1.5, 2.0, 1.5, {49, 23}, {45, 20}},
      {"20.4", "10.5", 2.0, 3.0, 0.0, {46, 22}, {40, 22}},
  };
  for (Case const& c : cases) {
    CSVGSourceGraphics graphics;
    graphics.SetSVGContent("<rect width=\"10\" height=\"10\"/>",
                           Attributes({{"width", c.width}, {"height", c.height}}));
    graphics.SetScaleFactor(c.scale);
    graphics.SetXMargin(c.xMargin);
    graphics.SetYMargin(c.yMargin);
    graphics.AutoSize();
    EXPECT_EQ(graphics.GetSize(), c.size) << c.width;
    EXPECT_EQ(graphics.GetInnerGraphics().GetSize(), c.inner) << c.width;
  }
}

TEST(CSVGSourceGraphics, ChangesNotifyOnceAndEqualOrInvalidValuesDoNothing) {
  CSVGSourceGraphics graphics;
  graphics.SetSize(Core::C2DSize(20, 10));
  // Attached after the first resize, so that one is not recorded.
  CGraphicsChangeRecorder recorder(graphics);
  // These values equal the current ones, apart from the NaN margin, which is refused; neither kind
  // may cause a redraw.
  graphics.SetSize(Core::C2DSize(20, 10));
  graphics.SetScaleFactor(1.0);
  graphics.SetXMargin(std::nan(""));
  graphics.SetYMargin(0.0);
  EXPECT_TRUE(recorder.changes.empty());
  EXPECT_EQ(recorder.SizeNotifications(), 0);

  graphics.SetScaleFactor(2.0);
  graphics.SetXMargin(1.0);
  // Content is not compared with the old one: setting it empty on an object that had none still
  // counts as a change.
  graphics.SetSVGContent("", Containers::CNamedAttributes());
  graphics.SetSize(Core::C2DSize(30, 10));
  std::vector<Core::C2DRectangle> expected(3, Core::C2DRectangle(0, 0, 20, 10));
  // The resize reports the new area, while the three changes before it report the old one. It
  // alone sends a size notification.
  expected.push_back(Core::C2DRectangle(0, 0, 30, 10));
  EXPECT_EQ(recorder.changes, expected);
  EXPECT_EQ(recorder.SizeNotifications(), 1);
  // The inner width is 30 - 2 * 1 = 28. The scale plays no part here, as it only changes the
  // document's units.
  EXPECT_EQ(graphics.GetInnerGraphics().GetSize(), Core::C2DSize(28, 10));
}

TEST(CSVGSourceGraphics, DrawsInsetByTheMarginsAndScaledFromDocumentUnits) {
  CSVGSourceGraphics graphics;
  graphics.SetSVGContent("<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\" fill=\"#fff\"/>",
                         Containers::CNamedAttributes());
  graphics.SetScaleFactor(2.0);
  graphics.SetXMargin(2.0);
  graphics.SetYMargin(1.0);
  graphics.SetSize(Core::C2DSize(24, 12));
  CCallLogSurface surface;
  graphics.Draw(surface);
  // The document is 10 x 5 units, drawn on the inner 20 x 10 pixels.
  ASSERT_GE(surface.calls.size(), 3u);
  EXPECT_EQ(surface.calls[0], "transform.Translate(2,1)");
  EXPECT_EQ(surface.calls[1], "transform.Scale(2,2)");
  // The path keeps document units and the transforms do the rest: (1, 1) lands on pixel (2 + 2 *
  // 1, 1 + 2 * 1) = (4, 3).
  EXPECT_EQ(surface.calls[5], "path.MoveTo(1,1)");
  EXPECT_FALSE(graphics.HandleOpacity(0.5));
}

TEST(CSVGGraphics, HitTestsFollowBrightPixelsAndTransparencyFollowsCoverage) {
  CSVGGraphics graphics;
  graphics.SetSVGImage(SVGLoader::LoadSVGImageFromString(
      "<svg width=\"4\" height=\"2\"><rect width=\"2\" height=\"2\" fill=\"white\"/>"
      "<rect x=\"2\" width=\"2\" height=\"2\" fill=\"black\"/></svg>"));
  graphics.AutoSize();
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(4, 2));
  struct Case {
    int x, y;
    bool contained;
  };
  // The white half hits and the black half does not, although both are painted. Points just past
  // an edge miss.
  for (Case c : {Case{0, 0, true}, Case{1, 1, true}, Case{2, 0, false}, Case{3, 1, false}, Case{4, 0, false},
                 Case{-1, 0, false}, Case{0, 2, false}}) {
    EXPECT_EQ(graphics.ContainsPoint(Core::C2DPoint(c.x, c.y)), c.contained) << c.x << ", " << c.y;
  }
  // Transparency asks whether pixels are covered, not whether they are bright, so the black half
  // counts as opaque.
  EXPECT_FALSE(graphics.IsTransparent());
  // Drawn at twice its size the picture still covers the drawable.
  graphics.SetSize(Core::C2DSize(8, 4));
  // At twice the size, x = 3 falls on the picture's 1.5, still white, and x = 4 falls on 2, where
  // the black begins.
  EXPECT_TRUE(graphics.ContainsPoint(Core::C2DPoint(3, 3)));
  EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(4, 0)));
  EXPECT_FALSE(graphics.IsTransparent());
  // A picture that leaves pixels uncovered is transparent there.
  graphics.SetSVGImage(SVGLoader::LoadSVGImageFromString(
      "<svg width=\"8\" height=\"4\"><rect width=\"4\" height=\"4\" fill=\"white\"/></svg>"));
  // The drawable is still 8 x 4 and only its left 4 columns are covered now, so the answer must
  // come from the new image and not from the earlier copy.
  EXPECT_TRUE(graphics.IsTransparent());
  EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(5, 1)));

  // Without an image there is nothing to cover or hit, and AutoSize shrinks the drawable to
  // nothing.
  CSVGGraphics empty;
  empty.SetSize(Core::C2DSize(10, 10));
  EXPECT_TRUE(empty.IsTransparent());
  EXPECT_FALSE(empty.ContainsPoint(Core::C2DPoint(5, 5)));
  empty.AutoSize();
  EXPECT_EQ(empty.GetSize(), Core::C2DSize(0, 0));
}

// A picture is drawn again on every paint: a paint's deadline stops its shapes, as it stops a
// plot's samples, so that a picture of many shapes costs a paint no more than its time. The bitmap
// copy behind the hit tests is drawn whole whatever the work it is made in.
TEST(CSVGGraphics, APaintPastItsDeadlineDrawsNoMoreShapes) {
  constexpr int kShapes = 20000;
  std::string shapes;
  // These shapes all fall on pixel (0, 0), so pixel (1, 0) stays empty until the last shape is
  // drawn.
  for (int i = 0; i < kShapes - 1; ++i) shapes += "<rect width=\"1\" height=\"1\" fill=\"black\"/>";
  // The last shape alone makes a bright pixel.
  shapes += "<rect x=\"1\" width=\"1\" height=\"1\" fill=\"white\"/>";
  CSVGGraphics graphics;
  graphics.SetSVGImage(
      SVGLoader::LoadSVGImageFromString(("<svg width=\"2\" height=\"1\">" + shapes + "</svg>").c_str()));
  graphics.AutoSize();
  // A new surface for each count keeps earlier draws out; every shape adds one FillPath.
  auto const fills = [&graphics] {
    CCallLogSurface surface;
    graphics.Draw(surface);
    return std::count(surface.calls.begin(), surface.calls.end(), "FillPath");
  };
  EXPECT_EQ(fills(), kShapes) << "no work, no deadline";

  using namespace std::chrono_literals;
  auto const work = [](std::chrono::nanoseconds limit) {
    return std::make_shared<Core::CWorkBudget>(limit, nullptr, "the test's paint");
  };
  {
    std::shared_ptr<Core::CWorkBudget> const ample = work(1h);
    // Draw takes no budget, so the open scope is what applies this one to it. The budget is
    // declared first and therefore outlives the scope.
    Core::CWorkBudget::CScope const paint(ample.get());
    EXPECT_EQ(fills(), kShapes) << "a paint within its deadline draws every shape";
  }
  {
    // A millisecond draws a few of the shapes, far from all.
    std::shared_ptr<Core::CWorkBudget> const short_ = work(1ms);
    Core::CWorkBudget::CScope const paint(short_.get());
    long const drawn = fills();
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, kShapes);
    // Shows that the drawing stopped because the time ran out.
    EXPECT_TRUE(short_->IsPastDeadline());
  }
  {
    std::shared_ptr<Core::CWorkBudget> const past = work(1h);
    // Stopping puts the budget past its deadline at once, despite the hour it was given, so this
    // case does not depend on the machine's speed.
    past->Stop();
    Core::CWorkBudget::CScope const paint(past.get());
    EXPECT_EQ(fills(), 0) << "a paint past its deadline draws nothing";
    // This is the first hit test on the object and it runs inside the stopped work. The point is
    // bright only if the last of the 20000 shapes reached the copy.
    EXPECT_TRUE(graphics.ContainsPoint(Core::C2DPoint(1, 0))) << "the copy is drawn whole";
    EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(0, 0)));
  }
}

TEST(CSVGSourceGraphics, MarkupThatFailsToParseShowsNothing) {
  // The first markup never closes its tag. The second closes the surrounding svg element early and
  // opens another, so the built document has two roots, which XML does not allow.
  for (char const* markup : {"<rect", "<rect fill=\"white\" width=\"99\" height=\"99\"/></svg><svg>"}) {
    CSVGSourceGraphics graphics;
    graphics.SetSVGContent(markup, Containers::CNamedAttributes());
    graphics.SetSize(Core::C2DSize(10, 10));
    CCallLogSurface surface;
    graphics.Draw(surface);
    // Only the translation by the margins is logged: the failure leaves no scale and no shape, not
    // even the rectangle that stands before the break.
    EXPECT_EQ(surface.calls, std::vector<std::string>{"transform.Translate(0,0)"}) << markup;
    EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(5, 5))) << markup;
    EXPECT_TRUE(graphics.IsTransparent()) << markup;
  }
  // The same rectangle in sound markup is the counterpart: it reaches past the 10 x 10 area, so
  // every pixel is bright and covered, and the misses above come from the parsing.
  CSVGSourceGraphics white;
  white.SetSVGContent("<rect fill=\"white\" width=\"99\" height=\"99\"/>", Containers::CNamedAttributes());
  white.SetSize(Core::C2DSize(10, 10));
  EXPECT_TRUE(white.ContainsPoint(Core::C2DPoint(5, 5)));
  EXPECT_FALSE(white.IsTransparent());
}

}  // namespace
}  // namespace Omber::Graphics
