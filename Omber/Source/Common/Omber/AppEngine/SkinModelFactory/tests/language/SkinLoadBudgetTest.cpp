// One budget for a whole load: a skin's model file, its worker models and their files draw from
// the same elements, text and worker models, and skins that would expand without end fail fast.
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::IMessageLog;
using ::testing::Contains;
using ::testing::HasSubstr;

using Testing::Messages;

std::string Repeat(std::string const& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A model built from "skin.xml" and the files beside it, as a skin's model is.
struct CFixture {
  System::Testing::CTempFolder folder;
  Testing::CModelFixture f;
  CSkinParser parser{f.log};
  CSkinModelFactory factory{f.log, parser, f.model, nullptr};
  ~CFixture() {
    f.model.Disconnect();
    f.model.Destroy();
  }
  bool Build(std::vector<std::pair<std::string, std::string>> const& files) {
    for (auto const& [name, text] : files) std::ofstream(folder / name) << text;
    // Time enough for a million elements on any build: these cases are about the counts.
    auto const deadline =
        std::make_shared<Core::CWorkBudget>(std::chrono::seconds(60), nullptr, "the test's load");
    Core::CWorkBudget::CScope const scope(deadline.get());
    return factory.BuildFromFile((folder / "skin.xml").c_str(), true);
  }
};

// A skin's files (the first is "skin.xml") and the problem its load reports: an Error fails the
// load and leaves none of its objects, a Warning names a clamp.
struct CCase {
  char const* name;
  std::vector<std::pair<std::string, std::string>> files;
  char const* problem;
  IMessageLog::EMessageType type = IMessageLog::kError;
};

void Check(CCase const& c) {
  CFixture x;
  bool const built = x.Build(c.files);
  std::vector<std::string> const problems = Messages(x.f.log, c.type);
  EXPECT_THAT(problems, Contains(HasSubstr(c.problem)))
      << c.name << ": " << ::testing::PrintToString(problems);
  if (c.type == IMessageLog::kError) {
    EXPECT_FALSE(built) << c.name;
    EXPECT_EQ(x.f.model.GetObjects().FindObject("s"), nullptr) << c.name;
  }
}

// Each skin expands without end (or past a shared limit) through the parser, templates or worker
// models: the load fails with an Error naming the limit, the element and its place.
std::vector<CCase> ExpandingSkins() {
  std::string variables = "<VARIABLE id=\"a0\" value=\"01234567890123456789\"/>\n";
  for (int i = 1; i <= 11; ++i)
    variables += "<VARIABLE id=\"a" + std::to_string(i) + "\" value=\"" +
                 Repeat("$a" + std::to_string(i - 1) + "$", 20) + "\"/>\n";
  std::string templates = "<TEMPLATE id=\"T0\" p=\"\"><STRING id=\"s\" default=\"$p$\"/></TEMPLATE>\n";
  for (int i = 1; i <= 4; ++i)
    templates += "<TEMPLATE id=\"T" + std::to_string(i) + "\" p=\"\"><T" + std::to_string(i - 1) + " p=\"" +
                 Repeat("$p$", 20) + "\"/></TEMPLATE>\n";
  auto worker = [](std::string const& src) {
    return "<MODEL><WORKER_MODEL id=\"w\" src=\"" + src + "\"/></MODEL>";
  };
  return {
      {"a worker model naming its own file",
       {{"skin.xml", worker("worker.xml")}, {"worker.xml", worker("worker.xml")}},
       "WORKER_MODEL: worker.xml builds itself, directly or through the worker models it builds; refused "
       "(worker.xml:1)"},
      {"worker models naming each other",
       {{"skin.xml", worker("a.xml")}, {"a.xml", worker("b.xml")}, {"b.xml", worker("a.xml")}},
       "WORKER_MODEL: a.xml builds itself, directly or through the worker models it builds; refused "
       "(b.xml:1)"},
      {"worker models nested five deep",
       {{"skin.xml", worker("w1.xml")},
        {"w1.xml", worker("w2.xml")},
        {"w2.xml", worker("w3.xml")},
        {"w3.xml", worker("w4.xml")},
        {"w4.xml", worker("w5.xml")},
        {"w5.xml", "<MODEL/>"}},
       "WORKER_MODEL: worker models are nested more than 4 deep; refused (w4.xml:1)"},
      {"a REPEAT of 3,000 worker models",
       {{"skin.xml",
         "<MODEL>\n<REPEAT count=\"3000\"><WORKER_MODEL id=\"w$index$\" "
         "src=\"worker.xml\"/></REPEAT></MODEL>"},
        {"worker.xml", "<MODEL/>"}},
       "WORKER_MODEL: the skin, its includes and worker models build more than 32 worker models; loading "
       "stopped (skin.xml:2)"},
      {"variables that each repeat the previous one 20 times",
       {{"skin.xml", "<MODEL>\n" + variables + "<STRING id=\"s\" default=\"$a11$\"/></MODEL>"}},
       "VARIABLE: the value of 'value' expands to more than 65616 characters, the limit of one value; "
       "loading stopped (skin.xml:5)"},
      {"template parameters that each repeat the enclosing one 20 times",
       {{"skin.xml", "<MODEL>\n" + templates + "<T4 p=\"01234567890123456789\"/></MODEL>"}},
       "T1: the value of 'p' expands to more than 65596 characters, the limit of one value; loading "
       "stopped (skin.xml:7)"},
      {"collection items that each replay a body of 100,000 long elements",
       {{"skin.xml", "<MODEL><COLLECTION id=\"c\" count=\"4096\"><REPEAT count=\"100000\"><DEFINE a=\"" +
                         std::string(60000, 'x') + "\"/></REPEAT></COLLECTION></MODEL>"}},
       "Too much attribute text at 'DEFINE': the skin, its includes and worker models need more than "
       "67108864 "
       "characters of attribute text; loading stopped (skin.xml:1)"},
  };
}

// Each worker model starts a parser and a factory of its own: they draw from the skin's budgets, so
// that the skin and its worker models together stay within what one skin may cost.
std::vector<CCase> SkinsWithWorkerModels() {
  std::string const elements = "<REPEAT count=\"300\"><REPEAT count=\"1000\"><DEFINE/></REPEAT></REPEAT>";
  return {
      {"elements of the skin and its worker model counted together",
       {{"skin.xml",
         "<MODEL><WORKER_MODEL id=\"w\" src=\"worker.xml\"/>\n" + elements + elements + "</MODEL>"},
        {"worker.xml", "<MODEL>" + elements + "</MODEL>"}},
       "Too many elements at 'DEFINE': the skin, its includes and worker models need more than 1000000 "
       "elements; loading stopped (skin.xml:2)"},
      {"collection items of the skin and its worker model counted together",
       {{"skin.xml",
         "<MODEL><WORKER_MODEL id=\"w\" src=\"worker.xml\"/><COLLECTION id=\"c\" count=\"3000\"/></MODEL>"},
        {"worker.xml", "<MODEL><COLLECTION id=\"c\" count=\"3000\"/></MODEL>"}},
       "COLLECTION \"c\": a count of 3000 is above the limit of 4096 items in all the collections of the "
       "model, nested ones included; 1096 items are built",
       IMessageLog::kWarning},
  };
}

void PrintTo(CCase const& c, std::ostream* out) {
  *out << c.name;
}

// The case's name as a test name: its words joined, each capitalised.
std::string TestName(::testing::TestParamInfo<CCase> const& info) {
  std::string name;
  bool upper = true;
  for (char const* p = info.param.name; *p != 0; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p)) == 0) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
    upper = false;
  }
  return name;
}

// One test per skin, so that the test runner runs the slower ones side by side.
class SkinLoadBudget : public ::testing::TestWithParam<CCase> {};

TEST_P(SkinLoadBudget, ReportsTheLimitTheElementAndItsPlace) {
  Check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(SkinsThatExpandWithoutEnd, SkinLoadBudget, ::testing::ValuesIn(ExpandingSkins()),
                         TestName);
INSTANTIATE_TEST_SUITE_P(ASkinAndItsWorkerModelsDrawFromOneBudget, SkinLoadBudget,
                         ::testing::ValuesIn(SkinsWithWorkerModels()), TestName);

}  // namespace
}  // namespace Omber::AppEngine
