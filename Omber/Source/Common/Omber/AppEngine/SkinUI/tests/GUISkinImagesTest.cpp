/*
 * Checks how skins load images, masks and SVG markup, and the sizes these give to widgets. The
 * fixture writes pictures and a skin file into a temporary folder. The size tests load that skin
 * through a widget at zoom 1 and 2, while the mask test calls the bitmap loader directly from a
 * harness callback. Pictures must be on disk before the skin that names them is loaded.
 */
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/SVGGraphics.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Omber::AppEngine {
namespace {

using Testing::CHarness;

// An opaque PNG of the size.
void WritePNG(std::string const& path, int width, int height) {
  // RGB24 has no alpha channel, so any transparency a test sees must come from a separate mask
  // file.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// A JPEG, which the platform decodes whatever its extension.
void WriteOther(std::string const& path) {
  // The fixtures folder of this binary is AppEngine/SkinUI/tests/fixtures.
  const std::filesystem::path source =
      std::filesystem::path(OMBER_FIXTURES_DIR).parent_path().parent_path().parent_path().parent_path() /
      "Graphics/tests/fixtures/solid.jpg";
  // Overwriting lets the same target be written twice; without the option an existing file makes
  // the copy throw.
  std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
}

class GUISkinImagesTest : public ::testing::Test {
 protected:
  // The skin lives one level below the temporary folder, so "../outside.png" leaves the skin's
  // folder yet stays inside the temporary one.
  void SetUp() override { std::filesystem::create_directories(folder_ / "skins"); }
  std::string Skins(std::string const& name) { return folder_ / ("skins/" + name); }
  std::string Skin(std::string const& content) {
    const std::string path = Skins("t.xml");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller loads it.
    std::ofstream(path) << "<SKIN>" + content + "</SKIN>";
    return path;
  }
  System::Testing::CTempFolder folder_;
};

TEST_F(GUISkinImagesTest, AnImageTakesItsSizeInSkinUnits) {
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    CGUISkinWidget widget(nullptr);
    const std::string path = Skin("<IMAGE image=\"a.png\"/>");
    WritePNG(Skins("a.png"), 40, 30);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), zoom));
    GUI::ILightWidget* image = widget.GetSkinData().GetLightWidgets().front();
    // The 40 by 30 picture stays 40 by 30 at zoom 1 and becomes 80 by 60 at zoom 2.
    EXPECT_EQ(image->GetGraphics().GetSize(),
              (Core::C2DSize{static_cast<int>(40 * zoom), static_cast<int>(30 * zoom)}));
    // The skin gives no size of its own, so the widget takes that of its only child.
    EXPECT_EQ(widget.GetSize(), (Core::C2DSize{static_cast<int>(40 * zoom), static_cast<int>(30 * zoom)}));
  }
}

TEST_F(GUISkinImagesTest, MasksAndMouseMasksFollowTheFileKinds) {
  struct Case {
    char const* attributes;
    bool transparent;  // a mask file was combined with the image
    bool mouseMask;
  };
  // A PNG combines with its mask file only on ignore_mask_file="false", while the BMP does so
  // until ignore_mask_files="true". The two attributes differ by one letter.
  const Case cases[] = {
      // A PNG's mask file is no mask, yet the mouse mask falls back to it.
      {"image=\"a.png\"", false, true},
      {"image=\"a.png\" ignore_mouse_mask_file=\"true\"", false, false},
      {"image=\"c.png\"", false, false},
      {"image=\"a.png\" ignore_mask_file=\"false\"", true, true},
      {"image=\"b.bmp\"", true, true},
      {"image=\"b.bmp\" ignore_mask_files=\"true\"", false, false},
      {"image=\"b.bmp\" opaque_mouse_mask=\"true\"", true, false},
      // It exists, but outside the skin's folder.
      {"image=\"../outside.png\"", false, false},
      {"image=\"missing.png\"", false, false},
  };
  // Here a.png and b.bmp have a mask file beside them and c.png has none, which is why c.png ends
  // without a mouse mask.
  WritePNG(Skins("a.png"), 4, 4);
  WritePNG(Skins("a_mask.png"), 4, 4);
  WritePNG(Skins("c.png"), 4, 4);
  WriteOther(Skins("b.bmp"));
  WriteOther(Skins("b_mask.bmp"));
  WritePNG(folder_ / "outside.png", 4, 4);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.attributes);
    CHarness harness;
    bool transparent = false;
    bool loaded = false;
    std::unique_ptr<Graphics::ISharedBitmap> bitmap;
    std::unique_ptr<Graphics::ISharedBitmap> mouse;
    // Opening the stream truncates the file, so each case starts from its own single element.
    std::ofstream(Skins("t.xml")) << "<SKIN><TEST " << c.attributes << "/></SKIN>";
    ASSERT_TRUE(harness.BuildFile((Skins("t.xml")).c_str(),
                                  [&](CSkinUIElementsHandler& h, Containers::IConstNamedAttributes const& a) {
                                    Graphics::ISharedBitmap* b = nullptr;
                                    Graphics::ISharedBitmap* m = nullptr;
                                    transparent = h.LoadBitmapFilesFromFileAttribute(a, "image", b, m);
                                    // The loader hands back raw pointers through its reference
                                    // parameters; the unique pointers take them over and free them
                                    // at the end of the case.
                                    bitmap.reset(b);
                                    mouse.reset(m);
                                    loaded = b != nullptr;
                                    return true;
                                  }));
    EXPECT_EQ(transparent, c.transparent);
    EXPECT_EQ(mouse != nullptr, c.mouseMask);
    // The expected result is read from the attributes: the paths with "outside" or "missing" must
    // leave the bitmap null, the others must load.
    const bool shouldLoad = std::string(c.attributes).find("outside") == std::string::npos &&
                            std::string(c.attributes).find("missing") == std::string::npos;
    EXPECT_EQ(loaded, shouldLoad);
  }
}

}  // namespace
}  // namespace Omber::AppEngine

namespace Omber::AppEngine {
namespace {

TEST_F(GUISkinImagesTest, AnSvgDrawsItsMarkupAtTheGivenSize) {
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    CGUISkinWidget widget(nullptr);
    // "TEXT" inside is SVG markup, not a skin element.
    const std::string path = Skin(
        "<ROW><svg width=\"20\" height=\"10\" viewBox=\"0 0 2 1\"><g><rect x=\"0\" y=\"0\" width=\"2\" "
        "height=\"1\" "
        "fill=\"red\"/><TEXT value=\"not a skin text\"/></g></svg><WIDGET width=\"5\" height=\"5\"/></ROW>");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), zoom));
    std::vector<GUI::ILightWidget*> const& widgets = widget.GetSkinData().GetLightWidgets();
    // Only the svg and the WIDGET count; the g, rect and TEXT inside the markup make no widgets.
    ASSERT_EQ(widgets.size(), 2u);
    auto* svg = dynamic_cast<Graphics::CSVGSourceGraphics*>(&widgets[0]->GetGraphics());
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->GetSize(), (Core::C2DSize{static_cast<int>(20 * zoom), static_cast<int>(10 * zoom)}));
    const std::string document = svg->BuildDocument(false).GetChar();
    EXPECT_NE(document.find("<rect"), std::string::npos) << document;
    // The root's own width is replaced in the built document, even at zoom 1. The rect's width="2"
    // cannot match this search because of the closing quote.
    EXPECT_EQ(document.find("width=\"20\""), std::string::npos) << document;
    // The row adds the widths, 20 + 5 = 25, and takes the larger height, 10; at zoom 2 that is 50
    // by 20.
    EXPECT_EQ(widget.GetSize(), (Core::C2DSize{static_cast<int>(25 * zoom), static_cast<int>(10 * zoom)}));
  }
}

}  // namespace
}  // namespace Omber::AppEngine
