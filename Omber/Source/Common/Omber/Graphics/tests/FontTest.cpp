/*
 * Tests fonts that create their Core Text font on first use, and the manager that lets equal
 * descriptions share one. A CFont owns its font and makes a new one after its description changes;
 * a CSharedFont fetches from a CFontManager, which counts users and drops an entry with its last
 * one. Several checks compare font pointers to tell sharing from copying, and the test releases
 * only the references handed to it.
 */
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <Platform/CoreText/CTFont.h>

#include <gtest/gtest.h>

#include <memory>

namespace Omber::Graphics {
namespace {

CFontDescription Describe(char const* face, int height, IFontDescription::EHeightType type) {
  CFontDescription d;
  d.SetFaceName(face);
  d.SetHeight(height, type);
  return d;
}

TEST(CFont, MakesItsCoreTextFontLazilyAndAgainAfterAChange) {
  CFont font(Describe("DejaVu Sans", 16, IFontDescription::kCellHeight));
  CTFontRef first = font.GetOSFontRef();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(font.GetOSFontRef(), first);
  // Cell height 16 gives ceil(0.75 x 16) = 12.
  EXPECT_EQ(font.GetEmSize(nullptr), 12);
  // The change is made through the description, not the font, so the font has to notice it and
  // discard what it had made.
  font.description().SetHeight(20, IFontDescription::kCharacterHeight);
  EXPECT_EQ(font.GetEmSize(nullptr), 20);

  // A font made from a Core Text font reads its description from it and keeps it.
  CTFontRef regular = CTFontCreateWithName(CFSTR("DejaVu Sans"), 14, nullptr);
  // Size 0 keeps the size of the original, 14, which is checked below.
  CTFontRef bold =
      CTFontCreateCopyWithSymbolicTraits(regular, 0, nullptr, kCTFontBoldTrait, kCTFontBoldTrait);
  CFRelease(regular);
  // Takes over the reference to the bold font; the test doesn't release it until Detach hands it
  // back.
  CFont adopted(bold);
  EXPECT_STREQ(adopted.description().GetFaceName(), "DejaVu Sans");
  EXPECT_EQ(adopted.description().GetWeight(), 700);
  EXPECT_EQ(adopted.description().GetHeight(), 14);
  EXPECT_EQ(adopted.GetOSFontRef(), bold);
  std::unique_ptr<IFont> clone(adopted.Clone());
  EXPECT_NE(clone->GetOSFontRef(), bold);
  EXPECT_EQ(clone->GetEmSize(nullptr), 14);
  CTFontRef detached = adopted.Detach();
  EXPECT_EQ(detached, bold);
  CFRelease(detached);
}

TEST(CFontManager, EqualDescriptionsShareOneFontUntilTheLastUserGoes) {
  // Declared before the fonts that use it, so it outlives them.
  CFontManager manager;
  auto shared =
      std::make_unique<CSharedFont>(manager, Describe("DejaVu Sans", 12, IFontDescription::kCharacterHeight));
  // A cell height of 16 equals a character height of 12, so this must share the first font's
  // entry.
  auto same =
      std::make_unique<CSharedFont>(manager, Describe("DejaVu Sans", 16, IFontDescription::kCellHeight));
  CSharedFont other(manager, Describe("DejaVu Serif", 12, IFontDescription::kCharacterHeight));
  EXPECT_EQ(manager.GetEntryCount(), 0);  // nothing fetched yet
  CTFontRef font = shared->GetOSFontRef();
  EXPECT_EQ(same->GetOSFontRef(), font);
  EXPECT_NE(other.GetOSFontRef(), font);
  EXPECT_EQ(manager.GetEntryCount(), 2);
  shared.reset();
  // The second font still uses the entry.
  EXPECT_EQ(manager.GetEntryCount(), 2);
  same.reset();
  EXPECT_EQ(manager.GetEntryCount(), 1);

  // A changed face name releases the old share at the next fetch.
  other.description().SetFaceName("DejaVu Sans Mono");
  // Changing the description alone leaves the old entry in place.
  EXPECT_EQ(manager.GetEntryCount(), 1);
  other.GetOSFontRef();
  // The fetch drops the old entry and adds a new one, so the count stays at 1.
  EXPECT_EQ(manager.GetEntryCount(), 1);
  std::unique_ptr<IFont> clone(other.Clone());
  EXPECT_EQ(clone->GetOSFontRef(), other.GetOSFontRef());
}

TEST(SystemFont, IsTheSharedUIFont) {
  IFont& system = GetSystemFont();
  EXPECT_STREQ(GetSystemFontDescription().GetFaceName(), "DejaVu Sans");
  EXPECT_EQ(system.GetEmSize(nullptr), 13);
  CTFontRef ui = GetSystemHFont();
  EXPECT_EQ(CTFontGetSize(ui), 13);
  // GetSystemHFont hands over a reference, so the caller releases it.
  CFRelease(ui);
  EXPECT_EQ(system.GetOSFontRef(), GetFontManager().GetSharedFont(system.description()));
  // Balances the use counted by GetSharedFont in the line above.
  GetFontManager().ReleaseSharedFont(system.description());
}

TEST(CFontLoader, RefusesWhatIsNoFontFile) {
  EXPECT_FALSE(CFontLoader::LoadFont(nullptr));
  EXPECT_FALSE(CFontLoader::LoadFont(""));
  // A real name isn't enough: an image file is refused too.
  EXPECT_FALSE(CFontLoader::LoadFont(OMBER_FIXTURES_DIR "/rgba.png"));
  CFontLoader::UnloadFont(OMBER_FIXTURES_DIR "/rgba.png");  // not registered: ignored
}

}  // namespace
}  // namespace Omber::Graphics
