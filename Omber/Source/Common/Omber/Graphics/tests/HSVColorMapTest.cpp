#include <Omber/Graphics/HSVColorMap.h>

#include <gtest/gtest.h>

namespace Omber::Graphics {
namespace {

using Core::CColor;

TEST(CHSVColorMap, InterpolatesHueSaturationAndValue) {
  struct Case {
    CColor low, high;
    double position;
    CColor expected;
  };
  CColor const red(255, 0, 0), blue(0, 0, 255);
  Case const cases[] = {
      {red, blue, 0.25, CColor(255, 255, 0)},  // through yellow,
      {red, blue, 0.5, CColor(0, 255, 0)},     // green
      {red, blue, 0.75, CColor(0, 255, 255)},  // and cyan
      {red, blue, 1, blue},
      // A new map: black to white.
      {CColor(0, 0, 0), CColor(255, 255, 255), 0.5, CColor(127, 127, 127)},
      // Extrapolated values are clamped instead of wrapping around a byte.
      {CColor(0, 0, 0), CColor(200, 200, 200), 1.5, CColor(255, 255, 255)},
      {CColor(100, 100, 100), CColor(200, 200, 200), -1.5, CColor(0, 0, 0)},
  };
  for (Case const& c : cases) {
    CHSVColorMap map;
    map.SetLowColor(c.low);
    map.SetHighColor(c.high);
    CColor color(1, 2, 3);
    map.PositionToColor(c.position, color);
    EXPECT_EQ(color, c.expected) << c.position;
  }
  CHSVColorMap fresh;
  CColor color;
  fresh.PositionToColor(0.5, color);
  EXPECT_EQ(color, CColor(127, 127, 127));
  VMath::Vector3<double> white;
  fresh.PositionToColorf(1, white);
  EXPECT_EQ(white, VMath::Vector3<double>(1, 1, 1));
}

TEST(CHSVColorMap, ConvertsBetweenRGBAndHSV) {
  struct Case {
    CColor color;
    double hue, saturation, value;
  };
  Case const cases[] = {{CColor(255, 0, 0), 0, 1, 255},
                        {CColor(0, 0, 255), 4, 1, 255},
                        {CColor(255, 0, 128), 6 - 128.0 / 255, 1, 255},
                        {CColor(100, 100, 100), 0, 0, 100},
                        {CColor(0, 0, 0), 0, 0, 0}};
  CHSVColorMap map;
  for (Case const& c : cases) {
    double h = -1, s = -1, v = -1;
    map.RGB2HSV(c.color, h, s, v);
    EXPECT_DOUBLE_EQ(h, c.hue);
    EXPECT_DOUBLE_EQ(s, c.saturation);
    EXPECT_DOUBLE_EQ(v, c.value);
  }
  CColor color;
  map.HSV2RGB(0.5, 1, 200, color);
  EXPECT_EQ(color, CColor(200, 100, 0));
  VMath::Vector3<double> f;
  map.HSV2RGBf(0.5, 1, 200.0 / 255, f);
  EXPECT_DOUBLE_EQ(f.x, 200.0 / 255);
  EXPECT_DOUBLE_EQ(f.y, 100.0 / 255);
  EXPECT_EQ(f.z, 0);
  // Hues whose integer part is no sector leave the colour as it was.
  for (double hue : {6.0, 7.5, -1.5}) {
    CColor untouched(1, 2, 3);
    map.HSV2RGB(hue, 1, 200, untouched);
    EXPECT_EQ(untouched, CColor(1, 2, 3)) << hue;
  }
  // A hue between -1 and 0 falls in sector 0; its green would be negative.
  CColor clamped;
  map.HSV2RGB(-0.5, 1, 200, clamped);
  EXPECT_EQ(clamped, CColor(200, 0, 0));
}

}  // namespace
}  // namespace Omber::Graphics
