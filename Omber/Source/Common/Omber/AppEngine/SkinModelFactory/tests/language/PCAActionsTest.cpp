// The principal-component actions over preset files: analysis, its stored value, synthesis and
// projection.
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/ModelActions/PCAActions.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinModelFactory/tests/language/ModelActionsTestSupport.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Omber::AppEngine::ModelActions {
namespace {

using DataModel::Objects::CCaptureParam;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Three parameters over 0 to 1 (p1's default 0.5), the map's x and y, the analysis property and
// the objects the analysis reports into; presets written into a temporary folder.
struct CFixture {
  // Being the first member, the folder is destroyed last, so the preset files outlive everything
  // in the fixture that was built from them.
  System::Testing::CTempFolder folder;
  // Tests keep their connected actions in locals declared after the fixture, so an action goes
  // away before the model and the objects it was connected to.
  Testing::CFakeModel model;
  CCaptureParam params[3];
  CCaptureParam x, y, accuracy, closest;
  DataModel::Objects::CCaptureCustomProperty property;
  DataModel::Objects::CCaptureString text;
  // The first list names the strings of an item and the second its parameters, read back below as
  // String("name") and Param("x").
  Testing::CFakeCollection results{{"name"}, {"x", "y"}};
  Testing::CFakeCollection files{{"path"}};

  CFixture() {
    // The parameters are members and not copies, so these limits hold for the same objects that
    // are published to the model below.
    for (CCaptureParam* param : {&params[0], &params[1], &params[2], &x, &y, &accuracy, &closest})
      param->GetWritableInfo().SetMax(1.0);
    // The loop has just set this maximum to 1, so the line must stay after it.
    closest.GetWritableInfo().SetMax(100.0);
    // A default other than 0 lets a test tell a missing attribute, which gives 0.5, from one that
    // was read as 0.
    params[1].GetWritableInfo().SetDefault(0.5);
    // The property starts out with an empty value, so an analysis found in it later was put there
    // by an action.
    property.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    char const* const ids[] = {"p0", "p1", "p2"};
    for (int i = 0; i < 3; ++i) model.Add(ids[i], Testing::PublishParam(params[i]));
    model.Add("x", Testing::PublishParam(x));
    model.Add("y", Testing::PublishParam(y));
    model.Add("accuracy", Testing::PublishParam(accuracy));
    model.Add("closest", Testing::PublishParam(closest));
    model.Add("pca",
              Testing::Publish<DataModel::ICaptureCustomProperty, DataModel::IConstCaptureCustomProperty>(
                  property));
    model.Add("text", Testing::PublishString(text));
    model.AddCollection("results", results);
    model.AddCollection("files", files);
  }
  // The attributes go into the root element as they stand, and each file also gets a child whose v
  // is 0.25, reached by the path "inner/v". The stream is a temporary, so the file is closed and
  // complete when the statement ends.
  void Preset(std::string const& name, std::string const& attributes) {
    std::ofstream(folder / name) << "<preset " << attributes << "><inner v=\"0.25\"/></preset>";
  }
  template <class TAction>
  std::unique_ptr<TAction> Connected(std::vector<std::pair<char const*, std::string>> const& settings) {
    // The attributes are gone when this function returns, while the action lives on with the
    // caller.
    Containers::CNamedAttributes attributes;
    for (auto const& [name, value] : settings) attributes.SetAttribute(name, value.c_str());
    auto action = std::make_unique<TAction>(attributes);
    // An ASSERT macro returns without a value and would not compile in a function that returns
    // one, so a failed connection is recorded here and the action is handed out all the same.
    EXPECT_TRUE(action->Connect(model));
    return action;
  }
  // Both lists are split at semicolons and paired by position: with the defaults, attribute a
  // feeds p0, b feeds p1 and c feeds p2. A test can pass lists of different lengths to break that
  // pairing.
  std::unique_ptr<CPCAnalyzeAction> Analyzer(std::string const& paths = "a;b;c",
                                             std::string const& ids = "p0;p1;p2") {
    return Connected<CPCAnalyzeAction>({{"property_id", "pca"},
                                        {"param_ids", ids},
                                        {"param_paths", paths},
                                        {"root_path", folder.Path()},
                                        {"wildcards", "*.preset"},
                                        {"results_string_id", "text"},
                                        {"results_collection_id", "results"},
                                        {"accuracy_param_id", "accuracy"}});
  }
  // The pointer leads into the value held by the property and is not the caller's to delete.
  // Running an analysis stores another value, so call this again after each Execute and do not
  // keep the result.
  CPCADataPropertyValue const* Analysis() {
    return static_cast<CPCADataPropertyValue const*>(
        property.GetValue().CastTo(Runtime::TTypeInfo<CPCADataPropertyValue>::id));
  }
};

// Two presets always lie on one line, so the first component alone tells them apart: x is 0 for
// one and 1 for the other, and y is 0 for both. Which preset gets the 0 depends on the sign of the
// component, which is arbitrary, so the checks accept either.
TEST(PCAActions, AnalysisReportsEachFilesPlaceWithTwentyDecimals) {
  CFixture f;
  f.Preset("a.preset", "a=\"0\" b=\"0\" c=\"0.5\"");
  f.Preset("b.preset", "a=\"1\" b=\"1\" c=\"0.5\"");
  // This file would add a third row with values far outside the range, but its name does not match
  // "*.preset".
  f.Preset("notes.txt", "a=\"7\" b=\"7\" c=\"7\"");
  auto const action = f.Analyzer();
  action->Execute();
  // One digit, a point and twenty zeros, 22 characters in all; the doubled backslash keeps the
  // point literal in the expression.
  std::string const number = "[01]\\.0{20}";
  EXPECT_THAT(f.text.GetValue(), MatchesRegex("a;" + number + ";0\\.0{20}\nb;" + number + ";0\\.0{20}\n"));
  EXPECT_NE(std::string(f.text.GetValue()).substr(2, 22), std::string(f.text.GetValue()).substr(26, 22));
  ASSERT_EQ(f.results.GetCount(), 2);
  EXPECT_EQ(f.results.At(0).String("name"), "a");
  // The sum is 1 whichever of the two files is at 0, and both numbers are exact, so no tolerance
  // is needed.
  EXPECT_EQ(f.results.At(0).Param("x") + f.results.At(1).Param("x"), 1.0);
  // Two coordinates describe points on a line without loss, so the accuracy reaches 1.
  EXPECT_EQ(f.accuracy.GetValue(), 1.0);
  ASSERT_NE(f.Analysis(), nullptr);
  // The matrix has a row for each analysed file and a column for each parameter.
  EXPECT_EQ(f.Analysis()->GetAnalyzer().GetValues().rows(), 2);
}

TEST(PCAActions, ValuesAreReadAsPositionsWithDefaultsForWhatIsMissing) {
  CFixture f;
  // A nested attribute, a missing one (p1's default), text that is no number (0), leading blanks.
  f.Preset("a.preset", "a=\"  0.75\" c=\"abc\"");
  // Here b is present, so its 0.25 is used and not p1's default of 0.5.
  f.Preset("b.preset", "a=\"0.125\" b=\"0.25\" c=\"1\"");
  // The third path leads to the child element, so p2 is read from its v and is 0.25 in both files,
  // whatever their c says.
  auto const action = f.Analyzer("a;b;inner/v");
  action->Execute();
  ASSERT_NE(f.Analysis(), nullptr);
  // This reference points into the stored analysis and is used only up to the next Execute, which
  // stores another one.
  Eigen::MatrixXd const& values = f.Analysis()->GetAnalyzer().GetValues();
  ASSERT_EQ(values.rows(), 2);
  // The parameters run from 0 to 1, so a position equals the number in the file. The expected
  // values are sums of powers of two and can be compared exactly.
  EXPECT_EQ(values(0, 0), 0.75);
  EXPECT_EQ(values(0, 1), 0.5);
  EXPECT_EQ(values(0, 2), 0.25);
  EXPECT_EQ(values(1, 1), 0.25);
  // A list of paths that does not match the parameters analyses nothing.
  auto const mismatched = f.Analyzer("a;b");
  // Connecting succeeded with two paths for three parameters; the mismatch shows at this point.
  // The run does not leave the earlier two-row result standing: it stores an analysis without rows
  // and empties both the collection and the text.
  mismatched->Execute();
  EXPECT_EQ(f.Analysis()->GetAnalyzer().GetValues().rows(), 0);
  EXPECT_EQ(f.results.GetCount(), 0);
  EXPECT_STREQ(f.text.GetValue(), "");
}

TEST(PCAActions, AFilesCollectionShrinksToTheAnalysedFiles) {
  CFixture f;
  f.Preset("a.preset", "a=\"0\" b=\"0\" c=\"0\"");
  f.Preset("b.preset", "a=\"1\" b=\"1\" c=\"1\"");
  // The entries are deliberately not in alphabetical order, and the one in the middle names no
  // file, so that closing the gap and keeping the order can both be seen.
  f.files.SetCount(3);
  f.files.At(0).StringObject("path").SetValue("b.preset");
  f.files.At(1).StringObject("path").SetValue("missing.preset");
  f.files.At(2).StringObject("path").SetValue((f.folder / "a.preset").c_str());
  // The relative entry b.preset is looked for under each root in turn and found in the second. No
  // results collection or accuracy parameter is named, and the action still connects.
  auto const action = f.Connected<CPCAnalyzeAction>({{"property_id", "pca"},
                                                     {"param_ids", "p0;p1;p2"},
                                                     {"param_paths", "a;b;c"},
                                                     {"root_path", "/nonexistent;" + f.folder.Path()},
                                                     {"io_files_collection_id", "files"},
                                                     {"results_string_id", "text"}});
  action->Execute();
  // The missing entry is dropped and the one behind it moves up from index 2 to 1. Each path keeps
  // the form it was given in, relative or absolute.
  ASSERT_EQ(f.files.GetCount(), 2);
  EXPECT_EQ(f.files.At(0).String("path"), "b.preset");
  EXPECT_EQ(f.files.At(1).String("path"), f.folder / "a.preset");
  // The text follows the order of the collection, b before a, and not the order of the names.
  EXPECT_THAT(f.text.GetValue(), MatchesRegex("b;.*\na;.*\n"));
}

TEST(PCAActions, TheStoredValueRoundTripsAndBadStoredFormsChangeNothing) {
  CFixture f;
  f.Preset("a.preset", "a=\"0\" b=\"0.25\" c=\"0.5\"");
  f.Preset("b.preset", "a=\"1\" b=\"0.5\" c=\"0\"");
  f.Preset("c.preset", "a=\"0.5\" b=\"1\" c=\"1\"");
  // The action is a temporary and is destroyed at the end of this statement; its result lives on
  // in the property.
  f.Analyzer()->Execute();
  ASSERT_NE(f.Analysis(), nullptr);
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(f.Analysis()->SerializeTo(stored));
  CPCADataPropertyValue restored;
  ASSERT_TRUE(restored.DeSerializeFrom(stored));
  EXPECT_TRUE(restored.Equals(*f.Analysis()));
  // The analysis comes back ready for use: the synthesizer below works without a new run over the
  // files.
  EXPECT_TRUE(restored.GetAnalyzer().HasAnalysis());
  // The synthesis writes one number for each analysed parameter, so the row needs three elements
  // here.
  double row[3] = {0.0, 0.0, 0.0};
  EXPECT_GE(restored.GetSynthesizer().Synthesize2D(0.5, 0.5, row), 0);
  // The registered factory rebuilds a stored value by its type id.
  void* built = Runtime::Utils::BuildObjectWithType(
      restored.GetType(), Runtime::TTypeInfo<DataModel::Objects::IDynamicPropertyValue>::id);
  // The object was requested as an IDynamicPropertyValue, so that is the type the untyped pointer
  // must be cast back to.
  ASSERT_NE(built, nullptr);
  // The caller owns the built object, and it has to be deleted through its interface, since
  // deleting a void pointer is undefined.
  delete static_cast<DataModel::Objects::IDynamicPropertyValue*>(built);

  // The columns are stored as variables_count and the rows as values_count; bytes is the length of
  // the block of doubles that goes with them.
  struct CCase {
    long long columns;
    long long rows;
    std::size_t bytes;
    bool read;
  };
  // Three by three doubles need 72 bytes, and the second case offers 64. In the last case 2^31
  // times 2^31 times 8 is 2^65, which wraps around in 64 bits, so a size check made after
  // multiplying could be passed by an empty block.
  CCase const cases[] = {
      {3, 0, 0, true},                   // an empty analysis
      {3, 3, 3 * 3 * 8 - 8, false},      // too short a block
      {-1, 3, 0, false},                 // negative
      {1LL << 31, 1, 0, false},          // too large
      {1LL << 31, 1LL << 31, 0, false},  // whose size would overflow
  };
  for (CCase const& c : cases) {
    // Every case starts from a copy that holds a full analysis, so a refused read can be compared
    // with the original.
    CPCADataPropertyValue value(restored);
    Serialization::CMemDataObject stream;
    stream.WriteAttribute("variables_count", c.columns);
    stream.WriteAttribute("values_count", c.rows);
    std::vector<unsigned char> block(c.bytes, 0);
    stream.WriteAttribute("binary_data", block.data(), static_cast<unsigned long>(block.size()));
    EXPECT_EQ(value.DeSerializeFrom(stream), c.read) << c.columns << "x" << c.rows;
    // Reading an empty analysis succeeds and replaces the old one, while a refused read must leave
    // the old one whole.
    if (c.read) {
      EXPECT_EQ(value.GetAnalyzer().GetValues().rows(), 0);
      EXPECT_FALSE(value.GetAnalyzer().HasAnalysis());
    } else {
      EXPECT_TRUE(value.Equals(restored));
    }
  }
}

TEST(PCAActions, SynthesisSnapsPositionsAndGroupsGesturesOnItsOutputs) {
  CFixture f;
  // A rectangle of presets: p0 spans 1e-12 to 1, p1 0.25 to 0.75 around its default 0.5, so that the
  // map's corners are the presets themselves.
  f.Preset("a.preset", "a=\"1e-12\" b=\"0.25\"");
  f.Preset("b.preset", "a=\"1\" b=\"0.25\"");
  f.Preset("c.preset", "a=\"1e-12\" b=\"0.75\"");
  f.Preset("d.preset", "a=\"1\" b=\"0.75\"");
  // Only two parameters take part, so p2 is neither analysed nor an output of the synthesis.
  f.Analyzer("a;b", "p0;p1")->Execute();
  auto const synthesis = f.Connected<CPCSynthesizeAction>({{"property_id", "pca"},
                                                           {"x_param_id", "x"},
                                                           {"y_param_id", "y"},
                                                           {"param_ids", "p0;p1"},
                                                           {"closest_item_param_id", "closest"}});
  std::vector<std::string> journal;
  Core::Testing::CFunctionCommand begin([&] { journal.emplace_back("begin"); });
  Core::Testing::CFunctionCommand end([&] { journal.emplace_back("end"); });
  // The listeners sit on p2 as well, though it is no output: two begins in the journal, and not
  // three, show that it is left alone.
  for (CCaptureParam& param : f.params) {
    param.GetBeginCaptureEvent().AddListener(begin);
    param.GetEndCaptureEvent().AddListener(end);
  }
  // Which corner of the map belongs to which preset depends on the signs of the components, so the
  // values are collected from all four and compared sorted.
  std::vector<double> p0s;
  for (double px : {0.0, 1.0})
    for (double py : {0.0, 1.0}) {
      f.x.SetValue(px);
      f.y.SetValue(py);
      synthesis->Execute();
      p0s.push_back(f.params[0].GetValue());
    }
  // The corner at 1e-12 is set to position 0 exactly.
  std::sort(p0s.begin(), p0s.end());
  // ElementsAre compares exactly, so a value left at 1e-12 would fail against 0.0.
  EXPECT_THAT(p0s, ElementsAre(0.0, 0.0, 1.0, 1.0));
  f.x.SetValue(0.5);
  f.y.SetValue(0.5);
  // The four corner runs have already filled the journal.
  journal.clear();
  synthesis->Execute();
  // Alone, a synthesis is a gesture of its own on every output.
  EXPECT_THAT(journal, ElementsAre("begin", "begin", "end", "end"));
  // The middle of the map is the mean of the presets: (0.25 + 0.75) / 2 = 0.5 for p1.
  EXPECT_EQ(f.params[1].GetValue(), 0.5);
  EXPECT_GE(f.closest.GetValue(), 0.0);
  // A gesture on x and y, in either order, is one gesture on every output.
  journal.clear();
  f.x.BeginCapture();
  f.y.BeginCapture();
  // Three syntheses run while the gesture is open, and none of them may add a begin or an end of
  // its own.
  for (double position : {0.0, 0.25, 1.0}) {
    f.x.SetValue(position);
    synthesis->Execute();
  }
  // y is still held, so the outputs stay in their gesture until it is let go too.
  f.x.EndCapture();
  EXPECT_THAT(journal, ElementsAre("begin", "begin"));
  f.y.EndCapture();
  EXPECT_THAT(journal, ElementsAre("begin", "begin", "end", "end"));
  // Projecting the outputs' values gives the point back.
  auto const projection = f.Connected<CPCProjectAction>(
      {{"property_id", "pca"}, {"x_param_id", "x"}, {"y_param_id", "y"}, {"param_ids", "p0;p1"}});
  // The last synthesis ran at x = 1 and y = 0.5, and the outputs still hold its result.
  double const x = f.x.GetValue();
  double const y = f.y.GetValue();
  // This takes x away from 1; the projection has to find it again from p0 and p1 alone.
  f.x.SetValue(0.5);
  f.y.SetValue(0.5);
  projection->Execute();
  // The way to the outputs and back goes through rounded arithmetic, so a small tolerance is
  // allowed.
  EXPECT_NEAR(f.x.GetValue(), x, 1e-9);
  EXPECT_NEAR(f.y.GetValue(), y, 1e-9);
  synthesis->Disconnect();
  // The commands are locals declared after the fixture and are destroyed before its parameters,
  // which must not keep them as listeners.
  for (CCaptureParam& param : f.params) {
    param.GetBeginCaptureEvent().RemoveListener(begin);
    param.GetEndCaptureEvent().RemoveListener(end);
  }
}

TEST(PCAActions, ActionsWithoutTheirObjectsFailToConnectAndDoNothing) {
  CFixture f;
  CoreUtilities::CMemMessageLog log;
  Containers::CNamedAttributes attributes;
  // The id exists in the model but names a string, which gives the wrong-type message. "nope"
  // names nothing, and the y parameter is not set at all, so its message starts with an empty id.
  attributes.SetAttribute("property_id", "text");
  attributes.SetAttribute("x_param_id", "nope");
  CPCSynthesizeAction synthesis(attributes);
  synthesis.SetMessageLog(&log);
  EXPECT_FALSE(synthesis.Connect(f.model));
  // Running an action that failed to connect must be harmless.
  synthesis.Execute();
  std::vector<std::string> errors;
  for (auto const& message : log.GetMessages()) errors.emplace_back(message.text.GetChar());
  // All three lookups are reported, property, x and y in that order, so the first failure does not
  // end the connecting.
  EXPECT_THAT(errors, ElementsAre("text: Unknown property identifier (wrong object type).",
                                  "nope: Unknown identifier (object does not exist).",
                                  ": Unknown identifier (object does not exist)."));
  CPCAnalyzeAction analysis(attributes);
  EXPECT_FALSE(analysis.Connect(f.model));
  analysis.Execute();
  EXPECT_STREQ(f.text.GetValue(), "");
}

TEST(PCAActions, StockActionsOfAModelRunBeforeAndAfterTheirAnalysis) {
  System::Testing::CTempFolder folder;
  // Naming std::tuple in the first element fixes the type of the list, and the other elements are
  // converted to it. The four files are the corners of a rectangle.
  for (auto const& [name, a, b] :
       {std::tuple{"a", "0", "0.25"}, {"b", "1", "0.25"}, {"c", "0", "0.75"}, {"d", "1", "0.75"}})
    std::ofstream(folder / (std::string(name) + ".preset")) << "<p a=\"" << a << "\" b=\"" << b << "\"/>";
  Testing::CModelFixture f;
  CSkinParser parser(f.log);
  // The model's actions read files only inside its folders.
  parser.AddAllowedFolder(folder.Path().c_str());
  CSkinModelFactory factory(f.log, parser, f.model, nullptr);
  std::string const model =
      "<MODEL><PROPERTY id=\"pca\"/><PARAM id=\"p0\" max=\"1\"/><PARAM id=\"p1\" max=\"1\"/>"
      "<PARAM id=\"x\" max=\"1\"/><PARAM id=\"y\" max=\"1\"/><STRING id=\"text\"/>"
      "<ACTION type=\"PCAnalyze\" id=\"analyze\" property_id=\"pca\" param_ids=\"p0;p1\" param_paths=\"a;b\" "
      "root_path=\"" +
      folder.Path() +
      "\" results_string_id=\"text\"/>"
      "<ACTION type=\"PCSynthesize\" id=\"synthesize\" property_id=\"pca\" x_param_id=\"x\" y_param_id=\"y\" "
      "param_ids=\"p0;p1\"/>"
      "<ACTION type=\"PCProject\" id=\"project\" property_id=\"pca\" x_param_id=\"x\" y_param_id=\"y\" "
      "param_ids=\"p0;p1\"/></MODEL>";
  // Building connects nothing by hand: the actions find their objects by the ids in the markup, as
  // they do in the fake model.
  ASSERT_TRUE(factory.BuildFromString(model.c_str(), false))
      << ::testing::PrintToString(f.log.GetMessages().size());
  auto* const analyze = f.Find<DataModel::Objects::IConstAction>("analyze");
  auto* const synthesize = f.Find<DataModel::Objects::IConstAction>("synthesize");
  auto* const project = f.Find<DataModel::Objects::IConstAction>("project");
  ASSERT_TRUE(analyze != nullptr && synthesize != nullptr && project != nullptr);
  // Before any analysis the property holds none: the map actions do nothing.
  synthesize->Execute();
  project->Execute();
  // The analysis runs on the same connected actions, so the map actions pick up the new value
  // without being connected again.
  analyze->Execute();
  auto* const text = f.Find<DataModel::IConstCaptureString>("text");
  ASSERT_NE(text, nullptr);
  // One line for each of the four files, with one-letter names. Presets at the corners of a
  // rectangle land on the corners of the map, so every coordinate is exactly 0 or 1.
  EXPECT_THAT(text->GetValue(), MatchesRegex("(.;[01]\\.0{20};[01]\\.0{20}\n){4}"));
  auto* const x = f.Find<DataModel::ICaptureParam>("x");
  auto* const y = f.Find<DataModel::ICaptureParam>("y");
  auto* const p0 = f.Find<DataModel::ICaptureParam>("p0");
  ASSERT_TRUE(x != nullptr && y != nullptr && p0 != nullptr);
  x->SetValue(1.0);
  y->SetValue(1.0);
  synthesize->Execute();
  double const synthesized = p0->GetValue();
  // The corner (1, 1) is one of the presets, but which one depends on the signs of the components,
  // so p0 may be at either end.
  EXPECT_TRUE(synthesized == 0.0 || synthesized == 1.0) << synthesized;
  // Moving the point does not run the synthesis, so the outputs still describe (1, 1), and the
  // projection must lead back there.
  x->SetValue(0.5);
  y->SetValue(0.5);
  project->Execute();
  EXPECT_NEAR(x->GetValue(), 1.0, 1e-9);
  EXPECT_NEAR(y->GetValue(), 1.0, 1e-9);
  // The parser and the factory are declared after the fixture and go out of scope before it, so
  // the model is taken down while both still exist.
  f.model.Disconnect();
  f.model.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine::ModelActions
