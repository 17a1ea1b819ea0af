// The scale, grid and graph elements of skins: what they draw (PNG snapshots
// read back and compared with where the model puts the values), what they
// publish to the skin model, and how they report a wrong model object.
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Containers::IConstNamedAttributes;
using Testing::CHarness;

// A PNG file read back: premultiplied 0xAARRGGBB words.
class CPNG {
 public:
  explicit CPNG(std::string const& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~CPNG() { cairo_surface_destroy(surface_); }
  CPNG(CPNG const&) = delete;
  CPNG& operator=(CPNG const&) = delete;
  bool IsValid() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  std::uint32_t At(int x, int y) const {
    unsigned char const* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<std::uint32_t const*>(row)[x];
  }
  bool Inked(int x, int y) const { return (At(x, y) >> 24) != 0; }

 private:
  cairo_surface_t* surface_;
};

class GUISkinGraphElementsTest : public ::testing::Test {
 protected:
  // Loads <SKIN>content</SKIN> from a file of the temporary folder at the zoom.
  bool Load(std::string const& content, double zoom = 1.0) {
    std::string const path = folder_ / "skin.xml";
    std::ofstream(path) << "<SKIN>" << content << "</SKIN>";
    widget_ = std::make_unique<CGUISkinWidget>(nullptr);
    bool const loaded = widget_->LoadSkin(path.c_str(), zoom);
    if (!loaded) ADD_FAILURE() << boxes_.texts;
    return loaded;
  }
  // Draws the skin's first light widget and saves it as a PNG file of the temporary folder.
  std::string Snapshot(char const* name) {
    std::vector<GUI::ILightWidget*> const& lights = widget_->GetSkinData().GetLightWidgets();
    EXPECT_FALSE(lights.empty());
    if (lights.empty()) return {};
    Graphics::I2DGraphics& graphics = lights[0]->GetGraphics();
    Graphics::CDIBBitmap bitmap(graphics.GetSize(), Graphics::IBitmap::k32Bits);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.BuildSurface(nullptr));
    graphics.Draw(*surface);
    surface.reset();
    std::string const path = folder_ / name;
    EXPECT_TRUE(Graphics::CairoUtils::WritePNG(bitmap, path.c_str()));
    return path;
  }

  Testing::CBoxes boxes_;
  System::Testing::CTempFolder folder_;
  std::unique_ptr<CGUISkinWidget> widget_;
};

// A curve graph draws its curve, one pixel wide without antialiasing, at the row (the column
// when vertical) where the curve's value falls on the output axis: y = 0 at the bottom, 1 at the
// top (reversed: at the top and the bottom), the input axis from the first column to the last.
// An XY graph of the curves t -> t (x) and c (y) draws the same picture as a graph of c.
TEST_F(GUISkinGraphElementsTest, CurveGraphDrawsTheCurveWhereTheFormulaPutsIt) {
  struct Case {
    char const* curve;  // attributes of the curve c
    char const* graph;  // the graph element without its colour and size
    bool vertical;
    std::function<double(double)> position;  // of the value on the output axis, 0..1
  } const cases[] = {
      {"formula=\"x\" y_max=\"1\"", "CURVE_GRAPH curve_id=\"c\"", false, [](double x) { return x; }},
      {"formula=\"x*x\" y_max=\"1\"", "CURVE_GRAPH curve_id=\"c\"", false, [](double x) { return x * x; }},
      {"formula=\"x\" y_max=\"1\"", "CURVE_GRAPH curve_id=\"c\" y_reverse=\"true\"", false,
       [](double x) { return 1.0 - x; }},
      {"formula=\"0.5+x/2\" y_max=\"2\"", "CURVE_GRAPH curve_id=\"c\"", false,
       [](double x) { return (0.5 + x / 2) / 2; }},
      {"formula=\"x\" y_max=\"1\"", "CURVE_GRAPH curve_id=\"c\" orientation=\"vertical\"", true,
       [](double x) { return x; }},
      // Filled down to the output axis's default (its lowest value here).
      {"formula=\"0.2+x*x/2\" y_max=\"1\"", "CURVE_GRAPH curve_id=\"c\" graph_style=\"filled\"", false,
       [](double x) { return 0.2 + x * x / 2; }},
      {"formula=\"x*x\" y_max=\"1\"",
       "XY_CURVES_GRAPH x_curve_id=\"t\" y_curve_id=\"c\" graph_style=\"curve\" positions_count=\"400\"",
       false, [](double x) { return x * x; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.curve) + " " + c.graph);
    int const length = 101, range = 51;
    bool const filled = std::string(c.graph).find("filled") != std::string::npos;
    ASSERT_TRUE(Load(std::string("<FORMULA_CURVE id=\"c\" x_max=\"1\" ") + c.curve +
                     "/><FORMULA_CURVE id=\"t\" formula=\"x\" x_max=\"1\" y_max=\"1\"/><" + c.graph +
                     " color=\"#FF0000\" anti_alias=\"false\" width=\"" +
                     std::to_string(c.vertical ? range : length) + "\" height=\"" +
                     std::to_string(c.vertical ? length : range) + "\"/>"));
    CPNG png(Snapshot("curve.png"));
    ASSERT_TRUE(png.IsValid());
    ASSERT_EQ(png.Width(), c.vertical ? range : length);
    ASSERT_EQ(png.Height(), c.vertical ? length : range);
    for (int i = 0; i < length; ++i) {
      double const position = c.position(static_cast<double>(i) / (length - 1));
      // Pixel centres: the bottom row is 0 across a horizontal graph, the left column down a
      // vertical one.
      double const expected = c.vertical ? position * (range - 1) : (range - 1) - position * (range - 1);
      int first = range, last = -1;
      for (int j = 0; j < range; ++j) {
        bool const inked = c.vertical ? png.Inked(j, i) : png.Inked(i, j);
        if (!inked) continue;
        std::uint32_t const pixel = c.vertical ? png.At(j, i) : png.At(i, j);
        EXPECT_EQ(pixel & 0xFFFFu, 0u) << "only red is drawn";
        first = std::min(first, j);
        last = std::max(last, j);
      }
      // The line ends on the centres of the first and last pixels: without antialiasing, one end
      // may leave its pixel blank.
      if (i == 0 || i == length - 1) continue;
      ASSERT_LE(first, last) << "nothing drawn at " << i;
      // Within a pixel and a half (the XY graph maps its points a pixel apart from the curve
      // graph's pixel centres); the segments to the neighbouring samples cover at most a slope's
      // worth of pixels.
      EXPECT_LE(first, expected + 1.5) << i;
      EXPECT_GE(last, expected - 1.5) << i;
      if (filled) {
        // Down to the centre of the bottom row.
        EXPECT_GE(last, range - 2) << i;
        EXPECT_GE(first, expected - 1.5) << i;
      } else {
        EXPECT_LE(last - first, 3) << i;
      }
    }
  }
}

// A ruler writes one label per visible position of its parameter's range, centred on the
// position's pixel between the margins (the lowest value first: at the left, or at the bottom of a
// vertical ruler, whose labels are right-aligned unless told). Margins are in skin units, rounded
// to pixels; a vertical ruler without "v_margin" takes "margin". The scales of a curve's axes
// label them the same way.
TEST_F(GUISkinGraphElementsTest, RulerLabelsSitOnThePositionsBetweenTheMargins) {
  struct Case {
    char const* element;
    double scale;
    bool vertical;
  } const cases[] = {
      {"RULER param_info_id=\"p.info\" positions_count=\"3\" width=\"240\" h_margin=\"20\" "
       "text_h_align=\"center\" scaling=\"1\"",
       1.0, false},
      {"RULER param_info_id=\"p.info\" positions_count=\"3\" width=\"240\" h_margin=\"20\" "
       "text_h_align=\"center\" scaling=\"1.5\"",
       1.5, false},
      {"RULER param_info_id=\"p.info\" positions_count=\"3\" orientation=\"vertical\" width=\"80\" "
       "height=\"240\" margin=\"20\" text_v_align=\"center\"",
       1.0, true},
      // The value's own text in a format of the element's: no decimals, then three.
      {"RULER param_info_id=\"p.info\" positions_count=\"3\" width=\"240\" h_margin=\"20\" "
       "text_h_align=\"center\" content=\"{value}\" value_format=\".0\"",
       1.0, false},
      {"RULER param_info_id=\"p.info\" positions_count=\"3\" width=\"240\" h_margin=\"20\" "
       "text_h_align=\"center\" content=\"{value}\" value_format=\".3\"",
       1.0, false},
      // The scales of a curve's input (across) and output (up) axes.
      {"CURVE_XSCALE curve_id=\"c\" x_positions_count=\"3\" width=\"240\" height=\"20\" h_margin=\"20\" "
       "text_h_align=\"center\"",
       1.0, false},
      {"CURVE_YSCALE curve_id=\"c\" y_positions_count=\"3\" width=\"80\" height=\"240\" v_margin=\"20\" "
       "text_v_align=\"center\"",
       1.0, true},
  };
  std::vector<int> middleWidths;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    ASSERT_TRUE(Load(std::string("<PARAM id=\"p\" min=\"0\" max=\"10\" unit=\"s\"/><FORMULA_CURVE id=\"c\" "
                                 "formula=\"x\" x_max=\"10\" x_unit=\"s\" y_max=\"10\" y_unit=\"s\"/><") +
                     c.element + " color=\"#0000FF\"/>"));
    CPNG png(Snapshot("ruler.png"));
    ASSERT_TRUE(png.IsValid());
    int const length = static_cast<int>(std::lround(240 * c.scale));
    ASSERT_EQ(c.vertical ? png.Height() : png.Width(), length);
    ASSERT_GT(c.vertical ? png.Width() : png.Height(), 5) << "one text line high";
    // Lines across the ruler with ink, grouped into labels; the inked columns.
    std::vector<std::pair<int, int>> labels;
    int lastInked = -100, firstColumn = png.Width(), lastColumn = -1;
    for (int i = 0; i < length; ++i) {
      bool inked = false;
      for (int j = 0; j < (c.vertical ? png.Width() : png.Height()); ++j) {
        int const x = c.vertical ? j : i, y = c.vertical ? i : j;
        if (!png.Inked(x, y)) continue;
        inked = true;
        firstColumn = std::min(firstColumn, x);
        lastColumn = std::max(lastColumn, x);
        EXPECT_EQ(png.At(x, y) & 0xFFFF00u, 0u) << "only blue is drawn";
      }
      if (!inked) continue;
      if (i - lastInked > 12)
        labels.emplace_back(i, i);
      else
        labels.back().second = i;
      lastInked = i;
    }
    int const margin = static_cast<int>(std::lround(20 * c.scale));
    int const span = (length - 1) - 2 * margin;
    std::vector<double> ticks = {double(margin), margin + std::floor(span / 2.0 + 0.5),
                                 double(margin + span)};
    if (c.vertical) {
      // Counted up from the bottom margin.
      ticks = {double(length - margin - span), length - margin - std::floor(span / 2.0 + 0.5),
               double(length - margin)};
    }
    ASSERT_EQ(labels.size(), ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
      EXPECT_NEAR((labels[i].first + labels[i].second) / 2.0, ticks[i], 3.0) << i;
    middleWidths.push_back(labels[1].second - labels[1].first);
    if (c.vertical && std::string(c.element).rfind("RULER", 0) == 0) {
      EXPECT_GE(lastColumn, png.Width() - 4) << "right-aligned";
      EXPECT_GT(firstColumn, png.Width() / 3) << "right-aligned";
    } else if (!c.vertical) {
      // The last label ("10.0 s") is wider than the first ("0.0 s").
      EXPECT_GT(labels[2].second - labels[2].first, labels[0].second - labels[0].first);
    }
  }
  ASSERT_EQ(middleWidths.size(), std::size(cases));
  // "5.000" against "5".
  EXPECT_GT(middleWidths[4], middleWidths[3] + 12);
}

// The colour views run from the low colour at the lowest value to the high colour at the highest:
// left to right, bottom to top.
TEST_F(GUISkinGraphElementsTest, ColourViewsRunFromTheLowToTheHighColour) {
  struct CPoint {
    int x, y;
    char colour;  // 'r' low, 'b' high
  };
  struct Case {
    char const* element;
    std::vector<CPoint> points;
  } const cases[] = {
      {"<COLOR_SCALE param_info_id=\"p.info\" width=\"100\" height=\"10\"", {{0, 5, 'r'}, {99, 5, 'b'}}},
      {"<COLOR_SCALE param_info_id=\"p.info\" orientation=\"vertical\" width=\"10\" height=\"100\"",
       {{5, 99, 'r'}, {5, 0, 'b'}}},
      {"<COLOR_SCALE param_info_id=\"p.info\" reverse=\"true\" width=\"100\" height=\"10\"",
       {{0, 5, 'b'}, {99, 5, 'r'}}},
      {"<SURFACE_COLORMAP_2DPLOT surface_id=\"s\" width=\"50\" height=\"50\"",
       {{0, 49, 'r'}, {0, 0, 'r'}, {49, 49, 'r'}, {49, 0, 'b'}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    ASSERT_TRUE(Load(std::string(c.element) +
                     " low_color=\"#FF0000\" high_color=\"#0000FF\"/><PARAM id=\"p\" min=\"-5\" max=\"5\"/>"
                     "<FORMULA_SURFACE id=\"s\" formula=\"x*y\" x_max=\"1\" y_max=\"1\" z_max=\"1\"/>"));
    CPNG png(Snapshot("colours.png"));
    ASSERT_TRUE(png.IsValid());
    for (CPoint const& point : c.points) {
      std::uint32_t const pixel = png.At(point.x, point.y);
      int const red = (pixel >> 16) & 0xFF, blue = pixel & 0xFF;
      EXPECT_EQ(pixel >> 24, 0xFFu);
      if (point.colour == 'r') {
        EXPECT_TRUE(red > 200 && blue < 60) << point.x << "," << point.y << " " << std::hex << pixel;
      } else {
        EXPECT_TRUE(blue > 200 && red < 60) << point.x << "," << point.y << " " << std::hex << pixel;
      }
    }
  }
}

// What the elements publish when the skin refers to it, read and written through the model.
TEST(GUISkinGraphElementsModelTest, ElementsPublishTheirSettingsWhenReferredTo) {
  char const* const kModel =
      "<PARAM id=\"p\" min=\"0\" max=\"10\"/><FORMULA_CURVE id=\"c\" formula=\"x\"/>"
      "<FORMULA_SURFACE id=\"s\" formula=\"x*y\"/>";
  struct Case {
    char const* element;
    char const* id;
    double value;
    double written;  // read back after writing it; NaN: read only
  } const cases[] = {
      {"<GRID id=\"g\" x_param_info_id=\"p.info\" x_subdiv_count=\"3\" width=\"50\" height=\"50\"/>",
       "g.x_subdiv_count", 3, 5},
      {"<GRID id=\"g\" x_param_info_id=\"p.info\" x_zoom=\"3\" width=\"50\" height=\"50\"/>",
       "g.x_extra_pixels", 100, NAN},
      {"<CURVE_GRID id=\"g\" curve_id=\"c\" y_zoom=\"2\" width=\"50\" height=\"40\"/>", "g.y_extra_pixels",
       40, NAN},
      {"<CURVE_GRAPH id=\"g\" curve_id=\"c\" x_zoom=\"2\" width=\"100\" height=\"50\"/>", "g.x_extra_pixels",
       100, NAN},
      // Only "false" or "0" turn antialiasing off.
      {"<CURVE_GRAPH id=\"g\" curve_id=\"c\" anti_alias=\"no\"/>", "g.anti_alias", 1, 0},
      {"<CURVE_GRAPH id=\"g\" curve_id=\"c\" anti_alias=\"0\"/>", "g.anti_alias", 0, 1},
      {"<CURVE_GRAPH id=\"g\" curve_id=\"c\" orientation=\"vertical\"/>", "g.orientation", 1, 0},
      {"<CURVE_XSCALE id=\"g\" curve_id=\"c\" x_zoom=\"4\"/>", "g.x_zoom", 4, 2},
      {"<XY_CURVES_GRAPH id=\"g\" x_curve_id=\"c\" y_curve_id=\"c\"/>", "g.positions_count", 1024, 10},
      {"<XY_CURVES_GRAPH id=\"g\" x_curve_id=\"c\" y_curve_id=\"c\" graph_style=\"curve\"/>", "g.graph_style",
       1, 0},
      {"<XY_CURVES_GRAPH id=\"g\" x_curve_id=\"c\" y_curve_id=\"c\" orientation=\"vertical\"/>",
       "g.y_curve.orientation", 1, 0},
      {"<XY_CURVES_GRAPH id=\"g\" x_curve_id=\"c\" y_curve_id=\"c\" x_curve.y_zoom=\"3\"/>",
       "g.x_curve.y_zoom", 3, 2},
      {"<CURVE_OVER_TIME_COLOR_MAP id=\"g\" curve_id=\"c\" paused=\"true\"/>", "g.paused", 1, 0},
      {"<SURFACE_COLORMAP_2DPLOT id=\"g\" surface_id=\"s\" z_zoom=\"2\"/>", "g.z_zoom", 2, 3},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    CHarness harness;
    ASSERT_TRUE(harness.Build(std::string(kModel) + c.element + "<TEST refers=\"" + c.id + "\"/>",
                              [](CSkinUIElementsHandler&, IConstNamedAttributes const&) { return true; }))
        << ::testing::PrintToString(harness.Errors());
    auto* param = harness.Find<DataModel::IConstCaptureParam>(c.id);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetValue(), c.value);
    EXPECT_EQ(param->GetInfo().GetDefault(), c.value);
    auto* writable = harness.Find<DataModel::ICaptureParam>(c.id);
    EXPECT_EQ(writable != nullptr, !std::isnan(c.written));
    if (writable == nullptr) continue;
    writable->SetValue(c.written);
    EXPECT_EQ(param->GetValue(), c.written);
  }
}

// Nothing is published that the skin does not refer to, nor what an element does not have.
TEST(GUISkinGraphElementsModelTest, OnlyWhatTheSkinRefersToIsPublished) {
  struct Case {
    char const* element;
    char const* refers;
    char const* absent;
  } const cases[] = {
      {"<GRID id=\"g\" x_param_info_id=\"p.info\" x_subdiv_count=\"3\"/>", "g.x_subdiv_count",
       "g.y_subdiv_count"},
      {"<SURFACE_COLORMAP_2DPLOT id=\"g\" surface_id=\"s\"/>", "g.orientation", "g.orientation"},
      {"<XY_CURVES_GRAPH id=\"g\" x_curve_id=\"c\" y_curve_id=\"c\"/>", "g.orientation", "g.orientation"},
      {"<CURVE_GRAPH curve_id=\"c\"/>", ".anti_alias", ".anti_alias"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    CHarness harness;
    ASSERT_TRUE(harness.Build(std::string("<PARAM id=\"p\"/><FORMULA_CURVE id=\"c\" formula=\"x\"/>"
                                          "<FORMULA_SURFACE id=\"s\" formula=\"x*y\"/>") +
                                  c.element + "<TEST refers=\"" + c.refers + "\"/>",
                              [](CSkinUIElementsHandler&, IConstNamedAttributes const&) { return true; }));
    EXPECT_EQ(harness.data.GetModel().GetObjects().FindObject(c.absent), nullptr);
  }
}

// A display bound to a missing object or one of another kind fails the skin's model build with
// an Error naming the id and the kind it needed; a grid without parameters only warns.
TEST(GUISkinGraphElementsModelTest, WrongModelObjectsAreReported) {
  struct Case {
    char const* element;
    bool built;
    char const* message;
  } const cases[] = {
      {"<CURVE_GRAPH curve_id=\"p\"/>", false, "p: Unknown read only curve identifier (wrong object type)."},
      {"<XY_CURVES_GRAPH x_curve_id=\"c\" y_curve_id=\"s\"/>", false,
       "s: Unknown read only curve identifier (wrong object type)."},
      {"<SURFACE_COLORMAP_2DPLOT surface_id=\"c\"/>", false,
       "c: Unknown read only surface identifier (wrong object type)."},
      {"<RULER param_info_id=\"p\"/>", false, "p: Unknown parameter info identifier (wrong object type)."},
      {"<COLOR_SCALE param_info_id=\"q.info\"/>", false,
       "q.info: Unknown identifier (object does not exist)."},
      {"<CURVE_YSCALE/>", false, ": Unknown identifier (object does not exist)."},
      {"<GRID/>", true, "GRID, not connected to any parameter information (x or y)"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.element);
    CHarness harness;
    bool const built = harness.Build(
        std::string("<PARAM id=\"p\"/><FORMULA_CURVE id=\"c\" formula=\"x\"/><FORMULA_SURFACE id=\"s\" "
                    "formula=\"x*y\"/>") +
            c.element,
        [](CSkinUIElementsHandler&, IConstNamedAttributes const&) { return true; });
    EXPECT_EQ(built, c.built);
    bool found = false;
    for (auto const& message : harness.log.GetMessages())
      found = found || std::string(message.text.GetChar()).rfind(c.message, 0) == 0;
    EXPECT_TRUE(found) << ::testing::PrintToString(harness.Errors());
  }
}

}  // namespace
}  // namespace Omber::AppEngine
