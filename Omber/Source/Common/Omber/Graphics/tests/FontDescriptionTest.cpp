/*
 * Pins down when two font descriptions count as equal and when a description reports a change. The
 * two are linked: assignment uses the same equality, so a difference that equality ignores is
 * neither copied nor reported. The hash has to agree with it as well.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Graphics/FontDescription.h>

#include <gtest/gtest.h>

namespace Omber::Graphics {
namespace {

CFontDescription Make(char const* face, int height, IFontDescription::EHeightType type, int weight = 400,
                      bool italic = false) {
  CFontDescription d;
  d.SetFaceName(face);
  d.SetHeight(height, type);
  d.SetWeight(weight);
  d.SetItalic(italic);
  return d;
}

TEST(CFontDescription, EqualityComparesCharacterHeightsFaceWeightAndStyle) {
  auto const helvetica12 = Make("Helvetica", 12, IFontDescription::kCharacterHeight);
  CFontDescription underlined = helvetica12;
  // Underline and quality play no part in equality; the last case relies on that.
  underlined.SetUnderlined(true);
  underlined.SetQuality(IFontDescription::kQualityNotAntialiased);
  struct Case {
    CFontDescription other;
    bool equal;
  };
  // Cell heights are converted to character heights before comparing. A cell height of 12 becomes
  // 9, so it differs from a character height of 12 although the numbers match.
  Case const cases[] = {
      {Make("Helvetica", 16, IFontDescription::kCellHeight), true},  // ceil(0.75 x 16) = 12
      {Make("Helvetica", 15, IFontDescription::kCellHeight), true},  // ceil(11.25) = 12
      {Make("Helvetica", 12, IFontDescription::kCellHeight), false},
      {Make("helvetica", 12, IFontDescription::kCharacterHeight), false},
      {Make("Helvetica", 12, IFontDescription::kCharacterHeight, 700), false},
      {Make("Helvetica", 12, IFontDescription::kCharacterHeight, 400, true), false},
      {underlined, true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(CFontDescriptionEquals()(helvetica12, c.other), c.equal)
        << c.other.GetFaceName() << " " << c.other.GetHeight();
    // Only this direction is required: equal descriptions must hash alike, while different ones
    // may collide.
    if (c.equal) {
      EXPECT_EQ(CFontDescriptionHash()(helvetica12), CFontDescriptionHash()(c.other));
    }
  }
  // The starting value of 32-bit FNV-1a: a default description mixes nothing in.
  EXPECT_EQ(CFontDescriptionHash()(CFontDescription()), 0x811C9DC5u);
  // FNV-1a of "a": (0x811C9DC5 ^ 0x61) x 16777619.
  EXPECT_EQ(CFontDescriptionHash()(Make("a", 0, IFontDescription::kCellHeight)), 0xE40C292Cu);
}

TEST(CFontDescription, NotifiesOnlyRealChanges) {
  CFontDescription d;
  Core::Testing::CEventRecorder recorder;
  recorder.Listen(d.GetChangedEvent(), "changed");
  // These three calls set what a new description already holds, so none of them notifies.
  d.SetWeight(400);
  d.SetFaceName("");
  d.SetHeight(0, IFontDescription::kCharacterHeight);
  EXPECT_EQ(recorder.Count("changed"), 0);
  d.SetWeight(700);
  // The number stays 0, but changing the height type alone counts as a change.
  d.SetHeight(0, IFontDescription::kCellHeight);
  EXPECT_EQ(recorder.Count("changed"), 2);

  // Assigning an equal description copies nothing, not even the underline.
  CFontDescription underlined = d;
  underlined.SetUnderlined(true);
  d = underlined;
  EXPECT_EQ(recorder.Count("changed"), 2);
  EXPECT_FALSE(d.IsUnderlined());
  // A different one is copied whole with one notification.
  d = Make("DejaVu Sans", 9, IFontDescription::kCharacterHeight);
  EXPECT_EQ(recorder.Count("changed"), 3);
  EXPECT_STREQ(d.GetFaceName(), "DejaVu Sans");
  // The weight was 700 before the assignment, so 400 shows that fields other than the face came
  // across too.
  EXPECT_EQ(d.GetWeight(), 400);
  d.Reset();
  // Reset changes several fields but notifies once.
  EXPECT_EQ(recorder.Count("changed"), 4);
  EXPECT_STREQ(d.GetFaceName(), "");
}

}  // namespace
}  // namespace Omber::Graphics
