/*
 * Checks when a link from a parameter to a string rewrites the string and with which text. A new
 * value, enabling and resuming write the text, and so does a new template while the link is
 * active. A change of the source's info alone does not. The link's text converter supplies the
 * template and follows the info of whichever source is connected.
 */
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamToStringLink.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/tests/LinkTestObjects.h>

#include <gtest/gtest.h>

#include <string>

using Omber::DataModel::Objects::CCaptureParam;
using Omber::DataModel::Objects::CCaptureParamToStringLink;
using Omber::DataModel::Objects::CCaptureString;
using Omber::DataModel::Testing::SetRange;

namespace {

struct CaptureParamToStringLinkFixture : ::testing::Test {
  CaptureParamToStringLinkFixture() {
    SetRange(source, 0, 10);
    source.GetWritableInfo().SetUnit("Hz");
    source.SetValue(2.5);
  }
  std::string Text() const { return destination.GetValue(); }

  CCaptureParam source;
  CCaptureString destination;
};

}  // namespace

TEST_F(CaptureParamToStringLinkFixture, WritesTheValueWithItsUnit) {
  CCaptureParamToStringLink link(&source, &destination);
  // Construction alone writes nothing, since a link starts disabled. Enabling it writes the
  // current value without waiting for a change.
  EXPECT_EQ(Text(), "");
  link.Enable(true);
  EXPECT_EQ(Text(), "2.50 Hz");
  source.SetValue(7);
  EXPECT_EQ(Text(), "7.00 Hz");
}

TEST_F(CaptureParamToStringLinkFixture, FormatChangesRewriteOnlyAnActiveLink) {
  CCaptureParamToStringLink link(&source, &destination);
  link.GetTextConverter().SetContent("{value}");
  EXPECT_EQ(Text(), "");  // disabled: nothing written
  link.Enable(true);
  EXPECT_EQ(Text(), "2.5");
  link.GetTextConverter().SetContent("{value} {unit}");
  EXPECT_EQ(Text(), "2.5 Hz");

  link.Pause(true);
  // The template set during the pause is kept and takes effect on resuming, with no new value
  // needed.
  link.GetTextConverter().SetContent("{unit}");
  EXPECT_EQ(Text(), "2.5 Hz");
  link.Pause(false);
  EXPECT_EQ(Text(), "Hz");
  // With modify-only on, a new template no longer rewrites the text, although the link is enabled
  // and running.
  link.SetModifyOnly(true);
  link.GetTextConverter().SetContent("{value}");
  EXPECT_EQ(Text(), "Hz");
}

TEST_F(CaptureParamToStringLinkFixture, SourceInfoChangesWaitForTheNextValue) {
  CCaptureParamToStringLink link(&source, &destination);
  link.Enable(true);
  EXPECT_EQ(Text(), "2.50 Hz");
  // The unit reaches the text only with the next value, so a listener of the string sees no event
  // for it.
  source.GetWritableInfo().SetUnit("kHz");
  EXPECT_EQ(Text(), "2.50 Hz");
  source.SetValue(3);
  EXPECT_EQ(Text(), "3.00 kHz");
}

TEST_F(CaptureParamToStringLinkFixture, ConverterFollowsTheCurrentSource) {
  CCaptureParamToStringLink link(nullptr, &destination);
  // This reference is held across every change of source below, so the converter has to update one
  // info object in place rather than replace it.
  const auto& info = link.GetTextConverter().GetParamInfo();
  EXPECT_EQ(info.GetType(), Omber::DataModel::Objects::kParamTypeReal);
  EXPECT_STREQ(info.GetUnit(), "");
  EXPECT_EQ(info.GetMax(), 0.0);

  link.SetFrom(&source);
  EXPECT_STREQ(info.GetUnit(), "Hz");
  EXPECT_EQ(info.GetMax(), 10.0);
  CCaptureParam other;
  other.GetWritableInfo().SetUnit("dB");
  link.SetFrom(&other);
  EXPECT_STREQ(info.GetUnit(), "dB");
  source.GetWritableInfo().SetUnit("s");  // the former source is no longer followed
  EXPECT_STREQ(info.GetUnit(), "dB");
  link.SetFrom(nullptr);
  EXPECT_STREQ(info.GetUnit(), "");
}
