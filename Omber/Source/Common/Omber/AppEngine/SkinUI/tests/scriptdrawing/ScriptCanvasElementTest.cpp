#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/tests/scriptdrawing/ScriptDrawingRecorders.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

using Testing::CBoxRecorder;
using Testing::CDiagnosticRecorder;

class ScriptCanvasElementTest : public ::testing::Test {
 protected:
  std::string WriteSkin(std::string const& text) {
    std::string const path = folder_ / "skin.xml";
    std::ofstream(path) << text;
    return path;
  }
  // Draws the skin's only light widget into a bitmap of its size.
  std::unique_ptr<Graphics::CDIBBitmap> Snapshot(CGUISkinWidget& widget) {
    std::vector<GUI::ILightWidget*> const& lights = widget.GetSkinData().GetLightWidgets();
    EXPECT_EQ(lights.size(), 1u);
    if (lights.empty()) return nullptr;
    Graphics::I2DGraphics& graphics = lights[0]->GetGraphics();
    auto bitmap = std::make_unique<Graphics::CDIBBitmap>(graphics.GetSize(), Graphics::IBitmap::k32Bits);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap->BuildSurface(nullptr));
    graphics.Draw(*surface);
    return bitmap;
  }

  System::Testing::CTempFolder folder_;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts_;
};

int CoveredInRow(Graphics::IBitmap const& bitmap, int y) {
  int covered = 0;
  for (int x = 0; x < bitmap.GetSize().width; ++x)
    covered += (Graphics::Testing::PixelAt(bitmap, x, y) >> 24) != 0;
  return covered;
}

// The script draws in skin units, in the text colour in force where the canvas is declared.
TEST_F(ScriptCanvasElementTest, RenderScriptDrawsInSkinUnitsAndTheTextColour) {
  struct Case {
    double zoom;
    char const* scaling;
    int covered;
  } const cases[] = {{1.0, "1", 10}, {2.0, "1", 20}, {1.0, "2", 20}};
  for (Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.zoom << " " << c.scaling);
    CGUISkinWidget widget(nullptr);
    widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts_);
    std::string const path =
        WriteSkin(std::string("<SKIN text_color=\"#00FF00\"><CANVAS width=\"40\" height=\"10\" scaling=\"") +
                  c.scaling +
                  "\" render_script=\"Om::Graphics::Context@ c = Om::Graphics::GetCurrentContext();"
                  "c.settings.lineWidth = 1; c.path.MoveTo(0, 0.5); c.path.LineTo(10, 0.5); "
                  "c.StrokePath();\"/></SKIN>");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), c.zoom));
    std::unique_ptr<Graphics::CDIBBitmap> bitmap = Snapshot(widget);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(CoveredInRow(*bitmap, 0), c.covered);
    EXPECT_EQ(Graphics::Testing::PixelAt(*bitmap, 1, 0), 0xFF00FF00u);
  }
}

// A canvas that cannot draw is an error of the skin; the skin after it still loads.
TEST_F(ScriptCanvasElementTest, CanvasWithoutEngineOrScriptFails) {
  struct Case {
    bool engine;
    char const* canvas;
    char const* error;
  } const cases[] = {
      {false, "<CANVAS render_script=\"int a = 1;\"/>",
       "No script engine available, cannot use script canvas."},
      {true, "<CANVAS render_script=\"\"/>", "render_script attribute is empty"},
      {true, "<CANVAS/>", "render_script attribute is empty"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.canvas);
    CBoxRecorder boxes;
    CGUISkinWidget widget(nullptr);
    if (c.engine) widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts_);
    std::string const path = WriteSkin(std::string("<SKIN>") + c.canvas + "</SKIN>");
    EXPECT_FALSE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(c.error), std::string::npos) << boxes.texts[0];
    std::string const good = WriteSkin("<SKIN><WIDGET width=\"10\" height=\"10\"/></SKIN>");
    EXPECT_TRUE(widget.LoadSkin(good.c_str(), 1.0));
  }
}

// A render script that loops is stopped by its budget (or by the scripts' share of a core); the
// next paint runs it again. No loading report follows a paint: each stop is said in the diagnostic
// log, naming the skin's file (the same stop said again would be counted, not repeated).
TEST_F(ScriptCanvasElementTest, EndlessRenderScriptIsStoppedAtEveryPaint) {
  CBoxRecorder boxes;
  CGUISkinWidget widget(nullptr);
  widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts_);
  std::string const path = WriteSkin(
      "<SKIN show_messages=\"false\"><CANVAS width=\"4\" height=\"4\" render_script=\""
      "Om::Graphics::GetCurrentContext().Paint(); while (true) {}\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  CDiagnosticRecorder diagnostics;
  for (int paint = 0; paint < 2; ++paint) {
    std::unique_ptr<Graphics::CDIBBitmap> bitmap = Snapshot(widget);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Graphics::Testing::PixelAt(*bitmap, 2, 2), 0xFF000000u);
    // The first paint's run is stopped by its own budget. The second's is stopped by the share of a
    // core the skin's scripts have left in that second, or, on a machine so busy that its budget
    // runs out first, by the same budget again, which is counted and not said again.
    std::string const budget =
        "Error: Script aborted: it ran longer than its time budget of 200 ms in " + path;
    std::string const share =
        "Error: Script aborted: the scripts took their share of 25 % of a core over the last second in " +
        path;
    if (paint == 0) {
      ASSERT_EQ(diagnostics.texts.size(), 1u);
      EXPECT_EQ(diagnostics.texts.back(), budget);
    } else if (diagnostics.texts.size() == 2u) {
      EXPECT_EQ(diagnostics.texts.back(), share);
    } else {
      ASSERT_EQ(diagnostics.texts.size(), 1u) << ::testing::PrintToString(diagnostics.texts);
    }
  }
  EXPECT_TRUE(boxes.texts.empty());
}

// However many canvases loop in their render scripts, the skin loads and paints all of them in
// bounded time: the runs of one burst of painting share one budget, past which each further
// run is refused at once, and the editor goes on.
TEST_F(ScriptCanvasElementTest, ManyEndlessRenderScriptsPaintInBoundedTime) {
  constexpr int kCanvases = 300;
  constexpr auto kHangLimit = std::chrono::seconds(30);
  CBoxRecorder boxes;
  CGUISkinWidget widget(nullptr);
  widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts_);
  std::string skin = "<SKIN>";
  for (int i = 0; i < kCanvases; ++i)
    skin +=
        "<CANVAS width=\"4\" height=\"4\" render_script=\"Om::Graphics::GetCurrentContext().Paint(); "
        "while (true) {}\"/>";
  skin += "</SKIN>";
  std::string const path = WriteSkin(skin);
  auto const start = std::chrono::steady_clock::now();
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << ::testing::PrintToString(boxes.texts);
  std::vector<GUI::ILightWidget*> const& lights = widget.GetSkinData().GetLightWidgets();
  ASSERT_EQ(lights.size(), static_cast<std::size_t>(kCanvases));
  int painted = 0;
  for (GUI::ILightWidget* light : lights) {
    Graphics::I2DGraphics& graphics = light->GetGraphics();
    Graphics::CDIBBitmap bitmap(graphics.GetSize(), Graphics::IBitmap::k32Bits);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.BuildSurface(nullptr));
    graphics.Draw(*surface);
    painted += Graphics::Testing::PixelAt(bitmap, 2, 2) == 0xFF000000u;
    ASSERT_LT(std::chrono::steady_clock::now() - start, kHangLimit) << "after " << painted << " canvases";
  }
  // The first runs paint before they are stopped; once the burst's budget is spent, the others
  // are refused before they paint.
  EXPECT_GE(painted, 1);
  EXPECT_LT(painted, kCanvases);
}

// A grid without parameters warns and draws nothing; connected to one, it draws its lines in
// the colour asked for.
TEST_F(ScriptCanvasElementTest, GridDrawsTheAxesItIsConnectedTo) {
  struct Case {
    char const* grid;
    bool warned;
    bool drawn;
  } const cases[] = {
      {"<GRID width=\"50\" height=\"50\"/>", true, false},
      {"<GRID width=\"50\" height=\"50\" color=\"#FF0000\" x_param_info_id=\"window.opacity.info\"/>", false,
       true},
      {"<GRID width=\"50\" height=\"50\" color=\"#FF0000\" y_param_info_id=\"window.opacity.info\"/>", false,
       true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.grid);
    CBoxRecorder boxes;
    CGUISkinWidget widget(nullptr);
    std::string const path = WriteSkin(std::string("<SKIN show_warnings=\"true\">") + c.grid + "</SKIN>");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << ::testing::PrintToString(boxes.texts);
    bool const warned =
        !boxes.texts.empty() &&
        boxes.texts[0].find("GRID, not connected to any parameter information (x or y)") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << ::testing::PrintToString(boxes.texts);
    std::unique_ptr<Graphics::CDIBBitmap> bitmap = Snapshot(widget);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetSize(), (Core::C2DSize{50, 50}));
    int red = 0, other = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 50; ++x) {
        // Premultiplied words: a red line, partly covered at its edges, has no green or blue.
        std::uint32_t const pixel = Graphics::Testing::PixelAt(*bitmap, x, y);
        red += (pixel >> 24) != 0;
        other += (pixel & 0xFFFFu) != 0;
      }
    }
    EXPECT_EQ(red > 0, c.drawn);
    EXPECT_EQ(other, 0);
  }
}

// An untrusted skin's scripts read image files below the skin's folder only, and write them below
// the user data folder its owner gives (nowhere without one).
TEST_F(ScriptCanvasElementTest, UntrustedSkinScriptsReadTheirOwnImagesAndWriteUserData) {
  namespace fs = std::filesystem;
  System::Testing::CTempFolder elsewhere;
  std::string const inside = Graphics::Testing::WritePNGFile(folder_ / "image.png", 2, 2, 0xFF0000FFu);
  std::string const outside = Graphics::Testing::WritePNGFile(elsewhere / "image.png", 2, 2, 0xFF0000FFu);
  std::string const user = elsewhere.Folder("user");
  struct Case {
    std::string script;
    char const* userFolder;
    bool painted;
    std::string written;  // a file the script saves, "" for none
  } const cases[] = {
      {"if (Om::Graphics::LoadImageFile(&quot;" + inside + "&quot;) !is null) c.Paint();", nullptr, true, ""},
      {"if (Om::Graphics::LoadImageFile(&quot;" + outside + "&quot;) !is null) c.Paint();", nullptr, false,
       ""},
      {"if (Om::Graphics::SaveImageFile(Om::Graphics::CreateBitmap(2, 2), &quot;" + user +
           "/out.png&quot;)) c.Paint();",
       user.c_str(), true, user + "/out.png"},
      {"if (Om::Graphics::SaveImageFile(Om::Graphics::CreateBitmap(2, 2), &quot;" + user +
           "/none.png&quot;)) c.Paint();",
       nullptr, false, ""},
      {"if (Om::Graphics::SaveImageFile(Om::Graphics::CreateBitmap(2, 2), &quot;" + (folder_ / "out.png") +
           "&quot;)) c.Paint();",
       user.c_str(), false, ""},
  };
  // A paint has 200 ms of steady time: on a loaded machine (a sanitized build beside a parallel
  // build) its thread may wait that long for a processor, and the paint is stopped by its budget,
  // which tells nothing of what the script may read or write. Such a case is tried again with a
  // skin of its own.
  constexpr int kAttempts = 5;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.script);
    bool painted = false;
    bool stoppedByBudget = true;
    for (int attempt = 0; attempt < kAttempts && stoppedByBudget; ++attempt) {
      CDiagnosticRecorder diagnostics;
      CBoxRecorder boxes;
      CGUISkinWidget widget(nullptr);
      widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts_);
      widget.GetParser().SetUserDataFolder(c.userFolder);
      std::string const path = WriteSkin(
          "<SKIN text_color=\"#00FF00\"><CANVAS width=\"4\" height=\"4\" render_script=\""
          "Om::Graphics::Context@ c = Om::Graphics::GetCurrentContext(); " +
          c.script + "\"/></SKIN>");
      ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << ::testing::PrintToString(boxes.texts);
      std::unique_ptr<Graphics::CDIBBitmap> bitmap = Snapshot(widget);
      ASSERT_NE(bitmap, nullptr);
      painted = Graphics::Testing::PixelAt(*bitmap, 1, 1) != 0;
      stoppedByBudget = diagnostics.Count("ran longer than its time budget") > 0;
    }
    ASSERT_FALSE(stoppedByBudget) << "every paint was stopped by its time budget";
    EXPECT_EQ(painted, c.painted);
    if (!c.written.empty()) {
      EXPECT_TRUE(fs::exists(c.written));
    }
  }
  EXPECT_FALSE(fs::exists(folder_ / "out.png"));
  EXPECT_FALSE(fs::exists(user + "/none.png"));
}

}  // namespace
}  // namespace Omber::AppEngine
