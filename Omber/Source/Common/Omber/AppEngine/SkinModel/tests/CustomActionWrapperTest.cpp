// Custom actions stored in a skin model as model actions.
#include <Omber/AppEngine/SkinModel/CustomActionWrapper.h>
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

struct CRecordingAction : CBaseCustomAction {
  // Holds a reference, and the destructor still writes through it. The vector must therefore
  // outlive the action, which is why the test declares it before the fixture.
  explicit CRecordingAction(std::vector<std::string>& log) : log(log) {}
  ~CRecordingAction() override { log.push_back("deleted"); }
  void Execute() override { log.push_back("executed"); }
  bool Connect(IAppModelConnect const&) override { return true; }
  void Disconnect() override { log.push_back("disconnected"); }
  std::vector<std::string>& log;
};

TEST(CustomActionWrapper, RunsDisconnectsAndDeletesItsActionThroughTheModel) {
  std::vector<std::string> log;
  Testing::CModelFixture f;
  auto* wrapper = new CCustomActionWrapper(new CRecordingAction(log));
  // With kOwned the model takes over the wrapper, and the wrapper in turn owns its action. The raw
  // pointer stays usable for Enable only until Destroy.
  ASSERT_TRUE(f.model.AddConstActionWrapper("menu", *wrapper, nullptr, Core::kOwned));
  auto* action = f.Find<DataModel::Objects::IConstAction>("menu");
  ASSERT_NE(action, nullptr);
  action->Execute();
  wrapper->Enable(false);
  action->Execute();  // a disabled action does not run
  f.model.Disconnect();
  f.model.Destroy();
  // Two Execute calls leave a single "executed", since the second ran while disabled. Disconnect
  // reaches the action once, and Destroy adds the deletion without disconnecting again.
  EXPECT_EQ(log, (std::vector<std::string>{"executed", "disconnected", "deleted"}));
}

TEST(CustomActionWrapper, WithoutAnActionDoesNothing) {
  CCustomActionWrapper wrapper(nullptr);
  // With a null action both calls must return without touching it.
  wrapper.Execute();
  wrapper.Disconnect();
  EXPECT_FALSE(wrapper.IsRunning());
  EXPECT_EQ(wrapper.GetCustomAction(), nullptr);
}

}  // namespace
}  // namespace Omber::AppEngine
