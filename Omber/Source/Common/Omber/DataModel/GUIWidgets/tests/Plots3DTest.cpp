/*
 * Renders the 3D objects against a table of GL functions that notes calls in a list instead of
 * drawing, then checks the names, order, counts and arguments found there. The fixture empties the
 * list and installs the table before a test body runs, and takes the table away afterwards. The
 * list is shared by the whole file, so a test that renders again and counts afresh has to clear it
 * first. Surfaces, curves and grids are checked by how many vertices they emit, composite objects
 * by the exact sequence of matrix calls.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/GUIWidgets/GraphUtils.h>
#include <Omber/DataModel/GUIWidgets/Plots3D.h>
#include <Omber/DataModel/GUIWidgets/tests/GraphTestSupport.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace Omber::DataModel::GUIWidgets {
namespace {

using GUI::OpenGL::C3DCompositeObject;
using GUI::OpenGL::C3DGLFunctions;
using Objects::CParamInfo;

// The GL calls of a render, recorded instead of run.
struct GLCall {
  std::string name;
  std::vector<double> args;
};
// At namespace level because the recorder's lambdas capture nothing and have no other place to
// write to.
std::vector<GLCall> calls;

// The entries are matched to the table's fields by position. Several share a signature
// (PushMatrix, PopMatrix and End; Translate and Vertex), so swapping two of those would still
// compile and record wrong names.
C3DGLFunctions const kRecorder = {
    [] {
      calls.push_back({"PushMatrix", {}});
    },
    [] {
      calls.push_back({"PopMatrix", {}});
    },
    [](float x, float y, float z) {
      calls.push_back({"Translate", {x, y, z}});
    },
    [](unsigned face, unsigned mode) {
      // The casts are needed: unsigned to double is a narrowing conversion, which a braced list
      // refuses. The float arguments elsewhere widen without one.
      calls.push_back({"PolygonMode", {double(face), double(mode)}});
    },
    [](unsigned mode) {
      calls.push_back({"Begin", {double(mode)}});
    },
    [] {
      calls.push_back({"End", {}});
    },
    [](float r, float g, float b, float a) {
      calls.push_back({"Color", {r, g, b, a}});
    },
    [](double r, double g, double b, double a) {
      // Noted under the same name as the float version above, so Count("Color") and Alphas() work
      // whichever of the two a plot calls.
      calls.push_back({"Color", {r, g, b, a}});
    },
    [](float x, float y, float z) {
      calls.push_back({"Vertex", {x, y, z}});
    },
};

class Recorded : public ::testing::Test {
 protected:
  Recorded() {
    calls.clear();
    GUI::OpenGL::SetGLFunctions(&kRecorder);
  }
  ~Recorded() override { GUI::OpenGL::SetGLFunctions(nullptr); }
  static size_t Count(const char* name) {
    size_t count = 0;
    for (GLCall const& call : calls) count += call.name == name ? 1 : 0;
    return count;
  }
  // The alpha of every colour call, in order.
  static std::vector<double> Alphas() {
    std::vector<double> alphas;
    for (GLCall const& call : calls) {
      if (call.name == "Color") alphas.push_back(call.args[3]);
    }
    return alphas;
  }
};

TEST_F(Recorded, OpacityIsLimitedAndNaNChangesNothing) {
  C3DCompositeObject object;
  Core::Testing::CEventRecorder events;
  events.Listen(object.Get3DObjectChangedEvent(), "changed");
  object.SetOpacity(1.5f);
  EXPECT_EQ(object.GetOpacity(), 1.0f);
  object.SetOpacity(-0.2f);
  EXPECT_EQ(object.GetOpacity(), 0.0f);
  object.SetOpacity(std::nanf(""));
  EXPECT_EQ(object.GetOpacity(), 0.0f);
  object.SetOpacity(0.0f);
  // Of the four calls, the step from 1 to 0 is the one that reports a change. Limiting 1.5 to 1,
  // passing NaN and setting 0 again report nothing.
  EXPECT_EQ(events.Count("changed"), 1);
  object.Show(false);
  object.SetOpacity(0.5f);
  // Hiding the object and then changing its opacity while hidden add one event together, not two.
  EXPECT_EQ(events.Count("changed"), 2);
}

TEST_F(Recorded, ChildrenRenderInOrderInsideTheTranslationAndAreHeldOnce) {
  // The four objects are on the heap because deleting the root deletes the children it holds; one
  // on the stack would be destroyed twice.
  auto* root = new C3DCompositeObject;
  auto* first = new C3DCompositeObject;
  auto* hidden = new C3DCompositeObject;
  auto* before = new C3DCompositeObject;
  root->AddChildObject(*first, nullptr);
  root->AddChildObject(*hidden, nullptr);
  // The second argument is the sibling to insert in front of, and null appends: the order becomes
  // before, first, hidden.
  root->AddChildObject(*before, first);
  hidden->Show(false);
  first->SetPosition({1, 2, 3});
  // Refused: held already, another parent's child, the object itself, an
  // ancestor.
  root->AddChildObject(*first, nullptr);
  before->AddChildObject(*first, nullptr);
  root->AddChildObject(*root, nullptr);
  first->AddChildObject(*root, nullptr);
  // The hidden child still counts as held; it is left out when rendering.
  EXPECT_EQ(root->GetChildrenCount(), 3u);
  EXPECT_EQ(first->GetChildrenCount(), 0u);
  root->glRender();
  std::vector<std::string> names;
  for (GLCall const& call : calls) names.push_back(call.name);
  // root, then `before`, then `first` (translated); the hidden one skipped.
  EXPECT_EQ(names,
            (std::vector<std::string>{"PushMatrix", "Translate", "PushMatrix", "Translate", "PopMatrix",
                                      "PushMatrix", "Translate", "PopMatrix", "PopMatrix"}));
  // Calls 0 and 1 open the root, 2 to 4 are `before`, 5 opens `first`, so call 6 is the
  // translation of `first`.
  EXPECT_EQ(calls[6].args, (std::vector<double>{1, 2, 3}));
  delete root;  // deletes its children
}

TEST_F(Recorded, ColourSurfaceEmitsOneQuadPerCellOfItsPositions) {
  struct Case {
    CParamInfo x, y;
    size_t quads;
  };
  // Cells are one fewer than positions on an axis. Integers 0 to 4 and 0 to 2 give 5 x 3
  // positions, so 4 x 2 = 8 quads; a real axis has 128 positions and so 127 cells.
  const Case cases[] = {
      {CParamInfo(Objects::kParamTypeInteger, 0, 4, 0), CParamInfo(Objects::kParamTypeInteger, 0, 2, 0), 8},
      {CParamInfo(Objects::kParamTypeReal, 0, 1, 0), CParamInfo(Objects::kParamTypeReal, 0, 1, 0), 127 * 127},
  };
  for (Case const& c : cases) {
    Testing::CLambdaSurface function([](double x, double) { return x; });
    Objects::CCaptureSurface surface(&function, Core::kNotOwned);
    surface.GetWritableInfo().SetXInfo(c.x);
    surface.GetWritableInfo().SetYInfo(c.y);
    surface.GetWritableInfo().SetZInfo(CParamInfo(Objects::kParamTypeReal, 0, 4, 0));
    C3DColorSurface plot(&surface);
    // The index and the counts below need a list that starts with this render.
    calls.clear();
    plot.glRender();
    EXPECT_EQ(Count("Vertex"), 4 * c.quads);
    EXPECT_EQ(Count("Color"), 4 * c.quads);
    // Call 2 follows the object's PushMatrix and Translate, so the polygon mode is set before the
    // first quad begins.
    EXPECT_EQ(calls[2].args, (std::vector<double>{GUI::OpenGL::GLConstants::kFrontAndBack,
                                                  GUI::OpenGL::GLConstants::kFill}));
  }
  // The corners of the first quad of the 5 x 3 mesh: its positions.
  Testing::CLambdaSurface function([](double x, double) { return x; });
  Objects::CCaptureSurface surface(&function, Core::kNotOwned);
  surface.GetWritableInfo().SetXInfo(CParamInfo(Objects::kParamTypeInteger, 0, 4, 0));
  surface.GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeInteger, 0, 2, 0));
  surface.GetWritableInfo().SetZInfo(CParamInfo(Objects::kParamTypeReal, 0, 4, 0));
  C3DColorSurface plot(&surface);
  // Coordinates are fractions of their ranges: x = 1 of 4 is at 0.25 and y = 1 of 2 at 0.5. The
  // function returns x, so the third coordinate is 1 / 4 = 0.25 there too. The corners run round
  // the cell rather than row by row.
  calls.clear();
  plot.glRender();
  std::vector<std::vector<double>> corners;
  for (GLCall const& call : calls) {
    if (call.name == "Vertex" && corners.size() < 4) corners.push_back(call.args);
  }
  EXPECT_EQ(corners,
            (std::vector<std::vector<double>>{{0, 0, 0}, {0.25, 0, 0.25}, {0.25, 0.5, 0.25}, {0, 0.5, 0}}));
}

// A costly surface renders within the deadline of the work its paint belongs to: once the work is
// past it, no further point is computed and the cells after it are not drawn; points and curves
// whose work is past its deadline from the start draw nothing.
TEST_F(Recorded, PlotsStopComputingOnceThePaintsWorkIsPastItsDeadline) {
  // 100 seconds is far more than the render takes, so the work ends through Stop() at a known
  // point and the result does not hang on the machine's speed.
  Core::CWorkBudget work(std::chrono::seconds(100), nullptr, "a paint");
  Core::CWorkBudget::CScope const scope(&work);
  int asked = 0;
  Testing::CLambdaSurface function([&](double x, double) {
    if (++asked == 1000) work.Stop();
    return x;
  });
  Objects::CCaptureSurface surface(&function, Core::kNotOwned);
  surface.GetWritableInfo().SetXInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
  surface.GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
  surface.GetWritableInfo().SetZInfo(CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
  C3DColorSurface plot(&surface);
  plot.glRender();
  // The deadline is looked at once per group of samples, so up to one more group may be computed
  // after the stop.
  EXPECT_LE(asked, 1000 + GraphUtils::CPaintDeadline::kSamplesPerCheck);
  // Of the 127 x 127 quads, those of the first few columns.
  EXPECT_GT(Count("Vertex"), 4u * 127u);
  // With 128 points to a column, 1000 points fill seven columns and part of an eighth. The
  // vertices must lie between one column of quads (508) and ten (5080).
  EXPECT_LT(Count("Vertex"), 4u * 127u * 10u);
  // Stopping early must still close what was begun, or the GL calls that follow would fall inside
  // an open primitive.
  EXPECT_EQ(Count("End"), Count("Begin"));

  calls.clear();
  asked = 0;
  // The stopped work is still the current one, so this render and that of the curves are past the
  // deadline before their first point.
  plot.glRender();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Count("Vertex"), 0u);
  C3DXYZCurves curves;
  curves.SetPointsCount(1000);
  calls.clear();
  curves.glRender();
  EXPECT_EQ(Count("Vertex"), 0u);
}

TEST_F(Recorded, XYZCurvesDrawASegmentAndABandAtHalfOpacity) {
  C3DXYZCurves curves;
  curves.SetPointsCount(2);
  curves.SetOpacity(0.5f);
  curves.glRender();
  EXPECT_EQ(Count("Begin"), 2u);
  EXPECT_EQ(Count("Vertex"), 2u + 6u);  // one segment; one quad and two spare vertices
  // The segment takes the object's opacity, 0.5, and the band half of that, 0.25.
  EXPECT_EQ(Alphas(), (std::vector<double>{0.5, 0.25}));
  calls.clear();
  // A single point has no neighbour to join, so neither a segment nor a band is begun.
  curves.SetPointsCount(1);
  curves.glRender();
  EXPECT_EQ(Count("Begin"), 0u);
}

TEST_F(Recorded, GridDrawsElevenLinesPerAxisThroughTheDefaults) {
  CParamInfo info(Objects::kParamTypeReal, 0, 1, 0.5);
  // Expected are 3 axes x 11 lines x 2 segments x 2 ends = 132 vertices.
  C3DGrid grid(&info, &info, &info);
  grid.glRender();
  // Per axis 11 positions, two segments each: 3 x 11 x 2 segments.
  EXPECT_EQ(Count("Vertex"), 3u * 11u * 2u * 2u);
  // A range from 0 to 0 has one position. One such axis is enough to leave out the whole grid,
  // though the other two have a range.
  CParamInfo single(Objects::kParamTypeInteger, 0, 0, 0);
  C3DGrid none(&single, &info, &info);
  calls.clear();
  none.glRender();
  EXPECT_EQ(Count("Begin"), 0u);
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
