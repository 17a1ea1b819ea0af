// The parameters of a hosted VST 2 plug-in: edits and gestures go through the
// host callback and come back as events, texts come from the plug-in only for
// the value it holds, and reports from the plug-in's own threads meet the
// host's edits safely.

#include "TestVst2.h"

#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/Core/Command.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace Omber::Audio::VSTHost {
namespace {

using Testing::CTestVst2;

// Counting listeners sit on the parameters' events while the tests change values from several
// sides: SetValue and the capture calls, AutomateParameter, and the plug-in's raw host callback.
// The fixture builds a new adapter for each test. The count is atomic because events can arrive on
// the thread that made the report. Counters are locals, so a test that adds them removes them
// before it ends.
struct CCounter : Core::ICommand {
  void Execute() override { count.fetch_add(1); }
  std::atomic<int> count{0};
};

// The builder allocates the text and the caller frees it with delete[], hence the copy first. A
// null text becomes "(null)", which fails a comparison instead of crashing the string's
// constructor.
std::string Text(const DataModel::Objects::IParamValueToText& builder, double value) {
  char* text = nullptr;
  builder.ParamValueToText(value, text);
  std::string result = text ? text : "(null)";
  delete[] text;
  return result;
}

class VSTHostParams : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter_.reset(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
    ASSERT_NE(adapter_, nullptr);
  }
  CVSTHostParamAdapter& Param(int index) {
    return adapter_->GetVSTProcessor().GetParamsAdapter().GetAt(index);
  }

  // Declared before adapter_, so it is destroyed after it: the plug-in's controls outlive the
  // adapter that closes it.
  CTestVst2 plugin_;
  std::unique_ptr<CVSTPluginAdapter> adapter_;
};

TEST_F(VSTHostParams, AnEditIsSentOnceAndComesBackThroughTheHostCallback) {
  CCounter changes;
  Param(1).GetValueChangedEvent().AddListener(changes);
  plugin_.ClearLog();
  Param(1).SetValue(0.0);  // the value it holds: nothing
  EXPECT_TRUE(plugin_.Calls(kPfTestVst2SetParameter).empty());
  EXPECT_EQ(changes.count, 0);
  Param(1).SetValue(0.25);
  ASSERT_EQ(plugin_.Calls(kPfTestVst2SetParameter).size(), 1u);
  // 0.25 and 0.75 are exact in float and double, so the values can be compared with EQ.
  EXPECT_EQ(plugin_.Calls(kPfTestVst2SetParameter)[0].opt, 0.25f);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(Param(1).GetValue(), 0.25);
  adapter_->GetProcessor().AutomateParameter(1, 0.75);
  adapter_->GetProcessor().AutomateParameter(99, 0.75);
  EXPECT_EQ(Param(1).GetValue(), 0.75);
  EXPECT_EQ(changes.count, 1) << "automation from the host side notifies nothing";
  Param(1).GetValueChangedEvent().RemoveListener(changes);
}

TEST_F(VSTHostParams, GesturesAreSentOnce) {
  CCounter begins, ends;
  Param(2).GetBeginCaptureEvent().AddListener(begins);
  Param(2).GetEndCaptureEvent().AddListener(ends);
  Param(2).EndCapture();
  EXPECT_EQ(ends.count, 0) << "no gesture to end";
  Param(2).BeginCapture();
  // Captures do not nest: the second begin sends nothing, and one EndCapture ends the gesture.
  Param(2).BeginCapture();
  EXPECT_TRUE(Param(2).IsCapturing());
  EXPECT_EQ(begins.count, 1);
  Param(2).EndCapture();
  EXPECT_FALSE(Param(2).IsCapturing());
  EXPECT_EQ(ends.count, 1);
  Param(2).GetBeginCaptureEvent().RemoveListener(begins);
  Param(2).GetEndCaptureEvent().RemoveListener(ends);
}

TEST_F(VSTHostParams, InfoAndTexts) {
  const auto& info = Param(0).GetInfo();
  EXPECT_STREQ(info.GetName(), "Gain");
  EXPECT_STREQ(info.GetUnit(), "x2");
  EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeReal);
  EXPECT_EQ(info.GetMin(), 0.0);
  EXPECT_EQ(info.GetDefault(), 0.0);
  EXPECT_EQ(info.GetMax(), 1.0);
  const auto& builder = info.GetTextValueBuilder();
  // The number of digits tells the sources apart: three from the plug-in, two from the generic
  // text.
  EXPECT_EQ(Text(builder, 0.5), "0.500") << "the plug-in's text for the value it holds";
  EXPECT_EQ(Text(builder, 0.25), "0.25") << "any other value: the generic text";
  EXPECT_EQ(Text(Param(3).GetInfo().GetTextValueBuilder(), 0.0), "0.00") << "the plug-in wrote no text";
  double value = 0;
  EXPECT_TRUE(builder.TextToParamValue("0.75", value));
  EXPECT_EQ(value, 0.75);
  // The caller owns the clone. It still reaches the plug-in's text, but carries no parameter name.
  std::unique_ptr<DataModel::Objects::IParamValueToText> clone(builder.Clone());
  EXPECT_EQ(Text(*clone, 0.5), "0.500");
  EXPECT_STREQ(dynamic_cast<DataModel::Objects::IConstParamInfo&>(*clone).GetName(), "");
}

// The plug-in reports edits and gestures from its own thread while the host
// edits another parameter: each change is one event. Run under TSan too.
TEST_F(VSTHostParams, ReportsFromThePlugInsThreadMeetHostEdits) {
  CCounter hostChanges, pluginChanges, begins, ends;
  Param(0).GetValueChangedEvent().AddListener(hostChanges);
  Param(1).GetValueChangedEvent().AddListener(pluginChanges);
  Param(1).GetBeginCaptureEvent().AddListener(begins);
  Param(1).GetEndCaptureEvent().AddListener(ends);
  constexpr int kEdits = 500;
  AEffect* effect = plugin_->lastEffect;
  audioMasterCallback host = plugin_->host;
  std::thread pluginThread([&] {
    for (int i = 0; i < kEdits; ++i) {
      host(effect, audioMasterBeginEdit, 1, 0, nullptr, 0);
      // The values run from 0/500 to 499/500. The first equals the 0.0 the parameter already holds
      // and still counts, unlike a SetValue of the held value.
      host(effect, audioMasterAutomate, 1, 0, nullptr, static_cast<float>(i) / kEdits);
      host(effect, audioMasterEndEdit, 1, 0, nullptr, 0);
    }
  });
  // Alternating 0.75 and 0.25 makes each edit a real change; a repeated value would send nothing
  // and the count would stay below 500.
  for (int i = 0; i < kEdits; ++i) Param(0).SetValue((i % 2) ? 0.25 : 0.75);
  // The counts are final only once the thread has ended.
  pluginThread.join();
  EXPECT_EQ(hostChanges.count, kEdits);
  EXPECT_EQ(pluginChanges.count, kEdits);
  EXPECT_EQ(begins.count, kEdits);
  EXPECT_EQ(ends.count, kEdits);
  EXPECT_FALSE(Param(1).IsCapturing());
  Param(0).GetValueChangedEvent().RemoveListener(hostChanges);
  Param(1).GetValueChangedEvent().RemoveListener(pluginChanges);
  Param(1).GetBeginCaptureEvent().RemoveListener(begins);
  Param(1).GetEndCaptureEvent().RemoveListener(ends);
}

}  // namespace
}  // namespace Omber::Audio::VSTHost
