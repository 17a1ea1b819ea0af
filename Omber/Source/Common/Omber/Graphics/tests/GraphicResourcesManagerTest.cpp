/*
 * Exercises a cache of decoded images and masks keyed by path and scale. Loads return separate
 * bitmap objects that share pixels and a reference count, and a clean-up frees entries that only
 * the cache still holds. A proxy manager keeps its own entries on top of a parent's, so it has to
 * let go of them before the parent can free anything. Drawables remember which file and kind of
 * resource they came from and load it again when the scale changes. Reference counts, byte totals
 * and decode counts make the caching visible to the tests.
 */
#include <Omber/Graphics/GraphicResourcesManager.h>
#include <Omber/Graphics/SharedResourceGraphics.h>
#include <Omber/Graphics/tests/support/CallLogSurface.h>
#include <Omber/Graphics/tests/support/GraphicsChangeRecorder.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::Graphics {
namespace {

using Testing::PixelAt;
using Testing::WritePNGFile;
using Bitmap = std::unique_ptr<ISharedBitmap>;

// A manager that tells what its cache holds.
class CInspectableManager : public CGraphicResourcesManager {
 public:
  bool HoldsImage(std::string const& name, double scale) const { return HasImageEntry(name.c_str(), scale); }
  bool HoldsMask(std::string const& name, double scale) const { return HasMaskEntry(name.c_str(), scale); }
  int decodes = 0;

 protected:
  // Overrides the decoding step, so the counter rises when a file is really decoded and not when
  // the cache answers.
  ISharedBitmap* _DoLoadSharedImageFile(ImgIdStruct const& key, bool& flag) override {
    ++decodes;
    return CGraphicResourcesManager::_DoLoadSharedImageFile(key, flag);
  }
};

// Members are initialised in order, so the folder exists before files are written into it, and the
// manager is destroyed before the folder. Each test gets a new fixture and so starts with an empty
// cache.
class GraphicResourcesManager : public ::testing::Test {
 protected:
  System::Testing::CTempFolder folder_;
  std::string knob_ = WritePNGFile(folder_ / "knob.png", 10, 10, 0xFF204060);
  // Half transparent, alpha 0x80, while the knob is opaque; the mask tests depend on that
  // difference.
  std::string clear_ = WritePNGFile(folder_ / "clear.png", 4, 2, 0x80000080);
  std::string mask_ = WritePNGFile(folder_ / "m.png", 10, 10, 0xFF808080);
  std::string logo_ =
      folder_.File("logo.svg", "<svg width=\"6\" height=\"4\"><rect width=\"6\" height=\"4\"/></svg>");
  std::string upperLogo_ =
      folder_.File("logo.SVG", "<svg width=\"6\" height=\"4\"><rect width=\"6\" height=\"4\"/></svg>");
  CInspectableManager manager_;
};

TEST_F(GraphicResourcesManager, DecodesOnceSharesCopiesAndFreesWhatOnlyTheCacheHolds) {
  // Starts as true, so the check for false proves that loading wrote the flag.
  bool transparent = true;
  Bitmap first(manager_.LoadSharedImageFile(knob_.c_str(), 1.0, &transparent));
  Bitmap second(manager_.LoadSharedImageFile(knob_.c_str(), 1.0, &transparent));
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(transparent);
  EXPECT_EQ(manager_.decodes, 1);
  EXPECT_EQ(first->GetOSRef(), second->GetOSRef());
  // One reference for the cache and one for each of the two users.
  EXPECT_EQ(first->GetRefCount(), 3);
  // 10 x 10 pixels at 4 bytes.
  EXPECT_EQ(manager_.GetImageBytes(), 400);
  // Both users still hold the image, so this clean-up has to leave the entry alone.
  manager_.FreeSharedResources(false);
  EXPECT_TRUE(manager_.HoldsImage(knob_, 1.0));
  first.reset();
  second.reset();
  manager_.FreeSharedResources(false);
  EXPECT_FALSE(manager_.HoldsImage(knob_, 1.0));
  EXPECT_EQ(manager_.GetImageBytes(), 0);
  Bitmap third(manager_.LoadSharedImageFile(knob_.c_str(), 1.0, nullptr));
  EXPECT_EQ(manager_.decodes, 2);
}

TEST_F(GraphicResourcesManager, ThresholdCleanUpFreesOnlyAboveTheThreshold) {
  struct Case {
    long long threshold;
    bool kept;
  };
  // The image takes 400 bytes. Thresholds 0 and 399 are exceeded, but 400 is only reached, and
  // that keeps the entry.
  for (Case c : {Case{0, false}, Case{399, false}, Case{400, true}}) {
    manager_.FreeSharedResources(true);
    // The temporary dies at the end of the statement, leaving the cache as the only holder.
    Bitmap(manager_.LoadSharedImageFile(knob_.c_str(), 1.0, nullptr));
    manager_.SetCacheCleanThresholdInBytes(c.threshold);
    manager_.FreeSharedResourcesIfAboveThreshold();
    EXPECT_EQ(manager_.HoldsImage(knob_, 1.0), c.kept) << c.threshold;
  }
}

TEST_F(GraphicResourcesManager, FailedLoadsAreCachedOnlyUntilTheNextCleanUp) {
  std::string later = folder_ / "later.png";
  for (bool freeAll : {false, true}) {
    // The first round finds no file, which remove accepts; the second must delete the one written
    // in the first.
    std::filesystem::remove(later);
    EXPECT_EQ(manager_.LoadSharedImageFile(later.c_str(), 1.0, nullptr), nullptr);
    // The failure itself has an entry, so a missing file isn't looked up again on each load.
    EXPECT_TRUE(manager_.HoldsImage(later, 1.0));
    WritePNGFile(later, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(manager_.LoadSharedImageFile(later.c_str(), 1.0, nullptr),
              nullptr);  // still the cached failure
    manager_.FreeSharedResources(freeAll);
    Bitmap found(manager_.LoadSharedImageFile(later.c_str(), 1.0, nullptr));
    EXPECT_TRUE(found) << freeAll;
    found.reset();
    // Empties the cache so that the next round can't find this round's image.
    manager_.FreeSharedResources(true);
  }
  EXPECT_EQ(manager_.LoadSharedImageFile("", 1.0, nullptr), nullptr);
  EXPECT_EQ(manager_.LoadSharedImageFile(nullptr, 1.0, nullptr), nullptr);
}

TEST_F(GraphicResourcesManager, OtherScalesRenderSVGFilesAndScaleOtherImages) {
  struct Case {
    std::string const& path;
    bool cachedAtOne;
    Core::C2DSize size;
  };
  // An image that isn't SVG is first loaded at scale 1 and then enlarged, so both scales end up
  // cached. An SVG is rendered directly at the wanted scale, 6 x 4 becoming 12 x 8, and leaves no
  // entry at 1.
  Case const cases[] = {
      {knob_, true, {20, 20}},
      {logo_, false, {12, 8}},
      {upperLogo_, true, {12, 8}},  // the extension is compared case-sensitively
  };
  for (Case const& c : cases) {
    bool transparent = false;
    Bitmap scaled(manager_.LoadSharedImageFile(c.path.c_str(), 2.0, &transparent));
    ASSERT_TRUE(scaled) << c.path;
    EXPECT_EQ(scaled->GetSize(), c.size) << c.path;
    EXPECT_TRUE(manager_.HoldsImage(c.path, 2.0)) << c.path;
    EXPECT_EQ(manager_.HoldsImage(c.path, 1.0), c.cachedAtOne) << c.path;
  }
}

TEST_F(GraphicResourcesManager, MasksAndCombinedImagesHaveTheirOwnKeys) {
  bool transparent = false;
  // An empty mask name means no mask: the load uses the plain image's entry and makes no combined
  // one.
  Bitmap plain(manager_.LoadSharedImageFileWithMask(knob_.c_str(), "", 1.0, &transparent));
  EXPECT_EQ(manager_.decodes, 1);
  EXPECT_EQ(plain->GetRefCount(), 2);  // the plain image's entry
  Bitmap combined(manager_.LoadSharedImageFileWithMask(knob_.c_str(), mask_.c_str(), 1.0, &transparent));
  ASSERT_TRUE(combined);
  EXPECT_TRUE(transparent);
  // Both paths joined by "<+>" form the key, so the combined image can't be mistaken for the plain
  // one.
  EXPECT_TRUE(manager_.HoldsImage(knob_ + "<+>" + mask_, 1.0));
  // The mask's grey, 0x80, becomes the alpha of the opaque image.
  EXPECT_EQ(PixelAt(*combined, 0, 0) >> 24, 0x80u);

  // A mask that does not load gives the plain image, not cached under the pair.
  std::string missing = folder_ / "missing.png";
  Bitmap fallback(manager_.LoadSharedImageFileWithMask(knob_.c_str(), missing.c_str(), 1.0, &transparent));
  EXPECT_EQ(fallback->GetOSRef(), plain->GetOSRef());
  // The flag was true after the combined load, so the fallback has to set it again for the plain
  // image.
  EXPECT_FALSE(transparent);
  EXPECT_FALSE(manager_.HoldsImage(knob_ + "<+>" + missing, 1.0));

  // Brightness masks keep the image's path, alpha masks add ":alpha"; an
  // opaque image has no alpha mask.
  Bitmap brightness(manager_.LoadSharedBitMaskFile(knob_.c_str(), 1.0));
  ASSERT_TRUE(brightness);
  EXPECT_EQ(brightness->GetBitDepth(), 8);
  EXPECT_TRUE(manager_.HoldsMask(knob_, 1.0));
  EXPECT_EQ(manager_.LoadSharedBitMaskFileFromAlpha(knob_.c_str(), 1.0), nullptr);
  // The opaque image gave no alpha mask, yet that result is cached as well.
  EXPECT_TRUE(manager_.HoldsMask(knob_ + ":alpha", 1.0));
  Bitmap alpha(manager_.LoadSharedBitMaskFileFromAlpha(clear_.c_str(), 1.0));
  ASSERT_TRUE(alpha);
  EXPECT_EQ(static_cast<unsigned char const*>(alpha->GetBits())[0], 0x80);
  // Masks take one byte per pixel: 10 x 10 for the brightness mask and 4 x 2 for the alpha mask.
  // The failed one adds nothing.
  EXPECT_EQ(manager_.GetMaskBytes(), 100 + 8);
}

// A parent that logs its lock and its calls.
class CLoggingParent : public CGraphicResourcesManager {
 public:
  std::vector<std::string> log;
  // Lock is logged before it is taken and UnLock after it is released, so nested locking reads
  // like matching brackets in the log.
  void Lock() override {
    log.push_back("Lock");
    CGraphicResourcesManager::Lock();
  }
  void UnLock() override {
    CGraphicResourcesManager::UnLock();
    log.push_back("UnLock");
  }
  void FreeSharedResources(bool freeAll) override {
    log.push_back(freeAll ? "FreeAll" : "Free");
    CGraphicResourcesManager::FreeSharedResources(freeAll);
  }
};

TEST_F(GraphicResourcesManager, ProxiesWrapTheParentsBitmapsAndFreeTheirEntriesFirst) {
  CLoggingParent parent;
  {
    // The inner scope ends the proxy's life before the parent's, which it refers to, and lets its
    // destructor be checked afterwards.
    CGraphicResourcesManagerProxy proxy(parent);
    Bitmap user(proxy.LoadSharedImageFile(knob_.c_str(), 1.0, nullptr));
    ASSERT_TRUE(user);
    // The proxy took the parent's lock before anything else.
    ASSERT_FALSE(parent.log.empty());
    EXPECT_EQ(parent.log.front(), "Lock");
    EXPECT_EQ(user->GetRefCount(), 2);  // the proxy's own count: cache + user
    Bitmap again(proxy.LoadSharedImageFile(knob_.c_str(), 1.0, nullptr));
    // A second load through the proxy raises the count of the proxy's own wrapper.
    EXPECT_EQ(user->GetRefCount(), 3);
    again.reset();
    proxy.FreeSharedResources(false);
    EXPECT_EQ(parent.GetImageBytes(), 400);  // still held through the proxy
    // Cleared so that the log compared below covers a single clean-up.
    parent.log.clear();
    user.reset();
    // The order matters: once the proxy drops its wrapper, the parent's cache is the last holder,
    // so one call empties both. The other way round the parent would still see its bitmap in use
    // and keep the 400 bytes.
    proxy.FreeSharedResources(false);
    EXPECT_EQ(proxy.GetImageBytes(), 0);
    EXPECT_EQ(parent.GetImageBytes(), 0);
    // The parent's own clean-up takes its (recursive) lock again inside.
    EXPECT_EQ(parent.log, (std::vector<std::string>{"Lock", "Free", "Lock", "UnLock", "UnLock"}));

    // Alpha masks are wrapped too, so both caches let go of them.
    Bitmap alpha(proxy.LoadSharedBitMaskFileFromAlpha(clear_.c_str(), 1.0));
    ASSERT_TRUE(alpha);
    alpha.reset();
    proxy.FreeSharedResources(false);
    EXPECT_EQ(parent.GetMaskBytes(), 0);
    // Making the alpha mask must not leave the image it was read from behind either.
    EXPECT_EQ(parent.GetImageBytes(), 0);

    // Freeing the proxy's own entries leaves the parent's alone.
    Bitmap(proxy.LoadSharedImageFile(knob_.c_str(), 1.0, nullptr));
    proxy.FreeLocalResources();
    EXPECT_EQ(proxy.GetImageBytes(), 0);
    EXPECT_EQ(parent.GetImageBytes(), 400);
  }
  EXPECT_EQ(parent.GetImageBytes(), 0);  // the proxy's destructor cleaned the parent
}

TEST_F(GraphicResourcesManager, DrawablesRememberTheirSourceAndReloadAtTheSurfaceDensity) {
  // A 100 x 50 file gives a 200 x 100 pixel resource at scale 2.
  std::string big = WritePNGFile(folder_ / "big.png", 100, 50, 0xFFFFFFFF);
  std::unique_ptr<I2DGraphics> drawable(manager_.LoadSharedImageGraphics(big.c_str(), 1.0, 2.0));
  ASSERT_TRUE(drawable);
  // This load leaves the size for the caller to set, unlike LoadImageFile on a drawable in the
  // next test.
  EXPECT_EQ(drawable->GetSize(), Core::C2DSize(0, 0));
  EXPECT_FALSE(drawable->IsTransparent());
  EXPECT_TRUE(drawable->HandleOpacity(1.0));
  drawable->SetSize(Core::C2DSize(100, 50));
  Testing::CCallLogSurface surface;
  // The surface density matches the resource loaded, so drawing keeps the 200 x 100 pixels.
  surface.pixelScale = 2.0;
  drawable->Draw(surface);
  // Points are pixel positions of the resource: still the 200 x 100 one.
  struct Case {
    int x, y;
    bool inside;
  };
  for (Case c : {Case{199, 0, true}, Case{200, 0, false}, Case{0, 100, false}}) {
    EXPECT_EQ(drawable->ContainsPoint(Core::C2DPoint(c.x, c.y)), c.inside) << c.x << ", " << c.y;
  }
  // At the lower density Draw swaps in the 100 x 50 resource. ContainsPoint gets no surface, so it
  // follows the last Draw: x = 150 was inside before and is outside now.
  surface.pixelScale = 1.0;
  drawable->Draw(surface);
  EXPECT_FALSE(drawable->ContainsPoint(Core::C2DPoint(150, 0)));
  EXPECT_TRUE(drawable->ContainsPoint(Core::C2DPoint(99, 49)));
  // The size set by the caller survives the reload.
  EXPECT_EQ(drawable->GetSize(), Core::C2DSize(100, 50));
  EXPECT_EQ(manager_.LoadSharedImageGraphics((folder_ / "none.png").c_str(), 1.0, 1.0), nullptr);
  drawable.reset();
  manager_.FreeSharedResources(false);
  // With the drawable gone, neither scale it used has a holder besides the cache.
  EXPECT_FALSE(manager_.HoldsImage(big, 1.0));
  EXPECT_FALSE(manager_.HoldsImage(big, 2.0));
}

TEST_F(GraphicResourcesManager, DrawableLoadsSetTheirSizeFromThePixelScaleAndKeepTheirType) {
  std::string big = WritePNGFile(folder_ / "big.png", 100, 50, 0xFF323232);
  CSharedResourceGraphics graphics(manager_);
  // With nothing loaded yet, the drawable counts as transparent.
  EXPECT_TRUE(graphics.IsTransparent());
  Testing::CGraphicsChangeRecorder recorder(graphics);
  EXPECT_TRUE(graphics.LoadImageFile(big.c_str(), "", 1.0, 2.0));
  // The resource has 200 x 100 pixels; divided by the pixel scale of 2, that gives 100 x 50.
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(100, 50));
  EXPECT_EQ(recorder.changes, std::vector<Core::C2DRectangle>{Core::C2DRectangle(0, 0, 100, 50)});
  EXPECT_FALSE(graphics.IsTransparent());
  // The pixel is opaque but dark, and that puts it outside; the white image in the test above
  // counts as inside.
  EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(5, 5)));  // (50, 50, 50): 0.196

  EXPECT_TRUE(graphics.LoadBitMaskFileFromAlpha(clear_.c_str(), 1.0, 1.0));
  EXPECT_TRUE(graphics.IsTransparent());
  // The reload must go through the alpha mask again. Loading the plain image instead would lose
  // the type and leave no ":alpha" entry at scale 2.
  graphics.SetScaleFactor(2.0);
  EXPECT_EQ(graphics.GetType(), CSharedResourceGraphics::kAlphaBitMaskResource);
  EXPECT_TRUE(manager_.HoldsMask(clear_ + ":alpha", 2.0));

  EXPECT_TRUE(graphics.LoadBitMaskFile(knob_.c_str(), 1.0, 1.0));
  // The knob is opaque, but a mask made from it still counts as transparent.
  EXPECT_TRUE(graphics.IsTransparent());
  // A failed load doesn't keep the previous resource: the drawable goes back to empty, with no
  // size and no point inside.
  EXPECT_FALSE(graphics.LoadImageFile((folder_ / "none.png").c_str(), "", 1.0, 1.0));
  EXPECT_EQ(graphics.GetSize(), Core::C2DSize(0, 0));
  EXPECT_TRUE(graphics.IsTransparent());
  EXPECT_FALSE(graphics.ContainsPoint(Core::C2DPoint(0, 0)));
}

}  // namespace
}  // namespace Omber::Graphics
