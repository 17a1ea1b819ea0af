#include <Omber/Audio/DSP/ParamsValues.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Containers/DirtyFlagList.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/tests/support/FakeClock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;
using Plugin::Testing::CGainFilter;
using Plugin::Testing::CHostDriver;
using Plugin::Testing::CTestSettings;

namespace {

// An editor object that records what is done to it.
class CRecordingGUI : public IPluginGUI {
 public:
  explicit CRecordingGUI(std::vector<std::string>& log) : log_(log) {}
  ~CRecordingGUI() override { log_.push_back("deleted"); }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  void Connect(const IPluginGUIConnections* connections) override {
    log_.push_back(connections != nullptr ? "connect" : "disconnect");
  }
  bool Open(const void*) override { return true; }
  void Close() override {}
  void SetContentScaleFactor(double) override {}
  void Show(bool) override {}
  void Move(const CRect&) override {}
  void Refresh() override {}
  Core::C2DSize GetSize() override { return Core::C2DSize(10, 20); }
  const char* GetName() override { return ""; }
  void* GetSystemWidget() override { return nullptr; }
  Core::IEventProvider& GetResizeEvent() override { return resize_; }
  Core::IEventProvider& GetModifiedEvent() override { return modified_; }
  double GetParentOpacity() const override { return 1.0; }
  Core::IEventProvider& GetParentOpacityChangedEvent() override { return opacity_; }
  void BeginDeSerialization() override {}
  void EndDeSerialization() override {}

 private:
  std::vector<std::string>& log_;
  Core::CEventProvider resize_, modified_, opacity_;
};

// Waits for the condition, checking every 10 ms; past 30 s (a hang) it gives up.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 3000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// Runs on a message loop's own thread: which thread that is, and whether it
// has ended (a thread-local of that thread marks it at the thread's exit, so
// once a join has returned the mark is there).
class CLoopThreadWatch : public Core::ICommand {
 public:
  void Execute() override {
    thread_local CEndMarks marks;
    marks.ended.push_back(ended_);
    thread_ = std::this_thread::get_id();
  }
  // The loop's thread, seen from a command run on it.
  std::thread::id Watch(System::ITimerProvider& timers) {
    auto& loop = dynamic_cast<System::CMessageLoop&>(timers);
    return loop.InvokeAndWait(*this, Core::kNotOwned) ? thread_ : std::thread::id();
  }
  bool Ended() const { return ended_->load(); }

 private:
  // The flags of the watches run on one thread, set when it ends.
  struct CEndMarks {
    std::vector<std::shared_ptr<std::atomic<bool>>> ended;
    ~CEndMarks() {
      for (const auto& flag : ended) flag->store(true);
    }
  };
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
  std::thread::id thread_;
};

// One block of constant input through the driver; returns channel 0.
std::vector<float> Block(CHostDriver& host, int samples, float value = 1.0f) {
  std::vector<float> in0(static_cast<size_t>(samples), value), in1(in0), out0(in0.size()), out1(in0.size());
  const float* inputs[] = {in0.data(), in1.data()};
  float* outputs[] = {out0.data(), out1.data()};
  host.Process(inputs, outputs, samples);
  return out0;
}

}  // namespace

TEST(AudioPluginInternals, PublishesTheBypassFirstAndSizesEverythingByIt) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter(2, 0.0, false)), "Test", &settings);
  CAudioPluginInternalsBase& internals = host.Internals();
  const auto& infos = internals.GetInputParamsInfo();
  ASSERT_EQ(infos.GetCount(), 2);
  const auto& bypass = infos.Item(0);
  EXPECT_STREQ(bypass.GetName(), "Bypass");
  EXPECT_EQ(bypass.GetType(), DataModel::Objects::kParamTypeBoolean);
  EXPECT_EQ(bypass.GetMin(), 0.0);
  EXPECT_EQ(bypass.GetMax(), 1.0);
  EXPECT_EQ(bypass.GetDefault(), 0.0);
  EXPECT_STREQ(infos.Item(1).GetName(), "Gain");
  ASSERT_NE(bypass.GetMetadata(), nullptr);
  const char* id = Runtime::TTypeInfo<DataModel::IConstCaptureParam>::id;
  void* locked = bypass.GetMetadata()->BuildObjectWithType("locked", id, nullptr);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(static_cast<DataModel::IConstCaptureParam*>(locked)->GetValue(), 1.0);
  bypass.GetMetadata()->DestroyObjectWithType(locked, id);
  EXPECT_EQ(internals.GetMIDIController().GetInputCCSettings().GetCount(), 2);
  EXPECT_EQ(internals.GetMIDIController().GetOutputCCSettings().GetCount(), 1);

  const IPluginGUIConnections& connections = internals.GetConnections();
  EXPECT_STREQ(connections.GetPluginFormat(), "Test");
  EXPECT_EQ(connections.GetCpuLoad(), nullptr);
  EXPECT_EQ(connections.GetDSPStatePropertyFactory(), nullptr);
  EXPECT_EQ(connections.GetGUIIdleCommand(), nullptr);
  EXPECT_EQ(connections.GetInputParams(), &host.Inputs());
  EXPECT_FALSE(internals.HasGarbageTimer());  // no input string, curve, surface or property
  EXPECT_TRUE(internals.HasMIDITimer());
}

TEST(AudioPluginInternals, TheFormatDecidesTheProgramChangeChannelAndInputObjectsTheGarbageTimer) {
  CTestSettings settings;
  CAudioPluginInternalsBase builtin(Plugin::Testing::DataWithFilter(new CGainFilter()), settings,
                                    "SelfBuiltin");
  // After the first instance loaded the defaults (which resets the channel to
  // its factory value), as an editor would set it.
  settings.GetDefaultSettings().SetDefaultMIDIProgramChangeChannel(5);
  CAudioPluginInternalsBase other(Plugin::Testing::DataWithFilter(new CGainFilter()), settings, "AU");
  EXPECT_EQ(builtin.GetMIDIProgramChangeChannel().GetValue(), -1);
  EXPECT_EQ(other.GetMIDIProgramChangeChannel().GetValue(), 5);
  EXPECT_TRUE(other.HasGarbageTimer());  // the gain filter has an input string

  CAudioPluginData data;
  data.features.cpuLoadMeasuring = true;
  data.features.midiWorkOnEditorIdle = true;
  CAudioPluginInternalsBase empty(data, settings, nullptr);
  EXPECT_STREQ(empty.GetFXInfo().GetName(), "");
  EXPECT_EQ(empty.GetFXInfo().GetCategory(), DSP::FilterCategory::kUndefined);
  EXPECT_FALSE(empty.HasMIDITimer());
}

TEST(AudioPluginInternals, DisconnectDeletesTheFilterAndTheDestructorTheEditor) {
  CTestSettings settings;
  std::vector<std::string> log;
  CAudioPluginData data = Plugin::Testing::DataWithFilter(new CGainFilter());
  data.editor = new CRecordingGUI(log);
  {
    CHostDriver host(data, "Test", &settings);
    EXPECT_EQ(log, std::vector<std::string>{"connect"});
    host.Internals().Disconnect();
    EXPECT_EQ(host.Internals().GetFilter(), nullptr);
    host.Internals().Disconnect();
    EXPECT_EQ(log, (std::vector<std::string>{"connect", "disconnect"}));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"connect", "disconnect", "deleted"}));
}

// The driver's parameters report their changes, so a block compares only
// the reported ones: a value stored without a report stays unseen until the
// glue stops declaring reports, and then every block compares all of them.
TEST(AudioPluginProcessing, WithReportedChangesABlockComparesOnlyTheReportedParameters) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter(2, 0.0, false)), "Test", &settings);
  host.Initialize(48000.0, 64, 2, 2);
  // The gain ramps over the block that sees a change: the block after it
  // shows the value reached.
  auto gain = [&host] {
    Block(host, 64);
    return Block(host, 64).back();
  };
  host.Inputs().Parameter(1).SetValue(0.5);
  EXPECT_EQ(gain(), 0.5f);
  host.Inputs().Parameter(1).StoreFromAudio(0.25);
  EXPECT_EQ(gain(), 0.5f);
  host.Internals().SetHostInputsReportChanges(false);
  EXPECT_EQ(gain(), 0.25f);
  host.Inputs().Parameter(1).StoreFromAudio(0.75);
  EXPECT_EQ(gain(), 0.75f);
  // Declared again, the first block compares all; a report then suffices.
  host.Internals().SetHostInputsReportChanges(true);
  host.Inputs().Parameter(1).StoreFromAudio(0.125);
  EXPECT_EQ(gain(), 0.125f);
  host.Inputs().Parameter(1).SetValue(1.0);
  EXPECT_EQ(gain(), 1.0f);
}

// Blocks with nothing pending send nothing (and take no input lock); an
// input item or a reported parameter changed after them goes with the next
// block.
TEST(AudioPluginProcessing, AChangeAfterQuietBlocksGoesWithTheNextBlock) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(48000.0, 64, 2, 2);
  Block(host, 64);
  Block(host, 64);
  CAudioPluginInternalsBase& internals = host.Internals();
  // What a block gets; a block that got variations rolls them on after it.
  auto send = [&internals] { return internals.FillInputPropertiesVariations(64, nullptr); };
  EXPECT_EQ(send(), nullptr);
  internals.GetInputStrings().Factory(0).SetValue("late");
  const DSP::IConstFilterPropertiesVariations* variations = send();
  ASSERT_NE(variations, nullptr);
  EXPECT_STREQ(variations->GetEndValues().GetStringsValues().GetValue(0).Item(), "late");
  internals.RollVariations();
  EXPECT_EQ(send(), nullptr);
  host.Inputs().Parameter(1).SetValue(0.25);
  variations = send();
  ASSERT_NE(variations, nullptr);
  EXPECT_EQ(variations->GetEndValues().GetParamsValues().GetValue(0), 0.25);
  internals.RollVariations();
  EXPECT_EQ(send(), nullptr);
}

TEST(AudioPluginProcessing, RampsFollowTheMaximumSlope) {
  CTestSettings settings;
  // 48 gain units per second at 48 kHz: at most 0.001 per sample.
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter(2, 48.0, false)), "Test", &settings);
  host.Initialize(48000.0, 64, 2, 2);
  EXPECT_DOUBLE_EQ(host.Internals().GetMaxSlopes().GetValue(0), 0.001);
  for (float sample : Block(host, 64)) ASSERT_EQ(sample, 1.0f);
  host.SetParameterInGesture(1, 0.0);
  std::vector<float> ramp = Block(host, 64);
  for (int n = 0; n < 64; ++n) ASSERT_NEAR(ramp[static_cast<size_t>(n)], 1.0 - 0.001 * n, 1e-6) << n;
  std::vector<float> next = Block(host, 64);
  for (int n = 0; n < 64; ++n) ASSERT_NEAR(next[static_cast<size_t>(n)], 0.936 - 0.001 * n, 1e-6) << n;

  // Without a slope the ramp reaches the new value within the block.
  CHostDriver free(Plugin::Testing::DataWithFilter(new CGainFilter(2, 0.0, false)), "Test", &settings);
  free.Initialize(48000.0, 64, 2, 2);
  Block(free, 64);
  free.SetParameterInGesture(1, 0.0);
  std::vector<float> fast = Block(free, 64);
  EXPECT_NEAR(fast[63], 1.0 / 64.0, 1e-6);
  EXPECT_EQ(Block(free, 64)[0], 0.0f);
}

TEST(AudioPluginProcessing, OutputDataIsDueEveryFiftiethOfASecond) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter(2, 0.0, false)), "Test", &settings);
  host.Initialize(44100.0, 98, 2, 2);
  EXPECT_EQ(host.Internals().GetOwnOutputDataSync().GetInterval(), 882);
  std::vector<int> updatedAt;
  for (int block = 0; block < 30; ++block) {
    const int before = host.GetOutputUpdates();
    Block(host, 98);
    if (host.GetOutputUpdates() != before) updatedAt.push_back(block);
  }
  // Due at once after initialisation, then every 882 = 9 x 98 samples.
  EXPECT_EQ(updatedAt, (std::vector<int>{0, 9, 18, 27}));
}

// The driver sets its streams up again only when the host's buffers or the
// block size change: each block must still read and write the buffers it is
// given, over the count it is given.
TEST(AudioPluginProcessing, EachBlockUsesTheBuffersAndSizeItIsGiven) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new Plugin::Testing::CPassThroughFilter(2)), "Test",
                   &settings);
  host.Initialize(48000.0, 64, 2, 2);
  std::vector<float> a(64), b(64), c(64), d(64), e(64), f(64), g(64), h(64);
  struct Case {
    std::vector<float>* in[2];
    std::vector<float>* out[2];
    int samples;
  } cases[] = {
      {{&a, &b}, {&c, &d}, 64},  // first block
      {{&a, &b}, {&c, &d}, 64},  // the same buffers
      {{&e, &b}, {&c, &d}, 64},  // one new input
      {{&e, &b}, {&c, &f}, 64},  // one new output
      {{&e, &b}, {&c, &f}, 32},  // a shorter block
      {{&g, &h}, {&c, &d}, 48},  // everything new
  };
  float value = 1.0f;
  for (const Case& block : cases) {
    SCOPED_TRACE(value);
    for (std::vector<float>* buffer : {&a, &b, &c, &d, &e, &f, &g, &h})
      std::fill(buffer->begin(), buffer->end(), 0.0f);
    std::fill(block.in[0]->begin(), block.in[0]->end(), value);
    std::fill(block.in[1]->begin(), block.in[1]->end(), -value);
    const float* inputs[] = {block.in[0]->data(), block.in[1]->data()};
    float* outputs[] = {block.out[0]->data(), block.out[1]->data()};
    host.Process(inputs, outputs, block.samples);
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<float>& out = *block.out[channel];
      const float expected = channel == 0 ? value : -value;
      EXPECT_EQ(out[static_cast<size_t>(block.samples) - 1], expected) << "channel " << channel;
      if (block.samples < 64) {
        EXPECT_EQ(out[static_cast<size_t>(block.samples)], 0.0f) << "channel " << channel;
      }
    }
    value += 1.0f;
  }
}

TEST(AudioPluginProcessing, ABusyInputLockDelaysInputsWithoutLosingThem) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter(2, 0.0, false)), "Test", &settings);
  host.Initialize(48000.0, 32, 2, 2);
  Block(host, 32);
  host.SetParameterInGesture(1, 0.5);
  std::thread holder;
  std::atomic<bool> held{false}, release{false};
  holder = std::thread([&] {
    host.Internals().GetInputLock().Lock();
    held = true;
    while (!release) std::this_thread::yield();
    host.Internals().GetInputLock().UnLock();
  });
  while (!held) std::this_thread::yield();
  EXPECT_EQ(Block(host, 32)[31], 1.0f);  // the block runs with the previous value
  release = true;
  holder.join();
  EXPECT_NEAR(Block(host, 32)[31], 0.5 + 0.5 / 32.0, 1e-6);  // ramps now
  EXPECT_EQ(Block(host, 32)[0], 0.5f);
}

TEST(AudioPluginProcessing, AnOutputCopyWhileTheEditorReadsIsRetriedLater) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Internals().GetInputStrings().Factory(0).SetValue("hello");
  host.Initialize(48000.0, 960, 2, 2);
  std::atomic<bool> held{false}, release{false};
  std::thread editor([&] {
    host.Internals().LockOutputData();
    held = true;
    while (!release) std::this_thread::yield();
    host.Internals().UnLockOutputData();
  });
  while (!held) std::this_thread::yield();
  host.Internals().GetInputStrings().Factory(0).SetValue("again");
  host.Internals().SetInputProperties();
  Block(host, 960);  // output data due: the copy cannot take the lock
  EXPECT_TRUE(host.Internals().IsOutputCopyPending());
  release = true;
  editor.join();
  Block(host, 1);
  EXPECT_FALSE(host.Internals().IsOutputCopyPending());
  std::unique_ptr<char[]> echo(host.Internals().GetOutputStrings().Factory(0).BuildValue());
  EXPECT_STREQ(echo.get(), "again");
}

// A filter with many output strings that lists the flags it sets: the
// instance refers its factories to exactly the strings that changed.
class CManyOutputsFilter : public Plugin::Testing::CPassThroughFilter {
 public:
  static constexpr int kCount = 300;
  CManyOutputsFilter() : values_(kCount), dirty_(kCount) {
    outputStrings_.SetCount(kCount);
    for (int i = 0; i < kCount; ++i) {
      outputStrings_[i].SetName(("Out " + std::to_string(i)).c_str());
      outputStrings_[i].SetDefault("");
      values_.SetValue(i, "");
    }
  }
  const Values<const char*>& GetOutputStringsValues() const override { return values_; }
  Containers::IVector<Core::IDirty>& GetOutputStringsDirtyStates() override { return dirty_; }
  void CopyOutputData() override {
    for (const auto& [index, text] : pending) {
      values_.SetValue(index, text.c_str());
      dirty_[index].SetDirty();
    }
    pending.clear();
  }
  // Set between blocks, on the thread that runs them.
  std::vector<std::pair<int, std::string>> pending;

 private:
  DSP::CDynamicStringsValues values_;
  Containers::CDirtyFlagList dirty_;
};

TEST(AudioPluginProcessing, OnlyTheOutputsAFilterListedAsChangedAreCopied) {
  CTestSettings settings;
  auto* filter = new CManyOutputsFilter();
  CHostDriver host(Plugin::Testing::DataWithFilter(filter), "Test", &settings);
  host.Initialize(48000.0, 512, 2, 2);
  auto text = [&](int index) {
    std::unique_ptr<char[]> value(host.Internals().GetOutputStrings().Factory(index).BuildValue());
    return std::string(value.get());
  };
  auto copied = [&] {
    for (int block = 0; block < 100 && !filter->pending.empty(); ++block) Block(host, 512);
    Block(host, 1);
    return filter->pending.empty();
  };
  filter->pending = {{299, "last"}, {5, "five"}, {0, "first"}};
  ASSERT_TRUE(copied());
  EXPECT_EQ(text(0), "first");
  EXPECT_EQ(text(5), "five");
  EXPECT_EQ(text(299), "last");
  for (int i : {1, 4, 6, 298}) EXPECT_EQ(text(i), "") << i;
  // The factory of an item copied before does not change with the next copy.
  filter->pending = {{5, "again"}};
  ASSERT_TRUE(copied());
  EXPECT_EQ(text(5), "again");
  EXPECT_EQ(text(299), "last");
}

TEST(AudioPluginProcessing, TheCpuLoadIsTheBlocksShareOfItsDuration) {
  // A filter whose block takes 5.333 ms on the test's clock: half of a
  // 512-sample block at 48 kHz.
  class CSlowFilter : public CGainFilter {
   public:
    explicit CSlowFilter(System::Testing::CFakeClock& clock) : CGainFilter(2, 0.0, false), clock_(clock) {}
    void ProcessImpl(const DSP::FilterProcessData& data) override {
      CGainFilter::ProcessImpl(data);
      clock_.AdvanceMs(512.0 / 48.0 / 2.0);
    }

   private:
    System::Testing::CFakeClock& clock_;
  };
  System::Testing::CFakeClock clock;
  CTestSettings settings;
  CAudioPluginData data = Plugin::Testing::DataWithFilter(new CSlowFilter(clock));
  data.features.cpuLoadMeasuring = true;
  CHostDriver host(data, "Test", &settings);
  host.Internals().SetCpuClock(clock);
  host.Initialize(48000.0, 512, 2, 2);
  Block(host, 512);
  EXPECT_EQ(host.Internals().GetCpuLoad(), 0.0);  // no editor connected: nothing measured
  host.Internals().NotifyConnected(true);
  Block(host, 512);
  const double average = 0.5 * (1.0 - std::pow(0.1, (512.0 / 48000.0) / 1.5));
  EXPECT_NEAR(host.Internals().GetCpuLoad(), average, 1e-6);
  EXPECT_NEAR(host.Internals().GetMaxCpuLoad(), 0.5, 1e-6);
  EXPECT_FALSE(host.Internals().IsOverloaded());
  EXPECT_NE(host.Internals().GetConnections().GetCpuLoad(), nullptr);
}

TEST(AudioPluginTimers, ANewDefaultRefreshRateReachesThePacing) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CGainFilter(2, 0.0, false)), "Test", &settings);
  host.Initialize(48000.0, 64, 2, 2);
  EXPECT_EQ(host.Internals().GetOwnOutputDataSync().GetInterval(), 960);
  settings.GetDefaultSettings().SetOutputRefreshRate(100.0);
  EXPECT_EQ(host.Internals().GetOwnOutputDataSync().GetInterval(), 480);
  settings.GetDefaultSettings().SetOutputRefreshRate(50.0);
}

TEST(AudioPluginTimers, OutputDataKeepsFlowingFromTheTimerOnceBlocksStop) {
  CTestSettings settings;
  auto* filter = new CGainFilter(2, 0.0, false);
  CHostDriver host(Plugin::Testing::DataWithFilter(filter), "Test", &settings);
  host.Initialize(48000.0, 480, 2, 2);
  Block(host, 480);
  EXPECT_TRUE(host.Internals().IsRunning());
  // 1.5 s without a block: the instance counts as stopped, and the timer
  // computes output data every 50 ms worth of samples.
  ASSERT_TRUE(host.WaitForTimerTakeOver());
  const int computed = filter->computeOutputCalls.load();
  const int updates = host.GetOutputUpdates();
  ASSERT_TRUE(Eventually([&] { return filter->computeOutputCalls.load() >= computed + 3; }));
  EXPECT_GT(host.GetOutputUpdates(), updates);
  Block(host, 480);
  EXPECT_TRUE(host.Internals().IsRunning());
}

TEST(AudioPluginTimers, InstancesShareOneMessageLoopThreadJoinedAfterTheLast) {
  CTestSettings settings;
  auto first = std::make_unique<CAudioPluginInternalsBase>(Plugin::Testing::DataWithFilter(new CGainFilter()),
                                                           settings, "Test");
  auto second = std::make_unique<CAudioPluginInternalsBase>(
      Plugin::Testing::DataWithFilter(new CGainFilter()), settings, "Test");
  EXPECT_EQ(&first->GetIdleTimerProvider(), &second->GetIdleTimerProvider());
  CLoopThreadWatch watch;
  const std::thread::id shared = watch.Watch(first->GetIdleTimerProvider());
  ASSERT_NE(shared, std::thread::id());
  EXPECT_NE(shared, std::this_thread::get_id());
  first.reset();
  // The loop goes on for the second instance, on the same thread.
  CLoopThreadWatch still;
  EXPECT_EQ(still.Watch(second->GetIdleTimerProvider()), shared);
  EXPECT_FALSE(watch.Ended());
  second.reset();
  // The last release has joined the thread.
  EXPECT_TRUE(watch.Ended());
  CAudioPluginInternalsBase third(Plugin::Testing::DataWithFilter(new CGainFilter()), settings, "Test");
  CLoopThreadWatch next;
  const std::thread::id again = next.Watch(third.GetIdleTimerProvider());
  EXPECT_NE(again, std::thread::id());
  EXPECT_FALSE(next.Ended());
}

TEST(AudioPluginTimers, TheLastReleaseOnTheLoopsOwnThreadStopsItFromAnotherThread) {
  CTestSettings settings;
  auto* internals =
      new CAudioPluginInternalsBase(Plugin::Testing::DataWithFilter(new CGainFilter()), settings, "Test");
  auto& loop = dynamic_cast<System::CMessageLoop&>(internals->GetIdleTimerProvider());
  CLoopThreadWatch watch;
  ASSERT_NE(watch.Watch(loop), std::thread::id());
  struct CDelete : Core::ICommand {
    explicit CDelete(CAudioPluginInternalsBase* doomed) : doomed(doomed) {}
    void Execute() override { delete doomed; }
    CAudioPluginInternalsBase* doomed;
  } release(internals);
  // The instance is destroyed on the loop's own thread: the loop must not
  // join itself there; another thread ends it.
  EXPECT_TRUE(loop.InvokeAndWait(release, Core::kNotOwned));
  EXPECT_TRUE(Eventually([&] { return watch.Ended(); }));
}

TEST(RankedLock, ABlockingLockAgainstTheOrderFailsTheBuildsThatCheck) {
  static int failures;
  failures = 0;
  auto previous = CRankedLock::SetFailureHandler([](const CRankedLock&, const CRankedLock&) { ++failures; });
  {
    CRankedLock low(1, "low"), high(2, "high");
    low.Lock();
    high.Lock();  // in order
    high.Lock();  // taking a held lock again
    high.UnLock();
    high.UnLock();
    low.UnLock();
  }
  EXPECT_EQ(failures, 0);
  // Separate locks, so that a sanitizer watching lock orders sees each order once.
  CRankedLock low(1, "low"), high(2, "high");
  high.Lock();
  EXPECT_TRUE(low.TryLock());  // a try may come in any order
  low.UnLock();
  EXPECT_EQ(failures, 0);
  low.Lock();
  low.UnLock();
  high.UnLock();
  CRankedLock::SetFailureHandler(previous);
  EXPECT_EQ(failures, CRankedLock::IsOrderChecked() ? 1 : 0);
}

namespace {

// A custom property value that takes part in audio initialisation; values
// with another set-up count as different.
class CAudioAwareValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                         public DSP::ISampleRate,
                         public DSP::IAudioInit {
 public:
  void* CastTo(const char* id) override {
    if (id == nullptr) return nullptr;
    if (std::string(id) == Runtime::TTypeInfo<DSP::ISampleRate>::id)
      return static_cast<DSP::ISampleRate*>(this);
    if (std::string(id) == Runtime::TTypeInfo<DSP::IAudioInit>::id)
      return static_cast<DSP::IAudioInit*>(this);
    return std::string(id) == kId ? this : nullptr;
  }
  const void* CastTo(const char* id) const override {
    return const_cast<CAudioAwareValue*>(this)->CastTo(id);
  }
  IDynamicPropertyValue* Clone() const override { return new CAudioAwareValue(*this); }
  bool Equals(const IDynamicPropertyValue& other) const override {
    const auto* value = static_cast<const CAudioAwareValue*>(other.CastTo(kId));
    return value != nullptr && value->number == number && value->sampleRate == sampleRate &&
           value->blockSize == blockSize;
  }
  const char* GetType() const override { return kId; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
  void SetSampleRate(double rate) override { sampleRate = rate; }
  double GetSampleRate() const override { return sampleRate; }
  void AudioInit(const DSP::AudioInitData& data) override { blockSize = data.maxBlockSize; }

  static const CAudioAwareValue& Of(const IDynamicPropertyValue& value) {
    return *static_cast<const CAudioAwareValue*>(value.CastTo(kId));
  }
  static constexpr const char* kId = "{6B0C1E55-27A4-4C9E-8B33-0F8D2A4E7C11}";
  int number = 0;
  double sampleRate = 0.0;
  int blockSize = 0;
};

// The gain filter with one input custom property of that kind.
class CPropertyFilter : public CGainFilter {
 public:
  CPropertyFilter() : CGainFilter(2, 0.0, false) {
    inputCustomProperties_.SetCount(1);
    inputCustomProperties_[0].SetDefault(CAudioAwareValue());
  }
};

}  // namespace

TEST(AudioPluginInternals, InitializeNeitherRacesNorWaitsForTheLoopThreadsDeliveryOfPrivateOutputs) {
  // Two private outputs: how often output data was computed, and the sample
  // rate of the last initialisation.
  class CPrivateOutputsFilter : public CGainFilter {
   public:
    CPrivateOutputsFilter() : CGainFilter(2, 0.0, false), values_(2) {
      privateOutputParams_.SetCount(2);
      privateOutputParams_[0] =
          DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 1e9, 0.0, "Computed");
      privateOutputParams_[1] =
          DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 1e6, 0.0, "Rate");
    }
    void ComputeOutputData() override {
      CGainFilter::ComputeOutputData();
      values_.SetValue(0, values_.GetValue(0) + 1.0);
      values_.SetValue(1, sampleRate_);
    }
    const Values<double>& GetPrivateOutputParamsValues() const override { return values_; }

   private:
    DSP::CParamsValues values_;
  };
  // Runs on whichever thread delivers; holds the message-loop thread inside
  // its delivery until released.
  struct CHoldingListener : Core::ICommand {
    void Execute() override {
      if (inside.fetch_add(1) > 0) overlapped = true;
      if (std::this_thread::get_id() != testThread) {
        held = true;
        Eventually([this] { return release.load(); });
      }
      inside.fetch_sub(1);
    }
    std::thread::id testThread = std::this_thread::get_id();
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false}, held{false}, release{false};
  };

  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CPrivateOutputsFilter), "Test", &settings);
  host.Initialize(48000.0, 512, 2, 2);
  auto& privates = host.Internals().GetPrivateOutputParams();
  ASSERT_EQ(privates.GetCount(), 2);
  EXPECT_EQ(privates.Item(1).GetValue(), 48000.0) << "Initialize delivers at once";

  CHoldingListener listener;
  privates.Item(0).GetValueChangedEvent().AddListener(listener);
  // Blocks until an output update has been handed to the loop thread and
  // its delivery is held.
  EXPECT_TRUE(Eventually([&] {
    Block(host, 512);
    return listener.held.load();
  }));
  std::atomic<bool> initialized{false};
  std::thread initialize([&] {
    host.Initialize(44100.0, 512, 2, 2);
    initialized = true;
  });
  EXPECT_TRUE(Eventually([&] { return initialized.load(); })) << "Initialize waited for the loop thread";
  listener.release = true;
  initialize.join();
  EXPECT_FALSE(listener.overlapped.load());
  // The loop thread delivers what Initialize left pending.
  EXPECT_TRUE(Eventually([&] { return privates.Item(1).GetValue() == 44100.0; }));
  privates.Item(0).GetValueChangedEvent().RemoveListener(listener);
}

TEST(AudioPluginInternals, CustomPropertyValuesFollowTheAudioSetUp) {
  CTestSettings settings;
  CHostDriver host(Plugin::Testing::DataWithFilter(new CPropertyFilter()), "Test", &settings);
  host.Initialize(44100.0, 256, 2, 2);
  auto& factory = host.Internals().GetInputCustomProperties().Factory(0);
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(factory.BuildValue());
  EXPECT_EQ(CAudioAwareValue::Of(*value).sampleRate, 44100.0);
  EXPECT_EQ(CAudioAwareValue::Of(*value).blockSize, 256);

  // A value set later is finished with the current set-up before it counts.
  CAudioAwareValue fresh;
  fresh.number = 3;
  factory.SetValue(fresh);
  value.reset(factory.BuildValue());
  EXPECT_EQ(CAudioAwareValue::Of(*value).number, 3);
  EXPECT_EQ(CAudioAwareValue::Of(*value).blockSize, 256);

  host.Internals().ResetInputCustomPropertiesToDefault();
  value.reset(factory.BuildValue());
  EXPECT_EQ(CAudioAwareValue::Of(*value).number, 0);
  EXPECT_EQ(CAudioAwareValue::Of(*value).sampleRate, 44100.0);
}

TEST(AudioPluginTimers, CustomPropertyValuesKeptOnTheEditorThreadAreSweptByItsIdleCommand) {
  CTestSettings settings;
  CAudioPluginData data = Plugin::Testing::DataWithFilter(new CPropertyFilter());
  data.features.customPropertiesOnEditorThread = true;
  CHostDriver host(data, "Test", &settings);
  Core::ICommand* idle = host.Internals().GetConnections().GetGUIIdleCommand();
  ASSERT_NE(idle, nullptr);
  auto& factory = host.Internals().GetInputCustomProperties().Factory(0);
  std::thread other([&] {
    for (int number = 1; number <= 3; ++number) {
      CAudioAwareValue value;
      value.number = number;
      factory.SetValue(value);
    }
    host.Internals().OnGarbageCollect();  // leaves the editor thread's values alone
  });
  other.join();
  EXPECT_EQ(factory.GetGarbageCount(), 3);
  idle->Execute();                          // on this (the editor's) thread
  EXPECT_EQ(factory.GetGarbageCount(), 1);  // the first value: the filter's inputs still hold it
  host.Initialize(48000.0, 64, 2, 2);       // the filter takes the current value
  idle->Execute();
  EXPECT_EQ(factory.GetGarbageCount(), 0);
}
