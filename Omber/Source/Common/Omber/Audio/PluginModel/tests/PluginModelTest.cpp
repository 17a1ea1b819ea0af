/*
 * Exercises the plug-in model against real files: the tests write small XML models into a
 * temporary folder, connect instances to it and check what is loaded, shared, marked dirty and
 * stored. CModelPaths lays out the folder, and CInstance ties one model to its connections, its
 * log and a counter of dirty events. Parameters are changed on the model thread through a waiting
 * call, so a test can check the effect on the next line. Instances are destroyed in the middle of
 * a test to show what survives a release. The tests that use a plug-in host follow the values
 * through a saved and restored plug-in state.
 */
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Audio/PluginModel/GlobalModelData.h>
#include <Omber/Audio/PluginModel/PluginModel.h>
#include <Omber/Core/Command.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/Serialization/EmptyDataObject.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace Omber::Audio::Plugin {
namespace {

namespace fs = std::filesystem;

// A plug-in's data laid out under one folder: "data/Model" holds the model
// files, "prefs/Maker/Plugin" the global data.
class CModelPaths : public CAudioPluginFilePathsBase {
 public:
  // Creates the model folder only. The preferences folder is left out, so a test can tell whether
  // the plug-in model created it.
  explicit CModelPaths(const std::string& root) {
    pluginDataFolder_ = (root + "/data").c_str();
    modelFile_ = (root + "/data/Model/model.model").c_str();
    sharedModelFile_ = (root + "/data/Model/shared.model").c_str();
    globalModelFile_ = (root + "/data/Model/global.model").c_str();
    globalDataSaveFolder_ = (root + "/prefs/Maker/Plugin/").c_str();
    fs::create_directories(root + "/data/Model");
  }
};

// Replaces an existing file. The temporary stream is closed at the end of the statement, so the
// text is on disk before the next Connect reads it. The parent folder must exist, otherwise
// nothing is written and no error shows.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Gives an empty string when the file cannot be opened, so a search in the result simply fails.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value becomes the parameter's default and must lie within the fixed range of 0 to 10.
// std::to_string writes six decimals, so Param("gain", 2) yields default="2.000000".
std::string Param(const char* id, double value) {
  return std::string("<PARAM id=\"") + id + "\" min=\"0\" max=\"10\" default=\"" + std::to_string(value) +
         "\" persistent=\"true\"/>";
}

// Counts notifications. The count is atomic because the events are raised on the model thread
// while the test reads it from its own.
class CCounter : public virtual Core::ICommand {
 public:
  void Execute() override { ++count; }
  std::atomic<int> count{0};
};

// A plug-in model connected to a data folder, with a log of its own.
struct CInstance {
  // Keeps the address of the paths, which must outlive the instance. The listener is added before
  // any Connect, so notifications raised while loading are counted too.
  explicit CInstance(const CModelPaths& paths) : model(nullptr, &log) {
    connections.dataPath = &paths;
    model.GetDirtyEvent().AddListener(dirty);
  }
  // Disconnects first, while the connections and the counter still exist, then takes the counter
  // off the event before both go away.
  ~CInstance() {
    model.Connect(nullptr);
    model.GetDirtyEvent().RemoveListener(dirty);
  }
  void Connect() { model.Connect(&connections); }

  // Runs on the model thread, where the models live.
  void OnModelThread(const std::function<void()>& work) {
    // Holds the work by reference, which is enough because the call below returns only after
    // Execute has run.
    struct CRun : Core::ICommand {
      explicit CRun(const std::function<void()>& w) : work(w) {}
      void Execute() override { work(); }
      const std::function<void()>& work;
    } run(work);
    // The timer provider of the model thread is also its invoker; the cast throws std::bad_cast if
    // it were not. The command lives on the stack and is therefore passed as not owned.
    auto& invoker = dynamic_cast<System::IThreadInvoker&>(model.GetTimer());
    invoker.InvokeAndWait(run, Core::kNotOwned);
  }
  // The id must exist, as the result of Param is used unchecked. The initial -1.0 lies outside the
  // range of the test parameters and cannot pass for a real value.
  double Get(AppEngine::ISkinModel* skin, const char* id) {
    double value = -1.0;
    OnModelThread([&] { value = Param(skin, id)->GetValue(); });
    return value;
  }
  // Waits for SetValue to return, so listeners called during the change have already counted when
  // the test goes on.
  void Set(AppEngine::ISkinModel* skin, const char* id, double value) {
    OnModelThread([&] { Param(skin, id)->SetValue(value); });
  }
  // Null when no object has this id or it is not a capture parameter. CastTo is asked for exactly
  // the type that the static_cast then assumes; the two must be changed together. Inside this
  // struct the name hides the free Param function that writes XML.
  static DataModel::ICaptureParam* Param(AppEngine::ISkinModel* skin, const char* id) {
    Runtime::IDynamicObject* object = skin->GetObjects().FindObject(id);
    return object != nullptr ? static_cast<DataModel::ICaptureParam*>(
                                   object->CastTo(Runtime::TTypeInfo<DataModel::ICaptureParam>::id))
                             : nullptr;
  }

  // Declared before the model, like the connections and the counter, so that all three are
  // destroyed after it. The model keeps a pointer to the log.
  CoreUtilities::CMemMessageLog log;
  CGUIConnections connections;
  CCounter dirty;
  CAudioPluginModel model;
};

class PluginModel : public ::testing::Test {
 protected:
  // Must stay ahead of the paths, whose initialiser reads the folder's path.
  System::Testing::CTempFolder folder;
  CModelPaths paths{folder.Path()};
  std::string Model(const char* name) const { return folder.Path() + "/data/Model/" + name; }
  std::string Prefs(const char* name) const { return folder.Path() + "/prefs/Maker/Plugin/" + name; }
};

TEST_F(PluginModel, WithoutModelFolderNothingLoadsAndTheStateEntryStaysEmpty) {
  // The CModelPaths constructor has already created this folder, so it has to be removed to get
  // the case without one.
  fs::remove_all(folder.Path() + "/data/Model");
  CInstance instance(paths);
  instance.Connect();
  EXPECT_EQ(instance.model.GetModel(), nullptr);
  EXPECT_EQ(instance.model.GetSharedModel(), nullptr);
  EXPECT_EQ(instance.model.GetGlobalModel(), nullptr);
  EXPECT_TRUE(instance.model.IsEnabled());
  // Without an instance model there is nothing to disable, so the state stays true.
  instance.model.Enable(false);
  EXPECT_TRUE(instance.model.IsEnabled());
  Serialization::CXmlDataObject state("State", Serialization::CXmlBaseDataObject::kXmlAttributes);
  EXPECT_TRUE(state.WriteAttribute("model", instance.model));
  // SaveToString hands over an array that the caller frees with delete[].
  char* text = nullptr;
  ASSERT_TRUE(state.SaveToString(text));
  // An element such as <model/> passes both checks, while an opening <model> tag that encloses
  // values fails the second.
  EXPECT_NE(std::string(text).find("<model"), std::string::npos) << text;
  EXPECT_EQ(std::string(text).find("<model>"), std::string::npos) << text;
  delete[] text;
  EXPECT_FALSE(fs::exists(folder.Path() + "/prefs")) << "no global data folder without a global model";
}

TEST_F(PluginModel, InstancesShareTheSharedModelUntilTheLastDisconnects) {
  Write(Model("shared.model"),
        "<MODEL id=\"shared\">" + Param("level", 5) + "<EXPOSED_OBJECTS object_ids=\"level\"/></MODEL>");
  Write(Model("model.model"), "<MODEL id=\"inst\">" + Param("gain", 2) + "</MODEL>");
  auto first = std::make_unique<CInstance>(paths);
  auto second = std::make_unique<CInstance>(paths);
  first->Connect();
  second->Connect();
  ASSERT_NE(first->model.GetSharedModel(), nullptr);
  EXPECT_EQ(first->model.GetSharedModel(), second->model.GetSharedModel());
  EXPECT_NE(first->model.GetModel(), second->model.GetModel());
  // The instance model sees the shared model's exposed object under its
  // model's identifier.
  EXPECT_NE(CInstance::Param(first->model.GetModel(), "shared.level"), nullptr);

  // Set through the first instance and read through the second: 7.0 instead of the default 5.0
  // shows one common object. Both instances are marked dirty, as both hold the model.
  first->Set(first->model.GetSharedModel(), "level", 7.0);
  EXPECT_DOUBLE_EQ(second->Get(second->model.GetSharedModel(), "level"), 7.0);
  EXPECT_GE(first->dirty.count.load(), 1);
  EXPECT_GE(second->dirty.count.load(), 1);

  // A change of one instance model marks only its own instance dirty.
  const int secondBefore = second->dirty.count.load();
  // Compared with a count taken just before, since the shared change above has already marked the
  // second instance.
  first->Set(first->model.GetModel(), "gain", 3.0);
  EXPECT_EQ(second->dirty.count.load(), secondBefore);

  // Drops one of two holds, so the model and its 7.0 remain. Only the second reset releases it,
  // and as shared values are not stored, the third instance starts from 5.0 again.
  first.reset();
  EXPECT_DOUBLE_EQ(second->Get(second->model.GetSharedModel(), "level"), 7.0);
  second.reset();
  // Nobody holds the model any more: a new instance builds it afresh.
  CInstance third(paths);
  third.Connect();
  EXPECT_DOUBLE_EQ(third.Get(third.model.GetSharedModel(), "level"), 5.0);
}

TEST_F(PluginModel, AModelFileWithErrorsIsDiscardedReportedAndTriedAgain) {
  // The PARAM tag is never closed, so the file is not well-formed XML. The instance model beside
  // it must still load.
  Write(Model("shared.model"), "<MODEL><PARAM id=\"a\"</MODEL>");
  Write(Model("model.model"), "<MODEL>" + Param("gain", 2) + "</MODEL>");
  {
    CInstance instance(paths);
    instance.Connect();
    EXPECT_EQ(instance.model.GetSharedModel(), nullptr);
    EXPECT_NE(instance.model.GetModel(), nullptr);
    // Stops the test when nothing was logged, because back() on an empty list is undefined.
    ASSERT_GE(instance.log.GetMessagesCount(Core::IMessageLog::kError), 1);
    EXPECT_NE(std::string(instance.log.GetMessages().back().text.GetChar()).find("shared.model"),
              std::string::npos);
  }
  Write(Model("shared.model"), "<MODEL>" + Param("level", 1) + "</MODEL>");
  // A new instance with its own log: the earlier failure must not be remembered, and the error
  // count covers this attempt alone.
  CInstance later(paths);
  later.Connect();
  EXPECT_NE(later.model.GetSharedModel(), nullptr);
  EXPECT_EQ(later.log.GetMessagesCount(Core::IMessageLog::kError), 0);
}

TEST_F(PluginModel, TheInstanceModelTravelsWithTheState) {
  Write(Model("model.model"), "<MODEL id=\"inst\">" + Param("gain", 2) + "</MODEL>");
  CInstance instance(paths);
  instance.Connect();
  AppEngine::ISkinModel* skin = instance.model.GetModel();
  ASSERT_NE(skin, nullptr);
  instance.Set(skin, "gain", 6.0);
  Serialization::CXmlDataObject saved("State", Serialization::CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(saved.WriteAttribute("model", instance.model));

  char* savedText = nullptr;
  ASSERT_TRUE(saved.SaveToString(savedText));
  const std::string savedState = savedText;
  delete[] savedText;

  struct Case {
    const char* name;
    std::string state;  // the stored plug-in state; empty: a stream without any entry
    bool incremental;
    double expected;
    bool result;
  };
  const Case cases[] = {
      {"saved values come back", savedState, false, 6.0, true},
      // The skin model's own reading of a missing entry keeps its values
      // (a renamed model is not reset to its defaults).
      {"a state without the entry keeps the values", "", false, 9.0, true},
      {"an undo step without the entry changes nothing", "", true, 9.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 9.0 differs from both the saved 6.0 and the default 2.0, so the value afterwards tells what
    // happened: 6.0 means restored, 9.0 untouched and 2.0 reset.
    instance.Set(skin, "gain", 9.0);
    if (c.state.empty()) {
      Serialization::CEmptyDataObject empty(c.incremental, nullptr);
      EXPECT_EQ(instance.model.DeSerializeFrom(empty), c.result);
    } else {
      Serialization::CXmlDataObject state("State", Serialization::CXmlBaseDataObject::kXmlAttributes);
      ASSERT_TRUE(state.LoadFromString(c.state.c_str()));
      // The entry name must match the one used in WriteAttribute above.
      EXPECT_EQ(state.ReadAttribute("model", instance.model), c.result);
    }
    EXPECT_DOUBLE_EQ(instance.Get(skin, "gain"), c.expected);
  }
}

TEST_F(PluginModel, GlobalValuesOutliveTheProcessInTheirDataFile) {
  Write(Model("global.model"), "<MODEL>" + Param("volume", 1) + "</MODEL>");
  {
    CInstance instance(paths);
    instance.Connect();
    ASSERT_NE(instance.model.GetGlobalModel(), nullptr);
    instance.Set(instance.model.GetGlobalModel(), "volume", 4.0);
    // Changes of the global model do not mark the instance dirty.
    EXPECT_EQ(instance.dirty.count.load(), 0);
    // Written within the save interval, without waiting for the release.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 10 ms and gives up after 30 seconds; the assertion after the loop tells the two
    // endings apart.
    while (!fs::exists(Prefs("global.model.xml")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(Prefs("global.model.xml")));
  }
  Serialization::CXmlDataObject file("Global", Serialization::CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(file.LoadFile(Prefs("global.model.xml").c_str()));
  EXPECT_STREQ(file.GetName(), "Global");
  // The model has no identifier, so its element takes the name of the model file.
  EXPECT_NE(Read(Prefs("global.model.xml")).find("<global.model"), std::string::npos);

  // No instance held the global model in between, so it is built anew with the default 1.0; the
  // 4.0 can only come from the data file.
  CInstance next(paths);
  next.Connect();
  EXPECT_DOUBLE_EQ(next.Get(next.model.GetGlobalModel(), "volume"), 4.0);
}

TEST_F(PluginModel, AGlobalModelIdentifierNamesItsFileInsideTheFolder) {
  Write(Model("global.model"), "<MODEL id=\"../x\">" + Param("volume", 1) + "</MODEL>");
  {
    CInstance instance(paths);
    instance.Connect();
    ASSERT_NE(instance.model.GetGlobalModel(), nullptr);
    instance.Set(instance.model.GetGlobalModel(), "volume", 3.0);
  }
  // The slash becomes an underscore. Used as it stands, "../x" would lead one folder up to
  // prefs/Maker/x.xml, which the next check rules out.
  EXPECT_TRUE(fs::exists(Prefs(".._x.xml")));
  EXPECT_FALSE(fs::exists(folder.Path() + "/prefs/Maker/x.xml"));
  EXPECT_NE(Read(Prefs(".._x.xml")).find("<model"), std::string::npos) << Read(Prefs(".._x.xml"));
}

TEST(GlobalModelDataFileName, KeepsOnlySafeCharacters) {
  struct Case {
    const char* identifier;
    const char* expected;
  } const cases[] = {{"", "global.model.xml"},
                     {"prefs", "prefs.xml"},
                     {"../x", ".._x.xml"},
                     {"a/b\\c d", "a_b_c_d.xml"},
                     {"v1.2_x-y", "v1.2_x-y.xml"}};
  // Each replaced character gives one underscore, so "a/b\c d" becomes "a_b_c_d"; dots, hyphens
  // and underscores stay. An empty identifier falls back to the second argument.
  for (const Case& c : cases)
    EXPECT_STREQ(CGlobalModelAutoLoadSaveUtility::BuildDataFileName(c.identifier, "global.model"), c.expected)
        << c.identifier;
}

// The internals own the plug-in model handed in with the plug-in data: its
// values travel in the plug-in state, and a change of the instance model
// reaches the internals' state-changed event.
TEST(PluginModelInInstance, InstanceModelValuesTravelWithThePluginState) {
  Testing::CTestSettings settings;
  fs::create_directories(settings.GetFolder() + "/data/Model");
  Write(settings.GetFolder() + "/data/Model/model.model",
        "<MODEL id=\"inst\">" + Param("gain", 2) + "</MODEL>");
  CoreUtilities::CMemMessageLog log;
  // Called once per host, because each host takes over the filter and the model it is given. The
  // log is declared earlier and outlives both.
  auto make = [&] {
    CAudioPluginData data = Testing::DataWithFilter(new Testing::CGainFilter());
    data.model = new CAudioPluginModel(nullptr, &log);
    return data;
  };
  std::string state;
  {
    Testing::CHostDriver host(make(), "Test", &settings);
    auto& model = dynamic_cast<CAudioPluginModel&>(host.Internals().GetModel());
    ASSERT_NE(model.GetModel(), nullptr);
    CCounter changed;
    host.Internals().GetInternalStateChangedEvent().AddListener(changed);
    CInstance::Param(model.GetModel(), "gain");  // found: the model is built
    struct CRun : Core::ICommand {
      explicit CRun(CAudioPluginModel& m) : model(m) {}
      void Execute() override { CInstance::Param(model.GetModel(), "gain")->SetValue(7.0); }
      CAudioPluginModel& model;
    } run(model);
    dynamic_cast<System::IThreadInvoker&>(model.GetTimer()).InvokeAndWait(run, Core::kNotOwned);
    EXPECT_GE(changed.count.load(), 1);
    // The counter is destroyed before the host, so it must leave the event first.
    host.Internals().GetInternalStateChangedEvent().RemoveListener(changed);
    ASSERT_TRUE(host.SaveState(state));
  }
  EXPECT_NE(state.find("<inst"), std::string::npos) << state;
  // A fresh model that starts from the default 2.0, so reading 7.0 below proves that the value
  // came through the state text.
  Testing::CHostDriver restored(make(), "Test", &settings);
  ASSERT_TRUE(restored.RestoreState(state));
  auto& model = dynamic_cast<CAudioPluginModel&>(restored.Internals().GetModel());
  double value = 0.0;
  struct CRead : Core::ICommand {
    CRead(CAudioPluginModel& m, double& v) : model(m), value(v) {}
    void Execute() override { value = CInstance::Param(model.GetModel(), "gain")->GetValue(); }
    CAudioPluginModel& model;
    double& value;
  } read(model, value);
  dynamic_cast<System::IThreadInvoker&>(model.GetTimer()).InvokeAndWait(read, Core::kNotOwned);
  EXPECT_DOUBLE_EQ(value, 7.0);
  EXPECT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 0);
}

TEST_F(PluginModel, TheGlobalPreferencesReachTheGlobalModelThroughProxies) {
  CInstance without(paths);
  without.Connect();
  EXPECT_EQ(without.model.GetGlobalPreferences(), nullptr);

  Write(Model("global.model"), "<MODEL>" + Param("volume", 2) + "</MODEL>");
  CInstance instance(paths);
  instance.Connect();
  IGlobalModel* preferences = instance.model.GetGlobalPreferences();
  ASSERT_NE(preferences, nullptr);
  // The same type id has to be used to build the object, to cast the returned pointer and to
  // destroy it.
  const char* type = Runtime::TTypeInfo<DataModel::IConstCaptureParam>::id;
  // Asked from this thread, answered by the model thread.
  void* built = preferences->GetPreferences().BuildObjectWithType("volume", type, nullptr);
  ASSERT_NE(built, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<DataModel::IConstCaptureParam*>(built)->GetValue(), 2.0);
  // A built object goes back to the provider that made it, and does so before the disconnection
  // below.
  EXPECT_TRUE(preferences->GetPreferences().DestroyObjectWithType(built, type));
  EXPECT_EQ(preferences->GetPreferences().BuildObjectWithType("missing", type, nullptr), nullptr);

  // Ends the life of the preferences, so the pointer taken above must not be used afterwards. The
  // destructor of CInstance disconnects once more, which the model has to accept.
  instance.model.Connect(nullptr);
  EXPECT_EQ(instance.model.GetGlobalPreferences(), nullptr);
}

}  // namespace
}  // namespace Omber::Audio::Plugin
