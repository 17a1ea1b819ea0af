/*
 * Counts or collects notifications to show how listeners are attached to and detached from event
 * providers. A helper or mux registers with its providers and unregisters when it is destroyed, so
 * the inner blocks end its life before the providers are checked for leftover listeners.
 */
#include <Omber/CoreUtilities/CallbackHelper.h>
#include <Omber/CoreUtilities/EventProviderMux.h>

#include <gtest/gtest.h>

#include <vector>

namespace Omber::CoreUtilities {
namespace {

struct CCounter : Core::ICommand {
  void Execute() override { ++runs; }
  int runs = 0;
};

TEST(CallbackHelper, ListensForItsLifetime) {
  Core::CEventProvider provider;
  CCounter counter;
  {
    CCallbackHelper helper(provider, counter);
    provider.Notify();
    EXPECT_EQ(counter.runs, 1);
  }
  EXPECT_FALSE(provider.HasListeners());
  provider.Notify();
  EXPECT_EQ(counter.runs, 1);
}

TEST(EventProviderMux, NotifiesOnceForEachNotificationOfEitherSource) {
  Core::CEventProvider first;
  Core::CEventProvider second;
  CCounter counter;
  {
    CEventProviderMux mux(first, second);
    // One listener on the mux hears both sources: one notification from the first and two from the
    // second make three runs.
    mux.AddListener(counter);
    first.Notify();
    second.Notify();
    second.Notify();
    EXPECT_EQ(counter.runs, 3);
    // The counter is detached while the mux still exists; the mux detaches itself from both
    // sources when the block ends.
    mux.RemoveListener(counter);
  }
  EXPECT_FALSE(first.HasListeners());
  EXPECT_FALSE(second.HasListeners());
}

struct CCollector : Core::TIArgCommand<int> {
  void Execute(int value) override { seen.push_back(value); }
  std::vector<int> seen;
};

TEST(ArgEventProviderMux, RelaysTheArgumentsOfBothSources) {
  Core::TArgEventProvider<int> first;
  Core::TArgEventProvider<int> second;
  CCollector collector;
  {
    TArgEventProviderMux<int> mux(first, second);
    mux.AddListener(collector);
    first.Notify(1);
    second.Notify(2);
    mux.Notify(3);  // its own notification reaches its listeners only
    // The order matters as well as the values, since each one is relayed during its Notify call.
    EXPECT_EQ(collector.seen, (std::vector<int>{1, 2, 3}));
    mux.RemoveListener(collector);
  }
  EXPECT_FALSE(first.HasListeners());
  EXPECT_FALSE(second.HasListeners());
}

}  // namespace
}  // namespace Omber::CoreUtilities
