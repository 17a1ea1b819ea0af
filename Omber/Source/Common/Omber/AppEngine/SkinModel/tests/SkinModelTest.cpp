// The skin model's stores and the sub-objects it publishes beside each object.
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/tests/support/RecordingScriptEngine.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/CaptureParamLink.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace Omber::AppEngine {
namespace {

using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::IConstCaptureParam;
using DataModel::IConstCaptureString;
using DataModel::Objects::CCaptureParam;
using Testing::CModelFixture;

// A parameter -10..10, default 2, unit "dB", named "Gain".
CCaptureParam* BuildGain() {
  // The pointer is bare because callers hand the object to a model with kOwned; the model deletes
  // it, and a test may go on using it only until then.
  auto* gain = new CCaptureParam;
  gain->GetWritableInfo().SetInfo(
      DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, -10.0, 10.0, 2.0, "Gain", "dB"));
  gain->SetValue(2.0);
  return gain;
}

// Counts its deletions, so that tests see when the model deletes what it owns.
struct CCountedParam : CCaptureParam {
  // Keeps a reference, so the counter has to be alive when the object is deleted.
  explicit CCountedParam(int& deletions) : deletions(deletions) {}
  ~CCountedParam() override { ++deletions; }
  int& deletions;
};

TEST(SkinModel, DuplicateIdIsRefusedLoggedOnceAndTheRefusedObjectIsDeletedAtDestroy) {
  CModelFixture f;
  int deletions = 0;
  auto* first = new CCountedParam(deletions);
  auto* second = new CCountedParam(deletions);
  // kOwned passes the object to the model, so from here on the test deletes neither of the two
  // itself.
  EXPECT_TRUE(f.model.AddParam("a", *first, nullptr, Core::kOwned));
  // Drops whatever the first add may have logged, so that the one message counted below comes from
  // the refused call.
  f.log.Empty();
  EXPECT_FALSE(f.model.AddParam("a", *second, nullptr, Core::kOwned));
  ASSERT_EQ(f.log.GetMessagesCount(), 1);
  EXPECT_EQ(f.log.GetMessages()[0].type, Core::IMessageLog::kError);
  EXPECT_STREQ(f.log.GetMessages()[0].text,
               "'a' : this object identifier already exists, use another identifier.");
  EXPECT_EQ(f.Find<ICaptureParam>("a"), static_cast<ICaptureParam*>(first));
  // The refused object is not deleted on the spot: a caller that still holds the pointer can use
  // it until Destroy.
  EXPECT_EQ(deletions, 0);
  // Called here and not left to the fixture: the counter is declared after the fixture, so it is
  // gone by the time the fixture's destructor runs. Two deletions mean that the refused object was
  // owned as well.
  f.model.Destroy();
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(f.model.GetObjects().FindObject("a"), nullptr);
}

TEST(SkinModel, WritableParameterPublishesItsInfoAsWritableSubObjects) {
  CModelFixture f;
  CCaptureParam* gain = BuildGain();
  ASSERT_TRUE(f.model.AddParam("gain", *gain, nullptr, Core::kOwned));

  auto* min = f.Find<ICaptureParam>("gain.min");
  ASSERT_NE(min, nullptr);
  // The sub-object's value is the parameter's lower limit, -10. Its own range spans the finite
  // doubles, so that the limit can be moved anywhere, and its default is the limit found when it
  // was published.
  EXPECT_EQ(min->GetValue(), -10.0);
  EXPECT_EQ(min->GetInfo().GetMin(), -std::numeric_limits<double>::max());
  EXPECT_EQ(min->GetInfo().GetMax(), std::numeric_limits<double>::max());
  EXPECT_EQ(min->GetInfo().GetDefault(), -10.0);
  EXPECT_STREQ(min->GetInfo().GetName(), "Gain Min");
  EXPECT_STREQ(min->GetInfo().GetUnit(), "dB");

  Core::Testing::CEventRecorder events;
  // The event is reached by id, as a skin would reach it, and is listened to before the write that
  // should raise it.
  events.Listen(*f.Find<Core::IEventProvider>("gain.max.value_changed"), "max");
  f.Find<ICaptureParam>("gain.max")->SetValue(5.0);
  // The write to the sub-object moves the parameter's own maximum from 10 to 5. One event and not
  // two shows that the change does not come back as a second notification.
  EXPECT_EQ(gain->GetInfo().GetMax(), 5.0);
  EXPECT_EQ(events.Count("max"), 1);

  f.Find<ICaptureParam>("gain.default")->SetValue(1.0);
  EXPECT_EQ(gain->GetInfo().GetDefault(), 1.0);
  f.Find<ICaptureString>("gain.unit")->SetValue("V");
  EXPECT_STREQ(gain->GetInfo().GetUnit(), "V");
  f.Find<ICaptureString>("gain.name")->SetValue("Level");
  EXPECT_STREQ(gain->GetInfo().GetName(), "Level");
  // The info object and the gesture actions exist too.
  EXPECT_NE(f.Find<DataModel::Objects::IConstParamInfo>("gain.info"), nullptr);
  EXPECT_NE(f.Find<DataModel::Objects::IConstAction>("gain.BeginCapture"), nullptr);
  events.StopAll();
}

TEST(SkinModel, ReadOnlyParameterPublishesItsRangeAsReadOnlyPoints) {
  CModelFixture f;
  CCaptureParam param;
  param.GetWritableInfo().SetInfo(
      DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 10.0, 3.0, "Level"));
  // The parameter lives on the stack, hence kNotOwned.
  ASSERT_TRUE(f.model.AddConstParam("level", param, nullptr, Core::kNotOwned));

  struct Case {
    char const* id;
    double value, min, max;
  };
  // With a range of 0..10 and a default of 3, the limits become points whose range is the value
  // itself (0..0 and 10..10), while the default keeps the parameter's range 0..10.
  for (Case const& c : {Case{"level.min", 0.0, 0.0, 0.0}, Case{"level.max", 10.0, 10.0, 10.0},
                        Case{"level.default", 3.0, 0.0, 10.0}}) {
    SCOPED_TRACE(c.id);
    auto* sub = f.Find<IConstCaptureParam>(c.id);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(f.Find<ICaptureParam>(c.id), nullptr);  // read-only
    EXPECT_EQ(sub->GetValue(), c.value);
    EXPECT_EQ(sub->GetInfo().GetMin(), c.min);
    EXPECT_EQ(sub->GetInfo().GetMax(), c.max);
  }
  EXPECT_EQ(f.Find<ICaptureString>("level.name"), nullptr);
  EXPECT_STREQ(f.Find<IConstCaptureString>("level.name")->GetValue(), "Level");
  // No gesture action is published either, as a gesture is a way of writing.
  EXPECT_EQ(f.Find<DataModel::Objects::IConstAction>("level.BeginCapture"), nullptr);
  // The parameter is declared after the fixture and dies first, so the model has to let go of it
  // here.
  f.model.Destroy();
}

TEST(SkinModel, StringLengthCountsBytes) {
  CModelFixture f;
  // The accented letter takes two bytes in UTF-8, so five letters make a length of 6. The second
  // escape ends at "l", which is no hex digit.
  DataModel::Objects::CCaptureString text("h\xC3\xA9llo");
  ASSERT_TRUE(f.model.AddString("text", text, nullptr, Core::kNotOwned));
  auto* length = f.Find<IConstCaptureParam>("text.length");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->GetValue(), 6.0);
  Core::Testing::CEventRecorder events;
  events.Listen(*f.Find<Core::IEventProvider>("text.length.value_changed"), "length");
  // A null text counts as empty: the length falls from 6 to 0 with a single event.
  text.SetValue(nullptr);
  EXPECT_EQ(length->GetValue(), 0.0);
  EXPECT_EQ(events.Count("length"), 1);
  events.StopAll();
  f.model.Destroy();
}

TEST(SkinModel, CapturingFollowsTheObjectsGesture) {
  CModelFixture f;
  CCaptureParam* gain = BuildGain();
  ASSERT_TRUE(f.model.AddParam("gain", *gain, nullptr, Core::kOwned));
  auto* capturing = f.Find<IConstCaptureParam>("gain.capturing");
  ASSERT_NE(capturing, nullptr);
  // The name is made from the object's id "gain", not from its display name "Gain".
  EXPECT_STREQ(capturing->GetInfo().GetName(), "gain Capturing");
  Core::Testing::CEventRecorder events;
  events.Listen(capturing->GetValueChangedEvent(), "capturing");
  EXPECT_EQ(capturing->GetValue(), 0.0);
  f.Find<DataModel::Objects::IConstAction>("gain.BeginCapture")->Execute();
  EXPECT_TRUE(gain->IsCapturing());
  EXPECT_EQ(capturing->GetValue(), 1.0);
  f.Find<DataModel::Objects::IConstAction>("gain.EndCapture")->Execute();
  EXPECT_EQ(capturing->GetValue(), 0.0);
  // One event for 0 to 1 at the begin and one for 1 to 0 at the end.
  EXPECT_EQ(events.Count("capturing"), 2);
  events.StopAll();
}

TEST(SkinModel, ExposureLimitsTheModelToTheIdsASkinNames) {
  CModelFixture f;
  // An exposure that expects exactly one id (a skin's own exposure would expect "gain" too).
  CCaptureParam* gain = BuildGain();
  // Only IsObjectExpected matters here; the other two are empty because the interface demands
  // them. The name must not be null, since a std::string is built from it.
  struct CTextOnly : ISkinModelExposure {
    void AddObjectToExpect(char const*) override {}
    bool IsObjectExpected(char const* name) const override { return std::string(name) == "gain.text_value"; }
    void CopyTo(ISkinModelExposure&, char const*, char const*) const override {}
  } textOnly;
  // Succeeds although "gain" itself is not expected: the model still takes the parameter over, and
  // publishes only the one sub-object that is.
  ASSERT_TRUE(f.model.AddParam("gain", *gain, &textOnly, Core::kOwned));

  std::vector<std::string> ids;
  // The iterator is built for the caller, who has to delete it.
  std::unique_ptr<Containers::IConstValueIterator<char const*>> iterator(
      f.model.GetObjects().BuildIdsConstIterator());
  for (iterator->First(); !iterator->IsNull(); iterator->Next()) ids.emplace_back(iterator->Item());
  EXPECT_EQ(ids, std::vector<std::string>{"gain.text_value"});

  auto* text = f.Find<IConstCaptureString>("gain.text_value");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetValue(), "2.00");
  // The link runs once the model is enabled.
  f.model.Enable(true);
  // The text follows with two decimals: -3.5 becomes "-3.50".
  gain->SetValue(-3.5);
  EXPECT_STREQ(text->GetValue(), "-3.50");
}

TEST(SkinModel, EnableRefreshesProxiesAndResumesLinksBeforeNotifyingAndDisableNotifiesFirst) {
  CModelFixture f;
  CCaptureParam source;
  CCaptureParam target;
  // The same maximum on both sides lets the 0.5 sent later pass through the link unchanged.
  source.GetWritableInfo().SetMax(1.0);
  target.GetWritableInfo().SetMax(1.0);
  auto* link = new DataModel::Objects::CCaptureParamLink(&source, &target);
  // Enabled and paused are separate states: the link is switched on here, yet stays paused as long
  // as its model is disabled.
  link->Enable(true);
  f.model.AttachLink(*link, Core::kOwned);
  EXPECT_TRUE(link->IsPaused());  // attached to a disabled model

  std::vector<std::string> order;
  Core::Testing::CEventRecorder events;
  // Notes the link's state at the moment of the notification, which is what shows the order of the
  // steps.
  events.Listen(f.model.GetEnableChangedEvent(), "enable",
                [&] { order.push_back(link->IsPaused() ? "paused" : "running"); });
  f.model.Enable(true);
  f.model.Enable(true);  // no change, no notification
  f.model.Enable(false);
  // The first entry is from enabling, with the link already resumed; the second is from disabling,
  // with the link not paused yet. The repeated Enable(true) adds none.
  EXPECT_EQ(order, (std::vector<std::string>{"running", "running"}));
  EXPECT_TRUE(link->IsPaused());
  f.model.Enable(true);
  source.SetValue(0.5);
  EXPECT_EQ(target.GetValue(), 0.5);
  events.StopAll();
  // The link's two parameters are declared after the fixture and die before it, so the link is
  // destroyed while they still exist.
  f.model.Destroy();
}

TEST(SkinModel, ExposeObjectAndDisconnectKeepObjectsReadableUntilDestroy) {
  CModelFixture f;
  CCaptureParam* gain = BuildGain();
  ASSERT_TRUE(f.model.AddParam("gain", *gain, nullptr, Core::kOwned));
  EXPECT_FALSE(f.model.ExposeObject("missing", nullptr));
  EXPECT_TRUE(f.model.ExposeObject("gain", nullptr));
  // Exposing an object again is no error; only an unknown id is refused.
  EXPECT_TRUE(f.model.ExposeObject("gain", nullptr));
  EXPECT_NE(f.model.GetExposedObjects().FindObject("gain"), nullptr);
  f.model.Disconnect();
  EXPECT_NE(f.Find<ICaptureParam>("gain"), nullptr);
  f.model.Destroy();
  // A second Destroy has to be harmless, since an owner may call it before the model's destructor
  // runs.
  f.model.Destroy();
  EXPECT_EQ(f.model.GetObjects().FindObject("gain"), nullptr);
  EXPECT_EQ(f.model.GetExposedObjects().FindObject("gain"), nullptr);
}

}  // namespace
}  // namespace Omber::AppEngine

namespace Omber::AppEngine {
namespace {

TEST(SkinModel, BuildsItsScriptEngineOnceAndDisconnectsAndDeletesIt) {
  Testing::CModelFixture f;
  EXPECT_EQ(f.model.GetOrCreateScriptEngine(), nullptr);  // no factory
  Testing::CJournal journal;
  Testing::CRecordingScriptEngineFactory factory(journal);
  f.model.SetScriptEngineFactory(&factory);
  // Setting the factory builds nothing, and GetScriptEngine only reports; the engine comes with
  // the first GetOrCreateScriptEngine.
  EXPECT_EQ(f.model.GetScriptEngine(), nullptr);
  IAppScriptEngine* engine = f.model.GetOrCreateScriptEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(f.model.GetOrCreateScriptEngine(), engine);
  f.model.Disconnect();
  // A single "engine" line proves that the second request did not go to the factory again.
  EXPECT_EQ(journal, (Testing::CJournal{"engine sandboxed budget 1000ms", "disconnect"}));
  EXPECT_EQ(f.model.GetScriptEngine(), engine);
  // The engine writes "deleted" into the journal from its destructor. The journal is declared
  // after the fixture, so the engine must be deleted before the test ends.
  f.model.Destroy();
  EXPECT_EQ(journal, (Testing::CJournal{"engine sandboxed budget 1000ms", "disconnect", "deleted"}));
  EXPECT_EQ(f.model.GetScriptEngine(), nullptr);
}

// Skins are outside input: unless the owner says otherwise, the engine is asked for without system
// access and with a budget; the settings the owner gives are those the factory sees.
TEST(SkinModel, AsksForItsScriptEngineWithItsSettings) {
  Testing::CJournal journal;
  Testing::CRecordingScriptEngineFactory factory(journal);
  factory.buildNone = true;
  Testing::CModelFixture f;
  f.model.SetScriptEngineFactory(&factory);
  EXPECT_FALSE(f.model.GetScriptEngineSettings().systemAccess);
  EXPECT_EQ(f.model.GetOrCreateScriptEngine(), nullptr);
  f.model.SetScriptEngineSettings({true, std::chrono::milliseconds(20), {}, {}});
  // A failed build is not remembered: the factory is asked again, now with the new settings, which
  // gives the journal its second line.
  EXPECT_EQ(f.model.GetOrCreateScriptEngine(), nullptr);
  EXPECT_EQ(journal, (Testing::CJournal{"engine sandboxed budget 1000ms", "engine system budget 20ms"}));
}

}  // namespace
}  // namespace Omber::AppEngine
