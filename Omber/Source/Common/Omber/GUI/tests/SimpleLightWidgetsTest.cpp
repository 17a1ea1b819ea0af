/*
 * Draws light widgets into a small bitmap and reads single pixels back, next to checks on
 * ownership, size, colours and redraw requests. Changes to a widget's text or image are seen
 * through listeners on its invalidate event. The system colour source is shared by the whole
 * process, so the test that swaps it also puts it back.
 */
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/SystemColors.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/Graphics/Bitmap.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace Omber::GUI {
namespace {

using Core::C2DSize;

// Reads one pixel of a 60 by 30 bitmap, so x must stay below 60 and y below 30. Rows are taken to
// be 60 pixels long without padding: (1, 1) is element 61.
std::uint32_t DrawAndRead(ILightWidget& widget, int x, int y) {
  Graphics::CDIBBitmap bitmap(C2DSize(60, 30), Graphics::IBitmap::k32Bits);
  std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.BuildSurface(nullptr));
  widget.GetGraphicsWithChildren().Draw(*surface);
  // Drawing may still be pending in the surface; without the flush the bits could be read too
  // early.
  surface->Flush();
  return static_cast<std::uint32_t const*>(bitmap.GetBits())[y * 60 + x];
}

TEST(SimpleLightWidgets, GraphicsWidgetDeletesOnlyAnOwnedDrawable) {
  struct CCounted : Testing::CColourGraphics {
    explicit CCounted(int& deaths) : CColourGraphics(C2DSize(4, 4), 0, 0, 0), deaths(deaths) {}
    ~CCounted() override { ++deaths; }
    int& deaths;
  };
  int deaths = 0;
  CCounted kept(deaths);
  {
    // The inner scope destroys the widget before the deaths are counted.
    LightWidgets::CGraphicsLightWidget widget(kept, Core::kNotOwned);
    EXPECT_EQ(widget.GetSize(), C2DSize(4, 4));
    kept.SetSize(C2DSize(8, 8));  // the widget follows its drawable
    EXPECT_EQ(widget.GetSize(), C2DSize(8, 8));
  }
  EXPECT_EQ(deaths, 0);
  { LightWidgets::CGraphicsLightWidget widget(*new CCounted(deaths), Core::kOwned); }
  EXPECT_EQ(deaths, 1);
}

TEST(SimpleLightWidgets, TextWidgetPaintsTheControlBackgroundUnlessTransparent) {
  LightWidgets::CTextLightWidget opaque(false, false);
  opaque.SetSize(C2DSize(60, 30));
  EXPECT_EQ(DrawAndRead(opaque, 1, 1), 0xFFFFFFFFu);

  LightWidgets::CTextLightWidget transparent(true, false);
  transparent.SetSize(C2DSize(60, 30));
  // Zero means that nothing was painted, not even an opaque black.
  EXPECT_EQ(DrawAndRead(transparent, 1, 1), 0u);

  // The drawer follows the text and redraws the widget.
  int invalidations = 0;
  struct CCount : Core::ICommand {
    explicit CCount(int& count) : count(count) {}
    void Execute() override { ++count; }
    int& count;
  } count(invalidations);
  opaque.GetInvalidateEvent().AddListener(count);
  opaque.text.SetValue("label");
  EXPECT_GT(invalidations, 0);
  // The listener is on the stack and is destroyed before the widget, which must not keep a
  // reference to it.
  opaque.GetInvalidateEvent().RemoveListener(count);
}

// The text widget takes its colours from the installed source, which the
// native half installs (the platform's colours); without one, black.
TEST(SimpleLightWidgets, TextWidgetTakesTheSystemColoursFromTheInstalledSource) {
  EXPECT_EQ(SystemColors::GetSystemColor(OSUtils::kControlBackgroundColor),
            OSUtils::GetSystemColor(OSUtils::kControlBackgroundColor));
  struct CRestore {
    // Runs however the test ends, so later tests get the platform's colours again.
    ~CRestore() { SystemColors::SetSource(&OSUtils::GetSystemColor); }
  } restore;
  // Captures nothing, so it converts to a plain function pointer. The two colours differ, so
  // mixing up text and background would show.
  SystemColors::SetSource([](OSUtils::ESystemColor color) {
    return color == OSUtils::kTextColor ? Core::CColor(10, 20, 30) : Core::CColor(40, 50, 60);
  });
  LightWidgets::CTextLightWidget own(false, false);
  EXPECT_EQ(own.textDrawer.GetColor(), Core::CColor(10, 20, 30));
  EXPECT_EQ(own.textDrawer.GetBgColor(), Core::CColor(40, 50, 60));
  SystemColors::SetSource(nullptr);
  // Built after the source was removed; a new widget is used for each source because the colours
  // are checked straight after construction.
  LightWidgets::CTextLightWidget none(false, false);
  EXPECT_EQ(none.textDrawer.GetColor(), Core::CColor(0, 0, 0));
  EXPECT_EQ(none.textDrawer.GetBgColor(), Core::CColor(0, 0, 0));
}

TEST(SimpleLightWidgets, BitmapWidgetShowsItsImage) {
  LightWidgets::CBitmapLightWidget widget;
  widget.SetSize(C2DSize(10, 10));
  EXPECT_EQ(DrawAndRead(widget, 1, 1), 0u);  // no image: nothing

  Graphics::CDIBBitmap image(C2DSize(4, 4), Graphics::IBitmap::k32Bits);
  {
    std::unique_ptr<Graphics::IDrawSurface> surface(image.BuildSurface(nullptr));
    // Opaque blue, which reads back as 0xFF0000FF: alpha FF, red 00, green 00, blue FF.
    surface->source().SetRGBA(0, 0, 1, 1);
    surface->Paint();
    surface->Flush();
  }
  int invalidations = 0;
  struct CCount : Core::ICommand {
    explicit CCount(int& count) : count(count) {}
    void Execute() override { ++count; }
    int& count;
  } count(invalidations);
  widget.GetInvalidateEvent().AddListener(count);
  widget.imageGraphics.SetImage(image, nullptr);
  // Shrinks the widget from 10 by 10 to the image's 4 by 4; pixel (1, 1) still lies inside it.
  widget.imageGraphics.AutoSize();
  EXPECT_GT(invalidations, 0);
  EXPECT_EQ(widget.GetSize(), C2DSize(4, 4));
  EXPECT_EQ(DrawAndRead(widget, 1, 1), 0xFF0000FFu);
  widget.GetInvalidateEvent().RemoveListener(count);
}

}  // namespace
}  // namespace Omber::GUI
