// COLLECTION and FOREACH through whole model builds: items are sub-models built from the
// element's body with their own variables, published in the model while they live.
#include <Omber/AppEngine/SkinModel/tests/support/ProbeCustomAction.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollection.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/System/tests/support/AllocationCounter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::IMessageLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Testing::Messages;

struct CFixture {
  Testing::CModelFixture f;
  CSkinParser parser{f.log};
  CSkinModelFactory factory{f.log, parser, f.model, nullptr};
  ~CFixture() {
    f.model.Disconnect();
    f.model.Destroy();
  }
  bool Build(std::string const& content) {
    return factory.BuildFromString(("<MODEL>" + content + "</MODEL>").c_str(), false);
  }
  std::vector<std::string> Errors() const { return Messages(f.log, IMessageLog::kError); }
  std::vector<std::string> Warnings() const { return Messages(f.log, IMessageLog::kWarning); }
  bool Has(std::string const& id) { return f.model.GetObjects().FindObject(id.c_str()) != nullptr; }
  // The count a nested collection of an item published, or -1 when there is none.
  double ItemCount(std::string const& id) {
    auto* const count = f.Find<DataModel::IConstCaptureParam>((id + ".count").c_str());
    return count != nullptr ? count->GetValue() : -1.0;
  }
};

// Each item holds a collection of its own whose count is the item's index: "<item id>.sub.count"
// reads the index the item was built with.
constexpr char const* kVoices =
    "<COLLECTION id=\"voices\" count=\"12\" min_count=\"2\" max_count=\"8\" item_name=\"v\">"
    "<COLLECTION id=\"$v_id$.sub\" count=\"$v_index$\"/></COLLECTION>";

TEST(ModelCollections, ItemsAreBuiltFromTheBodyWithTheirOwnVariablesWithinTheCountsBounds) {
  CFixture x;
  ASSERT_TRUE(x.Build(kVoices)) << ::testing::PrintToString(x.Errors());
  EXPECT_THAT(x.Errors(), IsEmpty());
  auto* const count = x.f.Find<DataModel::ICaptureParam>("voices.count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->GetValue(), 8.0);
  EXPECT_EQ(count->GetInfo().GetMin(), 2.0);
  EXPECT_EQ(count->GetInfo().GetMax(), 8.0);
  EXPECT_EQ(count->GetInfo().GetDefault(), 8.0);
  // The count is restored before what its items hold.
  ASSERT_NE(count->GetInfo().GetMetadata(), nullptr);
  char const* const constParam = Runtime::TTypeInfo<DataModel::IConstCaptureParam>::id;
  void* const priority =
      count->GetInfo().GetMetadata()->BuildObjectWithType("persistence_priority", constParam, nullptr);
  ASSERT_NE(priority, nullptr);
  EXPECT_EQ(static_cast<DataModel::IConstCaptureParam*>(priority)->GetValue(), 1.0);
  count->GetInfo().GetMetadata()->DestroyObjectWithType(priority, constParam);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(x.ItemCount("voices[" + std::to_string(i) + "].sub"), i);
  // The prototype built to compile scripts is gone; no item beyond the count.
  EXPECT_FALSE(x.Has("voices[].sub"));
  EXPECT_FALSE(x.Has("voices[8].sub"));
  auto* const voices = x.f.Find<DataModel::ICollection>("voices");
  ASSERT_NE(voices, nullptr);
  ASSERT_NE(voices->Item(7), nullptr);
  EXPECT_NE(voices->Item(7)->FindObject("sub"), nullptr);
  EXPECT_EQ(voices->Item(8), nullptr);

  // Shrinking: the listeners hear the new count while every item still exists; the leaving items
  // and their objects are gone afterwards, the others stay.
  std::vector<std::string> journal;
  struct CWillChange : Core::TIArgCommand<int> {
    CFixture& x;
    std::vector<std::string>& journal;
    CWillChange(CFixture& x, std::vector<std::string>& journal) : x(x), journal(journal) {}
    void Execute(int next) override {
      journal.push_back("will change to " + std::to_string(next) +
                        (x.Has("voices[7].sub") ? ", 7 alive" : ""));
    }
  } willChange(x, journal);
  Core::Testing::CFunctionCommand changed(
      [&] { journal.push_back(std::string("changed") + (x.Has("voices[7].sub") ? ", 7 alive" : "")); });
  voices->GetCountWillChangeEvent().AddListener(willChange);
  voices->GetCountChangedEvent().AddListener(changed);
  count->SetValue(3.0);
  voices->SetCount(3);  // the same count again: nothing happens
  EXPECT_THAT(journal, ElementsAre("will change to 3, 7 alive", "changed"));
  EXPECT_EQ(count->GetValue(), 3.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(x.ItemCount("voices[" + std::to_string(i) + "].sub"), i);
  for (int i = 3; i < 8; ++i) EXPECT_FALSE(x.Has("voices[" + std::to_string(i) + "].sub.count")) << i;
  // Growing again builds fresh items with their own indexes.
  voices->SetCount(5);
  EXPECT_EQ(x.ItemCount("voices[4].sub"), 4.0);
  voices->GetCountWillChangeEvent().RemoveListener(willChange);
  voices->GetCountChangedEvent().RemoveListener(changed);
}

TEST(ModelCollections, ItemParametersFollowTheCount) {
  for (bool prePass : {false, true}) {
    CFixture x;
    ASSERT_TRUE(x.factory.BuildFromString(
        "<MODEL><COLLECTION id=\"voices\" count=\"12\" min_count=\"2\" max_count=\"8\" item_name=\"v\" "
        "exposed=\"true\">"
        "<PARAM id=\"$v_id$.level\" min=\"0\" max=\"100\" default=\"$v_index$\" exposed=\"true\"/>"
        "</COLLECTION></MODEL>",
        prePass))
        << ::testing::PrintToString(x.Errors());
    auto* const count = x.f.Find<DataModel::ICaptureParam>("voices.count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetValue(), 8.0);
    for (int i = 0; i < 8; ++i) {
      auto* const level =
          x.f.Find<DataModel::IConstCaptureParam>(("voices[" + std::to_string(i) + "].level").c_str());
      ASSERT_NE(level, nullptr) << i;
      EXPECT_EQ(level->GetValue(), i);
    }
    EXPECT_FALSE(x.Has("voices[].level"));
    EXPECT_FALSE(x.Has("voices[8].level"));
    std::vector<std::string> journal;
    struct CWillChange : Core::TIArgCommand<int> {
      CFixture& x;
      std::vector<std::string>& journal;
      CWillChange(CFixture& x, std::vector<std::string>& journal) : x(x), journal(journal) {}
      void Execute(int next) override {
        journal.push_back(std::to_string(next) + (x.Has("voices[7].level") ? ", 7 alive" : ""));
      }
    } willChange(x, journal);
    auto* const voices = x.f.Find<DataModel::ICollection>("voices");
    ASSERT_NE(voices, nullptr);
    voices->GetCountWillChangeEvent().AddListener(willChange);
    count->SetValue(3.0);
    voices->GetCountWillChangeEvent().RemoveListener(willChange);
    EXPECT_THAT(journal, ElementsAre("3, 7 alive"));
    for (int i = 3; i < 8; ++i) EXPECT_FALSE(x.Has("voices[" + std::to_string(i) + "].level")) << i;
    EXPECT_TRUE(x.Has("voices[2].level"));
    EXPECT_THAT(x.Errors(), IsEmpty());
  }
}

TEST(ModelCollections, WithThePrePassItemsBuildWhatTheSkinRefersTo) {
  CFixture x;
  ASSERT_TRUE(
      x.factory.BuildFromString("<MODEL><COLLECTION id=\"voices\" count=\"3\" item_name=\"v\">"
                                "<COLLECTION id=\"$v_id$.sub\" count=\"$v_index$\" exposed=\"true\"/>"
                                "<COLLECTION id=\"$v_id$.unused\" count=\"$v_index$\"/>"
                                "</COLLECTION></MODEL>",
                                true))
      << ::testing::PrintToString(x.Errors());
  EXPECT_EQ(x.ItemCount("voices[2].sub"), 2.0);
  EXPECT_TRUE(x.Has("voices[2].unused"));
  EXPECT_FALSE(x.Has("voices[2].unused.count"));
  EXPECT_FALSE(x.Has("voices.count"));
}

TEST(ModelCollections, CountsAreBoundedByTheItemLimitWithOneWarning) {
  struct CCase {
    char const* element;
    int limit;
    int items;
    std::size_t warnings;
  };
  CCase const cases[] = {
      {"<COLLECTION id=\"c\" count=\"1000000\"><COLLECTION id=\"$item_id$.s\"/></COLLECTION>", 100, 100, 1},
      {"<COLLECTION id=\"c\" count=\"1\" min_count=\"2\"><COLLECTION id=\"$item_id$.s\"/></COLLECTION>", 100,
       2, 0},
      {"<COLLECTION id=\"c\"><COLLECTION id=\"$item_id$.s\"/></COLLECTION>", 100, 0, 0},
      {"<COLLECTION id=\"c\" count=\"-4\"><COLLECTION id=\"$item_id$.s\"/></COLLECTION>", 100, 0, 0},
      // The limit holds in the items too: each of the 3 items warns once (the prototype sets no count).
      {"<COLLECTION id=\"c\" count=\"3\"><COLLECTION id=\"$item_id$.s\" count=\"9\"/></COLLECTION>", 5, 3, 3},
  };
  for (CCase const& c : cases) {
    CFixture x;
    x.factory.SetCollectionItemLimit(c.limit);
    EXPECT_TRUE(x.Build(c.element)) << c.element;
    auto* const collection = x.f.Find<DataModel::ICollection>("c");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetCount(), c.items) << c.element;
    EXPECT_EQ(x.Has("c[" + std::to_string(c.items - 1) + "].s"), c.items > 0) << c.element;
    EXPECT_FALSE(x.Has("c[" + std::to_string(c.items) + "].s")) << c.element;
    EXPECT_EQ(x.Warnings().size(), c.warnings) << ::testing::PrintToString(x.Warnings());
    // A later write through the count parameter is bounded the same way.
    if (auto* const count = x.f.Find<DataModel::ICaptureParam>("c.count")) count->SetValue(5e6);
    EXPECT_EQ(collection->GetCount(), c.limit) << c.element;
  }
}

// Every collection of a model, those nested in items included, counts against one item budget;
// the first shortage is reported once, with the limit, the element and its place, and items given
// back are free again.
TEST(ModelCollections, AllTheCollectionsOfAModelShareOneItemBudget) {
  CFixture x;
  x.factory.SetCollectionItemBudget(std::make_shared<CSkinCollectionItemBudget>(30));
  ASSERT_TRUE(
      x.Build("<COLLECTION id=\"a\" count=\"4\" item_name=\"v\"><COLLECTION id=\"$v_id$.b\" "
              "count=\"10\"/></COLLECTION><COLLECTION id=\"late\" count=\"5\"/>"))
      << ::testing::PrintToString(x.Errors());
  auto count = [&](char const* id) {
    auto* const collection = x.f.Find<DataModel::IConstCollection>(id);
    return collection != nullptr ? collection->GetCount() : -1;
  };
  EXPECT_EQ(count("a"), 4);
  EXPECT_EQ(count("a[0].b"), 10);
  EXPECT_EQ(count("a[1].b"), 10);
  EXPECT_EQ(count("a[2].b"), 6);
  EXPECT_EQ(count("a[3].b"), 0);
  EXPECT_EQ(count("late"), 0);
  EXPECT_THAT(x.Warnings(),
              ElementsAre("COLLECTION \"a[2].b\": a count of 10 is above the limit of 30 items in "
                          "all the collections of the model, nested ones included; 6 items are "
                          "built (line 1)"));
  // Items removed give their share back.
  x.f.Find<DataModel::ICollection>("a")->SetCount(1);
  x.f.Find<DataModel::ICollection>("late")->SetCount(5);
  EXPECT_EQ(count("late"), 5);
}

TEST(ModelCollections, CountsAboveTheLimitsAreClampedWithTheElementAndItsPlace) {
  struct CCase {
    char const* content;
    int budget;
    char const* id;
    int items;
    char const* warning;
  };
  CCase const cases[] = {
      {"\n<COLLECTION id=\"c\" count=\"1000000\"/>", 0, "c", 4096,
       "COLLECTION \"c\": a count of 1000000 is above the limit of 4096 items; 4096 items are built (line "
       "2)"},
      {"<COLLECTION id=\"c\" count=\"5\"/>\n<FOREACH id=\"f\" collection_id=\"c\"/>", 7, "f", 2,
       "FOREACH \"f\": a count of 5 is above the limit of 7 items in all the collections of the model, "
       "nested "
       "ones included; 2 items are built (line 2)"},
  };
  for (CCase const& c : cases) {
    CFixture x;
    if (c.budget > 0)
      x.factory.SetCollectionItemBudget(std::make_shared<CSkinCollectionItemBudget>(c.budget));
    EXPECT_TRUE(x.Build(c.content)) << ::testing::PrintToString(x.Errors());
    auto* const collection = x.f.Find<DataModel::IConstCollection>(c.id);
    ASSERT_NE(collection, nullptr) << c.content;
    EXPECT_EQ(collection->GetCount(), c.items) << c.content;
    EXPECT_THAT(x.Warnings(), ElementsAre(c.warning));
  }
}

// The pre-pass keeps a copy of the element's attributes with its recording until the end tag; a
// document that ends inside the element drops it with the recording (LeakSanitizer shows it).
TEST(ModelCollections, ADocumentEndingInsideACollectionFailsWithItsReason) {
  for (char const* text :
       {"<MODEL><COLLECTION id=\"c\" exposed=\"true\">",
        "<MODEL><COLLECTION id=\"c\"/><FOREACH id=\"f\" collection_id=\"c\"><COLLECTION>"}) {
    for (bool const prePass : {true, false}) {
      CFixture x;
      EXPECT_FALSE(x.factory.BuildFromString(text, prePass)) << text;
      EXPECT_THAT(x.Errors(), ::testing::Contains(::testing::StartsWith("Fatal error line 1: ")))
          << ::testing::PrintToString(x.Errors());
    }
  }
}

TEST(ModelCollections, AForEachFollowsTheSmallestOfItsSources) {
  CFixture x;
  ASSERT_TRUE(
      x.Build("<COLLECTION id=\"a\" count=\"3\"/><COLLECTION id=\"b\" count=\"5\"/>"
              "<FOREACH id=\"f\" collection_id=\"a;b\" item_name=\"v\">"
              "<COLLECTION id=\"$a_v_id$.mirror\" count=\"$v_index$\"/>"
              "<COLLECTION id=\"$v_id$.own\"/></FOREACH>"))
      << ::testing::PrintToString(x.Errors());
  auto* const a = x.f.Find<DataModel::ICollection>("a");
  auto* const f = x.f.Find<DataModel::IConstCollection>("f");
  auto* const fCount = x.f.Find<DataModel::IConstCaptureParam>("f.count");
  ASSERT_TRUE(a != nullptr && f != nullptr && fCount != nullptr);
  EXPECT_EQ(f->GetCount(), 3);
  EXPECT_EQ(fCount->GetValue(), 3.0);
  EXPECT_EQ(x.ItemCount("a[2].mirror"), 2.0);
  EXPECT_TRUE(x.Has("f[2].own"));
  EXPECT_FALSE(x.Has("a[3].mirror"));
  EXPECT_FALSE(x.Has("a[].mirror"));
  a->SetCount(7);
  EXPECT_EQ(f->GetCount(), 5);
  EXPECT_EQ(fCount->GetValue(), 5.0);
  EXPECT_EQ(x.ItemCount("a[4].mirror"), 4.0);
  a->SetCount(1);
  EXPECT_EQ(f->GetCount(), 1);
  EXPECT_FALSE(x.Has("f[1].own"));
  EXPECT_TRUE(x.Has("f[0].own"));
}

TEST(ModelCollections, ElementsWithoutTheirIdsFailAndTheirBodiesAreDropped) {
  struct CCase {
    char const* content;
    char const* error;
  };
  CCase const cases[] = {
      {"<COLLECTION count=\"2\"><COLLECTION id=\"x\"/></COLLECTION>",
       "Cannot create collection, id field is empty. (line 1)"},
      {"<FOREACH id=\"f\"><COLLECTION id=\"x\"/></FOREACH>",
       "Cannot create \"foreach\" collection, collection_id field is empty. (line 1)"},
      {"<FOREACH id=\"f\" collection_id=\"nope\"><COLLECTION id=\"x\"/></FOREACH>",
       "nope: Unknown identifier (object does not exist). (line 1)"},
  };
  for (CCase const& c : cases) {
    CFixture x;
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    EXPECT_THAT(x.Errors(), ::testing::Contains(c.error)) << ::testing::PrintToString(x.Errors());
    EXPECT_FALSE(x.Has("x")) << c.content;
  }
}

TEST(ModelCollections, AnItemsErrorsReachTheModelsLogAndFailItsPreCompilation) {
  CFixture x;
  EXPECT_FALSE(x.Build("<COLLECTION id=\"c\" count=\"2\"><COLLECTION count=\"1\"/></COLLECTION>"));
  // The prototype's build fails the model's: no item is built after it.
  EXPECT_THAT(x.Errors(), ElementsAre("Cannot create collection, id field is empty. (line 1)",
                                      "Fatal error: model parsing failed"));
  auto* const collection = x.f.Find<DataModel::ICollection>("c");
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->GetCount(), 0);
  // Items built later report their errors the same way.
  collection->SetCount(2);
  EXPECT_EQ(x.Errors().size(), 4u);
}

using Testing::CProbeFactory;

// A custom action type registered on the model's factory builds in the items of its collections,
// also in items built after the registration is gone.
TEST(ModelCollections, ItemsBuildTheCustomActionsOfTheirModel) {
  std::vector<std::string> journal;
  CFixture x;
  ASSERT_TRUE(x.factory.RegisterCustomActionFactory("Probe", *new CProbeFactory(journal), Core::kOwned));
  ASSERT_TRUE(
      x.Build("<COLLECTION id=\"c\" count=\"2\"><PARAM id=\"$item_id$.level\"/>"
              "<ACTION type=\"Probe\" id=\"$item_id$.probe\" target=\"$item_id$.level\"/>"
              "</COLLECTION>"))
      << ::testing::PrintToString(x.Errors());
  EXPECT_TRUE(x.Has("c[0].probe"));
  EXPECT_TRUE(x.Has("c[1].probe"));
  EXPECT_THAT(journal, ::testing::IsSupersetOf({"c[0].level found", "c[1].level found"}));
  EXPECT_TRUE(x.factory.UnRegisterCustomActionFactory("Probe"));
  auto* const collection = x.f.Find<DataModel::ICollection>("c");
  ASSERT_NE(collection, nullptr);
  journal.clear();
  collection->SetCount(3);
  EXPECT_TRUE(x.Has("c[2].probe"));
  EXPECT_THAT(journal, ElementsAre("c[2].level found"));
  EXPECT_THAT(x.Errors(), IsEmpty());
}

// Items that build nothing need no parser nor model factory of their own, which cost hundreds of
// allocations each (thousands of such items took the whole load's time): the items of a body without
// elements, and those left after an item ran out of the load's budget. Counted as the heap
// allocations that 1,000 more items add.
TEST(ModelCollections, ItemsThatBuildNothingCostNoParserEach) {
  struct CCase {
    char const* name;
    char const* body;
    long long elements;
  };
  CCase const cases[] = {
      {"a body without elements", "", CSkinLoadBudget::kMaxElements},
      {"the items after the budget ran out", "<PARAM id=\"$item_id$.p\"/>", 50},
  };
  for (CCase const& c : cases) {
    long allocations[2] = {0, 0};
    int const counts[2] = {100, 1100};
    for (int i = 0; i < 2; ++i) {
      CFixture x;
      CSkinLoadBudget::CLimits limits = CSkinLoadBudget::kDefaultLimits;
      limits[CSkinLoadBudget::kElements] = c.elements;
      x.parser.SetLoadBudget(std::make_shared<CSkinLoadBudget>(limits));
      System::Testing::CAllocationCounter counter;
      counter.Start();
      x.Build("<COLLECTION id=\"c\" count=\"" + std::to_string(counts[i]) + "\">" + c.body + "</COLLECTION>");
      counter.Stop();
      allocations[i] = counter.GetAllocations();
      // The budget's case does run out, at an item's element.
      EXPECT_EQ(x.Errors().empty(), c.elements == CSkinLoadBudget::kMaxElements) << c.name;
    }
    EXPECT_LT((allocations[1] - allocations[0]) / 1000, 40) << c.name;
  }
}

}  // namespace
}  // namespace Omber::AppEngine
