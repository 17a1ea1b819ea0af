/*
 * Tests the shared resource managers, the loading of cursors, and the way proxies share images
 * through a parent manager. Each proxy stands for one skin: images load through it, the parent
 * keeps the cached entry, and the entry goes when no proxy holds it any longer. Bitmaps are
 * released before their proxy lets go of its resources.
 */
#include <Omber/GUI/Native/ResourcesManager.h>

#include <Platform/AppKit/NSApplication.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Omber::GUI {
namespace {

using Bitmap = std::unique_ptr<Graphics::ISharedBitmap>;

std::string Fixture(char const* name) {
  return std::string(OMBER_FIXTURES_DIR) + "/" + name;
}

// A parent whose graphic cache can be inspected.
class CInspectableManager : public CResourcesManager {
 public:
  bool Holds(std::string const& path) {
    // The cast to a reference throws if the parent has another kind of graphics manager, so a
    // mismatch cannot pass unnoticed.
    auto& graphics = dynamic_cast<Graphics::CGraphicResourcesManager&>(GetGraphicsResourcesManager());
    // The scale has to be the same 1.0 that the images are loaded with below.
    return graphics.HasImageEntry(path.c_str(), 1.0);
  }
};

TEST(ResourcesManager, IsOneManagerForTheProcess) {
  EXPECT_EQ(&Resources::GetManager(), &Resources::GetManager());
  EXPECT_EQ(&Resources::GetFontManager(), &Graphics::GetFontManager());
}

TEST(ResourcesManager, LoadsSystemCursorsButNoCursorFilesByName) {
  CResourcesManager manager;
  EXPECT_EQ(manager.LoadSharedGUICursor(nullptr), nullptr);
  EXPECT_EQ(manager.LoadSharedGUICursor(""), nullptr);
  EXPECT_EQ(manager.LoadSharedGUICursor("cursors/hand.cur"), nullptr);
  // The failed loads above must not leave entries behind.
  EXPECT_EQ(manager.GetSharedCursorCount(), 0);
  EXPECT_EQ(manager.LoadGUICursor("cursors/hand.cur"), nullptr);

  std::unique_ptr<ICursor> hand(CResourcesManager::LoadSystemGUICursor(Cursors::kHand));
  ASSERT_NE(hand, nullptr);
  EXPECT_STREQ(objc::Send<char const*>(hand->GetOSRef(), sel_registerName("pfName")), "pointingHandCursor");
}

TEST(ResourcesManager, DestroyingAProxyLeavesInTheParentOnlyTheImagesAnotherSkinHolds) {
  CInspectableManager parent;
  std::string const knob = Fixture("knob.png");
  std::string const back = Fixture("back.png");
  // Held by pointer so that this proxy can be destroyed in mid-test while the second lives on.
  auto first = std::make_unique<CResourcesManagerProxy>(parent);
  CResourcesManagerProxy second(parent);
  Bitmap firstKnob(first->GetGraphicsResourcesManager().LoadSharedImageFile(knob.c_str(), 1.0, nullptr));
  Bitmap firstBack(first->GetGraphicsResourcesManager().LoadSharedImageFile(back.c_str(), 1.0, nullptr));
  Bitmap secondKnob(second.GetGraphicsResourcesManager().LoadSharedImageFile(knob.c_str(), 1.0, nullptr));
  ASSERT_TRUE(firstKnob && firstBack && secondKnob);
  // Equal references show that both proxies got one underlying image, not two copies.
  EXPECT_EQ(firstKnob->GetOSRef(), secondKnob->GetOSRef());

  // The first skin closes: its widgets let go first, then its proxy goes.
  firstKnob.reset();
  firstBack.reset();
  first.reset();
  EXPECT_TRUE(parent.Holds(knob));
  EXPECT_FALSE(parent.Holds(back));

  secondKnob.reset();
  // Gives up the second proxy's hold on the knob without destroying the proxy. It was the last
  // hold, so the parent drops the image.
  second.FreeSharedResources(false);
  EXPECT_FALSE(parent.Holds(knob));
}

}  // namespace
}  // namespace Omber::GUI
