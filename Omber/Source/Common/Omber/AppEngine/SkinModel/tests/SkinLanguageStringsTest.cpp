// The skin language's words for response curves and parameter types, and the info objects that
// the model publishes beside parameters and curves.
#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/AppEngine/SkinModel/InfoFactory.h>
#include <Omber/AppEngine/SkinModel/SkinLanguageStrings.h>
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <gtest/gtest.h>

namespace Omber::AppEngine {
namespace {

namespace Words = Private::SkinLanguageStrings;
using namespace DataModel::Objects;

TEST(SkinLanguageStrings, ResponseCurveWords) {
  struct Case {
    char const* word;
    int curve;
  };
  // Words are matched with their case: "square" gives 8 while "Square" falls back to 6. An absent
  // attribute gives 6 as well, the same number as "linear", so a misspelt word yields that curve
  // without any sign of an error.
  for (Case const& c : {Case{"log3", 0}, Case{"log2", 1}, Case{"log1", 2}, Case{"square_root", 4},
                        Case{"log", 5}, Case{"exp", 7}, Case{"square", 8}, Case{"exp1", 10}, Case{"exp2", 11},
                        Case{"exp3", 12}, Case{"Square", 6}, Case{"linear", 6}, Case{nullptr, 6}}) {
    SCOPED_TRACE(c.word != nullptr ? c.word : "(absent)");
    Containers::CNamedAttributes attributes;
    // A null word leaves the attribute unset, so the last case covers a missing attribute and not
    // an empty one.
    if (c.word != nullptr) attributes.SetAttribute("curve", c.word);
    EXPECT_EQ(Words::GetParamValueCurve(attributes, "curve"), c.curve);
  }
}

TEST(SkinLanguageStrings, ParameterTypeWords) {
  struct Case {
    char const* word;
    EParamType type;
  };
  // The third argument of GetParamType is the answer when the attribute is absent. "real" gives
  // the same type here, and "enumeration" shares the integer type.
  for (Case const& c : {Case{"boolean", kParamTypeBoolean}, Case{"integer", kParamTypeInteger},
                        Case{"enumeration", kParamTypeInteger}, Case{"real", kParamTypeTrigger},
                        Case{nullptr, kParamTypeTrigger}}) {
    SCOPED_TRACE(c.word != nullptr ? c.word : "(absent)");
    Containers::CNamedAttributes attributes;
    if (c.word != nullptr) attributes.SetAttribute("type", c.word);
    EXPECT_EQ(Words::GetParamType(attributes, "type", kParamTypeTrigger), c.type);
  }
}

TEST(InfoFactory, PublishesOnlyTheExpectedAxisInfos) {
  CCaptureCurve curve;
  CAppObjectsDictionary objects;
  // Expects the single name "c.y_info". The other overrides can stay empty because only the
  // question whether a name is expected matters here.
  struct CYOnly : ISkinModelExposure {
    void AddObjectToExpect(char const*) override {}
    bool IsObjectExpected(char const* name) const override { return std::string(name) == "c.y_info"; }
    void CopyTo(ISkinModelExposure&, char const*, char const*) const override {}
  } yOnly;
  // Leaving out an info that nobody expects is not a failure: the call returns true although
  // "c.x_info" was not published.
  EXPECT_TRUE(InfoFactory::RegisterInfoObjects(static_cast<DataModel::IConstCaptureCurve&>(curve), "c",
                                               objects, &yOnly));
  EXPECT_EQ(objects.FindObject("c.x_info"), nullptr);
  Runtime::IDynamicObject* y = objects.FindObject("c.y_info");
  ASSERT_NE(y, nullptr);
  // The published object leads to the info inside the curve itself, not to a copy, so the curve
  // has to outlive the dictionary.
  EXPECT_EQ(y->CastTo(Runtime::TTypeInfo<IConstParamInfo>::id), &curve.GetInfo().GetYInfo());
  // A second registration clashes.
  EXPECT_FALSE(InfoFactory::RegisterInfoObjects(static_cast<DataModel::IConstCaptureCurve&>(curve), "c",
                                                objects, nullptr));
}

}  // namespace
}  // namespace Omber::AppEngine
