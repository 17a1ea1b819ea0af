// Copying model objects to the clipboard and pasting them back.
#include <Omber/AppEngine/GUIActions/GUIActionsClipboard.h>
#include <Omber/AppEngine/GUIActions/tests/GUIActionsTestSupport.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>
#include <Omber/Serialization/ObjectClipboard.h>
#include <Omber/System/Clipboard.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Omber::AppEngine::GUIActions {
namespace {

using pf::appkit::null::ShownAlerts;
namespace SystemTypes = System::ClipboardSystemTypes;

// Runs the copy and paste actions against the system clipboard and checks its text, the target's
// value, the alerts shown and the errors logged. Copy and Paste each build an action from
// attributes and execute it, so the clipboard is all that links the two. It is reached through a
// global function and may hold data from an earlier test, which is why SetUp empties it. Tests
// that paste successfully call Alive first, because the paste action does not connect without that
// parameter.
class ClipboardActions : public Testing::CActionTest {
 protected:
  void SetUp() override {
    CActionTest::SetUp();
    System::GetSystemClipboard().Empty();
  }
  // The pointer stays null when there is no string to read, and "(none)" keeps that case apart
  // from an empty string.
  static std::string ClipboardText() {
    char* text = nullptr;
    SystemTypes::ReadString(System::GetSystemClipboard(), text);
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "(none)";
  }
  void Copy(Testing::Attributes attributes) { Build<CCopyObjectActionFactory>(attributes)->Execute(); }
  // Pastes; the alert's text, or "" when none was shown.
  std::string Paste(Testing::Attributes attributes) {
    // Old alerts are cleared so that the last one in the list can only come from this paste.
    pf::appkit::null::ClearShownAlerts();
    Build<CPasteObjectActionFactory>(attributes)->Execute();
    return ShownAlerts().empty()
               ? ""
               : ShownAlerts().back().messageText + " / " + ShownAlerts().back().informativeText;
  }
  // The model owns the curve, so the reference is good only as long as the model keeps it.
  DataModel::Objects::CCaptureCurve& Curve(char const* id) {
    auto* curve = new DataModel::Objects::CCaptureCurve;
    f_.model.AddCurve(id, *curve, nullptr, Core::kOwned);
    return *curve;
  }
};

TEST_F(ClipboardActions, ParameterTextTravelsThroughEachParametersConverter) {
  Alive();
  auto& source = Param("source", 2.5);
  // Only the source gets this converter. The target reads "2.5 dB" with its own, so the unit must
  // not stop it from finding 2.5.
  source.GetWritableInfo().SetTextValueBuilder(
      *new DataModel::Objects::CParamValueToText("%.1f", false, "{value} dB"), Core::kOwned);
  auto& target = Param("target", 0.0);
  Copy({{"object_id", "source"}, {"applicative_type", "system::text"}});
  EXPECT_EQ(ClipboardText(), "2.5 dB");
  EXPECT_EQ(Paste({{"object_id", "target"}, {"applicative_type", "system::text"}}), "");
  EXPECT_EQ(target.GetValue(), 2.5);

  Curve("curve");
  // A curve accepts no text, so the user sees an alert.
  EXPECT_EQ(Paste({{"object_id", "curve"}, {"applicative_type", "system::text"}}),
            "Paste Error / Could not paste data from clipboard.");
  // A copy that cannot be made leaves the clipboard as it was.
  Copy({{"object_id", "curve"}, {"applicative_type", "system::text"}});
  EXPECT_EQ(ClipboardText(), "2.5 dB");
  // The failed copy and paste of the curve leave nothing in the error log.
  EXPECT_EQ(Errors(), "");
}

TEST_F(ClipboardActions, ObjectFormPastesOnlyIntoTheSameKindAndApplication) {
  Alive();
  Param("source", 7.0);
  auto& target = Param("target", 1.0);
  String("label", "x");
  Copy({{"object_id", "source"}, {"applicative_type", "synth"}});
  // With an application type other than "system::text" the copy puts no plain string on the
  // clipboard.
  EXPECT_FALSE(SystemTypes::IsStringTypeAvailable(System::GetSystemClipboard()));
  struct Case {
    char const* objectId;
    char const* applicativeType;
    bool pastes;
  } const cases[] = {
      {"target", "other", false},
      {"label", "synth", false},  // a parameter's value does not go into a string
      {"target", "", true},       // an empty type takes objects of any application
      {"target", "synth", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.objectId) + " " + c.applicativeType);
    // Reset for each case, so a 7 afterwards can only come from that case's paste.
    target.SetValue(1.0);
    std::string const alert = Paste({{"object_id", c.objectId}, {"applicative_type", c.applicativeType}});
    EXPECT_EQ(alert, c.pastes ? "" : "Paste Error / Could not paste data from clipboard.");
    // The "label" case also expects 1: the refused paste must not reach the other parameter.
    EXPECT_EQ(target.GetValue(), c.pastes && std::string(c.objectId) == "target" ? 7.0 : 1.0);
  }

  // A payload of the right kind whose value does not read leaves the object as it was.
  AppEngine::Testing::CStreamWriter bad(
      [](Serialization::IWriteDataStream& stream) { stream.WriteAttribute("content", "not a number"); });
  Serialization::CObjectClipboard objects(System::GetSystemClipboard());
  // Asserted because, if this copy failed, the earlier good payload could still be on the
  // clipboard and the paste below would test the wrong thing.
  ASSERT_TRUE(objects.CopyAs(
      bad, "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "synth"));
  target.SetValue(1.0);
  EXPECT_EQ(Paste({{"object_id", "target"}, {"applicative_type", "synth"}}),
            "Paste Error / Could not paste data from clipboard.");
  EXPECT_EQ(target.GetValue(), 1.0);
}

TEST_F(ClipboardActions, EnableParameterFollowsTheClipboardWhenItChanges) {
  Alive();
  Param("source", 3.0);
  Param("target", 0.0);
  // The action finds this parameter by its own id "paste" plus ".enabled". The start value 0.5 is
  // neither on nor off, so the 0 seen after connecting must have been written by the action.
  auto& enabled = Param("paste.enabled", 0.5, 1.0, 0.0);
  int changes = 0;
  Core::Testing::CFunctionCommand count([&changes] { ++changes; });
  auto action = Build<CPasteObjectActionFactory>(
      {{"object_id", "target"}, {"applicative_type", "synth"}, {"id", "paste"}});
  EXPECT_EQ(f_.timers.GetPeriod(), 500);
  EXPECT_EQ(enabled.GetValue(), 0.0) << "checked once while connecting";
  // Attached after connecting, so the first check is not counted.
  enabled.GetValueChangedEvent().AddListener(count);

  Copy({{"object_id", "source"}, {"applicative_type", "synth"}});
  f_.timers.TickAll();
  EXPECT_EQ(enabled.GetValue(), 1.0);
  f_.timers.TickAll();
  enabled.SetValue(0.25);  // the clipboard did not change: the next tick leaves the value alone
  f_.timers.TickAll();
  EXPECT_EQ(enabled.GetValue(), 0.25);
  // The two changes are the first tick's 0 to 1 and the test's own 1 to 0.25. The ticks with an
  // unchanged clipboard add none.
  EXPECT_EQ(changes, 2);

  action->Disconnect();
  // Disconnect has to stop the polling timer, or it would go on ticking for an action that has let
  // go of the model.
  EXPECT_EQ(f_.timers.GetTimerCount(), 0u);
  enabled.GetValueChangedEvent().RemoveListener(count);
}

TEST_F(ClipboardActions, WithoutAliveThePasteActionDoesNotConnectButTheCopyActionDoes) {
  Param("gain");
  // Starts as true so that the false below is known to come from the build.
  bool connected = true;
  Build<CPasteObjectActionFactory>({{"object_id", "gain"}}, &connected);
  EXPECT_FALSE(connected);
  Build<CCopyObjectActionFactory>({{"object_id", "gain"}}, &connected);
  EXPECT_TRUE(connected);
  // Both actions report the missing parameter, once each, but only the paste action treats it as a
  // reason not to connect.
  EXPECT_EQ(Errors(),
            "alive: Unknown identifier (object does not exist).\n"
            "alive: Unknown identifier (object does not exist).\n");
}

}  // namespace
}  // namespace Omber::AppEngine::GUIActions
