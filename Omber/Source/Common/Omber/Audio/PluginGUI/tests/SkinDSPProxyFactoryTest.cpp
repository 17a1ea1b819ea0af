// The DSP bridge and the PLUGIN_* variables, read the way skins and model files read them: through
// model files with scripts, on a model whose timers the test ticks by hand.
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/PluginGUI/SkinDSPProxyFactory.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <angelscript.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin {
namespace {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;

// An indexed collection over objects the test owns.
template <class I>
class CTestVector : public Containers::IVector<I> {
 public:
  int GetCount() const override { return static_cast<int>(items.size()); }
  // There is no bounds check: the index must lie between 0 and GetCount() - 1.
  I const& Item(int index) const override { return *items[static_cast<size_t>(index)]; }
  I& Item(int index) override { return *items[static_cast<size_t>(index)]; }
  // Plain pointers without ownership. In CInstance the unique_ptr vectors keep the objects alive.
  std::vector<I*> items;
};

// An instance with four input parameters (input 1 from 0 to 2) and two output parameters.
struct CInstance {
  CInstance() {
    for (int i = 0; i < 4; ++i) {
      // The reference is to the unique_ptr inside the vector and is good only until the next
      // emplace_back may move it. The pointer stored below is to the heap object, which stays in
      // place when the vector grows.
      auto& param = inputs.emplace_back(std::make_unique<CCaptureParam>());
      // Input 1 gets a range of its own, so a test can tell a clamp to this parameter's maximum,
      // 2.0, from a clamp to a general 1.0.
      param->GetWritableInfo().SetMax(i == 1 ? 2.0 : 1.0);
      inputVector.items.push_back(param.get());
    }
    for (int i = 0; i < 2; ++i) {
      auto& param = outputs.emplace_back(std::make_unique<CCaptureParam>());
      param->GetWritableInfo().SetMax(1.0);
      outputVector.items.push_back(param.get());
    }
    // The connections point at members of this same object, so an instance has to stay where it
    // was built for as long as a model uses it.
    connections.midiController = &controller;
    connections.inputParams = &inputVector;
    connections.outputParams = &outputVector;
    connections.SetPluginFormat("AU");
  }
  CCaptureParam& Input(int index) { return *inputs[static_cast<size_t>(index)]; }

  std::vector<std::unique_ptr<CCaptureParam>> inputs;
  std::vector<std::unique_ptr<CCaptureParam>> outputs;
  CTestVector<Connections::Param> inputVector;
  CTestVector<Connections::Param> outputVector;
  // One MIDI CC setting more than there are input parameters.
  CMIDIController controller{5, 2};
  CGUIConnections connections;
};

class SkinDSPProxyFactoryTest : public ::testing::Test {
 protected:
  // The engine factory must be in place before Load, because the model files contain scripts.
  void SetUp() override { f.model.SetScriptEngineFactory(&engines_); }
  void TearDown() override {
    // The model is disconnected and destroyed here, while the instance, the commands and the
    // engine factory still exist. As members declared after f, they would otherwise be gone before
    // the model.
    f.model.Disconnect();
    f.model.Destroy();
  }
  // Wraps the content in a MODEL element, writes it to the temporary folder and loads it against
  // the instance's connections. The stream is a temporary, so the file is closed before the loader
  // opens it. Loader messages go to f.log, where Errors() finds them.
  bool Load(std::string const& content) {
    const std::string path = folder_ / "model.xml";
    std::ofstream(path) << "<MODEL>" << content << "</MODEL>";
    return CSkinDSPProxyFactory::LoadDSPModel(path.c_str(), f.model, instance.connections, f.log, &dirty,
                                              &undoDirty, nullptr, nullptr, nullptr);
  }
  // A missing object gives the text "(none)", so a failed lookup shows up as a readable mismatch
  // instead of a null dereference.
  std::string String(char const* id) {
    auto* string = f.Find<DataModel::IConstCaptureString>(id);
    return string != nullptr ? string->GetValue() : "(none)";
  }
  // -1.0 stands for a missing parameter; no test here expects it as a real value.
  double Param(char const* id) {
    auto* param = f.Find<DataModel::IConstCaptureParam>(id);
    return param != nullptr ? param->GetValue() : -1.0;
  }
  // Executes one statement in the loaded model's own script engine, so it sees the same dsp and
  // midi objects as the file's scripts. Returns false if the model has no AngelScript engine or
  // the statement fails; script messages are added to f.log.
  bool Run(char const* statement) {
    auto* engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(f.model.GetScriptEngine());
    return engine != nullptr && engine->GetWrapper().ExecuteScript(statement, &f.log);
  }
  // The log is not cleared between calls, so the text can also hold messages from earlier loads
  // and statements of the same test.
  std::string Errors() {
    std::string text;
    for (auto const& message : f.log.GetMessages()) text += std::string(message.text.GetChar()) + "\n";
    return text;
  }

  AppEngine::Testing::CModelFixture f;
  CInstance instance;
  Core::Testing::CCounter dirtyCount;
  Core::Testing::CCounter undoDirtyCount;
  // The commands keep the addresses of the counters, so the counters are declared first and
  // outlive them.
  Core::TCommand<Core::Testing::CCounter> dirty{&dirtyCount, &Core::Testing::CCounter::Count};
  Core::TCommand<Core::Testing::CCounter> undoDirty{&undoDirtyCount, &Core::Testing::CCounter::Count};

 private:
  AppEngineAngelScript::CASAppScriptEngineFactory engines_;
  System::Testing::CTempFolder folder_;
};

TEST_F(SkinDSPProxyFactoryTest, ModelFilesReadThePluginVariables) {
  struct CCase {
    char const* variable;
    char const* expected;
  };
  const CCase cases[] = {
      {"PLUGIN_FORMAT", "AU"},
      {"PLUGIN_INPUT_PARAMS_COUNT", "4"},
      {"PLUGIN_OUTPUT_PARAMS_COUNT", "2"},
      {"PLUGIN_TRANSPORT_CONTROL", "0"},
      {"PLUGIN_INPUT_STRINGS_COUNT", "0"},
  };
  std::string content;
  // Each case becomes a string object whose default is the variable between dollar signs. For
  // PLUGIN_FORMAT the file holds default="$PLUGIN_FORMAT$", and after loading the object with the
  // id PLUGIN_FORMAT must read AU.
  for (CCase const& c : cases)
    content +=
        std::string("<STRING id=\"") + c.variable + "\" exposed=\"true\" default=\"$" + c.variable + "$\"/>";
  ASSERT_TRUE(Load(content)) << Errors();
  for (CCase const& c : cases) EXPECT_EQ(String(c.variable), c.expected) << c.variable;
}

TEST(SkinDSPProxyFactory, VariablesFollowWhatTheConnectionsOffer) {
  Containers::CNamedAttributes variables;
  // A value set beforehand shows the difference between a variable left alone and one that is
  // written: without product info the name stays "old".
  variables.SetAttribute("PLUGIN_NAME", "old");
  CGUIConnections none;
  CSkinDSPProxyFactory::CreatePluginBuildTimeVariables(none, variables);
  EXPECT_STREQ(variables.GetAttribute("PLUGIN_NAME"), "old");
  // The two counts behave differently without connections: the audio input count is not set at
  // all, while the parameter count is written as 0.
  EXPECT_EQ(variables.GetAttribute("PLUGIN_AUDIO_INPUTS_COUNT"), nullptr);
  EXPECT_STREQ(variables.GetAttribute("PLUGIN_OUTPUT_PARAMS_COUNT"), "0");
  EXPECT_STREQ(variables.GetAttribute("PLUGIN_FORMAT"), "");

  DSP::CFilterProductInfo product("Maker", "Stereo Filter", "1.2.0", "(c) Maker", "",
                                  DSP::FilterCategory::kUndefined, "SF");
  CGUIConnections some;
  some.fxInfo = &product;
  some.SetPluginFormat("AAX");
  // The same attribute set is used again, so this also proves replacement: PLUGIN_NAME goes from
  // "old" to "Stereo Filter" once fxInfo is there.
  CSkinDSPProxyFactory::CreatePluginBuildTimeVariables(some, variables);
  EXPECT_STREQ(variables.GetAttribute("PLUGIN_NAME"), "Stereo Filter");
  EXPECT_STREQ(variables.GetAttribute("PLUGIN_VERSION"), "1.2.0");
  EXPECT_STREQ(variables.GetAttribute("PLUGIN_MANUFACTURER"), "Maker");
  EXPECT_STREQ(variables.GetAttribute("PLUGIN_FORMAT"), "AAX");
}

TEST_F(SkinDSPProxyFactoryTest, ScriptsDriveInputsThroughTheProxies) {
  // Only the paused switch is listed in requires, yet the script reads dsp.input1 itself, so
  // naming the switch must bring in the input as well.
  ASSERT_TRUE(Load("<SCRIPT requires=\"dsp.input1.paused\" script=\"double v() { return dsp.input1; }\"/>"))
      << Errors();
  // The inputs the file names, and no other.
  EXPECT_NE(f.Find<DataModel::ICaptureParam>("dsp.input1"), nullptr);
  EXPECT_EQ(f.Find<DataModel::IConstCaptureParam>("dsp.input0"), nullptr);
  EXPECT_EQ(f.Find<DataModel::IConstCaptureParam>("dsp.output0"), nullptr);

  ASSERT_TRUE(Run("dsp.input1 = 0.5;")) << Errors();
  // The value is read from the instance without a tick: a script's write goes through at once, and
  // it runs the dirty and the undo command once each.
  EXPECT_EQ(instance.Input(1).GetValue(), 0.5);
  EXPECT_EQ(dirtyCount.count, 1);
  EXPECT_EQ(undoDirtyCount.count, 1);
  // 0.5 + 10 gives 10.5, which is above the maximum of input 1, so both the instance and the
  // skin's side end at 2.0.
  ASSERT_TRUE(Run("dsp.input1 += 10;")) << Errors();
  EXPECT_EQ(instance.Input(1).GetValue(), 2.0);
  EXPECT_EQ(Param("dsp.input1"), 2.0);

  // Paused, the host's change stays unseen; one tick after the switch is back, it shows.
  ASSERT_TRUE(Run("dsp.input1.paused = 1;")) << Errors();
  // Written straight to the instance, as a host would do it, so that only a timer tick could carry
  // it to the skin.
  instance.Input(1).SetValue(0.75);
  f.timers.TickAll();
  EXPECT_EQ(Param("dsp.input1"), 2.0);
  ASSERT_TRUE(Run("dsp.input1.paused = 0;")) << Errors();
  // Clearing the switch does not fetch the value by itself: the skin still shows 2.0 until the
  // next tick brings 0.75.
  EXPECT_EQ(Param("dsp.input1"), 2.0);
  f.timers.TickAll();
  EXPECT_EQ(Param("dsp.input1"), 0.75);
  EXPECT_EQ(Param("dsp.input1.paused"), 0.0);
}

TEST_F(SkinDSPProxyFactoryTest, TriggerInputsRunOnlyTheDirtyCommand) {
  // The type is changed before Load, so the proxy is created over a parameter that is already a
  // trigger.
  instance.Input(2).GetWritableInfo().SetType(DataModel::Objects::kParamTypeTrigger);
  ASSERT_TRUE(Load("<SCRIPT requires=\"dsp.input2;dsp.output1\" script=\"void f() {}\"/>")) << Errors();
  ASSERT_TRUE(Run("dsp.input2 = 1;")) << Errors();
  EXPECT_EQ(instance.Input(2).GetValue(), 1.0);
  EXPECT_EQ(dirtyCount.count, 1);
  // An ordinary input would have counted 1 here too; for a trigger the undo command must stay
  // silent although the value is written.
  EXPECT_EQ(undoDirtyCount.count, 0);
  // Outputs are read-only in the skin and follow the instance on ticks.
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("dsp.output1"), nullptr);
  // The lookup above asks for the writable interface and gets null, while Param below finds the
  // same object through the read-only one.
  instance.outputs[1]->SetValue(0.25);
  f.timers.TickAll();
  EXPECT_EQ(Param("dsp.output1"), 0.25);
}

TEST_F(SkinDSPProxyFactoryTest, MidiSettingsFollowTheirParameters) {
  ASSERT_TRUE(
      Load("<SCRIPT "
           "requires=\"midi.input2.cc;midi.input2.enabled;midi.input2.channel;midi.input4.cc;midi.output1."
           "enabled;midi.last_message.channel\" "
           "script=\"void f() {}\"/>"))
      << Errors();
  EXPECT_NE(f.model.GetObjects().FindObject("midi.last_message"), nullptr);
  // Compared with the controller's own last message rather than a fixed number, so the test does
  // not depend on the channel a fresh controller starts with.
  EXPECT_EQ(Param("midi.last_message.channel"),
            static_cast<double>(instance.controller.GetLastCCMessage().GetChannel()));
  // The controller does have a setting 4, as it was built with five, but the inputs end at index
  // 3. The number of parameters decides which midi.input objects exist.
  EXPECT_EQ(f.Find<DataModel::IConstCaptureParam>("midi.input4.cc"), nullptr) << "no input parameter 4";
  // Three assignments to three different settings. Each one reaches the controller without a tick
  // and runs both commands once, which gives the counts of 3 below.
  ASSERT_TRUE(Run("midi.input2.cc = 20; midi.input2.enabled = 1; midi.output1.enabled = 1;")) << Errors();
  EXPECT_EQ(instance.controller.InputSetting(2).GetControlNumber(), 20);
  EXPECT_TRUE(instance.controller.InputSetting(2).IsMIDIEnabled());
  EXPECT_TRUE(instance.controller.OutputSetting(1).IsMIDIEnabled());
  EXPECT_EQ(dirtyCount.count, 3);
  EXPECT_EQ(undoDirtyCount.count, 3);
  // The setting's own changes reach the skin on a tick.
  instance.controller.InputSetting(2).SetChannel(5);
  f.timers.TickAll();
  EXPECT_EQ(Param("midi.input2.channel"), 5.0);
}

}  // namespace
}  // namespace Omber::Audio::Plugin
