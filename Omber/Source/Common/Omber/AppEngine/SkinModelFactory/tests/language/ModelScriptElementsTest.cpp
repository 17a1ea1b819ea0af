// SCRIPT, SCRIPT_OBJECT_CLASS and WORKER_MODEL through whole model builds from files.
#include <Omber/AppEngine/SkinModel/tests/support/RecordingScriptEngine.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Runtime/NamedObjectsFactory.h>
#include <Omber/System/tests/support/EndsWithin.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::IMessageLog;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Testing::Messages;

void Write(std::string const& path, std::string const& text) {
  // The temporary stream closes at the end of this statement, so the file is complete on disk when
  // the function returns. An existing file is overwritten.
  std::ofstream(path) << text;
}

// A model built from files of a temporary skin folder, with a recording script engine.
struct CFixture {
  // The order matters: the engines take the journal, the parser takes the log, and the factory
  // takes log, parser and model. Destruction runs the other way, so nothing is left pointing at a
  // member already gone.
  System::Testing::CTempFolder folder;
  Testing::CJournal journal;
  Testing::CRecordingScriptEngineFactory engines{journal};
  Testing::CModelFixture f;
  CSkinParser parser{f.log};
  CSkinModelFactory factory{f.log, parser, f.model, nullptr};
  CFixture() { factory.SetScriptEngineFactory(&engines); }
  ~CFixture() {
    // The model is taken down in the destructor's body, while the factory, parser and engines it
    // was built with still exist.
    f.model.Disconnect();
    f.model.Destroy();
  }
  bool Build(std::string const& content) {
    Write(folder / "skin.xml", "<MODEL>\n" + content + "\n</MODEL>\n");
    return factory.BuildFromFile((folder / "skin.xml").c_str(), false);
  }
  std::vector<std::string> Errors() const { return Messages(f.log, IMessageLog::kError); }
  // The journal lines of the script loads.
  std::vector<std::string> Loads() const {
    std::vector<std::string> loads;
    // rfind with position 0 matches only at the start of the line, so this keeps lines that begin
    // with one of the three words and drops the rest of the journal.
    for (std::string const& line : journal)
      if (line.rfind("file", 0) == 0 || line.rfind("string", 0) == 0 || line.rfind("class", 0) == 0)
        loads.push_back(line);
    return loads;
  }
};

TEST(ModelScriptElements, InlineScriptsAreNumberedPerFileAndFilesLoadFromTheSkinsFolders) {
  CFixture x;
  Write(x.folder / "lib.as", "void f() {}");
  Write(x.folder / "pre.as", "string who = \"$who$\";");
  // Defined before the build, since pre.as is preprocessed while the skin is being built: its
  // $who$ reaches the engine as "world".
  x.factory.DefineBuildTimeVariable("who", "world");
  std::string const file = x.folder / "skin.xml";
  ASSERT_TRUE(
      x.Build("<SCRIPT script=\"int a;\"/>\n"
              "<SCRIPT src=\"lib.as\" script=\"int b;\"/>\n"
              "<SCRIPT src=\"lib.as\"/>\n"
              "<SCRIPT src=\"pre.as\" preprocess=\"true\"/>\n"
              "<SCRIPT src=\"\"/>\n"
              "<SCRIPT_OBJECT_CLASS object_id=\"gain\" class_name=\"Knob\"/>"))
      << ::testing::PrintToString(x.Errors());
  EXPECT_THAT(x.Loads(), ElementsAre("string " + file + "#1@1: int a;", "string " + file + "#2@2: int b;",
                                     "string " + (x.folder / "lib.as") + "@0: void f() {}",
                                     "string " + (x.folder / "pre.as") + "#1@0: string who = \"world\";",
                                     "class gain Knob"));
}

TEST(ModelScriptElements, RefusedScriptsReachNoEngine) {
  struct CCase {
    char const* content;
    char const* message;
  };
  // Each case is the only element of its skin, so the failed build and the message both come from
  // it. An absolute path, a path leaving the folder and a missing file share one wording.
  CCase const cases[] = {
      {"<SCRIPT/>", "SCRIPT: missing mandatory src attribute. (skin.xml:2)"},
      {"<SCRIPT src=\"/etc/passwd\"/>",
       "SCRIPT: /etc/passwd: not a readable file inside the skin's folders, the script is not loaded. "
       "(skin.xml:2)"},
      {"<SCRIPT src=\"../outside.as\"/>",
       "SCRIPT: ../outside.as: not a readable file inside the skin's folders, the script is not loaded. "
       "(skin.xml:2)"},
      {"<SCRIPT src=\"missing.as\" preprocess=\"true\"/>",
       "SCRIPT: missing.as: not a readable file inside the skin's folders, the script is not loaded. "
       "(skin.xml:2)"},
      // A collection item may not add scripts, even by file name.
      {"<COLLECTION id=\"c\" count=\"2\"><SCRIPT src=\"lib.as\"/></COLLECTION>",
       "cannot use SCRIPT tag inside of a collection - tag is ignored. (skin.xml:2)"},
  };
  for (CCase const& c : cases) {
    CFixture x;
    // lib.as exists in every case, so the collection case is refused for where the SCRIPT tag
    // stands and not for a missing file.
    Write(x.folder / "lib.as", "void f() {}");
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    EXPECT_THAT(x.Errors(), Contains(c.message)) << ::testing::PrintToString(x.Errors());
    EXPECT_THAT(x.Loads(), IsEmpty()) << c.content;
  }
  CFixture none;
  // With a factory that yields no engine the build still fails, but the reason is logged as a
  // warning and not as an error.
  none.engines.buildNone = true;
  EXPECT_FALSE(none.Build("<SCRIPT script=\"int a;\"/>"));
  EXPECT_THAT(Messages(none.f.log, IMessageLog::kWarning),
              ElementsAre("SCRIPT: current engine does not supports scripts. (skin.xml:2)"));
}

// A script file is opened once through the skin's folders and read from that descriptor within the
// parser's bound: a FIFO without a writer, a link to an endless device and a file past the bound
// reach no engine, at once, each said with its reason.
TEST(ModelScriptElements, AScriptFileThatIsNoRegularFileOrPastTheBoundReachesNoEngineAtOnce) {
  struct CCase {
    char const* file;
    char const* reason;
  };
  CCase const cases[] = {
      {"fifo.as", "fifo.as: file is refused: it is not a regular file"},
      {"zero.as", "zero.as: file lies outside the skin's folders"},
      {"large.as", "large.as: file is larger than the limit of 64 MiB"},
  };
  // Both ways of loading are covered, since a preprocessed script and a plain one must be refused
  // alike.
  for (char const* preprocess : {"false", "true"}) {
    for (CCase const& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " preprocess=" + preprocess);
      CFixture x;
      // Opening a FIFO for reading normally blocks until a writer comes. None ever does here, so a
      // plain open would hang the build.
      ASSERT_EQ(::mkfifo((x.folder / "fifo.as").c_str(), 0600), 0);
      // The link itself lies in the skin folder; its target does not, and that is the reason
      // expected for it.
      std::filesystem::create_symlink("/dev/zero", x.folder / "zero.as");
      Write(x.folder / "large.as", "");
      // One byte past the bound: 64 << 20 is 67108864, so the file is 67108865 bytes long.
      // Resizing sets the length without writing the content out.
      std::filesystem::resize_file(x.folder / "large.as", (std::uintmax_t{64} << 20) + 1);
      // Starts as true so that the check for false below also proves that the build ran and
      // returned.
      bool built = true;
      // Turns a build that blocks or reads without end into a failure after 20 seconds instead of
      // a test run that never finishes.
      System::Testing::EndsWithin(std::chrono::seconds(20), "the skin build", [&] {
        built = x.Build(std::string("<SCRIPT src=\"") + c.file + "\" preprocess=\"" + preprocess + "\"/>");
      });
      EXPECT_FALSE(built);
      EXPECT_THAT(x.Errors(), Contains(HasSubstr(c.reason))) << ::testing::PrintToString(x.Errors());
      EXPECT_THAT(x.Errors(), Contains(HasSubstr("the script is not loaded")));
      EXPECT_THAT(x.Loads(), IsEmpty());
    }
  }
}

// Runs the fixture's main-thread invoker until `done` or a generous time limit.
template <class F>
bool PumpUntil(Testing::CModelFixture& f, F done) {
  // A steady clock keeps the limit right when the system time is changed during the wait.
  auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is tested before the deadline, so one that already holds returns true without
  // running the invoker. Otherwise each turn runs the queued calls and sleeps a millisecond, which
  // gives the worker thread time to answer.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    f.invoker.RunAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The id "w" does not show in the names the tests look up: those start with the id of the
// WORKER_MODEL element, as in "dsp.gain.count". The maximum of 10 leaves room for the values
// written below.
constexpr char const* kWorker =
    "<MODEL id=\"w\"><COLLECTION id=\"gain\" count=\"2\" max_count=\"10\" exposed=\"true\"/></MODEL>";

TEST(ModelScriptElements, AWorkerModelsExposedObjectsAreReachedThroughProxies) {
  CFixture x;
  Write(x.folder / "worker.xml", kWorker);
  ASSERT_TRUE(x.Build("<WORKER_MODEL id=\"dsp\" src=\"worker.xml\"/>"))
      << ::testing::PrintToString(x.Errors());
  // The worker's collection itself is not published across threads; its count parameter is.
  EXPECT_EQ(x.f.model.GetObjects().FindObject("dsp.gain"), nullptr);
  EXPECT_NE(x.f.model.GetObjects().FindObject("dsp"), nullptr);
  auto* const gain = x.f.Find<DataModel::ICaptureParam>("dsp.gain.count");
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->GetValue(), 2.0);
  // Counts the change notifications that reach the proxy's listener.
  int echoes = 0;
  Core::Testing::CFunctionCommand echo([&] { ++echoes; });
  gain->GetValueChangedEvent().AddListener(echo);
  gain->BeginCapture();
  gain->SetValue(7.0);
  gain->EndCapture();
  // Waits for both a notification and the value, since a notification alone does not show that 7
  // is the value that stayed.
  EXPECT_TRUE(PumpUntil(x.f, [&] { return echoes > 0 && gain->GetValue() == 7.0; }));
  // The listener is a local declared after the fixture and so destroyed before it; it must be off
  // the event by then.
  gain->GetValueChangedEvent().RemoveListener(echo);
  EXPECT_THAT(x.Errors(), IsEmpty());
}

TEST(ModelScriptElements, WorkerModelsComeAndGoCleanly) {
  // Repeated because the two worker threads start and stop with different timing each round.
  for (int round = 0; round < 5; ++round) {
    CFixture x;
    Write(x.folder / "worker.xml", kWorker);
    ASSERT_TRUE(x.Build(
        "<WORKER_MODEL id=\"dsp\" src=\"worker.xml\"/><WORKER_MODEL id=\"dsp2\" src=\"worker.xml\"/>"));
    auto* const gain = x.f.Find<DataModel::ICaptureParam>("dsp2.gain.count");
    ASSERT_NE(gain, nullptr);
    // The write is followed by a single run of the invoker, with no wait for the worker's answer,
    // so the fixture may be torn down while the worker is still busy with it.
    gain->SetValue(round);
    x.f.invoker.RunAll();
  }
}

TEST(ModelScriptElements, AWorkerModelThatCannotBeBuiltFailsItsElement) {
  struct CCase {
    char const* content;
    char const* error;
  };
  CCase const cases[] = {
      {"<WORKER_MODEL id=\"dsp\"/>", "cannot create worker model, src field is empty (skin.xml:2)"},
      {"<WORKER_MODEL id=\"dsp\" src=\"worker.xml\" imported_models=\"nope\"/>",
       "nope: Unknown identifier (object does not exist). (skin.xml:2)"},
      {"<WORKER_MODEL id=\"dsp\" src=\"/etc/hostname\"/>",
       "cannot create worker model, /etc/hostname is not a readable file inside the skin's folders "
       "(skin.xml:2)"},
  };
  for (CCase const& c : cases) {
    CFixture x;
    // The worker file is present in every case, so each failure comes from the element's
    // attributes.
    Write(x.folder / "worker.xml", kWorker);
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    EXPECT_THAT(x.Errors(), Contains(c.error)) << ::testing::PrintToString(x.Errors());
    // A failed element must leave no proxy behind in the model.
    EXPECT_EQ(x.f.model.GetObjects().FindObject("dsp.gain.count"), nullptr);
  }
}

TEST(ModelScriptElements, SameThreadPublishingUsesQualifiedIdsAndCanBeUndone) {
  Testing::CModelFixture root;
  Testing::CModelFixture sub;
  // The identifier becomes the prefix of the published names: "c" of the sub-model is found as
  // "sub.c" in the root.
  sub.model.SetIdentifier("sub");
  CSkinParser parser(sub.log);
  CSkinModelFactory factory(sub.log, parser, sub.model, nullptr);
  ASSERT_TRUE(
      factory.BuildFromString("<MODEL><COLLECTION id=\"c\" count=\"1\" exposed=\"true\"/></MODEL>", false));
  // The same-thread variants publish collections too.
  SkinLanguageHelper::AddExposedObjectsToModelSameThread(root.model, sub.model, nullptr);
  EXPECT_NE(root.model.GetObjects().FindObject("sub.c"), nullptr);
  EXPECT_NE(root.model.GetObjects().FindObject("sub.c.count"), nullptr);
  // Unlike publishing through proxies, this way adds no entry for the sub-model itself.
  EXPECT_EQ(root.model.GetObjects().FindObject("sub"), nullptr);
  // A second publication clashes and says so.
  EXPECT_FALSE(SkinLanguageHelper::AddObjectsToModelSameThread(root.model, sub.model, nullptr, nullptr));
  // The removal takes the sub-model's own ids: here unqualified, so the qualified ones stay.
  sub.model.SetIdentifier("");
  // Without an identifier the names are "c" and "c.count", which do not clash with "sub.c" and
  // "sub.c.count" from before, so this publication succeeds.
  EXPECT_TRUE(SkinLanguageHelper::AddObjectsToModelSameThread(root.model, sub.model, nullptr, nullptr));
  EXPECT_NE(root.model.GetObjects().FindObject("c.count"), nullptr);
  SkinLanguageHelper::RemoveSubModelObjectsFromModelDictionary(root.model, sub.model);
  EXPECT_EQ(root.model.GetObjects().FindObject("c.count"), nullptr);
  EXPECT_NE(root.model.GetObjects().FindObject("sub.c.count"), nullptr);
  // The root goes first: it still holds "sub.c" and "sub.c.count", which come from the sub-model.
  root.model.Disconnect();
  root.model.Destroy();
  sub.model.Disconnect();
  sub.model.Destroy();
}

TEST(ModelScriptElements, ProxyPublishingFollowsItsFilterAndSkipsCollections) {
  Testing::CModelFixture sub;
  CSkinParser parser(sub.log);
  CSkinModelFactory factory(sub.log, parser, sub.model, nullptr);
  ASSERT_TRUE(
      factory.BuildFromString("<MODEL id=\"sub\"><COLLECTION id=\"c\" count=\"1\" exposed=\"true\"/>"
                              "<COLLECTION id=\"d\" count=\"2\" exposed=\"true\"/></MODEL>",
                              false));
  // The source model is built once and published twice: first through the filter, then with a null
  // filter, which lets every exposed object through.
  for (bool filtered : {true, false}) {
    // A new root each round, so the names published in the first round cannot clash with those of
    // the second.
    Testing::CModelFixture root;
    CSkinModelExposure filter;
    filter.AddObjectToExpect("sub?c?count");  // a pattern without prefixes: "sub" is not expected
    EXPECT_TRUE(SkinLanguageHelper::AddExposedObjectsToModelUsingMTProxies(root.model, sub.model,
                                                                           filtered ? &filter : nullptr));
    auto* const count = root.Find<DataModel::ICaptureParam>("sub.c.count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetValue(), 1.0);
    // The collection is left out in both rounds, even when no filter is given; only its count gets
    // a proxy.
    EXPECT_EQ(root.model.GetObjects().FindObject("sub.c"), nullptr);
    // "sub.d.count" does not match the pattern "sub?c?count", so it is there only in the
    // unfiltered round.
    EXPECT_EQ(root.model.GetObjects().FindObject("sub.d.count") != nullptr, !filtered);
    // The model entry reaches any object of the source on demand.
    EXPECT_EQ(root.Find<Runtime::INamedObjectsFactory>("sub") != nullptr, !filtered);
    // A second publication clashes.
    if (!filtered) {
      EXPECT_FALSE(
          SkinLanguageHelper::AddExposedObjectsToModelUsingMTProxies(root.model, sub.model, nullptr));
    }
    root.model.Disconnect();
    root.model.Destroy();
  }
  // Taken down only after both roots, whose proxies refer to its objects.
  sub.model.Disconnect();
  sub.model.Destroy();
}

TEST(ModelScriptElements, LoadModelBuildsAFileAfterItsPreparation) {
  System::Testing::CTempFolder folder;
  // The count can only be resolved if the variable n is defined before the file is built.
  Write(folder / "model.xml", "<MODEL id=\"m\"><COLLECTION id=\"c\" count=\"$n$\"/></MODEL>");
  Testing::CModelFixture f;
  std::string prepared;
  SkinLanguageHelper::LoadModel((folder / "model.xml").c_str(), f.model, f.log,
                                [&](ICustomAppModel& model, char const* path) {
                                  // The callback receives the path being loaded and the model to
                                  // prepare. It defines n as 4 here, and the collection's count of
                                  // 4 below shows that it ran before the build.
                                  prepared = path;
                                  model.DefineBuildTimeVariable("n", "4");
                                });
  EXPECT_EQ(prepared, folder / "model.xml");
  auto* const collection = f.Find<DataModel::ICollection>("c");
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->GetCount(), 4);
  // The identifier comes from the id attribute of the file's MODEL tag, as the test never sets
  // one.
  EXPECT_STREQ(f.model.GetIdentifier(), "m");
  EXPECT_THAT(Messages(f.log, IMessageLog::kError), IsEmpty());
  f.model.Disconnect();
  f.model.Destroy();
}

TEST(ModelScriptElements, MetadataCallbacksFollowEverySavedItemAsLongAsTheModelLives) {
  // The fixture's invoker is also handed to the metadata items below, so their notifications run
  // when the test calls RunAll.
  Testing::CModelFixture f;
  DataModel::Objects::CMTSharedMetadata nested;
  nested.AddParameter("depth", DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 1.0));
  DataModel::Objects::CMTSharedMetadata metadata;
  metadata.AddParameter("locked",
                        DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0));
  DataModel::Objects::CParamInfo nestedInfo;
  nestedInfo.SetMetadata(&nested);
  DataModel::Objects::CParamInfo info;
  info.SetMetadata(&metadata);
  int first = 0;
  int second = 0;
  Core::Testing::CFunctionCommand one([&] { ++first; });
  Core::Testing::CFunctionCommand two([&] { ++second; });
  // Both callbacks go on the first info and only one on the second, where null stands for no
  // second callback.
  SkinLanguageHelper::RegisterMetadataCallbacks(f.model, info, &one, &two);
  SkinLanguageHelper::RegisterMetadataCallbacks(f.model, nestedInfo, &one, nullptr);
  char const* const param = Runtime::TTypeInfo<DataModel::ICaptureParam>::id;
  for (auto const& [source, name] :
       {std::pair{info.GetMetadata(), "locked"}, std::pair{nestedInfo.GetMetadata(), "depth"}}) {
    // The object comes back as an untyped pointer, so the cast is right only because `param` is
    // the type id of the very interface it is cast to.
    auto* const item =
        static_cast<DataModel::ICaptureParam*>(source->BuildObjectWithType(name, param, &f.invoker));
    ASSERT_NE(item, nullptr) << name;
    item->SetValue(1.0);
    // Runs what the write queued on the invoker before the item is destroyed and the counters are
    // read.
    f.invoker.RunAll();
    // The item goes back to the metadata that built it, under the same type id it was built with.
    source->DestroyObjectWithType(item, param);
  }
  // Callback one is registered on both infos and runs once for "locked" and once for "depth",
  // giving 2. Callback two is only on the first info, giving 1.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  f.model.Disconnect();
  f.model.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine
