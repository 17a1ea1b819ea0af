// Parameter mapping and learning of the slot action on the bench: the table
// commands, "Map All Params", learning from gestures in the hosted plug-in,
// the links that move the skin's controls, and the undo steps that edit
// tracking makes of the plug-in's gestures and of its changes without a
// gesture (raised on its own thread).

#include <Omber/Audio/PluginHost/ParamsMappingTable.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Serialization/HistoryManager.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Omber::Audio::PluginHost {
namespace {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using Entry = CParamsMappingTable::PluginParamIndex;
using Testing::CBench;

CCaptureParam* NewParam(const std::string& name, double minimum, double maximum, double value) {
  auto* p = new CCaptureParam;
  p->GetWritableInfo().SetInfo(DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, minimum,
                                                              maximum, value, name.c_str()));
  p->SetValue(value);
  return p;
}

class CParams : public Containers::IVector<Plugin::IAudioProcessor::Parameter> {
 public:
  explicit CParams(int count) {
    for (int i = 0; i < count; ++i) params_.emplace_back(NewParam("P" + std::to_string(i), 0, 10, 0));
  }
  int GetCount() const override { return static_cast<int>(params_.size()); }
  const Plugin::IAudioProcessor::Parameter& Item(int i) const override { return *params_[i]; }
  Plugin::IAudioProcessor::Parameter& Item(int i) override { return *params_[i]; }

 private:
  std::vector<std::unique_ptr<CCaptureParam>> params_;
};

class CParamsProcessor : public Testing::CTestProcessor {
 public:
  explicit CParamsProcessor(int count) : CTestProcessor(false), params_(count) {}
  Containers::IVector<Parameter>& GetParameters() override { return params_; }
  const Containers::IConstVector<Parameter>& GetParameters() const override { return params_; }

 private:
  CParams params_;
};

class CParamsPlugin : public Testing::CTestPlugin {
 public:
  explicit CParamsPlugin(int count) : CTestPlugin("Params", 0, false), processor_(count) {}
  Plugin::IAudioProcessor& GetProcessor() override { return processor_; }
  DataModel::ICaptureParam& Param(int i) { return processor_.GetParameters().Item(i); }

 private:
  CParamsProcessor processor_;
};

// The bench with a mapping table, `controls` mapping controls (with labels
// and enable flags) and a message string; slot 0 holds a plug-in of
// `params` parameters.
struct MappingBench {
  CBench bench;
  DataModel::Objects::CCaptureCustomProperty* map = new DataModel::Objects::CCaptureCustomProperty;
  std::vector<CCaptureParam*> controls, flags;
  std::vector<CCaptureString*> labels;
  CCaptureString* message = new CCaptureString("");
  CParamsPlugin* plugin = nullptr;

  MappingBench(int controlsCount, int params, const std::vector<Entry>& table, bool window = false,
               Serialization::IHistoryManager* history = nullptr, Core::IEventProvider* stepEvent = nullptr)
      : bench(window) {
    bench.factory.SetEditorHistory(history, stepEvent);
    CParamsMappingTable initial;
    initial.GetEntries() = table;
    map->SetValue(initial);
    bench.f.model.AddCustomProperty("map", *map, nullptr, Core::kOwned);
    bench.f.model.AddString("message", *message, nullptr, Core::kOwned);
    std::string ids, labelIds, flagIds;
    for (int i = 0; i < controlsCount; ++i) {
      const std::string n = std::to_string(i);
      controls.push_back(NewParam("Control " + n, -1, 1, 0));
      bench.f.model.AddParam(("c" + n).c_str(), *controls.back(), nullptr, Core::kOwned);
      flags.push_back(NewParam("flag" + n, 0, 1, 0));
      bench.f.model.AddParam(("f" + n).c_str(), *flags.back(), nullptr, Core::kOwned);
      labels.push_back(new CCaptureString(""));
      bench.f.model.AddString(("l" + n).c_str(), *labels.back(), nullptr, Core::kOwned);
      ids += (i ? ";c" : "c") + n;
      labelIds += (i ? ";l" : "l") + n;
      flagIds += (i ? ";f" : "f") + n;
    }
    EXPECT_TRUE(bench.Build({{"plugin_property_id", "dsp.input_property0"},
                             {"plugin_loaded_param_id", "loaded"},
                             {"param_mapping_property_id", "map"},
                             {"mapping_parameters_ids", ids.c_str()},
                             {"mapping_parameters_names_strings_ids", labelIds.c_str()},
                             {"mapping_enabled_param_ids", flagIds.c_str()},
                             {"message_string_id", "message"}}));
    if (params > 0) {
      plugin = new CParamsPlugin(params);
      bench.Set(Testing::CTestSlot(plugin));
    }
  }
  CLoadAudioPluginAction& Action() { return bench.Action(); }
  std::vector<Entry> Table() const {
    const auto* table = dynamic_cast<const CParamsMappingTable*>(&map->GetValue());
    return table != nullptr ? table->GetEntries() : std::vector<Entry>{};
  }
  // A gesture of the hosted plug-in on its own thread.
  void Gesture(std::vector<std::pair<int, char>> steps) {
    bench.f.invoker.SetIsCurrentThread(false);
    std::thread([this, steps] {
      for (const auto& [index, step] : steps) {
        DataModel::ICaptureParam& p = plugin->Param(index);
        if (step == 'b') p.BeginCapture();
        if (step == 'e') p.EndCapture();
        if (step == 'v') p.SetValue(p.GetValue() + 1.0);
      }
    }).join();
    bench.f.invoker.SetIsCurrentThread(true);
    bench.f.invoker.RunAll();
  }
};

TEST(SlotParamsMapping, TogglingResetsOrTakesTheFirstFreeEntry) {
  struct Case {
    int controls;
    std::vector<Entry> table;
    int param;
    bool ok;
    std::vector<Entry> after;
  };
  const std::vector<Case> cases = {
      // This slot's own entry is switched off; the next assignment reuses
      // the first empty entry, not the next one.
      {3, {{0, 3}, {-1, -1}, {1, 0}}, 3, true, {{-1, -1}, {-1, -1}, {1, 0}}},
      {3, {{-1, -1}, {-1, -1}, {1, 0}}, 4, true, {{0, 4}, {-1, -1}, {1, 0}}},
      // Every control taken: nothing changes.
      {2, {{1, 0}, {1, 1}}, 0, false, {{1, 0}, {1, 1}}},
      // An empty table grows up to the number of controls.
      {3, {{0, 0}, {0, 1}}, 2, true, {{0, 0}, {0, 1}, {0, 2}}},
      {3, {{0, 0}, {0, 1}, {0, 2}}, 3, false, {{0, 0}, {0, 1}, {0, 2}}},
      // Reset all: only this slot's entries.
      {3, {{0, 0}, {1, 1}, {0, 2}}, -1, true, {{-1, -1}, {1, 1}, {-1, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    MappingBench b(c.controls, 5, c.table);
    const int steps = b.bench.capture.ended;
    EXPECT_EQ(b.Action().ToggleParamMapping(c.param), c.ok);
    EXPECT_EQ(b.Table(), c.after);
    EXPECT_EQ(b.bench.capture.ended, steps);
  }
  // A new assignment moves its control to the same relative travel and says so.
  MappingBench b(2, 5, {});
  b.plugin->Param(1).SetValue(7.5);
  EXPECT_TRUE(b.Action().ToggleParamMapping(1));
  EXPECT_DOUBLE_EQ(b.controls[0]->GetValue(), 0.5);
  EXPECT_EQ(std::string(b.message->GetValue()), "P1 mapped to Control 0");
  EXPECT_EQ(std::string(b.labels[0]->GetValue()), "P1");
  EXPECT_EQ(b.flags[0]->GetValue(), 1.0);
  // Unloading resets the slot's entries and frees the labels and flags.
  b.Action().UnloadPlugin();
  EXPECT_EQ(b.Table(), (std::vector<Entry>{{-1, -1}}));
  EXPECT_EQ(std::string(b.labels[0]->GetValue()), "");
  EXPECT_EQ(b.flags[0]->GetValue(), 0.0);
}

TEST(SlotParamsMapping, MapAllAssignsInOrderUntilTheControlsRunOut) {
  MappingBench b(8, 12, {});
  b.Action().MapAllParams();
  std::vector<Entry> expected;
  for (int p = 0; p < 8; ++p) expected.emplace_back(0, p);
  EXPECT_EQ(b.Table(), expected);
  EXPECT_EQ(std::string(b.message->GetValue()), "Not enough controls for all parameters.");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(std::string(b.labels[i]->GetValue()), "P" + std::to_string(i));
  // Without a plug-in only the slot's entries are cleared, and the table is stored.
  MappingBench empty(2, 0, {{0, 1}, {1, 0}});
  empty.Action().MapAllParams();
  EXPECT_EQ(empty.Table(), (std::vector<Entry>{{-1, -1}, {1, 0}}));
}

TEST(SlotParamsMapping, GesturesInThePluginMoveTheirControls) {
  MappingBench b(2, 3, {{0, 2}});
  EXPECT_EQ(std::string(b.labels[0]->GetValue()), "P2");
  // Outside a gesture the control does not follow.
  b.Gesture({{2, 'v'}});
  EXPECT_EQ(b.controls[0]->GetValue(), 0.0);
  b.Gesture({{2, 'b'}, {2, 'v'}, {2, 'v'}});
  EXPECT_TRUE(b.controls[0]->IsCapturing());
  EXPECT_DOUBLE_EQ(b.controls[0]->GetValue(), -1.0 + 2.0 * 3.0 / 10.0);
  b.Gesture({{2, 'e'}});
  EXPECT_FALSE(b.controls[0]->IsCapturing());
}

TEST(SlotParamsMapping, LearningAssignsTheTouchedParameterOncePerGesture) {
  MappingBench b(2, 4, {{1, 0}});
  b.Action().ToggleParamLearn();
  ASSERT_TRUE(b.Action().IsLearning());
  b.Gesture({{3, 'b'}, {3, 'v'}, {3, 'e'}});
  EXPECT_EQ(b.Table(), (std::vector<Entry>{{1, 0}, {0, 3}}));
  // A learnt parameter is not learnt again (its gesture would switch it off).
  b.Gesture({{3, 'b'}, {3, 'v'}, {3, 'e'}});
  EXPECT_EQ(b.Table(), (std::vector<Entry>{{1, 0}, {0, 3}}));
  // No control left: the message says so.
  b.Gesture({{0, 'b'}, {0, 'v'}, {0, 'e'}});
  EXPECT_EQ(b.Table(), (std::vector<Entry>{{1, 0}, {0, 3}}));
  EXPECT_EQ(std::string(b.message->GetValue()), "Mapping failed: no control available.");
  b.Action().ToggleParamLearn();
  EXPECT_FALSE(b.Action().IsLearning());
  b.bench.action->Disconnect();
  b.bench.f.invoker.RunAll();
}

TEST(SlotParamsMapping, EachClosedGestureOfThePluginIsOneUndoStep) {
  struct Case {
    std::vector<std::pair<int, char>> steps;
    int undoSteps;
  };
  for (const Case& c : {Case{{{0, 'b'}, {0, 'v'}, {0, 'e'}, {1, 'b'}, {1, 'v'}, {1, 'e'}}, 2},
                        Case{{{0, 'b'}, {1, 'b'}, {0, 'v'}, {1, 'v'}, {0, 'e'}, {1, 'e'}}, 1},
                        Case{{{0, 'b'}, {0, 'e'}}, 0}}) {
    MappingBench b(2, 2, {});
    const int before = b.bench.capture.ended;
    for (size_t i = 0; i < c.steps.size(); ++i) b.Gesture({c.steps[i]});
    EXPECT_EQ(b.bench.capture.ended - before, c.undoSteps);
  }
  // Undo tracking off: no step.
  MappingBench b(2, 2, {});
  b.Action().ToggleTrackUndo();
  const int before = b.bench.capture.ended;
  b.Gesture({{0, 'b'}, {0, 'v'}, {0, 'e'}});
  EXPECT_EQ(b.bench.capture.ended - before, 0);
}

// The editor's history as the slot action sees it: how often it re-recorded the current step,
// and whether a step is being applied.
class CHistoryProbe : public Serialization::IHistoryManager {
 public:
  bool HasNext() const override { return false; }
  bool HasPrevious() const override { return false; }
  void Next() override {}
  void Previous() override {}
  void AddItem() override {}
  void UpdateCurrentItem() override { ++updates; }
  void Empty() override {}
  bool IsLoading() const override { return loading; }
  Core::IEventProvider& GetHasNextChangedEvent() override { return event_; }
  Core::IEventProvider& GetHasPreviousChangedEvent() override { return event_; }
  int updates = 0;
  bool loading = false;

 private:
  Core::CEventProvider event_;
};

// Changes the plug-in reports without a gesture, as automation alone (on its own thread): a run
// of them on one parameter is one undo step, recorded at its first change and brought up to date
// with each later one; a change of another parameter, a history step, a gesture of the skin or the
// slot menu ends the run. What a history step makes the plug-in report, and anything without undo
// tracking, is no step.
TEST(SlotParamsMapping, ARunOfChangesWithoutAGestureIsOneUndoStep) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::pair<int, char>>> batches;  // each one looked at by the model thread
    char between;  // before every batch but the first: 'h' history step, 's' skin gesture, 'm' menu
    int steps;
    int updates;
  };
  for (const Case& c : {
           Case{"one parameter", {{{0, 'v'}}, {{0, 'v'}}, {{0, 'v'}}}, 0, 1, 2},
           Case{"two at once, then one of them", {{{0, 'v'}, {1, 'v'}}, {{1, 'v'}}}, 0, 1, 1},
           Case{"another parameter", {{{0, 'v'}}, {{0, 'v'}}, {{1, 'v'}}, {{1, 'v'}}}, 0, 2, 2},
           Case{"a history step between", {{{0, 'v'}}, {{0, 'v'}}}, 'h', 2, 0},
           Case{"a skin gesture between", {{{0, 'v'}}, {{0, 'v'}}}, 's', 2, 0},
           Case{"the slot menu between", {{{0, 'v'}}, {{0, 'v'}}}, 'm', 2, 0},
           Case{"inside a gesture of the plug-in", {{{0, 'b'}, {0, 'v'}, {0, 'v'}, {0, 'e'}}}, 0, 1, 0},
       }) {
    SCOPED_TRACE(c.what);
    CHistoryProbe history;
    Core::CEventProvider stepEvent;
    MappingBench b(2, 2, {}, false, &history, &stepEvent);
    const int before = b.bench.capture.ended;
    for (size_t i = 0; i < c.batches.size(); ++i) {
      if (i > 0 && c.between == 'h') stepEvent.Notify();
      if (i > 0 && c.between == 's') {
        b.bench.capture.BeginCapture();
        b.bench.capture.EndCapture();
      }
      if (i > 0 && c.between == 'm') b.bench.action->Execute();
      b.Gesture(c.batches[i]);
    }
    const int own = c.between == 's' ? static_cast<int>(c.batches.size()) - 1 : 0;
    EXPECT_EQ(b.bench.capture.ended - before - own, c.steps);
    EXPECT_EQ(history.updates, c.updates);
    b.bench.f.invoker.RunAll();
  }
  // What the plug-in reports while a history step restores it, or without undo tracking: no step.
  for (bool tracking : {true, false}) {
    CHistoryProbe history;
    Core::CEventProvider stepEvent;
    MappingBench b(2, 2, {}, false, &history, &stepEvent);
    if (!tracking) b.Action().ToggleTrackUndo();
    history.loading = tracking;
    const int before = b.bench.capture.ended;
    b.Gesture({{0, 'v'}});
    b.Gesture({{1, 'v'}});
    EXPECT_EQ(b.bench.capture.ended - before, 0) << tracking;
    EXPECT_TRUE(b.Action().GetOpenUngesturedEdit().empty());
  }
}

TEST(SlotParamsMapping, TheParamsMapSubMenuShowsAndRunsTheAssignments) {
  namespace null = pf::appkit::null;
  MappingBench b(2, 3, {{0, 2}}, true);
  null::ClearShownMenus();
  null::QueueMenuAnswer({});
  b.bench.action->Execute();
  ASSERT_EQ(null::ShownMenus().size(), 1u);
  const auto& items = null::ShownMenus().back().items;
  int row = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].title == "Params Map") row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  EXPECT_TRUE(items[row].enabled);
  EXPECT_TRUE(items[row].checked);
  std::vector<std::string> titles;
  for (const auto& item : items[row].submenu) titles.push_back(item.separator ? "-" : item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Map All Params", "Learn Mode (Off)", "Reset All Assignments",
                                              "-", "P0", "P1", "P2 (Control 0)"}));
  ASSERT_EQ(items[row].submenu.size(), 7u);
  EXPECT_TRUE(items[row].submenu[6].checked);
  EXPECT_FALSE(items[row].submenu[4].checked);
  // "Map All Params" from the menu: one step, two controls for three parameters.
  const int steps = b.bench.capture.ended;
  null::QueueMenuAnswer({row, 0});
  b.bench.action->Execute();
  EXPECT_EQ(b.Table(), (std::vector<Entry>{{0, 0}, {0, 1}}));
  EXPECT_EQ(std::string(b.message->GetValue()), "Not enough controls for all parameters.");
  EXPECT_EQ(b.bench.capture.ended, steps + 1);
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
