/*
 * Builds models from small XML strings, or calls the factory's set-up methods directly with
 * attribute lists, then checks the resulting objects, the log messages and the order of the steps.
 * Most tests start from one fixture that ties a model, a parser and a factory to a single log, so
 * a test reads its messages there whichever of the three wrote them. A build may be preceded by a
 * pre-pass, which creates no model objects but records in the model's exposure the ids that the
 * text refers to; the full pass then consults that record to decide what to publish. Helper
 * actions, item factories and commands write to a journal or a counter, which makes call order and
 * deletion visible. Tests that register objects living on the stack disconnect and destroy the
 * model before those objects go.
 */
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinModel/tests/support/RecordingScriptEngine.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollectionBase.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamTimerProxy.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/MultipleCaptureParamLink.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine::Testing {

// A file loader type that load_file_types may name.
class CWavLoader : public DataModel::Objects::IDynamicPropertyValueLoader {
 public:
  // Loads nothing, because the tests need just a type that can be looked up, built and deleted.
  DataModel::Objects::IDynamicPropertyValue* LoadFromFile(char const*) const override { return nullptr; }
};

}  // namespace Omber::AppEngine::Testing

// The type information supplies the id string that FileTypesNeedARegisteredLoaderEach passes as
// the value of a loader attribute; a string such as "nope", which no type is registered under, is
// refused there.
OMBER_DECLARE_TYPE_INFO(Omber::AppEngine::Testing::CWavLoader);
OMBER_DEFINE_TYPE_INFO(Omber::AppEngine::Testing::CWavLoader, "CFactoryTestWavLoader",
                       "{5B0E7D2A-91C4-4F38-8A6E-3D2C1B0A9F87}");
// Registered under the loader interface, since that is the type by which the test later asks the
// metadata to build the object.
OMBER_REGISTER_FACTORY(Omber::AppEngine::Testing::CWavLoader,
                       Omber::DataModel::Objects::IDynamicPropertyValueLoader);

namespace Omber::AppEngine {
namespace {

using Core::IMessageLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Testing::Messages;

// A model with its parser and factory, all logging into the fixture's log.
struct CFactoryFixture {
  // Members are constructed in this order and destroyed in reverse. The parser takes the log from
  // f, and the factory takes the log, the parser and the model, so f has to stay first and factory
  // last.
  Testing::CModelFixture f;
  CSkinParser parser{f.log};
  CSkinModelFactory factory{f.log, parser, f.model, nullptr};
  // Exact lists are compared in the tests, so an extra error fails them just as a missing one
  // does.
  std::vector<std::string> Errors() const { return Messages(f.log, IMessageLog::kError); }
  std::vector<std::string> Infos() const { return Messages(f.log, IMessageLog::kInfo); }
};

// The two proxies cover both sources of a refresh time: p has an attribute of its own,
// p_refresh_time, and gets 5, while q has none and falls back to the model's refresh_time_ms of
// 20.
TEST(SkinModelFactory, AnEmptyModelRunsEveryBuildStepAndEndsEnabledWithItsRefreshTimes) {
  CFactoryFixture x;
  DataModel::Objects::CCaptureParam p, q;
  DataModel::Objects::CCaptureParamTimerProxy pProxy(p, x.f.timers), qProxy(q, x.f.timers);
  // Not owned, because the proxy is a local variable that the model must not delete.
  ASSERT_TRUE(x.f.model.AddParamTimerProxy("p", pProxy, nullptr, Core::kNotOwned));
  ASSERT_TRUE(x.f.model.AddParamTimerProxy("q", qProxy, nullptr, Core::kNotOwned));
  EXPECT_TRUE(
      x.factory.BuildFromString("<MODEL id=\"m\" refresh_time_ms=\"20\" p_refresh_time=\"5\"/>", false));
  // The messages stand for the build steps, so this list fixes their order: collections are
  // pre-compiled before they get their count, and linking follows both, when the objects to link
  // exist.
  EXPECT_THAT(x.Infos(),
              ElementsAre("Parsing the model...", "Pre-Linking objects (managing dynamic collections)...",
                          "Pre-Compiling Collections...", "Storing objects information...",
                          "Setting up collections count...", "Linking objects...",
                          "Executing Post Build Commands", "Cleaning..."));
  EXPECT_TRUE(x.f.model.IsEnabled());
  EXPECT_STREQ(x.f.model.GetIdentifier(), "m");
  EXPECT_EQ(pProxy.GetRefreshTime(), 5);
  EXPECT_EQ(qProxy.GetRefreshTime(), 20);
  EXPECT_THAT(x.Errors(), IsEmpty());
  // The build itself adds the parameter "alive", which mirrors the enabled state both ways:
  // writing 0 disables the model, and enabling the model writes 1 back.
  auto* const alive = x.f.Find<DataModel::ICaptureParam>("alive");
  ASSERT_NE(alive, nullptr);
  EXPECT_EQ(alive->GetValue(), 1.0);
  alive->SetValue(0.0);
  EXPECT_FALSE(x.f.model.IsEnabled());
  x.f.model.Enable(true);
  EXPECT_EQ(alive->GetValue(), 1.0);
  // The model lets go of the proxies before they go.
  x.f.model.Disconnect();
  x.f.model.Destroy();
}

TEST(SkinModelFactory, TheModelPublishesTheEditorsUserCapture) {
  CFactoryFixture x;
  Core::CCapture capture;
  // The capture has to be set before the build, which is when the model publishes the "gui."
  // actions and the capturing parameter.
  x.factory.SetUserCapture(&capture);
  EXPECT_TRUE(x.factory.BuildFromString("<MODEL/>", false));
  auto* const begin = x.f.Find<DataModel::Objects::IConstAction>("gui.BeginCapture");
  auto* const end = x.f.Find<DataModel::Objects::IConstAction>("gui.EndCapture");
  auto* const capturing = x.f.Find<DataModel::IConstCaptureParam>("gui.capturing");
  ASSERT_TRUE(begin != nullptr && end != nullptr && capturing != nullptr);
  // Counts value changes of gui.capturing. One comes from the begin action (0 to 1) and one from
  // the end action (1 to 0), hence 2 at the end.
  int changes = 0;
  Core::Testing::CFunctionCommand count([&] { ++changes; });
  capturing->GetValueChangedEvent().AddListener(count);
  begin->Execute();
  EXPECT_TRUE(capture.IsCapturing());
  EXPECT_EQ(capturing->GetValue(), 1.0);
  end->Execute();
  EXPECT_EQ(capturing->GetValue(), 0.0);
  EXPECT_EQ(changes, 2);
  // The listener leaves the event while the parameter still exists; after Destroy the pointer to
  // it may no longer be used.
  capturing->GetValueChangedEvent().RemoveListener(count);
  x.f.model.Disconnect();
  x.f.model.Destroy();
}

TEST(SkinModelFactory, DefinesTheLargestNumbersAsBuildTimeVariables) {
  CFactoryFixture x;
  // The largest finite double has 309 digits before the point. Written with six decimals, that
  // makes 309 plus 7 characters for the point and the zeros, with no exponent.
  std::string const max = x.factory.GetBuildTimeVariables().GetAttribute("_PARAM_MAX_");
  EXPECT_EQ(max.size(), 309u + 7u);
  EXPECT_EQ(max.substr(0, 6), "179769");
  EXPECT_EQ(max.substr(309), ".000000");
  // This is 2 to the power of 53: up to it a double holds every whole number exactly, and above it
  // some are skipped.
  EXPECT_STREQ(x.factory.GetBuildTimeVariables().GetAttribute("_PARAM_MAX_INT_"), "9007199254740992");
}

// An action that looks up "a" and "b" when connected and journals what happens to it.
struct CJournalAction : CBaseCustomAction {
  // Keeps a reference to the test's journal, which therefore has to outlive the action; even the
  // destructor writes to it.
  explicit CJournalAction(std::vector<std::string>& journal) : journal(journal) {}
  ~CJournalAction() override { journal.emplace_back("deleted"); }
  void Execute() override { journal.emplace_back("run"); }
  // Returns true even when an id is missing, so a failed look-up shows in the journal and the log
  // but does not fail the build. Both ids are tried in every call, which is why the journal holds
  // an entry for "a" and one for "b".
  bool Connect(IAppModelConnect const& model) override {
    for (char const* id : {"a", "b"}) {
      bool const found = model.FindObject(id) != nullptr;
      journal.push_back(std::string(found ? "found " : "missing ") + id);
      if (!found && _GetMessageLog() != nullptr) _GetMessageLog()->LogMessage(IMessageLog::kError, id, 0);
    }
    return true;
  }
  void Disconnect() override { journal.emplace_back("disconnect"); }
  std::vector<std::string>& journal;
};

// Counts its deletions in a variable of the test, so that ownership can be checked after the
// factory itself is gone.
struct CJournalFactory : CBaseCustomActionFactory {
  CJournalFactory(std::vector<std::string>& journal, char const* name, int& deletions)
      : journal(journal), name(name), deletions(deletions) {}
  ~CJournalFactory() override { ++deletions; }
  // Hands a new action to the caller, which has to delete it; the "deleted" entries in the journal
  // show when that happens.
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const&) const override {
    journal.push_back(std::string("built by ") + name);
    return new CJournalAction(journal);
  }
  std::vector<std::string>& journal;
  char const* name;
  int& deletions;
};

TEST(SkinModelFactory, CustomActionsAreRegisteredOnceAndWinOverStockOnes) {
  CFactoryFixture x;
  std::vector<std::string> journal;
  int deletions = 0;
  // The factory registers its own directory scan; a second registration of the name keeps the first.
  EXPECT_NE(x.factory.FindActionParser("ScanDirectory"), nullptr);
  // The name must be freed first, because registering a name that is already taken is refused.
  EXPECT_TRUE(x.factory.UnRegisterStockActionFactory("ScanDirectory"));
  EXPECT_TRUE(x.factory.RegisterStockActionFactory(
      "ScanDirectory", *new CJournalFactory(journal, "stock", deletions), Core::kOwned));
  // A refused factory that was passed as owned is deleted at once, so the caller must not touch it
  // after a false result. The count goes to 1 here and to 2 for the empty name below.
  EXPECT_FALSE(x.factory.RegisterStockActionFactory(
      "ScanDirectory", *new CJournalFactory(journal, "second", deletions), Core::kOwned));
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(x.factory.RegisterCustomActionFactory("", *new CJournalFactory(journal, "empty", deletions),
                                                     Core::kOwned));
  EXPECT_EQ(deletions, 2);
  // On the stack and registered as not owned, so unregistering it must not delete it.
  CJournalFactory custom(journal, "custom", deletions);
  EXPECT_TRUE(x.factory.RegisterCustomActionFactory("ScanDirectory", custom, Core::kNotOwned));
  // Both kinds are now registered under the same name, and the look-up returns the custom one.
  EXPECT_EQ(&x.factory.FindActionParser("ScanDirectory")->GetFactory(), &custom);
  EXPECT_TRUE(x.factory.UnRegisterCustomActionFactory("ScanDirectory"));
  EXPECT_FALSE(x.factory.UnRegisterCustomActionFactory("ScanDirectory"));
  // With the custom factory gone, the look-up falls back to the stock one, which had stayed
  // registered underneath.
  EXPECT_NE(&x.factory.FindActionParser("ScanDirectory")->GetFactory(), &custom);
  EXPECT_EQ(deletions, 2);  // a factory not owned stays
  EXPECT_EQ(x.factory.FindActionParser("Other"), nullptr);
}

TEST(SkinModelFactory, CustomActionElementsInBothPasses) {
  // Both are declared outside the block below, so what the actions journal when the fixture goes
  // can still be read afterwards.
  std::vector<std::string> journal;
  int deletions = 0;
  {
    // The pre-pass records what the actions look up; only expected ids get an action, which is
    // connected once the objects exist, its messages in the factory's log with its element's place.
    CFactoryFixture x;
    x.factory.RegisterCustomActionFactory("Scan", *new CJournalFactory(journal, "custom", deletions),
                                          Core::kOwned);
    EXPECT_TRUE(x.factory.PreProcessString("<MODEL>\n<ACTION type=\"Scan\" id=\"s\"/></MODEL>"));
    // In the pre-pass the action lives briefly: it is built, connected so that its look-ups can be
    // noted, then disconnected and deleted. Nothing exists yet, so both look-ups miss, and these
    // misses are what makes "a" and "b" expected.
    EXPECT_THAT(journal, ElementsAre("built by custom", "missing a", "missing b", "disconnect", "deleted"));
    EXPECT_TRUE(x.f.model.GetModelExposure().IsObjectExpected("a"));
    EXPECT_FALSE(x.f.model.GetModelExposure().IsObjectExpected("s"));
    // Makes "s" wanted while "t" is not, so the next build shows both outcomes with two otherwise
    // equal elements.
    x.f.model.GetModelExposure().AddObjectToExpect("s");
    journal.clear();
    EXPECT_TRUE(x.factory.BuildFromString(
        "<MODEL>\n<ACTION type=\"Scan\" id=\"s\"/>\n<ACTION type=\"Scan\" id=\"t\"/></MODEL>", true));
    // Each element builds one action. The one for "t" is deleted straight away because nothing
    // expects it, and the one for "s" is connected after the parse, which is why its look-ups come
    // last.
    EXPECT_THAT(journal,
                ElementsAre("built by custom", "built by custom", "deleted", "missing a", "missing b"));
    EXPECT_THAT(x.Errors(), ElementsAre("a (line 2)", "b (line 2)"));
    ASSERT_NE(x.f.model.GetObjects().FindObject("s"), nullptr);
    EXPECT_EQ(x.f.model.GetObjects().FindObject("t"), nullptr);
    journal.clear();
  }
  // One pair of entries, as "s" was the one action left in the model: it is disconnected before it
  // is deleted.
  EXPECT_THAT(journal, ElementsAre("disconnect", "deleted"));
  struct CCase {
    char const* model;
    bool prePass;
    std::vector<std::string> errors;
  };
  // The full pass refuses an ACTION without an id, because the object could not be registered
  // under a name. An unknown type is an error too, and with the pre-pass asked for it is still
  // reported just once.
  CCase const cases[] = {
      {"<MODEL><ACTION type=\"Scan\"/></MODEL>",
       false,
       {"Cannot create action of type Scan: id field is empty. (line 1)",
        "Fatal error: model parsing failed"}},
      {"<MODEL><ACTION type=\"Foo\" id=\"f\"/></MODEL>",
       true,
       {"Foo: unkown action type (line 1)", "Fatal error: model parsing failed"}},
  };
  for (CCase const& c : cases) {
    CFactoryFixture x;
    x.factory.RegisterCustomActionFactory("Scan", *new CJournalFactory(journal, "custom", deletions),
                                          Core::kOwned);
    EXPECT_FALSE(x.factory.BuildFromString(c.model, c.prePass)) << c.model;
    EXPECT_EQ(x.Errors(), c.errors) << c.model;
  }
}

// The pre-pass records the ids a file refers to, collection contents under their collection's
// "[]" ids, and builds nothing.
TEST(SkinModelFactory, ThePrePassRecordsTheIdsAFileRefersTo) {
  struct CCase {
    char const* model;
    std::vector<char const*> expected;
    std::vector<char const*> unexpected;
  };
  // In the first case the item id stands for "voices[]", so "$item_id$.gain" is recorded as
  // "voices[].gain" and never in its raw form. In the second, v_id becomes "f[]", while a_v_id and
  // b_v_id become "a[]" and "b[]", one for each collection named in collection_id. The third goes
  // through the attributes that hold ids, some of them lists split at semicolons. An argument in
  // single quotes is literal text and is not recorded, whereas the bare word url names an object.
  CCase const cases[] = {
      {"<MODEL><COLLECTION id=\"voices\" exposed=\"true\"><PARAM id=\"$item_id$.gain\" exposed=\"true\"/>"
       "</COLLECTION></MODEL>",
       {"voices.count", "voices", "voices[]", "voices[].gain"},
       {"$item_id$.gain", "other"}},
      {"<MODEL><FOREACH id=\"f\" item_name=\"v\" collection_id=\"a;b\"><PARAM_LINK from=\"$v_id$.x\" "
       "to=\"$a_v_id$.y\"/><PARAM_CONNECTION id1=\"$b_v_id$.z\" id2=\"w\"/></FOREACH></MODEL>",
       {"f[].x", "a[].y", "b[].z", "w"},
       {"f.count"}},
      {"<MODEL><PARAM id=\"kept\" persistent=\"1\"/><PARAM id=\"plain\"/><PERSISTENT_OBJECTS "
       "object_ids=\"o1;o2\" "
       "param_ids=\"p1\"/><ACTION type=\"Script\" requires=\"r1;r2\"/><ACTION_TRIGGER action_id=\"act\" "
       "event_ids=\"e1;e2\"/><FUNCTION_INVOKE_ACTION function=\"OpenUrl\" arg_url=\"url\"/>"
       "<FUNCTION_INVOKE_ACTION function=\"OpenUrl\" arg_url=\"'http://x'\"/><SURFACE_VALUE_PARAM "
       "surface_id=\"s\" "
       "x_param_id=\"sx\" y_param_id=\"sy\"/><GROUP object_ids=\"g1\"/><SCRIPT requires=\"sr\"/></MODEL>",
       {"kept", "o1", "o2", "p1", "r1", "r2", "act", "e1", "e2", "url", "s", "sx", "sy", "g1", "sr"},
       {"plain", "'http://x'"}},
  };
  for (CCase const& c : cases) {
    CFactoryFixture x;
    EXPECT_TRUE(x.factory.PreProcessString(c.model)) << c.model;
    EXPECT_TRUE(x.factory.IsPreProcessed());
    ISkinModelExposure& exposure = x.f.model.GetModelExposure();
    for (char const* id : c.expected) EXPECT_TRUE(exposure.IsObjectExpected(id)) << id;
    for (char const* id : c.unexpected) EXPECT_FALSE(exposure.IsObjectExpected(id)) << id;
    EXPECT_THAT(x.Errors(), IsEmpty()) << c.model;
    // "kept" is expected in the third case, yet no object of that name exists after a pre-pass.
    EXPECT_EQ(x.f.model.GetObjects().FindObject("kept"), nullptr);
  }

  // Links without both ends are reported and do not fail the pass.
  CFactoryFixture x;
  EXPECT_TRUE(x.factory.PreProcessString("<MODEL><PARAM_LINK to=\"t\"/><PARAM_CONNECTION/></MODEL>"));
  EXPECT_THAT(x.Errors(),
              ElementsAre("PARAM_LINK: invalid link, missing from attribute. (line 1)",
                          "PARAM_CONNECTION: invalid connection, missing id1 attribute. (line 1)"));
}

// Lets the tests call the set-up methods without a parse. No element is being read then, so the
// messages they cause carry no line number.
Containers::CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& values) {
  Containers::CNamedAttributes attributes;
  for (auto const& [name, value] : values) attributes.SetAttribute(name, value);
  return attributes;
}

TEST(SkinModelFactory, ParameterInfosFromAttributes) {
  struct CCase {
    std::vector<std::pair<char const*, char const*>> attributes;
    double min, max, defaultValue;
    DataModel::Objects::EParamType type;
    std::vector<std::string> warnings;
  };
  // An enumeration's maximum comes from its list: minimum 1 with three words gives 1 + 3 - 1 = 3.
  // A given maximum of 5 would need five words, so it draws a warning and 3 stays. A default may
  // be a word: "b" has index 1, so its value is 1 + 1 = 2. An unknown word such as "z" leaves the
  // default at 0 without a warning. A boolean ranges from 0 to 1 unless the attributes say
  // otherwise.
  CCase const cases[] = {
      {{{"type", "enumeration"}, {"enum_values", "a;b;c"}, {"min", "1"}},
       1,
       3,
       0,
       DataModel::Objects::kParamTypeInteger,
       {}},
      {{{"type", "enumeration"}, {"enum_values", "a;b;c"}, {"min", "1"}, {"max", "5"}},
       1,
       3,
       0,
       DataModel::Objects::kParamTypeInteger,
       {"the number of values in the enumeration list is different from specified min/max range"}},
      {{{"type", "enumeration"}, {"enum_values", "a;b;c"}, {"min", "1"}, {"default", "b"}},
       1,
       3,
       2,
       DataModel::Objects::kParamTypeInteger,
       {}},
      {{{"type", "enumeration"}, {"enum_values", "a;b;c"}, {"default", "z"}},
       0,
       2,
       0,
       DataModel::Objects::kParamTypeInteger,
       {}},
      {{{"type", "boolean"}, {"min", "2"}, {"max", "4"}}, 2, 4, 0, DataModel::Objects::kParamTypeBoolean, {}},
      {{{"type", "boolean"}}, 0, 1, 0, DataModel::Objects::kParamTypeBoolean, {}},
      {{{"max", "10"}, {"value_format", "%q"}},
       0,
       10,
       0,
       DataModel::Objects::kParamTypeReal,
       {", '%q' : Invalid value format. Using default."}},
  };
  for (CCase const& c : cases) {
    CFactoryFixture x;
    DataModel::Objects::CParamInfo info;
    // The result is true in the cases with warnings as well: a bad range or number format is
    // replaced and does not fail the set-up.
    EXPECT_TRUE(x.factory.SetupParamInfo(info, Attributes(c.attributes), nullptr));
    EXPECT_EQ(info.GetMin(), c.min);
    EXPECT_EQ(info.GetMax(), c.max);
    EXPECT_EQ(info.GetDefault(), c.defaultValue);
    EXPECT_EQ(info.GetType(), c.type);
    EXPECT_EQ(Messages(x.f.log, IMessageLog::kWarning), c.warnings);
  }
  // The prefix applies to every name; "locked" "never" leaves the metadata alone.
  CFactoryFixture x;
  DataModel::Objects::CParamInfo info;
  // Both "x.max" and "max" are given, and the maximum of 6 checked below shows that the name
  // without the prefix is ignored.
  EXPECT_TRUE(x.factory.SetupParamInfo(
      info,
      Attributes({{"x.name", "Gain"}, {"x.unit", "dB"}, {"x.max", "6"}, {"x.locked", "never"}, {"max", "1"}}),
      "x."));
  EXPECT_STREQ(info.GetName(), "Gain");
  EXPECT_STREQ(info.GetUnit(), "dB");
  EXPECT_EQ(info.GetMax(), 6);
  EXPECT_EQ(info.GetMetadata(), nullptr);

  DataModel::Objects::CStringInfo text;
  // The counterpart of the case above: "locked" with "always" creates metadata, where "never" left
  // it null.
  EXPECT_TRUE(x.factory.SetupStringInfo(
      text, Attributes({{"name", "Title"}, {"default", "untitled"}, {"locked", "always"}}), nullptr));
  EXPECT_STREQ(text.GetName(), "Title");
  EXPECT_STREQ(text.GetDefault(), "untitled");
  EXPECT_NE(text.GetMetadata(), nullptr);
}

TEST(SkinModelFactory, TheEnabledStateFollowsItsAttributeAndIsExposedWhenReferredTo) {
  CFactoryFixture x;
  Core::CEnable first, second;
  // The exposure is consulted during this call, so an id that becomes expected later does not get
  // its parameter after the fact.
  EXPECT_TRUE(x.factory.SetupAndRegisterIEnable(first, Attributes({{"id", "a"}, {"enabled", "0"}}), nullptr));
  EXPECT_FALSE(first.IsEnabled());
  EXPECT_EQ(x.f.model.GetObjects().FindObject("a.enabled"), nullptr);  // nobody refers to it
  x.f.model.GetModelExposure().AddObjectToExpect("b.enabled");
  // Disabled beforehand, so that the check below proves something: a missing "enabled" attribute
  // sets the object to enabled and does not merely leave it as it was.
  second.Enable(false);
  EXPECT_TRUE(x.factory.SetupAndRegisterIEnable(second, Attributes({{"id", "b"}}), nullptr));
  EXPECT_TRUE(second.IsEnabled());
  // The parameter starts with the object's state and writes back to it, so setting it to 0
  // disables second.
  auto* const param = x.f.Find<DataModel::ICaptureParam>("b.enabled");
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->GetValue(), 1.0);
  param->SetValue(0.0);
  EXPECT_FALSE(second.IsEnabled());
  // The fixture is declared first and so destroyed last, after the objects registered from this
  // stack. The model has to let go of them here, or it would still refer to them once they are
  // gone.
  x.f.model.Disconnect();
  x.f.model.Destroy();
}

// Files a model names are read as includes are: below the skin's folders only (outside a parse,
// the allowed folders), and a refused read leaves no buffer behind.
TEST(SkinModelFactory, LoadFileToStringReadsOnlyTheSkinsFiles) {
  System::Testing::CTempFolder folder;
  folder.File("outside.as", "secret");
  folder.File("skin/script.as", "void f() {}");
  folder.File("skin/empty.as", "");
  CFactoryFixture x;
  // Just the inner folder is allowed; outside.as lies in its parent and so has to be refused.
  x.parser.AddAllowedFolder((folder / "skin").c_str());
  // A non-null value that points to nothing, so the checks show that the call sets the pointer
  // itself and does not depend on what it held.
  char* content = reinterpret_cast<char*>(1);
  EXPECT_TRUE(x.factory.LoadFileToString((folder / "skin/script.as").c_str(), content));
  ASSERT_NE(content, nullptr);
  EXPECT_STREQ(content, "void f() {}");
  // The buffer belongs to the caller and is freed as an array.
  delete[] content;
  // An empty file succeeds but yields a null pointer. Callers therefore need to test the pointer
  // as well as the result before they read the text.
  EXPECT_TRUE(x.factory.LoadFileToString((folder / "skin/empty.as").c_str(), content));
  EXPECT_EQ(content, nullptr);
  // The pointer is null again after a refusal, so a caller that deletes it regardless does no
  // harm. The refused file and the missing one log one error each, which gives the 2 at the end.
  EXPECT_FALSE(x.factory.LoadFileToString((folder / "outside.as").c_str(), content));
  EXPECT_EQ(content, nullptr);
  EXPECT_FALSE(x.factory.LoadFileToString((folder / "skin/none.as").c_str(), content));
  EXPECT_EQ(content, nullptr);
  EXPECT_EQ(x.Errors().size(), 2u);
}

TEST(SkinModelFactory, RefreshTimesAndReverseFlagsAreExposedWhenReferredTo) {
  CFactoryFixture x;
  DataModel::Objects::CCaptureParam source;
  DataModel::Objects::CCaptureParamTimerProxy proxy(source, x.f.timers);
  // This is the time the proxy has before any attribute is applied; further down it turns up as
  // the default of the exposed parameter.
  ASSERT_EQ(proxy.GetRefreshTime(), 50);
  // Both ids have to be expected before the set-up calls, which create the parameters just for ids
  // that something refers to.
  x.f.model.GetModelExposure().AddObjectToExpect("p.refresh_time_ms");
  x.f.model.GetModelExposure().AddObjectToExpect("l.reverse");
  EXPECT_TRUE(x.factory.SetupAndRegisterIRefreshTime(
      proxy, Attributes({{"id", "p"}, {"refresh_time_ms", "20"}}), nullptr));
  EXPECT_EQ(proxy.GetRefreshTime(), 20);
  auto* const time = x.f.Find<DataModel::ICaptureParam>("p.refresh_time_ms");
  ASSERT_NE(time, nullptr);
  // The default is the proxy's earlier time of 50 and not the 20 from the attribute, so resetting
  // the parameter goes back to the object's own value.
  EXPECT_EQ(time->GetInfo().GetDefault(), 50);
  time->SetValue(30);
  EXPECT_EQ(proxy.GetRefreshTime(), 30);

  DataModel::Objects::CMultipleCaptureParamLink link;
  EXPECT_TRUE(x.factory.SetupAndRegisterIReverse(link, Attributes({{"id", "l"}, {"reverse", "1"}}), nullptr));
  EXPECT_TRUE(link.IsReverse());
  auto* const reverse = x.f.Find<DataModel::ICaptureParam>("l.reverse");
  ASSERT_NE(reverse, nullptr);
  // Writing to the parameter changes the link itself, as it did with the refresh time above.
  reverse->SetValue(0);
  EXPECT_FALSE(link.IsReverse());
  x.f.model.Disconnect();
  x.f.model.Destroy();
}

// A multi-link connects each id of its lists once the objects exist; an id that names nothing is
// reported at linking time and fails the build, the other ends stay connected.
TEST(SkinModelFactory, MultiLinksQueueOneConnectionPerId) {
  // Counts the sources that are really connected, by overriding the hook that the link calls when
  // one is added.
  struct CCountingLink : DataModel::Objects::CMultipleCaptureParamLink {
    void OnAddFromItem() override { ++sources; }
    int sources = 0;
  };
  CFactoryFixture x;
  for (char const* id : {"a", "b", "t"})
    ASSERT_TRUE(x.f.model.AddParam(id, *new DataModel::Objects::CCaptureParam, nullptr, Core::kOwned));
  CCountingLink link;
  // The asterisk makes every id expected, so "l.enabled" is published though no element refers to
  // it.
  x.f.model.GetModelExposure().AddObjectToExpect("*");
  // Succeeds in spite of "none", because the ids are not looked up yet; the connections wait for
  // the linking step of the next build.
  EXPECT_TRUE(x.factory.SetupMultiLink<DataModel::Objects::CMultipleCaptureParamLink>(
      Attributes({{"id", "l"}, {"from", "a;b;none"}, {"to", "t"}, {"enabled", "false"}}), link));
  EXPECT_FALSE(link.IsEnabled());
  ASSERT_NE(x.f.model.GetObjects().FindObject("l.enabled"), nullptr);
  // A missing "from" attribute, by contrast, is seen at once and fails the call itself, which is
  // why its message comes first in the log.
  EXPECT_FALSE(x.factory.SetupMultiLink<DataModel::Objects::CMultipleCaptureParamLink>(
      Attributes({{"id", "m"}}), link));
  // The model text is empty, but the build still runs the connections queued above. Both "a" and
  // "b" connect, giving 2 sources, and "none" makes the build fail.
  EXPECT_FALSE(x.factory.BuildFromString("<MODEL/>", false));
  EXPECT_EQ(link.sources, 2);
  EXPECT_THAT(x.Errors(), ElementsAre(": invalid link, missing from attribute.",
                                      "none: Unknown identifier (object does not exist).",
                                      "Fatal error: model parsing failed"));
  // The link is still connected to parameters that belong to the model, so it lets go of them
  // before the model is taken down.
  link.Disconnect();
  x.f.model.Disconnect();
  x.f.model.Destroy();
}

TEST(SkinModelFactory, AnUntrustedSkinsEngineIsAskedForWithoutSystemAccessAndWithABudget) {
  Testing::CJournal journal;
  Testing::CRecordingScriptEngineFactory engines(journal);
  // The engine factory returns no engine, so there is nothing to keep and the second call below
  // asks again, this time with the trusted setting. The two journal entries differ in the access
  // asked for, while the budget of 300 ms applies to both.
  engines.buildNone = true;
  CFactoryFixture x;
  x.factory.SetScriptEngineFactory(&engines);
  x.parser.SetScriptTimeBudget(std::chrono::milliseconds(300));
  EXPECT_EQ(x.factory.GetOrCreateScriptEngine(), nullptr);
  x.parser.SetTrustedSkin(true);
  EXPECT_EQ(x.factory.GetOrCreateScriptEngine(), nullptr);
  EXPECT_THAT(journal, ElementsAre("engine sandboxed budget 300ms", "engine system budget 300ms"));
}

// Formulas leave their unknown names to be bound: the pre-pass records each of them (a curve's and
// a surface's variables are those they name, as in the full pass), and an invalid formula fails it
// with its owner named.
TEST(SkinModelFactory, ThePrePassRecordsTheNamesFormulasLeaveToBeBound) {
  struct CCase {
    char const* model;
    bool result;
    std::vector<char const*> expected;
    std::vector<char const*> unexpected;
    std::vector<std::string> errors;
  };
  // Function names count as names too, hence "g" and "h" beside "a" and "b". The variables x and y
  // of a plain curve or surface are not recorded, and "c" is recorded for being exposed. A broken
  // formula on an element without an id is passed over, but with an id it fails the pass, and so
  // does a curve with no formula. Both of those errors are reported, so the pass goes on after the
  // first. A trigger has no id here, so its message names the tag instead.
  CCase const cases[] = {
      {"<MODEL><FORMULA_PARAM id=\"f\" formula=\"a + g(b) + h(1, 2)\"/></MODEL>",
       true,
       {"a", "g", "b", "h"},
       {"f"},
       {}},
      {"<MODEL><FORMULA_CURVE id=\"c\" formula=\"x * k\" exposed=\"1\"/><FORMULA_SURFACE id=\"s\" "
       "formula=\"x + y + m\"/></MODEL>",
       true,
       {"k", "m", "c"},
       {"x", "y", "s"},
       {}},
      // A curve or surface that names its variables expects what its formula needs with them (x and
      // y here) and with the variables x and y (t and u here).
      {"<MODEL><FORMULA_CURVE id=\"c\" variable=\"t\" formula=\"t * k + x\"/><FORMULA_SURFACE id=\"s\" "
       "x_variable=\"u\" y_variable=\"x\" formula=\"u + x + y\"/></MODEL>",
       true,
       {"k", "x", "y", "t", "u"},
       {"c", "s"},
       {}},
      {"<MODEL><FORMULA_PARAM formula=\"1 +\"/><ACTION_TRIGGER condition_formula=\"c &gt; 1\"/></MODEL>",
       true,
       {"c"},
       {},
       {}},
      {"<MODEL><FORMULA_PARAM id=\"bad\" formula=\"1 +\"/><FORMULA_CURVE id=\"none\"/></MODEL>",
       false,
       {},
       {},
       {"bad: cannot create object (invalid formula) (line 1)",
        "none: cannot create object (invalid formula) (line 1)"}},
      {"<MODEL><ACTION_TRIGGER action_id=\"go\" condition_formula=\"(\"/></MODEL>",
       false,
       {"go"},
       {},
       {"ACTION_TRIGGER: cannot create object (invalid formula) (line 1)"}},
  };
  for (CCase const& c : cases) {
    CFactoryFixture x;
    EXPECT_EQ(x.factory.PreProcessString(c.model), c.result) << c.model;
    ISkinModelExposure& exposure = x.f.model.GetModelExposure();
    for (char const* id : c.expected) EXPECT_TRUE(exposure.IsObjectExpected(id)) << id;
    for (char const* id : c.unexpected) EXPECT_FALSE(exposure.IsObjectExpected(id)) << id;
    EXPECT_EQ(x.Errors(), c.errors) << c.model;
  }
}

// A formula of about 60 KB that builds (a balanced sum of numbers), the kind of which a skin may
// hold more than a hundred within its formula text.
std::string LongFormula() {
  // The text has 15 characters at first, and each turn makes it twice as long plus 7: 15, 37, 81
  // and so on up to 45049, where another turn would pass the limit. Pairing two halves adds one
  // level of brackets per turn, so the nesting ends at 11 levels in spite of the length.
  std::string formula = "1.5 * 2.5 + 0.5";
  while (2 * formula.size() + 5 < 60000) formula = "(" + formula + ") + (" + formula + ")";
  return formula;
}

// Every element that parses a formula is a step of the load's deadline, however long its formula:
// a load of many long formulas fails with the deadline's Error naming the element, in the pre-pass
// and in the full pass, and no formula is reported invalid.
TEST(SkinModelFactory, FormulasPastTheLoadsDeadlineFailItNamingTheElement) {
  std::string const formula = LongFormula();
  struct CCase {
    char const* tag;
    std::string element;  // "#" stands for a number of its own
  };
  // One case for each kind of element that holds a formula, so that a kind which parses without
  // checking the deadline would show up here by its tag.
  CCase const cases[] = {
      {"FORMULA_PARAM", "<FORMULA_PARAM id=\"f#\" exposed=\"1\" formula=\"" + formula + "\"/>"},
      {"FORMULA_CURVE", "<FORMULA_CURVE id=\"f#\" exposed=\"1\" formula=\"" + formula + "\"/>"},
      {"FORMULA_SURFACE", "<FORMULA_SURFACE id=\"f#\" exposed=\"1\" formula=\"" + formula + "\"/>"},
      {"ACTION_TRIGGER",
       "<ACTION_TRIGGER event_id=\"e#\" action_id=\"go#\" condition_formula=\"" + formula + "\"/>"},
      {"PARAM_LINK", "<PARAM_LINK from=\"a#\" to=\"b#\" formula=\"" + formula + "\"/>"},
      {"VARIABLE", "<VARIABLE id=\"v#\" formula=\"" + formula + "\"/>"},
  };
  for (CCase const& c : cases) {
    std::string model = "<MODEL>";
    for (int i = 0; i < 4; ++i) {
      std::string element = c.element;
      // Numbers the copies: the FORMULA_PARAM element, for example, appears four times with the
      // ids f0 to f3.
      element.replace(element.find('#'), 1, std::to_string(i));
      model += element;
    }
    model += "</MODEL>";
    // With the pre-pass the formulas are first parsed there, so that is where the deadline
    // strikes; without it the full pass has to notice. The expected messages are the same for
    // both.
    for (bool const prePass : {true, false}) {
      SCOPED_TRACE(std::string(c.tag) + (prePass ? " with the pre-pass" : " without the pre-pass"));
      CFactoryFixture x;
      auto const deadline =
          std::make_shared<Core::CWorkBudget>(std::chrono::milliseconds(50), nullptr, "the test's load");
      {
        // The budget is in force while this scope lives. The inner block ends it right after the
        // build, so the checks and the taking down of the model do not run under a spent budget.
        Core::CWorkBudget::CScope const scope(deadline.get());
        EXPECT_FALSE(x.factory.BuildFromString(model.c_str(), prePass));
      }
      // Two messages in all: the pass stops at the first element over the limit, and the formulas
      // after it add no errors of their own. The limit in the text is the 50 ms given above times
      // the build's slowdown factor, so it has to be computed here too.
      EXPECT_THAT(
          x.Errors(),
          ElementsAre("Too much processor time at '" + std::string(c.tag) +
                          "': the test's load needs more than " +
                          std::to_string(50 * Core::CWorkBudget::kBuildSlowdown) +
                          " ms of processor time; loading stopped (line 1)",
                      "Fatal error: model parsing failed: loading stopped: the test's load "
                      "needs more than " +
                          std::to_string(50 * Core::CWorkBudget::kBuildSlowdown) + " ms of processor time"));
      x.f.model.Disconnect();
      x.f.model.Destroy();
    }
  }
}

// The full pass takes the formulas the pre-pass built of the same texts: each element still gets
// an object of its own, bound to its own names, and a formula of other variables is built anew.
TEST(SkinModelFactory, FormulasOfThePrePassServeTheFullPass) {
  CFactoryFixture x;
  // The same text appears under different conditions: "a + b" twice for parameters, "x * a" once
  // with the variable x and once with k, and "x + y * b" with its variables in both orders. The
  // parameter "x" comes last, after the curve that needs it, so names have to be bound once all
  // elements are read.
  ASSERT_TRUE(x.factory.BuildFromString(
      "<MODEL><PARAM id=\"a\" default=\"1\" max=\"100\"/><PARAM id=\"b\" default=\"2\" max=\"100\"/>"
      "<FORMULA_PARAM id=\"s\" formula=\"a + b\" max=\"1000\" exposed=\"1\"/>"
      "<FORMULA_PARAM id=\"t\" formula=\"a + b\" max=\"1000\" exposed=\"1\"/>"
      "<FORMULA_PARAM id=\"u\" formula=\"s * 10\" max=\"1000\" exposed=\"1\"/>"
      "<FORMULA_CURVE id=\"c\" formula=\"x * a\" exposed=\"1\"/>"
      "<FORMULA_CURVE id=\"d\" variable=\"k\" formula=\"x * a\" exposed=\"1\"/>"
      "<FORMULA_SURFACE id=\"w\" formula=\"x + y * b\" exposed=\"1\"/>"
      "<FORMULA_SURFACE id=\"z\" x_variable=\"y\" y_variable=\"x\" formula=\"x + y * b\" "
      "exposed=\"1\"/><PARAM id=\"x\" default=\"3\" max=\"100\"/></MODEL>",
      true))
      << ::testing::PrintToString(x.Errors());
  EXPECT_THAT(x.Errors(), IsEmpty());
  auto* const s = x.f.Find<DataModel::IConstCaptureParam>("s");
  auto* const t = x.f.Find<DataModel::IConstCaptureParam>("t");
  auto* const u = x.f.Find<DataModel::IConstCaptureParam>("u");
  auto* const c = x.f.Find<DataModel::IConstCaptureCurve>("c");
  auto* const d = x.f.Find<DataModel::IConstCaptureCurve>("d");
  auto* const w = x.f.Find<DataModel::IConstCaptureSurface>("w");
  auto* const z = x.f.Find<DataModel::IConstCaptureSurface>("z");
  ASSERT_TRUE(s && t && u && c && d && w && z);
  // The same formula text must not lead to a shared object, since each parameter has its own id
  // and bindings.
  EXPECT_NE(s, t);
  EXPECT_EQ(s->GetValue(), 3.0);
  EXPECT_EQ(t->GetValue(), 3.0);
  EXPECT_EQ(u->GetValue(), 30.0);
  EXPECT_EQ(c->GetValue().f(2.0), 2.0);
  // "x" is the parameter x here: the curve's variable is k.
  EXPECT_EQ(d->GetValue().f(2.0), 3.0);
  // With x = 1, y = 2 and b = 2 this is 1 + 2 * 2 = 5.
  EXPECT_EQ(w->GetValue().f(1.0, 2.0), 5.0);
  // The variables are swapped: the first argument is y = 1 and the second is x = 2, so the result
  // is 2 + 1 * 2 = 4. Taking over the formula built for "w" would give 5.
  EXPECT_EQ(z->GetValue().f(1.0, 2.0), 4.0);
  // The bindings are live: with a = 5, "s" becomes 5 + 2 = 7 and "u", which depends on "s",
  // becomes 70. The curve "d" gives 3 * 5 = 15, because its x is the parameter and not the
  // argument.
  x.f.Find<DataModel::ICaptureParam>("a")->SetValue(5.0);
  EXPECT_EQ(s->GetValue(), 7.0);
  EXPECT_EQ(t->GetValue(), 7.0);
  EXPECT_EQ(u->GetValue(), 70.0);
  EXPECT_EQ(c->GetValue().f(2.0), 10.0);
  EXPECT_EQ(d->GetValue().f(2.0), 15.0);
  x.f.model.Disconnect();
  x.f.model.Destroy();
}

// The builder allocates the text and the caller frees it as an array, so it is copied into a
// string first. A null text comes back as an empty string.
std::string TextOf(DataModel::Objects::IConstParamInfo const& info, double value) {
  char* text = nullptr;
  info.GetTextValueBuilder().ParamValueToText(value, text);
  std::string const result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// When the skin refers to a parameter's enumeration list, number format or minimum, the text form
// switches at run time between the list's words and the number format.
TEST(SkinModelFactory, AReferredEnumerationOrFormatMakesTheTextFormSwitchable) {
  CFactoryFixture x;
  ISkinModelExposure& exposure = x.f.model.GetModelExposure();
  // These ids have to be expected before the infos are set up, as that is when the switchable text
  // form is chosen. Each of the three infos has a different one, to show that any of them is
  // enough.
  for (char const* id : {"p.enum_values", "q.value_format", "r.min"}) exposure.AddObjectToExpect(id);

  DataModel::Objects::CParamInfo p;
  // Two words from 0 give a maximum of 1, and the default "on" is the word at index 1. The
  // attribute "enum_values.name" describes the exposed string and not the parameter.
  EXPECT_TRUE(x.factory.SetupParamInfo(p,
                                       Attributes({{"id", "p"},
                                                   {"type", "enumeration"},
                                                   {"enum_values", "off;on"},
                                                   {"default", "on"},
                                                   {"enum_values.name", "Words"}}),
                                       nullptr));
  EXPECT_EQ(p.GetMax(), 1);
  EXPECT_EQ(p.GetDefault(), 1);
  EXPECT_EQ(TextOf(p, 1), "on");
  auto* const words = x.f.Find<DataModel::ICaptureString>("p.enum_values");
  ASSERT_NE(words, nullptr);
  EXPECT_STREQ(words->GetValue(), "off;on");
  EXPECT_STREQ(words->GetInfo().GetName(), "Words");
  EXPECT_STREQ(words->GetInfo().GetDefault(), "off;on");
  // The new list takes effect at once: value 2 minus the minimum 0 picks the third word.
  words->SetValue("low;mid;high");
  EXPECT_EQ(TextOf(p, 2), "high");
  words->SetValue("");  // back to numbers
  EXPECT_EQ(TextOf(p, 1), "1.0");

  DataModel::Objects::CParamInfo q;
  EXPECT_TRUE(x.factory.SetupParamInfo(q, Attributes({{"id", "q"}, {"max", "10"}}), nullptr));
  EXPECT_EQ(TextOf(q, 2.5), "2.5");
  // Just the format of q was referred to, so no string for its word list is published.
  EXPECT_EQ(x.f.model.GetObjects().FindObject("q.enum_values"), nullptr);
  auto* const format = x.f.Find<DataModel::ICaptureString>("q.value_format");
  ASSERT_NE(format, nullptr);
  // The string holds the short form ".3", which gives three decimals: 2.5 is shown as 2.500.
  format->SetValue(".3");
  EXPECT_STREQ(format->GetValue(), ".3");
  EXPECT_EQ(TextOf(q, 2.5), "2.500");

  // The minimum alone: the words follow it when it changes.
  DataModel::Objects::CParamInfo r;
  EXPECT_TRUE(x.factory.SetupParamInfo(
      r, Attributes({{"id", "r"}, {"type", "enumeration"}, {"enum_values", "a;b;c"}, {"min", "1"}}),
      nullptr));
  EXPECT_EQ(r.GetMax(), 3);
  EXPECT_EQ(TextOf(r, 1), "a");
  // The word is picked by value minus minimum. With minimum 1 the value 1 gives index 0, and once
  // the minimum is 2, the value 2 gives index 0, so the text is "a" both times.
  r.SetMin(2);
  EXPECT_EQ(TextOf(r, 2), "a");
  EXPECT_THAT(Messages(x.f.log, IMessageLog::kWarning), IsEmpty());
  x.f.model.Disconnect();
  x.f.model.Destroy();
}

// Each file type of load_file_types needs its loader attribute, naming a registered loader type;
// the loaders go into the info's metadata under the (prefixed) attribute names.
TEST(SkinModelFactory, FileTypesNeedARegisteredLoaderEach) {
  using DataModel::Objects::IDynamicPropertyValueLoader;
  char const* const wav = Runtime::TTypeInfo<Testing::CWavLoader>::id;
  struct CCase {
    std::vector<std::pair<char const*, char const*>> attributes;
    bool result;
    std::vector<std::string> errors;
    std::vector<char const*> loaders;
  };
  // The pattern "*.*" looks for its loader under the name ANY. An entry may come without "*.", as
  // "aif" does, and the empty entry after the last semicolon is ignored. A bad type does not stop
  // the pass, so the second case reports both problems. The third fails for want of a wav loader
  // but still keeps the one for aif.
  CCase const cases[] = {
      {{{"x.load_file_types", "*.wav;*.*"}, {"x.wav_file_loader", wav}, {"x.ANY_file_loader", wav}},
       true,
       {},
       {"x.wav_file_loader", "x.ANY_file_loader"}},
      {{{"x.load_file_types", "*.wav;aif;"}, {"x.wav_file_loader", "nope"}},
       false,
       {"nope: invalid file loader type", "missing x.aif_file_loader attribute"},
       {}},
      {{{"x.load_file_types", "*.wav;*.aif"}, {"x.aif_file_loader", wav}},
       false,
       {"missing x.wav_file_loader attribute"},
       {"x.aif_file_loader"}},
  };
  for (CCase const& c : cases) {
    CFactoryFixture x;
    DataModel::Objects::CParamInfo info;
    EXPECT_EQ(x.factory.SetupObjectInfo(info, Attributes(c.attributes), "x."), c.result);
    EXPECT_EQ(x.Errors(), c.errors);
    // When no loader was accepted, the metadata is not even created.
    if (c.loaders.empty()) {
      EXPECT_EQ(info.GetMetadata(), nullptr);
      continue;
    }
    ASSERT_NE(info.GetMetadata(), nullptr);
    for (char const* name : c.loaders) {
      // The object comes back as an untyped pointer to the interface asked for by id, so it has to
      // be cast to exactly that interface before it is deleted. The caller owns it.
      void* const built = info.GetMetadata()->BuildObjectWithType(
          name, Runtime::TTypeInfo<IDynamicPropertyValueLoader>::id, nullptr);
      ASSERT_NE(built, nullptr) << name;
      delete static_cast<IDynamicPropertyValueLoader*>(built);
    }
  }
}

// An item factory that journals what the collection asks of it; its items journal their
// disconnection and deletion.
class CJournalItemFactory : public ISkinCollectionItemFactory {
 public:
  class CItem : public DataModel::ICollectionItem {
   public:
    CItem(std::vector<std::string>& journal, std::string id) : journal_(journal), id_(std::move(id)) {}
    ~CItem() override { journal_.push_back("delete " + id_); }
    void Disconnect() override { journal_.push_back("disconnect " + id_); }
    Runtime::IDynamicObject* FindObject(char const*) const override { return nullptr; }

   private:
    std::vector<std::string>& journal_;
    std::string id_;
  };

  // With preCompiles false the item is still built but the pre-compilation reports failure, which
  // lets a test fail just that step.
  CJournalItemFactory(std::vector<std::string>& journal, bool preCompiles = true)
      : journal_(journal), preCompiles_(preCompiles) {}
  // The items are reset by hand because members are destroyed after the destructor's body;
  // otherwise their "delete" entries would follow "factory deleted".
  ~CJournalItemFactory() override {
    for (auto& item : items_) item.reset();
    journal_.push_back("factory deleted");
  }
  int GetCount() const override { return static_cast<int>(items_.size()); }
  void BeforeChangeItems() override { journal_.push_back("before"); }
  // Makes room before any item is built, as Build stores into an existing slot. Shrinking waits
  // for EndBuildItems, so the slots are still there while items are being removed.
  void BeginBuildItems(int delta) override {
    if (delta > 0) items_.resize(items_.size() + delta);
  }
  bool BuildItem(int index, char const* id, Containers::IConstNamedAttributes const& variables) override {
    return Build(index, id, variables, "build");
  }
  bool PreCompileItem(int index, char const* id,
                      Containers::IConstNamedAttributes const& variables) override {
    return Build(index, id, variables, "precompile") && preCompiles_;
  }
  // Passes ownership to the caller and leaves an empty slot behind. An index past the end gives
  // null.
  DataModel::ICollectionItem* RemoveItem(int index) override {
    return index < GetCount() ? items_[index].release() : nullptr;
  }
  DataModel::ICollectionItem* Item(int index) override { return items_[index].get(); }
  // The delta is negative here, so adding it to the size shortens the list: 2 items and a delta of
  // -1 leave 1.
  void EndBuildItems(int delta) override {
    if (delta < 0) items_.resize(items_.size() + delta);
  }
  void EndChangeItems(bool update) override { journal_.push_back(update ? "end update" : "end"); }
  ISkinModel* GetRootModel() override { return nullptr; }

 private:
  bool Build(int index, char const* id, Containers::IConstNamedAttributes const& variables,
             char const* what) {
    // An entry such as "build 1 c[1] c[1] 1" holds the step, the index, the id and then the
    // variables v_id and v_index. Their prefix is the item name "v" that the test gives its
    // collection.
    journal_.push_back(std::string(what) + " " + std::to_string(index) + " " + id + " " +
                       variables.GetAttribute("v_id") + " " + variables.GetAttribute("v_index"));
    items_[index] = std::make_unique<CItem>(journal_, id);
    return true;
  }

  std::vector<std::string>& journal_;
  bool preCompiles_;
  std::vector<std::unique_ptr<DataModel::ICollectionItem>> items_;
};

// Succeeds on every run, so a failed build in the test cannot come from this command; the count
// tells whether it ran.
struct CCountingCommand : Core::TIReturnCommand<bool> {
  explicit CCountingCommand(int& count) : count_(count) {}
  bool Execute() override { return ++count_ > 0; }
  int& count_;
};

// Opens the inherited _SetCount to the tests, which need to change the count from outside.
class CTestCollection : public CSkinCollectionBase {
 public:
  using CSkinCollectionBase::CSkinCollectionBase;
  void SetCount(int count) { _SetCount(count); }
};

// The end of the model pre-compiles every collection (one prototype item, dropped once the
// scripts are compiled), then gives each its count, unless an earlier step failed.
TEST(SkinModelFactory, CollectionsArePreCompiledThenCounted) {
  for (bool preCompiles : {true, false}) {
    std::vector<std::string> journal;
    {
      CFactoryFixture x;
      CTestCollection c("c");
      c.SetItemName("v");
      // The order matters: the collection is queued for pre-compilation and made current, and then
      // EndCollection hands the item factory to the current collection and clears it.
      x.factory.AddCollectionToPreCompile(c);
      x.factory.SetCurrentCollection(&c);
      EXPECT_EQ(x.factory.GetCurrentCollection(), &c);
      EXPECT_TRUE(x.factory.EndCollection(new CJournalItemFactory(journal, preCompiles)));
      EXPECT_EQ(x.factory.GetCurrentCollection(), nullptr);
      // Runs in the count step of the build, which is skipped when pre-compilation fails; the
      // count then stays at 0.
      x.factory.AddCountCommand(*new Core::Testing::CFunctionCommand([&c] { c.SetCount(2); }));
      int linked = 0;
      x.factory.AddLinkCommand(*new CCountingCommand(linked));
      EXPECT_EQ(x.factory.BuildFromString("<MODEL/>", false), preCompiles);
      EXPECT_EQ(linked, 1);  // links run after a failed step too
      if (preCompiles) {
        // The prototype has the id "c[]" and the index variable -1, which tells it from real
        // items, though it sits in slot 0. It is disconnected and then removed in a change of its
        // own, before the count of 2 builds the items c[0] and c[1].
        EXPECT_THAT(journal, ElementsAre("before", "precompile 0 c[] c[] -1", "end", "disconnect c[]",
                                         "before", "delete c[]", "end update", "before",
                                         "build 0 c[0] c[0] 0", "build 1 c[1] c[1] 1", "end update"));
        EXPECT_EQ(c.GetCount(), 2);
        ASSERT_NE(c.Item(1), nullptr);
        // An index equal to the count gives null.
        EXPECT_EQ(c.Item(2), nullptr);
        journal.clear();
        // Going from 2 to 1 removes the last item: it is disconnected before it is deleted, and
        // the item that stays is not touched.
        c.SetCount(1);
        EXPECT_THAT(journal, ElementsAre("before", "disconnect c[1]", "delete c[1]", "end update"));
      } else {
        EXPECT_EQ(c.GetCount(), 0);
        EXPECT_EQ(c.Item(0), nullptr);
      }
      journal.clear();
    }
    // The collection owned the item factory and deleted it when the block ended.
    EXPECT_EQ(journal.back(), "factory deleted");
  }
  // An end without a pending collection deletes the item factory it is given.
  std::vector<std::string> journal;
  CFactoryFixture x;
  CTestCollection c("c");
  x.factory.SetCurrentCollection(&c);
  x.factory.SetCurrentForEachCollection(&c);  // clears the pending collection
  EXPECT_TRUE(x.factory.EndCollection(new CJournalItemFactory(journal)));
  EXPECT_THAT(journal, ElementsAre("factory deleted"));
  // A null item factory is accepted here, and the current for-each collection is cleared all the
  // same.
  EXPECT_TRUE(x.factory.EndForEach(nullptr));
  EXPECT_EQ(x.factory.GetCurrentForEachCollection(), nullptr);
}

// The parser empties its variables after every parse; the factory keeps those set before it was
// built and gives them to every pass.
TEST(SkinModelFactory, TheParsersVariablesServeEveryPass) {
  // Put together by hand instead of through the fixture, because the variable has to be in the
  // parser before the factory is constructed.
  Testing::CModelFixture f;
  CSkinParser parser(f.log);
  parser.SetVariable("v", "g");
  CSkinModelFactory factory(f.log, parser, f.model, nullptr);
  EXPECT_STREQ(factory.GetBuildTimeVariables().GetAttribute("v"), "g");
  // The second text is the real check: "$v$.b" becomes "g.b" only if the variable is still
  // supplied after the first parse has emptied the parser's own.
  for (char const* model : {"<MODEL><PARAM_LINK from=\"$v$.a\" to=\"t\"/></MODEL>",
                            "<MODEL><PARAM_LINK from=\"$v$.b\" to=\"t\"/></MODEL>"})
    EXPECT_TRUE(factory.PreProcessString(model));
  EXPECT_TRUE(f.model.GetModelExposure().IsObjectExpected("g.b"));
}

// Scripts loaded as text are numbered per file, from 1, until the factory's reset.
TEST(SkinModelFactory, InlineScriptsAreNumberedPerFile) {
  CFactoryFixture x;
  EXPECT_EQ(x.factory.NextInlineScriptNumber("a.xml"), 1);
  EXPECT_EQ(x.factory.NextInlineScriptNumber("a.xml"), 2);
  EXPECT_EQ(x.factory.NextInlineScriptNumber("b.xml"), 1);
  // Clears the counters, so a.xml starts at 1 again although it had reached 2.
  x.factory.Reset();
  EXPECT_EQ(x.factory.NextInlineScriptNumber("a.xml"), 1);
}

}  // namespace
}  // namespace Omber::AppEngine
