// The lookup that custom actions share when they connect to a model.
#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <gtest/gtest.h>

#include <string>

namespace Omber::AppEngine {
namespace {

// A skin model seen as actions see it.
class CModelConnect : public IAppModelConnect {
 public:
  // Keeps a reference only, so the model must outlive this adapter.
  explicit CModelConnect(CSkinModel& model) : model_(model) {}
  // Hands back the untyped object or null and logs nothing itself. The check of the kind and the
  // messages come from AppEngineUtils::FindObject, which the test calls with this adapter.
  Runtime::IDynamicObject* FindObject(char const* id) const override {
    return model_.GetObjects().FindObject(id);
  }
  System::IThreadInvoker& GetThreadInvoker() const override { return model_.GetThreadInvoker(); }
  System::ITimerProvider& GetTimerProvider() const override { return model_.GetTimerProvider(); }

 private:
  CSkinModel& model_;
};

TEST(CustomAction, FindObjectReportsMissingObjectsAndOtherKindsInTheActionsWords) {
  Testing::CModelFixture f;
  DataModel::Objects::CCaptureParam gain;
  f.model.AddConstParam("gain", gain, nullptr, Core::kNotOwned);
  CModelConnect model(f.model);
  CoreUtilities::CMemMessageLog log;

  EXPECT_NE(AppEngineUtils::FindObject<DataModel::IConstCaptureParam>(model, "gain", &log, "parameter"),
            nullptr);
  EXPECT_NE(AppEngineUtils::FindObject<Runtime::IDynamicObject>(model, "gain", &log, "object"), nullptr);
  // A null log is allowed: an object of the wrong kind still gives null, just without a message.
  EXPECT_EQ(AppEngineUtils::FindObject<DataModel::IConstCaptureString>(model, "gain", nullptr, "string"),
            nullptr);
  EXPECT_EQ(log.GetMessagesCount(), 0);

  struct Case {
    char const* id;
    char const* message;
  };
  // The word passed as the last argument appears only in the wrong-kind message. For a missing
  // object or a null id the text is the same whatever kind was asked for.
  for (Case const& c : {Case{"gain", "gain: Unknown string identifier (wrong object type)."},
                        Case{"path", "path: Unknown identifier (object does not exist)."},
                        Case{nullptr, ": Unknown identifier (object does not exist)."}}) {
    log.Empty();
    EXPECT_EQ(AppEngineUtils::FindObject<DataModel::IConstCaptureString>(model, c.id, &log, "string"),
              nullptr);
    // Stops the test here if there is no message, because the next line indexes the first one.
    ASSERT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 1);
    EXPECT_STREQ(log.GetMessages()[0].text, c.message);
  }
  // gain is declared after the fixture and so is destroyed before it. The model has to let go of
  // it first.
  f.model.Destroy();
}

TEST(CustomAction, BasesKeepTheLogTheyAreGiven) {
  struct CAction : CBaseCustomAction {
    void Execute() override {}
    bool Connect(IAppModelConnect const&) override { return true; }
    void Disconnect() override {}
    Core::IMessageLog* Log() const { return _GetMessageLog(); }
  } action;
  CoreUtilities::CMemMessageLog first;
  CoreUtilities::CMemMessageLog second;
  // SetMessageLog returns the log that was set before: null at first, then the first log once the
  // second replaces it.
  EXPECT_EQ(action.SetMessageLog(&first), nullptr);
  EXPECT_EQ(action.SetMessageLog(&second), &first);
  EXPECT_EQ(action.Log(), &second);
}

}  // namespace
}  // namespace Omber::AppEngine
