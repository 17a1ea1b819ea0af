/*
 * Checks the conversions between the library's font, bitmap and layer types and the CoreText and
 * CoreGraphics objects behind them. The font tests go from a description to a CTFont and back. The
 * context test follows one 40 x 30 bitmap context through translate, clip and restore, so its
 * expectations depend on the calls before them and cannot be reordered.
 */
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <Platform/CoreText/CTFont.h>

#include <gtest/gtest.h>

namespace Omber::Graphics {
namespace {

TEST(GraphicsOSUtils, CreateFontAsksForTheCharacterHeight) {
  struct Case {
    int height;
    IFontDescription::EHeightType type;
    double size;
  };
  // A cell height gives a smaller font size than its number: 16 becomes 12 and 13 becomes 10. A
  // character height of 13 is used as it stands.
  Case const cases[] = {{16, IFontDescription::kCellHeight, 12},
                        {13, IFontDescription::kCellHeight, 10},
                        {13, IFontDescription::kCharacterHeight, 13},
                        {0, IFontDescription::kCellHeight, 12}};  // 0 asks for the default size
  for (Case const& c : cases) {
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(c.height, c.type);
    CTFontRef font = GraphicsOSUtils::CreateFont(description);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(CTFontGetSize(font), c.size) << c.height << " type " << c.type;
    EXPECT_EQ(GraphicsOSUtils::GetFontEmSize(font, nullptr), c.size);
    GraphicsOSUtils::ReleaseFont(font);
  }
  EXPECT_EQ(GraphicsOSUtils::GetFontEmSize(nullptr, nullptr), 0);
}

TEST(GraphicsOSUtils, FontsAndDescriptionsConvertBothWays) {
  CFontDescription bold;
  bold.SetFaceName("DejaVu Sans");
  bold.SetWeight(700);
  bold.SetItalic(true);
  bold.SetHeight(12, IFontDescription::kCharacterHeight);
  CTFontRef font = GraphicsOSUtils::CreateFont(bold);
  EXPECT_EQ(CTFontGetSymbolicTraits(font), kCTFontBoldTrait | kCTFontItalicTrait);
  GraphicsOSUtils::ReleaseFont(font);

  // The fractional size must read back as the whole height 13; truncation would give 12.
  CTFontRef plain = CTFontCreateWithName(CFSTR("DejaVu Sans"), 12.6, nullptr);
  // Size 0 keeps the size of the plain font, and the mask limits the change to the bold trait.
  CTFontRef heavy = CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, kCTFontBoldTrait, kCTFontBoldTrait);
  CFontDescription read;
  // Starts underlined, so the false expected below shows that reading overwrites the old value.
  read.SetUnderlined(true);
  GraphicsOSUtils::GetFontDescription(heavy, read);
  EXPECT_STREQ(read.GetFaceName(), "DejaVu Sans");
  EXPECT_EQ(read.GetHeight(), 13);
  EXPECT_EQ(read.GetHeightType(), IFontDescription::kCharacterHeight);
  EXPECT_EQ(read.GetWeight(), 700);
  EXPECT_FALSE(read.IsItalic());
  EXPECT_FALSE(read.IsUnderlined());
  EXPECT_EQ(read.GetQuality(), IFontDescription::kQualityClearType);
  CFRelease(heavy);
  CFRelease(plain);
}

TEST(GraphicsOSUtils, ContextOffsetsAndClipsInWholePixels) {
  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(40, 30), 32);
  // A fresh context already holds the flip to a top-left origin, so its raw y offset is the
  // height, 30.
  EXPECT_EQ(GraphicsOSUtils::GetContextOffset(context), Core::C2DVector(0, 30));
  GraphicsOSUtils::SaveContextState(context);
  CGContextTranslateCTM(context, 2.5, -1.5);
  // The flip turns y around: ty = 30 + 1.5, rounded half away from zero.
  EXPECT_EQ(GraphicsOSUtils::GetContextOffset(context), Core::C2DVector(3, 32));
  // Given the height 30, the flip is taken out again: y is -1.5, rounded to -2.
  EXPECT_EQ(GraphicsOSUtils::GetContextOffsetFromTopLeft(context, 40, 30), Core::C2DVector(3, -2));
  GraphicsOSUtils::IntersectClipRegion(context, Core::C2DRectangle(1, 2, 10, 5));
  EXPECT_EQ(GraphicsOSUtils::GetClipRect(context), Core::C2DRectangle(1, 2, 10, 5));
  GraphicsOSUtils::RestoreContextState(context);
  // Restoring takes back the translation as well as the clip; otherwise the full area would not
  // start at (0, 0).
  EXPECT_EQ(GraphicsOSUtils::GetClipRect(context), Core::C2DRectangle(0, 0, 40, 30));
  EXPECT_EQ(GraphicsOSUtils::GetClipRect(nullptr), Core::C2DRectangle());

  CGLayerRef layer = CGLayerCreateWithContext(context, CGSizeMake(10.5, 3.4), nullptr);
  // Layer sizes round to whole pixels: 10.5 gives 11 and 3.4 gives 3.
  EXPECT_EQ(GraphicsOSUtils::GetOffscreenSize(layer), Core::C2DSize(11, 3));
  CGLayerRelease(layer);
  GraphicsOSUtils::DeleteContext(context);
}

TEST(GraphicsOSUtils, ConvertsBitmapsToImagesThatKeepThemAlive) {
  CGContext* context = GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(2, 2), 8);
  void* bits = GraphicsOSUtils::GetBitmapBits(context);
  CGImage* image = GraphicsOSUtils::ConvertBitmapToImage(context);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(GraphicsOSUtils::GetImageSize(image), Core::C2DSize(2, 2));
  EXPECT_EQ(GraphicsOSUtils::GetImageBitDepth(image), 8);
  // The image points at the context's own bits, with no copy made, so those bits must live as long
  // as the image.
  EXPECT_EQ(CGImageGetDataPointer(image), bits);
  GraphicsOSUtils::DeleteImage(image);
  // A zero width and an unsupported depth both give null instead of a context.
  EXPECT_EQ(GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(0, 3), 32), nullptr);
  EXPECT_EQ(GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(3, 3), 12), nullptr);
}

}  // namespace
}  // namespace Omber::Graphics
