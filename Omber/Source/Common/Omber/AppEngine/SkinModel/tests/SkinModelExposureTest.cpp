// The ids a skin refers to: prefixes, collection items and wildcards, and the hand-over of names
// under another prefix.
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <gtest/gtest.h>

namespace Omber::AppEngine {
namespace {

TEST(SkinModelExposure, ExpectsEveryPrefixOfANameAndAnyItemOfACollection) {
  CSkinModelExposure exposure;
  // Adding a name also makes each of its leading parts expected: this one brings in "list" and
  // "list[]" as well. Both [*] and [] stand for any item.
  exposure.AddObjectToExpect("list[*].value");
  exposure.AddObjectToExpect("a.b[].c[].d");
  // A star at the end accepts any continuation, so "dsp.input12" and even
  // "dsp.input12.value_changed" match, while "dsp.output1" does not.
  exposure.AddObjectToExpect("dsp.input*");
  struct Case {
    char const* name;
    bool expected;
  };
  // The index is ignored but the brackets must close: "list[7].value" is expected, "list[7" is
  // not. The part after the item still counts, so "list[7].name" fails.
  for (Case const& c :
       {Case{"list[7].value", true}, Case{"list[].value", true}, Case{"list[]", true}, Case{"list", true},
        Case{"list[7].name", false}, Case{"list[7", false}, Case{"a", true}, Case{"a.b", true},
        Case{"a.b[].c", true}, Case{"a.b[3].c[4].d", true}, Case{"dsp", true}, Case{"dsp.input12", true},
        Case{"dsp.input12.value_changed", true}, Case{"dsp.output1", false}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exposure.IsObjectExpected(c.name), c.expected);
  }
  exposure.Clear();
  EXPECT_FALSE(exposure.IsObjectExpected("list"));
}

TEST(SkinModelExposure, CopyToRewritesTheNamesUnderAPrefix) {
  CSkinModelExposure source;
  source.AddObjectToExpect("w.gain");
  // Starts with the letter of the prefix "w" but not with the whole part "w.", so both copies
  // below must pass it on unchanged.
  source.AddObjectToExpect("wx.gain");
  source.AddObjectToExpect("w.in*");

  CSkinModelExposure dropped;
  // A null replacement removes the prefix together with its dot: "w.gain" becomes "gain" and
  // "w.in*" becomes "in*", which then accepts "input3".
  source.CopyTo(dropped, "w", nullptr);
  EXPECT_TRUE(dropped.IsObjectExpected("gain"));
  EXPECT_TRUE(dropped.IsObjectExpected("input3"));
  EXPECT_TRUE(dropped.IsObjectExpected("wx.gain"));
  EXPECT_FALSE(dropped.IsObjectExpected("x.gain"));

  CSkinModelExposure replaced;
  // Here the prefix is exchanged, so "w.gain" arrives as "x.gain" and "w.in*" as "x.in*". The old
  // name is not carried over beside the new one.
  source.CopyTo(replaced, "w", "x");
  EXPECT_TRUE(replaced.IsObjectExpected("x.gain"));
  EXPECT_TRUE(replaced.IsObjectExpected("x.input3"));
  EXPECT_TRUE(replaced.IsObjectExpected("wx.gain"));
  EXPECT_FALSE(replaced.IsObjectExpected("w.gain"));
}

}  // namespace
}  // namespace Omber::AppEngine
