// The model-language elements that build values, links, actions and lists, through whole model
// texts built by the factory into a model on manual timers.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinModel/tests/support/RecordingScriptEngine.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Math/ConstantFunction.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Core::IMessageLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A model with its parser and factory, all logging into the fixture's log; the model is
// disconnected and destroyed before the fixture's parts go.
struct CElementsFixture {
  // Declared first so that it is destroyed last: the parser and the factory refer to its log and
  // model.
  Testing::CModelFixture f;
  CSkinParser parser{f.log};
  CSkinModelFactory factory{f.log, parser, f.model, nullptr};
  ~CElementsFixture() { f.model.Destroy(); }

  bool Build(std::string const& content) {
    return factory.BuildFromString(("<MODEL>" + content + "</MODEL>").c_str(), false);
  }
  // Keeps the order of the log, which lets tests compare whole lists or look at the first message.
  std::vector<std::string> Messages(IMessageLog::EMessageType type) const {
    std::vector<std::string> texts;
    for (auto const& message : f.log.GetMessages())
      if (message.type == type) texts.emplace_back(message.text.GetChar());
    return texts;
  }
  std::vector<std::string> Errors() const { return Messages(IMessageLog::kError); }
  // Throws with the id when the object is missing or has another type, so the test fails with a
  // readable reason instead of using a null pointer.
  template <class I>
  I& Get(char const* id) {
    I* const object = f.Find<I>(id);
    if (object == nullptr) throw std::runtime_error(std::string("no object ") + id);
    return *object;
  }
  DataModel::ICaptureParam& Param(char const* id) { return Get<DataModel::ICaptureParam>(id); }
  DataModel::IConstCaptureParam& ConstParam(char const* id) { return Get<DataModel::IConstCaptureParam>(id); }
  std::vector<std::string> Ids(IConstAppObjectsDictionary const& dictionary) const {
    std::vector<std::string> ids;
    // The dictionary returns a new iterator that the caller has to free. The ids come in the
    // dictionary's order, so tests expecting several sort them first.
    std::unique_ptr<Containers::IConstValueIterator<char const*>> names(dictionary.BuildIdsConstIterator());
    for (names->First(); !names->IsNull(); names->Next()) ids.emplace_back(names->Item());
    return ids;
  }
};

// Counts the notifications of one event while it lives.
struct CEventCounter {
  // Members are initialised before the constructor body runs, so the command declared last is
  // ready when it is added.
  CEventCounter(Core::IEventProvider& event) : event(event) { event.AddListener(command); }
  // The event must still exist here, so a counter has to go before the model that holds the
  // watched object.
  ~CEventCounter() { event.RemoveListener(command); }
  Core::IEventProvider& event;
  int count = 0;
  // Captures this, so a counter must not be copied or moved while it is registered.
  Core::Testing::CFunctionCommand command{[this] { ++count; }};
};

TEST(SkinModelElements, ParametersAndStringsTakeTheirInfosAndMarks) {
  CElementsFixture x;
  ASSERT_TRUE(x.factory.BuildFromString(
      "<MODEL><PARAM id=\"gain\" min=\"-10\" max=\"10\" default=\"2\" unit=\"dB\" persistent=\"true\"/>"
      "<STRING id=\"label\" default=\"h&#233;llo\"/></MODEL>",
      false));
  EXPECT_EQ(x.Param("gain").GetValue(), 2.0);
  // The unit is published as a string object of its own, under the parameter's id with ".unit"
  // added.
  EXPECT_STREQ(x.Get<DataModel::IConstCaptureString>("gain.unit").GetValue(), "dB");
  EXPECT_STREQ(x.Get<DataModel::ICaptureString>("label").GetValue(), "h\xc3\xa9llo");
  // The length counts bytes, not characters: the five letters of the label include an é, which
  // takes two bytes in UTF-8, giving 6.
  EXPECT_EQ(x.ConstParam("label.length").GetValue(), 6.0);
  // No element of the text declares this parameter; the build provides it.
  EXPECT_EQ(x.Param("alive").GetValue(), 1.0);
  // The label carries no persistent mark, so it is not listed.
  EXPECT_THAT(x.Ids(x.f.model.GetPersistentObjects()), ElementsAre("gain"));
  EXPECT_THAT(x.Errors(), IsEmpty());
}

// Compares the whole list of errors, so a second message for the same fault would fail too. A
// formula parameter with neither an id nor a valid formula reports the id, because that is checked
// first.
TEST(SkinModelElements, ParametersAndStringsFailWithTheirMessages) {
  struct CCase {
    std::string content;
    std::vector<std::string> errors;
  };
  CCase const cases[] = {
      {"<PARAM id=\"a\"/>\n<PARAM id=\"a\"/>",
       {"'a' : this object identifier already exists, use another identifier. (line 2)"}},
      {"<PARAM/>", {"Cannot create parameter, id field is empty. (line 1)"}},
      {"<STRING/>", {"Cannot create string, id field is empty. (line 1)"}},
      {"<PARAM id=\"a\"/><STRING id=\"a\"/>",
       {"'a' : this object identifier already exists, use another identifier. (line 1)"}},
      {"<FORMULA_PARAM formula=\"a+\"/>", {"Cannot create param, id field is empty. (line 1)"}},
      {"<FORMULA_PARAM id=\"f\" formula=\"a+\"/>", {"Cannot create param, invalid formula. (line 1)"}},
      {"<PARAM_ANIMATOR id=\"f\"/>",
       {"Cannot create parameter animator, id or param_id field is empty. (line 1)"}},
  };
  for (CCase const& c : cases) {
    CElementsFixture x;
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    std::vector<std::string> expected = c.errors;
    // The build adds this message after the element's own error, so it comes last in each case.
    expected.emplace_back("Fatal error: model parsing failed");
    EXPECT_EQ(x.Errors(), expected) << c.content;
  }
}

TEST(SkinModelElements, ParametersTheSkinNeverNamesAreNotBuilt) {
  CElementsFixture x;
  // Once the exposure names the ids it expects, StartParam skips any other parameter and still
  // returns true, so the build below succeeds although "unused" is never created.
  x.f.model.GetModelExposure().AddObjectToExpect("used");
  EXPECT_TRUE(x.factory.PreProcessString("<MODEL/>"));
  EXPECT_TRUE(x.factory.BuildFromString("<MODEL><PARAM id=\"used\"/><PARAM id=\"unused\"/></MODEL>", true));
  EXPECT_NE(x.f.Find<DataModel::ICaptureParam>("used"), nullptr);
  EXPECT_EQ(x.f.Find<DataModel::ICaptureParam>("unused"), nullptr);
}

TEST(SkinModelElements, AParameterRunsItsScriptOnEveryChange) {
  Testing::CJournal journal;
  Testing::CRecordingScriptEngineFactory engines(journal);
  CElementsFixture x;
  x.factory.SetScriptEngineFactory(&engines);
  ASSERT_TRUE(x.Build("\n<PARAM id=\"p\" max=\"5\" on_value_changed_script=\"Changed();\"/>"));
  // Building may already have written to the journal; clearing it leaves only what the change of
  // value causes.
  journal.clear();
  x.Param("p").SetValue(3.0);
  // The entry carries the parameter's id, which StartParam passes along with the script text.
  EXPECT_THAT(journal, ElementsAre("run p: Changed();"));
  // Without a script engine the parameter is built all the same.
  CElementsFixture y;
  // StartParam returns true when there is no engine, so a script that cannot run does not fail the
  // build.
  EXPECT_TRUE(y.Build("<PARAM id=\"p\" on_value_changed_script=\"Changed();\"/>"));
  EXPECT_NE(y.f.Find<DataModel::ICaptureParam>("p"), nullptr);
}

TEST(SkinModelElements, AFormulaParameterFollowsItsParametersAndTheirGestures) {
  CElementsFixture x;
  ASSERT_TRUE(
      x.Build("<PARAM id=\"a\" max=\"10\" default=\"1\"/><PARAM id=\"b\" max=\"10\" default=\"2\"/>"
              "<FORMULA_PARAM id=\"sum\" formula=\"a+b\" max=\"100\"/>"
              "<FORMULA_PARAM id=\"self\" formula=\"self+1\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  auto& sum = x.ConstParam("sum");
  EXPECT_EQ(sum.GetValue(), 3.0);
  // Declared after the fixture, so the counters leave the events before the model is destroyed.
  CEventCounter changes(sum.GetValueChangedEvent()), begins(sum.GetBeginCaptureEvent()),
      ends(sum.GetEndCaptureEvent());
  auto& a = x.Param("a");
  auto& b = x.Param("b");
  a.SetValue(4.0);
  EXPECT_EQ(sum.GetValue(), 6.0);
  b.SetValue(5.0);
  EXPECT_EQ(sum.GetValue(), 9.0);
  // Two parameters changed once each: 4+2 gives 6, then 4+5 gives 9, with one notification per
  // change.
  EXPECT_EQ(changes.count, 2);
  a.BeginCapture();
  EXPECT_TRUE(sum.IsCapturing());
  // The two gestures overlap: a begins, b begins, a ends, b ends. The sum stays captured until the
  // last one ends and reports a single begin and a single end.
  b.BeginCapture();
  a.EndCapture();
  EXPECT_TRUE(sum.IsCapturing());
  b.EndCapture();
  EXPECT_FALSE(sum.IsCapturing());
  EXPECT_EQ(begins.count, 1);
  EXPECT_EQ(ends.count, 1);
  // A formula naming itself reads its own value once and does not recurse.
  EXPECT_EQ(x.ConstParam("self").GetValue(), 2.0);
}

// Chains of diamonds (a1 and b1 both follow p0, p1 follows both, and so on) through formula
// parameters, parameter links and multiple links: a change reaches each object once per path
// into it from the level before (a link, a formula, an update of a multiple link), after
// everything it follows, not once per path from p0 (which would be 2^levels at the end of the
// chain). A link writes at once the first time a change reaches its source and waits its turn
// after that, so that two links into one parameter may change it twice each. The order of the
// elements does not change the bound; where two links write one parameter, the one connected
// last wins, as it always has.
TEST(SkinModelElements, AChainOfDiamondsChangesEachObjectAFewTimesPerChange) {
  // The wide range keeps the parameter from limiting the values: sixteen doublings of 5 already
  // reach 327680.
  auto const param = [](std::string const& id) {
    return "<PARAM id=\"" + id + "\" min=\"-1e30\" max=\"1e30\"/>";
  };
  auto const link = [](std::string const& from, std::string const& to, char const* formula) {
    return "<PARAM_LINK from=\"" + from + "\" to=\"" + to + "\" formula=\"" + formula + "\" variable=\"x\"/>";
  };
  struct CCase {
    char const* name;
    int levels;
    // The elements of level n, on level `before`.
    std::function<std::vector<std::string>(std::string const& n, std::string const& before)> elements;
    // The value of p(n) after p0 took `value`; `reversed`: the elements were written last first.
    std::function<double(double value, int n, bool reversed)> expected;
    // How many times one change may change any one object.
    int maxChanges;
  };
  // The level counts make repeated work visible. Following each path separately would take 2^40
  // updates, about 10^12, in the forty-level cases, so the test would not finish.
  std::vector<CCase> const cases = {
      {"formula parameters", 40,
       [](std::string const& n, std::string const& before) {
         return std::vector<std::string>{
             "<FORMULA_PARAM id=\"a" + n + "\" formula=\"p" + before + " + 1\" max=\"1e30\"/>",
             "<FORMULA_PARAM id=\"b" + n + "\" formula=\"p" + before + " * 2\" max=\"1e30\"/>",
             "<FORMULA_PARAM id=\"p" + n + "\" formula=\"a" + n + " + b" + n + " - 2 * p" + before +
                 "\" max=\"1e30\"/>"};
       },
       // p(n) = p(n-1) + 1 + p(n-1) * 2 - 2 * p(n-1) = p(n-1) + 1.
       [](double value, int n, bool) { return value + n; }, 1},
      {"two parameter links into each level", 16,
       [&](std::string const& n, std::string const& before) {
         // Both links write the same parameter, so the one connected last decides. In written
         // order that is x * 2, and p0 = 3 gives 196608 at level 16; reversed it is x + 1 and
         // gives 19.
         return std::vector<std::string>{param("p" + n), link("p" + before, "p" + n, "x + 1"),
                                         link("p" + before, "p" + n, "x * 2")};
       },
       [](double value, int n, bool reversed) { return reversed ? value + n : value * (1 << n); }, 4},
      {"parameter links into formula parameters", 40,
       [&](std::string const& n, std::string const& before) {
         // The formula reads both linked parameters and the level before, so it must wait until
         // both links have written. With p(n-1) = 3 they hold 4 and 6, and 4 + 6 - 6 = 4.
         // Computing earlier would show a passing value and count as a second change.
         return std::vector<std::string>{param("a" + n), param("b" + n), link("p" + before, "a" + n, "x + 1"),
                                         link("p" + before, "b" + n, "x * 2"),
                                         "<FORMULA_PARAM id=\"p" + n + "\" formula=\"a" + n + " + b" + n +
                                             " - 2 * p" + before + "\" min=\"-1e30\" max=\"1e30\"/>"};
       },
       [](double value, int n, bool) { return value + n; }, 1},
      {"parameter links into multiple links", 16,
       [&](std::string const& n, std::string const& before) {
         // With p(n-1) = 3 the links give 4 and 6, their mean is 5, and 4.5 is written: 1.5 times
         // 3. Two changes are allowed because the multiple link may update once for each of its
         // sources.
         return std::vector<std::string>{param("a" + n), param("b" + n), param("p" + n),
                                         link("p" + before, "a" + n, "x + 1"),
                                         link("p" + before, "b" + n, "x * 2"),
                                         // The mean of x + 1 and 2x, less a half, is 1.5x: p(n) = 1.5 p(n-1).
                                         "<PARAM_MULTI_LINK from=\"a" + n + ";b" + n + "\" to=\"p" + n +
                                             "\" mux_function=\"mean\" formula=\"m - 0.5\" variable=\"m\"/>"};
       },
       [](double value, int n, bool) { return value * std::pow(1.5, n); }, 2},
  };
  for (CCase const& c : cases) {
    for (bool const reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", reversed" : ""));
      std::vector<std::string> elements;
      // Level 1 builds on p0, which is declared separately and stays first even in the reversed
      // text.
      for (int i = 1; i <= c.levels; ++i)
        for (std::string& element : c.elements(std::to_string(i), std::to_string(i - 1)))
          elements.push_back(std::move(element));
      // Reversing the whole list puts the deepest level first, so links and formulas name objects
      // declared after them. That works because their ends are connected by queued commands.
      if (reversed) std::reverse(elements.begin(), elements.end());
      std::string text = "<PARAM id=\"p0\" max=\"10\"/>";
      for (std::string const& element : elements) text += element;
      CElementsFixture x;
      ASSERT_TRUE(x.Build(text.c_str()));
      EXPECT_THAT(x.Errors(), IsEmpty());
      // The build alone must already settle the chain for p0 = 0; in the formula cases this makes
      // p(n) equal n.
      for (int i = 1; i <= c.levels; ++i)
        EXPECT_DOUBLE_EQ(x.ConstParam(("p" + std::to_string(i)).c_str()).GetValue(),
                         c.expected(0.0, i, reversed))
            << "p" << i << " after the build";
      std::vector<std::string> ids;
      for (int i = 1; i <= c.levels; ++i)
        for (char const* prefix : {"a", "b", "p"})
          if (x.f.Find<DataModel::IConstCaptureParam>((prefix + std::to_string(i)).c_str()) != nullptr)
            ids.push_back(prefix + std::to_string(i));
      // Held by pointer because each counter's command captures its address, which must not change
      // when the vector grows.
      std::vector<std::unique_ptr<CEventCounter>> counters;
      for (std::string const& id : ids)
        counters.push_back(std::make_unique<CEventCounter>(x.ConstParam(id.c_str()).GetValueChangedEvent()));
      auto& last = x.ConstParam(("p" + std::to_string(c.levels)).c_str());
      std::vector<double> seen;
      // Reads the value at the moment of the notification, so values seen on the way are recorded
      // as well as the final one.
      Core::Testing::CFunctionCommand record([&seen, &last] { seen.push_back(last.GetValue()); });
      last.GetValueChangedEvent().AddListener(record);
      // The second value starts from a settled chain that is not at zero, so nothing left over
      // from the first change may count against the second.
      for (double const value : {3.0, 5.0}) {
        // The bound applies to a single change, so the counts of the build and of the previous
        // value are dropped.
        for (auto& counter : counters) counter->count = 0;
        seen.clear();
        x.Param("p0").SetValue(value);
        for (int i = 1; i <= c.levels; ++i)
          EXPECT_DOUBLE_EQ(x.ConstParam(("p" + std::to_string(i)).c_str()).GetValue(),
                           c.expected(value, i, reversed))
              << "p" << i << " after p0 = " << value;
        for (std::size_t i = 0; i < ids.size(); ++i)
          EXPECT_LE(counters[i]->count, c.maxChanges) << ids[i] << " after p0 = " << value;
        // The last change the listeners see is the settled value.
        ASSERT_FALSE(seen.empty()) << value;
        // Earlier notifications may carry passing values; a listener that keeps the latest one
        // must still end up with the right result.
        EXPECT_DOUBLE_EQ(seen.back(), c.expected(value, c.levels, reversed)) << value;
      }
      // The recording command is destroyed before the fixture, so it has to leave the event first.
      last.GetValueChangedEvent().RemoveListener(record);
    }
  }
}

// Links (and formula parameters) that follow each other in a loop carry a change round once: the
// loop stops at the first link that the change reaches again.
TEST(SkinModelElements, ALoopOfLinksCarriesAChangeRoundOnce) {
  struct CCase {
    char const* name;
    char const* elements;
    double p, q;
  };
  CCase const cases[] = {
      {"two links",
       "<PARAM_LINK from=\"p\" to=\"q\" formula=\"x + 1\"/><PARAM_LINK from=\"q\" to=\"p\" formula=\"x + "
       "1\"/>",
       2.5, 1.5},
      {"a link, a formula parameter and a link",
       "<PARAM_LINK from=\"p\" to=\"q\" formula=\"x + 1\"/><FORMULA_PARAM id=\"r\" formula=\"q + 1\" "
       "min=\"-1e30\" max=\"1e30\"/><PARAM_LINK from=\"r\" to=\"p\"/>",
       2.5, 1.5},
  };
  for (CCase const& c : cases) {
    SCOPED_TRACE(c.name);
    CElementsFixture x;
    ASSERT_TRUE(
        x.Build(std::string("<PARAM id=\"p\" min=\"-1e30\" max=\"1e30\"/><PARAM id=\"q\" min=\"-1e30\" "
                            "max=\"1e30\"/>") +
                c.elements));
    // A loop is not a build error; it is cut while a change is being carried.
    EXPECT_THAT(x.Errors(), IsEmpty());
    auto& p = x.Param("p");
    CEventCounter qChanges(x.ConstParam("q").GetValueChangedEvent());
    // Setting p to 0.5 makes q 1.5, and the way back makes p 2.5. The first link is then reached a
    // second time and does not write, so q stays at 1.5 instead of following to 3.5.
    p.SetValue(0.5);
    EXPECT_EQ(p.GetValue(), c.p);
    EXPECT_EQ(x.ConstParam("q").GetValue(), c.q);
    // Each link wrote once.
    EXPECT_EQ(qChanges.count, 1);
  }
}

// A change carried by links is one piece of the current work: past that work's deadline the links
// still to write do not write, and the next change, within its own budget, is carried again.
TEST(SkinModelElements, LinksStopCarryingAChangePastTheWorkDeadline) {
  CElementsFixture x;
  ASSERT_TRUE(
      x.Build("<PARAM id=\"p0\" max=\"10\"/><PARAM id=\"p1\" max=\"10\"/><PARAM id=\"p2\" max=\"10\"/>"
              "<PARAM_LINK from=\"p0\" to=\"p1\"/><PARAM_LINK from=\"p1\" to=\"p2\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  {
    Core::CWorkBudget spent(std::chrono::milliseconds(250), nullptr, "one piece of the skin's work");
    // Uses up the budget at once, so the test does not wait for the 250 milliseconds to pass.
    spent.Stop();
    // Makes the spent budget the current one for this block only, as a change made late in a long
    // piece of work would find it.
    Core::CWorkBudget::CScope const charged(&spent);
    x.Param("p0").SetValue(3.0);
  }
  // Neither link wrote, so both parameters keep the value they had after the build.
  EXPECT_EQ(x.ConstParam("p1").GetValue(), 0.0);
  EXPECT_EQ(x.ConstParam("p2").GetValue(), 0.0);
  Core::CWorkBudget next(std::chrono::milliseconds(250), nullptr, "one piece of the skin's work");
  Core::CWorkBudget::CScope const charged(&next);
  // Differs from the 3 set before, so p0 really changes and the links have something to carry.
  x.Param("p0").SetValue(4.0);
  EXPECT_EQ(x.ConstParam("p1").GetValue(), 4.0);
  EXPECT_EQ(x.ConstParam("p2").GetValue(), 4.0);
}

TEST(SkinModelElements, AParameterAnimatorDrivesItsParameter) {
  CElementsFixture x;
  // The star expects every id, including the sub-objects read below, such as anim.enabled.
  x.f.model.GetModelExposure().AddObjectToExpect("*");
  ASSERT_TRUE(
      x.Build("<PARAM id=\"target\" min=\"-4\" max=\"8\" default=\"3\" unit=\"Hz\"/>"
              "<PARAM_ANIMATOR id=\"anim\" param_id=\"target\" duration_ms=\"0\" refresh_time_ms=\"10\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  auto& animator = x.Param("anim");
  // Once connected, the animator shows its target's value and range as its own: 3, with a maximum
  // of 8.
  EXPECT_EQ(animator.GetValue(), 3.0);
  EXPECT_EQ(animator.GetInfo().GetMax(), 8.0);
  // The refresh time and the enabled switch are published under the animator's id. The switch has
  // no attribute here and starts at 1.
  EXPECT_EQ(x.Param("anim.refresh_time_ms").GetValue(), 10.0);
  EXPECT_EQ(x.Param("anim.enabled").GetValue(), 1.0);
  animator.SetValue(5.0);
  // StartParamAnimator treats only -1 as missing, so duration_ms="0" is passed on and a single
  // tick brings the target to 5.
  x.f.timers.TickAll();
  EXPECT_EQ(x.Param("target").GetValue(), 5.0);
}

// Binds one formula to a parameter, a curve and a surface, then reads the results both directly
// and through value parameters.
TEST(SkinModelElements, CurvesAndSurfacesStartAtTheirDefaultsAndFollowTheirFormulas) {
  CElementsFixture x;
  ASSERT_TRUE(
      x.Build("<PARAM id=\"k\" max=\"10\" default=\"2\"/>"
              "<CURVE id=\"c\" y_default=\"0.5\" x_max=\"4\"/>"
              "<SURFACE id=\"s\" z_default=\"0.25\"/>"
              "<FORMULA_CURVE id=\"fc\" variable=\"t\" formula=\"k*t+c(t)\"/>"
              "<FORMULA_SURFACE id=\"fs\" formula=\"x-y+s(x,y)\"/>"
              "<CURVE_VALUE_PARAM id=\"v\" curve_id=\"fc\" x_param_id=\"k\"/>"
              "<SURFACE_VALUE_PARAM id=\"w\" surface_id=\"fs\" x_param_id=\"k\" y_param_id=\"k\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  auto& curve = x.Get<DataModel::ICaptureCurve>("c");
  EXPECT_EQ(curve.GetValue().f(3.0), 0.5);
  EXPECT_EQ(curve.GetInfo().GetXInfo().GetMax(), 4.0);
  EXPECT_EQ(x.Get<DataModel::ICaptureSurface>("s").GetValue().f(1.0, 2.0), 0.25);
  auto& formulaCurve = x.Get<DataModel::IConstCaptureCurve>("fc");
  // With k = 2 and the curve constant at 0.5, the formula at t = 3 gives 2 * 3 + 0.5 = 6.5.
  EXPECT_EQ(formulaCurve.GetValue().f(3.0), 6.5);
  // x - y + s(x,y) at (3, 1) is 3 - 1 + 0.25.
  EXPECT_EQ(x.Get<DataModel::IConstCaptureSurface>("fs").GetValue().f(3.0, 1.0), 2.25);
  // The curve is read at x = k: 2 * 2 + 0.5 = 4.5. The surface is read at (k, k), where x - y
  // cancels and 0.25 remains.
  EXPECT_EQ(x.ConstParam("v").GetValue(), 4.5);
  EXPECT_EQ(x.ConstParam("w").GetValue(), 0.25);
  CEventCounter changes(formulaCurve.GetValueChangedEvent());
  // k is both a factor in the formula and the x at which v reads it, so this one change moves v in
  // two ways.
  x.Param("k").SetValue(1.0);
  curve.SetValue(Math::CConstantFunction(1.0));
  // Now 1 * 3 + 1 = 4, after one notification for the parameter and one for the curve. Read at x =
  // 1, the value parameter gives 1 * 1 + 1 = 2.
  EXPECT_EQ(formulaCurve.GetValue().f(3.0), 4.0);
  EXPECT_EQ(changes.count, 2);
  EXPECT_EQ(x.ConstParam("v").GetValue(), 2.0);
}

// Most cases fail while the element is being read. The last one is a valid formula whose name does
// not exist, which shows only when its link command runs, and it is still reported with the
// element's line.
TEST(SkinModelElements, CurvesAndSurfacesFailWithTheirMessages) {
  struct CCase {
    std::string content;
    std::string error;
  };
  CCase const cases[] = {
      {"<CURVE/>", "Cannot create curve, id field is empty."},
      {"<SURFACE/>", "Cannot create surface, id field is empty."},
      {"<FORMULA_CURVE id=\"c\" formula=\"(\"/>", "Cannot create curve, invalid formula."},
      {"<FORMULA_SURFACE id=\"s\" formula=\"x y\"/>", "Cannot create surface, invalid formula."},
      {"<CURVE_FROM_PARAM_OVER_TIME/>", "Cannot create curve, id field is empty."},
      {"<SURFACE_FROM_CURVE_OVER_TIME/>", "Cannot create curve, id field is empty."},
      {"<CURVE id=\"c\"/><CURVE_VALUE_PARAM id=\"v\" curve_id=\"c\"/>",
       "Cannot create curve, an id field is missing."},
      {"<SURFACE_VALUE_PARAM id=\"v\" surface_id=\"s\" y_param_id=\"y\"/>",
       "Cannot create surface, an id field is missing."},
      {"<FORMULA_PARAM id=\"f\" formula=\"nope+1\"/>", "nope: Unknown identifier (object does not exist)."},
  };
  for (CCase const& c : cases) {
    CElementsFixture x;
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    ASSERT_FALSE(x.Errors().empty()) << c.content;
    // Only the first error is compared, since further messages follow it when the build gives up.
    EXPECT_EQ(x.Errors().front(), c.error + " (line 1)") << c.content;
  }
}

TEST(SkinModelElements, OverTimeRecordersPublishTheirPausedState) {
  CElementsFixture x;
  x.f.model.GetModelExposure().AddObjectToExpect("*");
  ASSERT_TRUE(
      x.Build("<PARAM id=\"p\"/><CURVE_FROM_PARAM_OVER_TIME id=\"h\" param_id=\"p\" paused=\"true\"/>"
              "<SURFACE_FROM_CURVE_OVER_TIME id=\"s\" curve_id=\"h\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  auto& paused = x.Param("h.paused");
  EXPECT_EQ(paused.GetValue(), 1.0);
  // The attribute sets the default as well as the value, so resetting the parameter returns the
  // recorder to paused.
  EXPECT_EQ(paused.GetInfo().GetDefault(), 1.0);
  paused.SetValue(0.0);
  EXPECT_EQ(paused.GetValue(), 0.0);
  // Without the attribute a recorder starts running.
  EXPECT_EQ(x.Param("s.paused").GetValue(), 0.0);
}

TEST(SkinModelElements, LinksCarryValuesOnceTheirEndsAreFound) {
  CElementsFixture x;
  x.f.model.GetModelExposure().AddObjectToExpect("*");
  ASSERT_TRUE(x.Build(
      "<PARAM id=\"a\" max=\"100\"/><PARAM id=\"b\" max=\"100\"/><PARAM id=\"c\" max=\"100\"/>"
      "<PARAM id=\"double\" max=\"100\"/><PARAM id=\"mean\" max=\"100\"/><PARAM id=\"copy\" max=\"100\"/>"
      "<STRING id=\"text\"/><STRING id=\"echo\"/>"
      "<PARAM_LINK id=\"l\" from=\"a\" to=\"double\" formula=\"2*v\" variable=\"v\" response_curve=\"log\"/>"
      "<PARAM_MULTI_LINK from=\"a;b;c\" to=\"mean\" mux_function=\"bogus\"/>"
      "<PARAM_CONNECTION id=\"k\" id1=\"a\" id2=\"copy\"/>"
      "<PARAM_TO_STRING_LINK from=\"b\" to=\"text\" value_format=\".0\" content=\"{value}\"/>"
      "<STRING_LINK from=\"text\" to=\"echo\" enabled=\"false\"/>"));
  // The unknown mux_function is not an error; the result below shows that the mean is used for it.
  EXPECT_THAT(x.Errors(), IsEmpty());
  x.Param("a").SetValue(3.0);
  x.Param("b").SetValue(6.0);
  x.Param("c").SetValue(9.0);
  // The formula doubles a: 2 * 3 = 6.
  EXPECT_EQ(x.Param("double").GetValue(), 6.0);
  // (3 + 6 + 9) / 3 = 6, with each source counted once after all three have changed.
  EXPECT_EQ(x.Param("mean").GetValue(), 6.0);
  EXPECT_EQ(x.Param("copy").GetValue(), 3.0);
  EXPECT_STREQ(x.Get<DataModel::ICaptureString>("text").GetValue(), "6");
  // This link was built with enabled="false", so the text "6" is not carried over.
  EXPECT_STREQ(x.Get<DataModel::ICaptureString>("echo").GetValue(), "");
  // The published switches of the link.
  auto& mode = x.Param("l.mode");
  EXPECT_EQ(mode.GetValue(), 0.0);
  x.Param("l.enabled").SetValue(0.0);
  x.Param("a").SetValue(4.0);
  // With the link switched off the target keeps 6, where a working link would have written 2 * 4 =
  // 8.
  EXPECT_EQ(x.Param("double").GetValue(), 6.0);
  EXPECT_EQ(x.Param("k.mode").GetValue(), 0.0);
}

// Missing attributes are found while the element is read, and with both ends missing the from
// attribute is reported first. Ends that do not exist or have the wrong type are found when the
// link is connected, and the two get different messages.
TEST(SkinModelElements, LinksFailWithTheirMessages) {
  struct CCase {
    std::string content;
    std::string error;
  };
  CCase const cases[] = {
      {"<PARAM_LINK from=\"a\"/>", "PARAM_LINK: invalid link, missing to attribute."},
      {"<PARAM_MULTI_LINK to=\"a\"/>", "PARAM_MULTI_LINK: invalid link, missing from attribute."},
      {"<PARAM_CONNECTION id1=\"a\"/>", "PARAM_CONNECTION: invalid connection, missing id2 attribute."},
      {"<PARAM_LINK/>", "PARAM_LINK: invalid link, missing from attribute."},
      {"<PARAM id=\"a\"/><PARAM_LINK from=\"nope\" to=\"a\"/>",
       "nope: Unknown identifier (object does not exist)."},
      {"<STRING id=\"s\"/><PARAM id=\"a\"/><PARAM_LINK from=\"s\" to=\"a\"/>",
       "s: Unknown read only parameter identifier (wrong object type)."},
      {"<PARAM id=\"a\"/><PARAM_LINK from=\"a\" to=\"a\" formula=\"(\"/>",
       "Cannot create curve for link, invalid formula."},
  };
  for (CCase const& c : cases) {
    // A new model for each case, so neither ids nor messages carry over from the one before.
    CElementsFixture x;
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    ASSERT_FALSE(x.Errors().empty()) << c.content;
    EXPECT_EQ(x.Errors().front(), c.error + " (line 1)") << c.content;
  }
}

// The invalid condition is reported although neither the action nor the event exists, because ids
// are looked up later than the formula is parsed. A repeated timer is reported as 't.elapsed', the
// id of its event.
TEST(SkinModelElements, ActionsTriggersAndTimersFailWithTheirMessages) {
  struct CCase {
    std::string content;
    std::string error;
  };
  CCase const cases[] = {
      {"<ACTION type=\"Bogus\" id=\"x\"/>", "Bogus: unkown action type"},
      {"<ACTION type=\"Script\" id=\"x\" script=\"f();\"/>",
       "no script engine available, cannot use script actions."},
      {"<FUNCTION_INVOKE_ACTION id=\"u\" function=\"Foo\"/>", "Foo: unkown function"},
      {"<FUNCTION_INVOKE_ACTION function=\"OpenUrl\"/>", "Cannot create action, id field is empty."},
      {"<FUNCTION_INVOKE_ACTION id=\"u\"/>", "Cannot create action, 'function' field is empty."},
      {"<FUNCTION_INVOKE_ACTION id=\"u\" function=\"OpenUrl\"/>",
       "Cannot create action, 'arg_url' field is empty."},
      {"<TIMER/>", "Cannot create timer, id field is empty."},
      {"<TIMER id=\"t\"/><TIMER id=\"t\"/>",
       "'t.elapsed' : this object identifier already exists, use another identifier."},
      {"<ACTION_TRIGGER script=\"f();\" event_id=\"e\"/>",
       "no script engine available, cannot use script actions."},
      {"<ACTION_TRIGGER event_id=\"e\"/>",
       "Cannot create action trigger: empty 'action_id' and 'script' attributes."},
      {"<ACTION_TRIGGER action_id=\"a\"/>", "Cannot create action trigger: 'event_id' field is empty."},
      {"<ACTION_TRIGGER action_id=\"a\" event_id=\"e\" condition_formula=\"(\"/>",
       "Cannot create action trigger, invalid condition formula."},
      {"<TIMER id=\"t\"/><ACTION_TRIGGER action_id=\"a\" event_id=\"t.elapsed\"/>",
       "a: Unknown identifier (object does not exist)."},
  };
  for (CCase const& c : cases) {
    CElementsFixture x;
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    ASSERT_FALSE(x.Errors().empty()) << c.content;
    EXPECT_EQ(x.Errors().front(), c.error + " (line 1)") << c.content;
  }
  // The marks of an action of an unknown type are applied all the same.
  CElementsFixture x;
  EXPECT_FALSE(x.Build("<ACTION type=\"Bogus\" id=\"x\" exposed=\"true\"/>"));
  // The mark is recorded in the exposure by id, so it is there although no object x was created.
  EXPECT_TRUE(x.f.model.GetExposedModelExposure().IsObjectExpected("x"));
}

TEST(SkinModelElements, TriggersRunTheirActionsOnTimerTicksAndValueChanges) {
  Testing::CJournal journal;
  Testing::CRecordingScriptEngineFactory engines(journal);
  CElementsFixture x;
  x.factory.SetScriptEngineFactory(&engines);
  // The trigger gives both event_ids and event_id. The list is used, and the unknown event "nope"
  // raises no error.
  ASSERT_TRUE(
      x.Build("<PARAM id=\"c\" min=\"-1\" max=\"1\" default=\"1\"/><PARAM id=\"p\" max=\"9\"/>"
              "<TIMER id=\"t\" refresh_time_ms=\"25\"/><TIMER id=\"idle\" enabled=\"false\"/>"
              "<ACTION type=\"Script\" id=\"act\" script=\"Tick();\"/>"
              "<ACTION_TRIGGER action_id=\"act\" event_ids=\"t.elapsed;p.value_changed\" event_id=\"nope\""
              " condition_formula=\"c\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  // The second timer is disabled, so just the one with a period of 25 is armed.
  EXPECT_EQ(x.f.timers.GetTimerCount(), 1u);
  journal.clear();
  x.f.timers.TickAll();
  x.Param("p").SetValue(1.0);
  // One run for the tick and one for the change of p; both events lead to the same action.
  EXPECT_THAT(journal, ElementsAre("run act: Tick();", "run act: Tick();"));
  journal.clear();
  // The condition parameter is not among the events, so changing it runs nothing. It only makes
  // the next tick find a condition of zero.
  x.Param("c").SetValue(0.0);
  x.f.timers.TickAll();
  EXPECT_THAT(journal, IsEmpty());
  // A disabled model pauses its triggers; what fired meanwhile runs once when it is enabled.
  x.Param("c").SetValue(-1.0);
  x.f.model.Enable(false);
  // The condition is -1 here, which allows runs, so it is the disabled model alone that holds
  // these three firings back.
  for (double value : {2.0, 3.0, 4.0}) x.Param("p").SetValue(value);
  EXPECT_THAT(journal, IsEmpty());
  x.f.model.Enable(true);
  EXPECT_THAT(journal, ElementsAre("run act: Tick();"));
}

std::vector<std::string> GroupIds(DataModel::IConstObjectsGroup const& group) {
  std::vector<std::string> ids;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(
      group.GetObjects().BuildIdsConstIterator());
  for (names->First(); !names->IsNull(); names->Next()) ids.emplace_back(names->Item());
  // Sorted so that tests do not depend on the order in which a group lists its members.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Aliases are matched to members by position. Plain ids are fixed, while a pattern also takes in
// objects added to the model later.
TEST(SkinModelElements, GroupsGatherTheirMembersUnderAliasesAlsoByPattern) {
  CElementsFixture x;
  ASSERT_TRUE(
      x.Build("<PARAM id=\"a\"/><PARAM id=\"b\"/><STRING id=\"c\"/><PARAM id=\"osc1.level\"/>"
              "<GROUP id=\"g\" object_ids=\"a;b;c\" object_aliases=\"x;y\"/>"
              "<GROUP id=\"levels\" object_ids=\"osc*.level\" object_aliases=\"level*\" persistent=\"true\"/>"
              "<PERSISTENT_PARAMS param_ids=\"a\" object_ids=\"b\"/><EXPOSED_OBJECTS object_ids=\"c;g\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  // Two aliases for three members: a and b become x and y, and c, left without one, keeps its own
  // id.
  EXPECT_THAT(GroupIds(x.Get<DataModel::IConstObjectsGroup>("g")), ElementsAre("c", "x", "y"));
  auto& levels = x.Get<DataModel::IConstObjectsGroup>("levels");
  // What the star matched in the id replaces the star in the alias: osc1.level matches with "1"
  // and becomes level1.
  EXPECT_THAT(GroupIds(levels), ElementsAre("level1"));
  auto* const later = new DataModel::Objects::CCaptureParam();
  ASSERT_TRUE(x.f.model.AddParam("osc2.level", *later, nullptr, Core::kOwned));
  ASSERT_TRUE(
      x.f.model.AddParam("Osc3.level", *new DataModel::Objects::CCaptureParam(), nullptr, Core::kOwned));
  // The added osc2.level joined the group by itself. Osc3.level did not, since the pattern is
  // case-sensitive.
  EXPECT_THAT(GroupIds(levels), ElementsAre("level1", "level2"));
  // Removing the object from the model also removes its alias from the group.
  x.f.model.RemoveRegisteredObject("osc2.level");
  EXPECT_THAT(GroupIds(levels), ElementsAre("level1"));
  std::vector<std::string> persistent = x.Ids(x.f.model.GetPersistentObjects());
  std::sort(persistent.begin(), persistent.end());
  // The element names a in param_ids and b in object_ids, and only a is listed. The group is there
  // because of its own persistent mark.
  EXPECT_THAT(persistent, ElementsAre("a", "levels"));
  std::vector<std::string> exposed = x.Ids(x.f.model.GetExposedObjects());
  std::sort(exposed.begin(), exposed.end());
  EXPECT_THAT(exposed, ElementsAre("c", "g"));
}

// The text inside the collection is built once per item, with $v_id$ replaced by that item's id,
// such as voices[0]. The group's pattern then matches the index and uses it in the alias.
TEST(SkinModelElements, CollectionItemsHoldParametersThatGroupsFollow) {
  CElementsFixture x;
  ASSERT_TRUE(
      x.Build("<PARAM id=\"master\" max=\"10\" default=\"4\"/>"
              "<COLLECTION id=\"voices\" count=\"2\" max_count=\"4\" item_name=\"v\">"
              "<PARAM id=\"$v_id$.gain\" max=\"10\"/><PARAM_LINK from=\"master\" to=\"$v_id$.gain\"/>"
              "</COLLECTION>"
              "<GROUP id=\"gains\" object_ids=\"voices[*].gain\" object_aliases=\"gain*\"/>"))
      << ::testing::PrintToString(x.Errors());
  EXPECT_THAT(x.Errors(), IsEmpty());
  // The link belongs to the item too, so each new parameter receives the master's value of 4 on
  // being built.
  EXPECT_EQ(x.Param("voices[1].gain").GetValue(), 4.0);
  auto& gains = x.Get<DataModel::IConstObjectsGroup>("gains");
  EXPECT_THAT(GroupIds(gains), ElementsAre("gain0", "gain1"));
  // Raising the count at run time builds voices[2] with its own link, and the group picks up the
  // new parameter without being rebuilt.
  x.Param("voices.count").SetValue(3.0);
  EXPECT_THAT(GroupIds(gains), ElementsAre("gain0", "gain1", "gain2"));
  EXPECT_EQ(x.Param("voices[2].gain").GetValue(), 4.0);
  // Lowering the count removes the items from the end, and their parameters leave the group.
  x.Param("voices.count").SetValue(1.0);
  EXPECT_THAT(GroupIds(gains), ElementsAre("gain0"));
  x.Param("master").SetValue(6.0);
  // The remaining item's link still carries changes after its neighbours were removed.
  EXPECT_EQ(x.Param("voices[0].gain").GetValue(), 6.0);
}

// The aliases ";b" give the first member an empty alias, which is an error, unlike a list that is
// merely too short.
TEST(SkinModelElements, GroupsAndPropertiesFailWithTheirMessages) {
  struct CCase {
    std::string content;
    std::string error;
  };
  CCase const cases[] = {
      {"<GROUP/>", "Cannot create group, id field is empty."},
      {"<PARAM id=\"a\"/><GROUP id=\"g\" object_ids=\"a;a\" object_aliases=\";b\"/>",
       "Cannot create group with empty alias."},
      {"<GROUP id=\"g\" object_ids=\"nope\"/>", "nope: Unknown identifier (object does not exist)."},
      {"<PROPERTY/>", "Cannot create property, id field is empty."},
      {"<CONST_PROPERTY_SELECTOR/>", "Cannot create property selector, id field is empty."},
      {"<CONST_PROPERTY_SELECTOR id=\"s\"/>",
       "Cannot create property selector, custom_prop_ids field is empty."},
  };
  for (CCase const& c : cases) {
    CElementsFixture x;
    EXPECT_FALSE(x.Build(c.content)) << c.content;
    ASSERT_FALSE(x.Errors().empty()) << c.content;
    EXPECT_EQ(x.Errors().front(), c.error + " (line 1)") << c.content;
  }
}

TEST(SkinModelElements, ASelectorShowsThePropertyItsIndexChooses) {
  CElementsFixture x;
  x.f.model.GetModelExposure().AddObjectToExpect("*");
  ASSERT_TRUE(
      x.Build("<PROPERTY id=\"p0\" name=\"zero\"/><PROPERTY id=\"p1\" name=\"one\"/>"
              "<PROPERTY id=\"p2\" name=\"two\"/>"
              "<CONST_PROPERTY_SELECTOR id=\"s\" object_ids=\"p0;p1;p2\"/>"));
  EXPECT_THAT(x.Errors(), IsEmpty());
  auto& selector = x.Get<DataModel::IConstCaptureCustomProperty>("s");
  auto& index = x.Param("s.selected_index");
  // -1 means that no property is chosen, so three properties give a range from -1 to 2. It is also
  // the starting value.
  EXPECT_EQ(index.GetInfo().GetMin(), -1.0);
  EXPECT_EQ(index.GetInfo().GetMax(), 2.0);
  EXPECT_EQ(index.GetValue(), -1.0);
  index.SetValue(7.0);
  // 7 lies above the range and is limited to 2, the index of the last property.
  EXPECT_EQ(index.GetValue(), 2.0);
  EXPECT_STREQ(selector.GetInfo().GetName(), "two");
  // From a capturing candidate to none: the value change first, then the end of the gesture.
  std::vector<std::string> events;
  Core::Testing::CFunctionCommand changed([&] { events.emplace_back("changed"); });
  Core::Testing::CFunctionCommand begun([&] { events.emplace_back("begin"); });
  Core::Testing::CFunctionCommand ended([&] { events.emplace_back("end"); });
  selector.GetValueChangedEvent().AddListener(changed);
  selector.GetBeginCaptureEvent().AddListener(begun);
  selector.GetEndCaptureEvent().AddListener(ended);
  x.Get<DataModel::ICaptureCustomProperty>("p2").BeginCapture();
  // The selector takes over the gesture of the property it currently shows.
  EXPECT_TRUE(selector.IsCapturing());
  index.SetValue(-1.0);
  EXPECT_FALSE(selector.IsCapturing());
  // Choosing none while p2 is still captured must end the gesture here, or a listener that saw the
  // begin would wait for an end that never comes.
  EXPECT_THAT(events, ElementsAre("begin", "changed", "end"));
  // The three listeners are locals declared after the fixture, so they must leave the events
  // before they are destroyed.
  selector.GetValueChangedEvent().RemoveListener(changed);
  selector.GetBeginCaptureEvent().RemoveListener(begun);
  selector.GetEndCaptureEvent().RemoveListener(ended);
}

}  // namespace
}  // namespace Omber::AppEngine
