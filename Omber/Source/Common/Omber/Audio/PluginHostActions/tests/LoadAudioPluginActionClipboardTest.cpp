// The slot clipboard on the system clipboard (memory in the null backend)
// with a real Debian plug-in (ZamEQ2): copy from one slot and paste into
// another, with the custom name and the parameter assignments; clipboard
// bytes that name a plug-in outside the allowed roots; and the hosted
// plug-in's own preset files through the panels; an edited audio I/O map
// applied to a slot.

#include <Omber/Audio/PluginHost/ParamsMappingTable.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/tests/support/SlotBench.h>
#include <Omber/Audio/VSTHost/VSTPluginPropertyFactory.h>
#include <Omber/Containers/Iterator.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/RuntimeObjectFactory.h>
#include <Omber/System/Clipboard.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::PluginHost {
namespace {

namespace null = pf::appkit::null;
using Entry = CParamsMappingTable::PluginParamIndex;
using Testing::CBench;
using Testing::CModelConnect;

constexpr const char* kZamEQ2 = "/usr/lib/vst/ZamEQ2-vst.so";

// The bench's slot 0 and a second slot of the same skin, sharing a mapping
// table with one control.
struct TwoSlots {
  // Declared first, so the bench and its model are destroyed after the second action.
  CBench bench;
  // The raw pointers are handed to the model as owned below; this struct keeps them only for
  // access and must not delete them.
  DataModel::Objects::CCaptureCustomProperty* second = new DataModel::Objects::CCaptureCustomProperty;
  DataModel::Objects::CCaptureCustomProperty* map = new DataModel::Objects::CCaptureCustomProperty;
  DataModel::Objects::CCaptureString* secondName = new DataModel::Objects::CCaptureString("");
  std::unique_ptr<AppEngine::ICustomAction> secondAction;

  TwoSlots() {
    DataModel::Objects::CMTSharedMetadata metadata;
    for (const char* name : {"so_file_loader", "vst_file_loader"})
      DataModel::Objects::Meta::AddRuntimeObjectAttribute<DataModel::Objects::IDynamicPropertyValueLoader>(
          metadata, name, Runtime::TTypeInfo<VSTHost::CVSTPluginPropertyLoader>::id);
    // Both loader names in the metadata lead to the VST 2 loader.
    second->GetWritableInfo().SetMetadata(&metadata);
    bench.f.model.AddCustomProperty("dsp.input_property1", *second, nullptr, Core::kOwned);
    map->SetValue(CParamsMappingTable());
    bench.f.model.AddCustomProperty("map", *map, nullptr, Core::kOwned);
    bench.f.model.AddString("custom2", *secondName, nullptr, Core::kOwned);
    // The single control that both actions list in mapping_parameters_ids. Once one slot has
    // assigned it, the other slot finds no free control, which the paste test relies on.
    auto* control = new DataModel::Objects::CCaptureParam;
    bench.f.model.AddParam("c0", *control, nullptr, Core::kOwned);
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(bench.Build({{"plugin_property_id", "dsp.input_property0"},
                             {"plugin_custom_name_string_id", "custom"},
                             {"plugin_loaded_param_id", "loaded"},
                             {"param_mapping_property_id", "map"},
                             {"mapping_parameters_ids", "c0"}}));
    Containers::CNamedAttributes named;
    named.SetAttribute("plugin_property_id", "dsp.input_property1");
    named.SetAttribute("plugin_custom_name_string_id", "custom2");
    named.SetAttribute("param_mapping_property_id", "map");
    named.SetAttribute("mapping_parameters_ids", "c0");
    // The same factory builds the second action, but it is connected by hand, so the destructor
    // has to disconnect it by hand too.
    secondAction.reset(bench.factory.BuildCustomAction(named));
    CModelConnect model(bench.f.model, nullptr);
    EXPECT_TRUE(secondAction->Connect(model));
  }
  ~TwoSlots() {
    // This body runs before the members are destroyed, so the action disconnects while the model
    // is still alive.
    secondAction->Disconnect();
    secondAction.reset();
  }
  CLoadAudioPluginAction& First() { return bench.Action(); }
  CLoadAudioPluginAction& Second() { return dynamic_cast<CLoadAudioPluginAction&>(*secondAction); }
  // Null when the value is no plug-in slot value, has no handle, or has a handle that holds no
  // plug-in, so tests can use it to check for an empty slot.
  Plugin::IAudioPlugin* PluginOf(const DataModel::Objects::IDynamicPropertyValue& value) {
    const auto* slot = dynamic_cast<const IAudioPluginPropertyValue*>(&value);
    PluginHandle* handle = slot != nullptr ? slot->GetRefCountPlugin() : nullptr;
    return handle != nullptr ? handle->Item() : nullptr;
  }
  // Returns a copy, so a result stays valid when a command replaces the table. The reference cast
  // throws if the property holds something other than a table.
  std::vector<Entry> Table() const {
    return dynamic_cast<const CParamsMappingTable&>(map->GetValue()).GetEntries();
  }
};

// Finds the clipboard type whose name contains the id of the slot value interface, so the test
// need not know the full name. The result is a copy that outlives the iterator, and is empty when
// no type matches.
std::string SlotEntryName() {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> types(
      System::GetSystemClipboard().BuildTypesIterator());
  for (types->First(); !types->IsNull(); types->Next())
    if (std::string(types->Item()).find(Runtime::TTypeInfo<IAudioPluginPropertyValue>::id) !=
        std::string::npos)
      return types->Item();
  return {};
}

TEST(SlotClipboard, CopyAndPasteWithMapCarryStateNameAndAssignments) {
  TwoSlots s;
  // The clipboard is shared by the tests of the process; a slot left there by another test would
  // make the next check fail.
  System::GetSystemClipboard().Empty();
  EXPECT_FALSE(s.Second().CanPastePlugin());
  s.First().LoadPluginFile(kZamEQ2);
  Plugin::IAudioPlugin* source = s.PluginOf(s.bench.slot->GetValue());
  ASSERT_NE(source, nullptr);
  auto& params = source->GetProcessor().GetParameters();
  ASSERT_GT(params.GetCount(), 2);
  // Sets a parameter before the copy, so that the comparison after the paste includes a value set
  // by the test.
  params.Item(1).SetValue(params.Item(1).GetInfo().GetMin() + 1.0);
  s.bench.strings["custom"]->SetValue("My EQ");
  // Assigns the only control to parameter 2 of slot 0, which gives the table entry {0, 2}.
  ASSERT_TRUE(s.First().ToggleParamMapping(2));
  s.First().CopyPlugin();
  EXPECT_TRUE(s.Second().CanPastePlugin());
  EXPECT_TRUE(s.Second().CanPasteParamsMap());

  s.Second().PastePluginAndMap();
  Plugin::IAudioPlugin* pasted = s.PluginOf(s.second->GetValue());
  ASSERT_NE(pasted, nullptr);
  // The paste must build an instance of its own, and the first slot must keep the one it had.
  EXPECT_NE(pasted, source);
  EXPECT_EQ(s.PluginOf(s.bench.slot->GetValue()), source);
  for (int i = 0; i < params.GetCount(); ++i)
    EXPECT_DOUBLE_EQ(pasted->GetProcessor().GetParameters().Item(i).GetValue(), params.Item(i).GetValue())
        << i;
  EXPECT_EQ(std::string(s.secondName->GetValue()), "My EQ");
  // The one control is the first slot's: the second slot's assignment fails
  // and the table is left as it was.
  EXPECT_EQ(s.Table(), (std::vector<Entry>{{0, 2}}));
  // Freed, the control takes the pasted assignment.
  s.First().UnloadPlugin();
  // The clipboard still holds the copy although its source slot is now empty. The new entry {1, 2}
  // is slot 1 with the same parameter 2.
  s.Second().PastePluginAndMap();
  EXPECT_EQ(s.Table(), (std::vector<Entry>{{1, 2}}));
}

TEST(SlotClipboard, BytesNamingAPluginOutsideTheRootsLoadNothing) {
  TwoSlots s;
  s.First().LoadPluginFile(kZamEQ2);
  s.First().CopyPlugin();
  const std::string name = SlotEntryName();
  ASSERT_FALSE(name.empty());
  // The caller owns the returned buffer.
  std::unique_ptr<Core::IConstBuffer> bytes(
      System::GetSystemClipboard().BuildDataAccessForType(name.c_str()));
  ASSERT_NE(bytes, nullptr);
  // Built from pointer and size, so the text does not depend on a terminating zero.
  const std::string text(static_cast<const char*>(bytes->GetData()), bytes->GetSize());
  const std::string stored = "path=\"ZamEQ2-vst\"";
  // The replace below needs this match: with npos as its position, std::string::replace throws.
  ASSERT_NE(text.find(stored), std::string::npos);
  // A copy of the plug-in in a folder that is no plug-in root, named by an
  // absolute path and by a path climbing out of the roots.
  System::Testing::CTempFolder elsewhere;
  // The copy is a real plug-in file, so the empty slot below cannot be put down to a missing file.
  std::filesystem::copy_file(kZamEQ2, elsewhere.Path() + "/Planted.so");
  // Both paths leave out the .so ending, as the stored one does. The second climbs eight folders
  // up before it names the temporary folder.
  for (const std::string& planted :
       {elsewhere.Path() + "/Planted", "../../../../../../../.." + elsewhere.Path() + "/Planted"}) {
    SCOPED_TRACE(planted);
    // Each pass starts from the unchanged text, so the stored path is there to be replaced again.
    std::string changed = text;
    changed.replace(changed.find(stored), stored.size(), "path=\"" + planted + "\"");
    System::GetSystemClipboard().SetDataForType(changed.data(), static_cast<int>(changed.size()),
                                                name.c_str());
    s.Second().PastePlugin();
    // The second slot was never loaded in this test, so null means that the paste put no plug-in
    // there.
    EXPECT_EQ(s.PluginOf(s.second->GetValue()), nullptr);
  }
}

TEST(SlotClipboard, PresetFilesThroughThePanels) {
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  bench.Action().LoadPluginFile(kZamEQ2);
  // The backend keeps a list of the panels shown; clearing it makes the counts of 1 and 2 below
  // exact.
  null::ClearShownPanels();
  const std::string path = bench.home.folder.Path() + "/mine.fxp";
  // The answer has to be queued before the command, which shows its panel and uses the answer
  // within the call.
  null::QueuePanelAnswer(path);
  bench.Action().SavePresetFile();
  ASSERT_EQ(null::ShownPanels().size(), 1u);
  EXPECT_EQ(null::ShownPanels()[0].title, "Save Preset File");
  // Stops the test here if the list is empty, since the next line reads its first element.
  ASSERT_FALSE(null::ShownPanels()[0].allowedTypes.empty());
  EXPECT_EQ(null::ShownPanels()[0].allowedTypes[0], "fxp");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 104u);
  // Loading starts where the last file was, and is one undo step.
  null::QueuePanelAnswer(path);
  // Counts the ended captures of the bench, not its undoSteps, because the step expected here is
  // the plug-in's own.
  const int steps = bench.capture.ended;
  bench.Action().LoadPresetFile();
  EXPECT_EQ(bench.capture.ended, steps + 1) << "the plug-in's step";
  ASSERT_EQ(null::ShownPanels().size(), 2u);
  EXPECT_EQ(null::ShownPanels()[1].title, "Open Preset File");
  // The open panel is offered the bare file name, without its folder.
  EXPECT_EQ(null::ShownPanels()[1].file, "mine.fxp");
}

// Applies first an equal map and then an edited one; only the second may replace the slot's value
// and its plug-in.
TEST(SlotAudioIOMap, AnEditedMapRebuildsTheSlotInOneStep) {
  CBench bench;
  ASSERT_TRUE(bench.BuildFull());
  bench.Action().LoadPluginFile("/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so");
  const auto* before = dynamic_cast<const IAudioPluginPropertyValue*>(&bench.slot->GetValue());
  ASSERT_NE(before, nullptr);
  // Kept only to compare addresses after the rebuild; it is not dereferenced again.
  Plugin::IAudioPlugin* first = before->GetRefCountPlugin()->Item();
  // The same map: nothing happens.
  int steps = bench.undoSteps;
  // A copy, so the edits below leave the slot's own map alone until they are applied.
  DSP::CProcessorIOMap map(before->GetAudioIOMap());
  bench.Action().ApplyAudioIOMap(map);
  EXPECT_EQ(bench.undoSteps, steps);
  // One input pin used, on channel 2.
  map.SetInputsCount(1);
  // Pins and channels count from 0 here: pin 0 takes channel index 1, which is channel 2.
  map.SetInputForPin(0, 1);
  bench.Action().ApplyAudioIOMap(map);
  EXPECT_EQ(bench.undoSteps, steps + 1);
  // Read again from the slot, because the value behind the earlier pointer has been replaced.
  const auto* after = dynamic_cast<const IAudioPluginPropertyValue*>(&bench.slot->GetValue());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetAudioIOMap().GetInputsCount(), 1);
  EXPECT_EQ(after->GetAudioIOMap().GetInputForPin(0), 1);
  ASSERT_NE(after->GetRefCountPlugin()->Item(), nullptr);
  EXPECT_NE(after->GetRefCountPlugin()->Item(), first);
  EXPECT_EQ(bench.Param("loaded"), 1.0);
}

}  // namespace
}  // namespace Omber::Audio::PluginHost
