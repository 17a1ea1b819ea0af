/*
 * Checks how skin elements bind controls and viewers to the parameters and strings of a skin, and
 * how they publish their own values back as objects. Each test builds a small skin through the
 * harness, whose callback receives the attributes of the TEST element and asks for the
 * connections. The links are looked at after the build, since an element may name an object
 * declared later. Values then travel both ways for controls, but only from the parameter outwards
 * for viewers.
 */
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/Controls/StringViewer.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

namespace Controls = DataModel::Controls;
using Containers::IConstNamedAttributes;
using Testing::CHarness;

// The first Error, or "" when there is none.
std::string FirstError(CHarness const& harness) {
  // The list is kept in a local so that front() refers to a live string while it is copied out.
  const std::vector<std::string> errors = harness.Errors();
  return errors.empty() ? std::string() : errors.front();
}

TEST(GUISkinParamConnectionsTest, BindingsRunAfterTheModelIsBuiltAndReportUnknownIds) {
  struct Case {
    char const* content;
    bool connected;
    char const* error;  // the start of the first Error, "" for none
  };
  // The message starts with the id that was looked up, so an element without param_id gives one
  // that begins with the colon.
  const Case cases[] = {
      // Declared after the element that names it.
      {"<TEST param_id=\"gain\"/><PARAM id=\"gain\" min=\"0\" max=\"10\" default=\"5\"/>", true, ""},
      {"<PARAM id=\"other\"/><TEST param_id=\"gain\"/>", false,
       "gain: Unknown identifier (object does not exist)."},
      {"<TEST/>", false, ": Unknown identifier (object does not exist)."},
      {"<STRING id=\"s\"/><TEST param_id=\"s\"/>", false,
       "s: Unknown parameter identifier (wrong object type)."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.content);
    Controls::CParamControl control;
    // Declared after what the skin binds: the skin lets go of it first.
    CHarness harness;
    const bool built =
        harness.Build(c.content, [&](CSkinUIElementsHandler& h, IConstNamedAttributes const& a) {
          // The callback reports success even when the id is unknown; the failure comes out of the
          // build as a whole, in the value checked below.
          h.ConnectCaptureObject<DataModel::ICaptureParam>("param_id", control, a, nullptr);
          return true;
        });
    EXPECT_EQ(built, c.connected);
    EXPECT_EQ(control.GetParam() != nullptr, c.connected);
    // A reverse search from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(FirstError(harness).rfind(c.error, 0), 0u) << FirstError(harness);
    if (c.connected) {
      // The default of 5 in the range 0 to 10 is position 0.5.
      EXPECT_DOUBLE_EQ(control.GetPosition(), 0.5);
      // Disconnecting the skin lets go of the parameter.
      harness.data.Disconnect();
      EXPECT_EQ(control.GetParam(), nullptr);
    }
  }
}

TEST(GUISkinParamConnectionsTest, ViewersBindToReadOnlyKindsAndActionWinsOverActionId) {
  Controls::CParamViewer viewer;
  Controls::CStringViewer text;
  std::string actionKey;
  // Declared after what the skin binds: the skin lets go of it first.
  CHarness harness;
  ASSERT_TRUE(
      harness.Build("<PARAM id=\"p\" default=\"1\"/><STRING id=\"s\" default=\"hi\"/>"
                    "<TEST param_id=\"p\" string_id=\"s\" action=\"a\" action_id=\"b\"/>",
                    [&](CSkinUIElementsHandler& h, IConstNamedAttributes const& a) {
                      h.ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", viewer, a, nullptr);
                      h.ConnectCaptureObject<DataModel::IConstCaptureString>("string_id", text, a, nullptr);
                      // The result is the name of the attribute to use, not its value: "action" is
                      // present, so it is chosen although "action_id" was asked for.
                      actionKey = ParamConnections::ConnectionKey(a, "action_id", nullptr);
                      return true;
                    }))
      << FirstError(harness);
  EXPECT_NE(viewer.GetConstParam(), nullptr);
  EXPECT_STREQ(text.GetValue(), "hi");
  EXPECT_EQ(actionKey, "action");
}

TEST(GUISkinParamConnectionsTest, ConfiguresControlsAndPublishesTheirValues) {
  Controls::CParamControl control;
  // Declared after what the skin binds: the skin lets go of it first.
  CHarness harness;
  ASSERT_TRUE(harness.Build(
      "<PARAM id=\"n\" min=\"0\" max=\"4\" default=\"0\"/>"
      "<TEST id=\"k\" x_param_id=\"n\" x_zoom=\"2\" x_positions_count=\"3\" x_use_parameter_curve=\"no\" "
      "x_scale=\"LOG\" x_max_zoom=\"3\" x_fine_ratio=\"4\" value.name=\"Knob\" x_value.name=\"Wrong\" "
      "refers=\"k.x_value;k.x_zoom;k.x_offset;k.x_positions_count;k.x_reverse\"/>",
      [&](CSkinUIElementsHandler& h, IConstNamedAttributes const& a) {
        // The attribute name is given in full here, whereas SetupParamControl below receives the
        // prefix "x_" apart from the names.
        h.ConnectCaptureObject<DataModel::ICaptureParam>("x_param_id", control, a, nullptr);
        return h.SetupParamControl(control, a, "x_");
      }))
      << FirstError(harness);
  EXPECT_EQ(control.GetPositionsCount(), 3);
  // The value "no" for x_use_parameter_curve leaves the parameter's own mapping on.
  EXPECT_TRUE(control.IsUsingParamPositionMapping());
  // Upper-case "LOG" does not turn the logarithmic scale on.
  EXPECT_FALSE(control.IsLogScale());
  EXPECT_EQ(control.GetFineModeRatio(), 4);
  EXPECT_DOUBLE_EQ(control.GetZoomFactor(), 2.0);

  auto* value = harness.Find<DataModel::ICaptureParam>("k.x_value");
  ASSERT_NE(value, nullptr);
  // The name comes from value.name without the prefix; x_value.name is not used, though the object
  // itself is published as k.x_value.
  EXPECT_STREQ(value->GetInfo().GetName(), "Knob");
  EXPECT_EQ(value->GetInfo().GetType(), DataModel::Objects::kParamTypeReal);
  auto* n = harness.Find<DataModel::ICaptureParam>("n");
  ASSERT_NE(n, nullptr);
  // The three positions are 0, 0.5 and 1. Without lifting that limit and the zoom of 2, the value
  // set next would not be tested as a plain position.
  control.SetPositionsCount(-1);
  control.SetZoomFactor(1.0);
  // A value of 1 in the range 0 to 4 is position 0.25, which is none of the three steps.
  n->SetValue(1.0);
  // Between the steps of the positions the published value is the position itself.
  EXPECT_DOUBLE_EQ(value->GetValue(), 0.25);
  // Writing the published position moves the bound parameter: position 1 is its maximum, 4.
  value->SetValue(1.0);
  EXPECT_DOUBLE_EQ(n->GetValue(), 4.0);

  auto* zoom = harness.Find<DataModel::ICaptureParam>("k.x_zoom");
  ASSERT_NE(zoom, nullptr);
  // The upper limit of the published zoom is x_max_zoom, so the 2.5 written next is within range
  // and reaches the control.
  EXPECT_DOUBLE_EQ(zoom->GetInfo().GetMax(), 3.0);
  zoom->SetValue(2.5);
  EXPECT_DOUBLE_EQ(control.GetZoomFactor(), 2.5);
  EXPECT_NE(harness.Find<DataModel::ICaptureParam>("k.x_offset"), nullptr);
  EXPECT_NE(harness.Find<DataModel::ICaptureParam>("k.x_positions_count"), nullptr);
  EXPECT_NE(harness.Find<DataModel::ICaptureParam>("k.x_reverse"), nullptr);
}

TEST(GUISkinParamConnectionsTest, ViewersPublishAReadOnlyValue) {
  Controls::CParamViewer viewer;
  // Declared after what the skin binds: the skin lets go of it first.
  CHarness harness;
  ASSERT_TRUE(
      harness.Build("<PARAM id=\"p\" min=\"0\" max=\"1\" default=\"0.25\"/>"
                    "<TEST id=\"m\" param_id=\"p\" refers=\"m.value;m.zoom\" max_zoom=\"4\"/>",
                    [&](CSkinUIElementsHandler& h, IConstNamedAttributes const& a) {
                      h.ConnectCaptureObject<DataModel::IConstCaptureParam>("param_id", viewer, a, nullptr);
                      return h.SetupParamViewer(viewer, a);
                    }))
      << FirstError(harness);
  auto* value = harness.Find<DataModel::IConstCaptureParam>("m.value");
  ASSERT_NE(value, nullptr);
  // The same id is found through the read-only interface and not through the writable one, so a
  // skin cannot move a viewer by its value.
  EXPECT_EQ(harness.Find<DataModel::ICaptureParam>("m.value"), nullptr);
  EXPECT_DOUBLE_EQ(value->GetValue(), 0.25);
  auto* p = harness.Find<DataModel::ICaptureParam>("p");
  // The published value follows later changes of the parameter, not just the default it had at
  // load.
  p->SetValue(0.75);
  EXPECT_DOUBLE_EQ(value->GetValue(), 0.75);
  // Unlike the value, the zoom of a viewer is writable, and max_zoom sets its upper limit.
  ASSERT_NE(harness.Find<DataModel::ICaptureParam>("m.zoom"), nullptr);
  EXPECT_DOUBLE_EQ(harness.Find<DataModel::ICaptureParam>("m.zoom")->GetInfo().GetMax(), 4.0);
}

}  // namespace
}  // namespace Omber::AppEngine
