/*
 * Checks the Om::Graphics script extension by building engines with render scripts, running those
 * scripts and comparing pixels, log messages and script globals with expected values. Build loads
 * the extension, adds the module and the local scripts, and compiles; the resulting commands sit
 * in renders_ in the order the scripts were given. A command runs either through Canvas::Draw,
 * which gives it a current context for the length of the call, or through Execute, with no canvas.
 * Results that are not pixels go into module globals, which the test reads back with a second
 * small script.
 */
#include <Omber/AppEngineAngelScript/ASGraphics.h>
#include <Omber/AppEngineAngelScript/tests/ScriptEngineFixture.h>
#include <Omber/Core/MemoryAccount.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/ScriptUtils.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>

#include <angelscript.h>
#include <cairo.h>
#include <sys/stat.h>
#include <algorithm>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngineAngelScript::Testing {
namespace {

using namespace AngelScript;
namespace G = Omber::Graphics;

// Pixels are 32-bit words with alpha in the top byte: 0xFFFF0000 gives 255, and an untouched
// pixel, 0, gives 0.
std::uint32_t Alpha(std::uint32_t word) {
  return word >> 24;
}

// A canvas of the null backend: a bitmap and its surface, drawn by render scripts as a canvas
// draws them.
struct Canvas {
  // The surface is built from the bitmap, so what a script draws through it can be read back from
  // the bitmap's pixels.
  Canvas(int width, int height) : bitmap(width, height), surface(bitmap.BuildSurface(nullptr)) {}
  void Draw(Core::ICommand& render, G::CScriptCanvasStyle const& style = {}) {
    G::ScriptUtils::DrawScriptCanvas(*surface, style, render);
  }
  // The pixels of row y whose alpha is not zero.
  int CoveredInRow(int y) const {
    int covered = 0;
    for (int x = 0; x < bitmap.GetSize().width; ++x) covered += Alpha(G::Testing::PixelAt(bitmap, x, y)) != 0;
    return covered;
  }
  std::uint32_t Pixel(int x, int y) const { return G::Testing::PixelAt(bitmap, x, y); }

  // Must stay declared before surface: members are constructed in declaration order and destroyed
  // in reverse, so the bitmap exists when the surface is built from it and outlives it.
  struct Bitmap : G::CDIBBitmap {
    Bitmap(int width, int height) : G::CDIBBitmap(Core::C2DSize(width, height), k32Bits) {}
  } bitmap;
  std::unique_ptr<G::IDrawSurface> surface;
};

class GraphicsExtensionTest : public ScriptEngineTest {
 protected:
  // The commands were made by the engine, so they are released before the base fixture's teardown.
  // The folder goes last; remove_all does nothing when a test never created it, and it deletes
  // symbolic links without following them.
  void TearDown() override {
    renders_.clear();
    ScriptEngineTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // Builds an engine as the skin model factory does with a canvas that asks for the extension:
  // the module `globals` and one local script per entry of `scripts`, then the model and the build.
  bool Build(char const* globals, std::vector<std::string> const& scripts,
             AppEngine::CScriptEngineSettings settings = {}) {
    // Replaces the engine of an earlier Build in the same test, so globals and settings made on
    // that engine do not carry over.
    engine_.reset(dynamic_cast<CASAppScriptEngine*>(factory_.BuildScriptEngine(settings)));
    if (!engine_) return false;
    engine_->GetWrapper().SetDefaultLog(&f.log);
    // Loaded before any code is compiled, because the module and the local scripts name types of
    // this extension.
    if (!engine_->LoadExtension("Om::Graphics", &f.log)) return false;
    engine_->LoadScriptString("module", globals, &f.log, 0);
    renders_.clear();
    for (std::string const& code : scripts)
      renders_.emplace_back(
          engine_->AddLocalScript(code.c_str(), "", ("script" + std::to_string(renders_.size())).c_str(), 0));
    // Both connect steps come before compilation, so the scripts are compiled against the model's
    // objects.
    engine_->ConnectPreCompiledModel(f.model.GetObjects(), &f.log);
    engine_->ConnectModel(f.model.GetObjects(), &f.log);
    bool const compiled = engine_->CompileScripts(&f.log);
    // The log is dumped to show why a build failed, but the failure is only returned: a test may
    // expect it, as the gradient assignment test does.
    if (!compiled) f.log.Dump();
    return compiled;
  }
  asIScriptEngine* Script() { return engine_->GetWrapper().GetEngine(); }
  int Errors() const { return f.log.GetMessagesCount(CoreUtilities::CMemMessageLog::kError); }

  // Owns the compiled local scripts. Entry i runs scripts[i] of the last Build and is named
  // "script" plus i in messages, since the name is formed from the size before the entry is added.
  std::vector<std::unique_ptr<Core::ICommand>> renders_;
  // The process id keeps test processes running at the same time out of each other's files. Tests
  // in one process share the path, which is why TearDown removes it. Tests that need the folder
  // create it themselves.
  std::filesystem::path folder_ =
      std::filesystem::path(::testing::TempDir()) / ("ASGraphicsTest-" + std::to_string(::getpid()));
};

TEST_P(GraphicsExtensionTest, DeclaresItsVocabularyOnceInItsNamespace) {
  ASSERT_TRUE(Build("", {}));
  asIScriptEngine* script = Script();
  // Build has already loaded the extension, so these counts are the baseline that a second load
  // must leave unchanged.
  asUINT const functions = script->GetGlobalFunctionCount();
  asUINT const types = script->GetObjectTypeCount();
  EXPECT_TRUE(engine_->LoadExtension("Om::Graphics", nullptr));
  EXPECT_EQ(script->GetGlobalFunctionCount(), functions);
  EXPECT_EQ(script->GetObjectTypeCount(), types);
  for (char const* type :
       {"PatternExtend", "PatternFilter", "FontSlant", "FontWeight", "TextExtentMode", "EPixelFormat",
        "BlendMode", "XYCoordinates", "Rectangle", "Bitmap", "Context", "DrawPatternFactory"})
    EXPECT_NE(script->GetTypeInfoByDecl((std::string("Om::Graphics::") + type).c_str()), nullptr) << type;
  // Registration has to put the default namespace back; otherwise whatever is registered next
  // would land in the extension's namespace.
  EXPECT_STREQ(script->GetDefaultNamespace(), "");

  // A gradient is a type of its own: no DrawPattern handle holds it.
  f.log.Empty();
  // The assignment between unrelated handle types is rejected by the compiler, so Build returns
  // false and nothing is drawn.
  EXPECT_FALSE(Build("", {"Om::Graphics::Context@ c = Om::Graphics::GetCurrentContext();"
                          "Om::Graphics::DrawPattern@ p = c.patterns.NewLinearGradient(0, 0, 1, 1);"}));
}

// Render scripts as a canvas runs them: scaled by the zoom, in the text colour, with the script's
// balanced state changes undone.
TEST_P(GraphicsExtensionTest, RenderScriptsDrawOnTheCanvasAsItIsSetUp) {
  // The first script strokes a line of width 1 centred on y = 0.5, which fills exactly row 0 from
  // x = 0 to 10. At zoom 2 it is 20 pixels long and 2 thick, so row 0 has 20 covered pixels. The
  // second script sets blue and a scale of 4, then restores the state before it fills.
  ASSERT_TRUE(
      Build("", {"Om::Graphics::Context@ c = Om::Graphics::GetCurrentContext();"
                 "c.settings.lineWidth = 1; c.path.MoveTo(0, 0.5); c.path.LineTo(10, 0.5); c.StrokePath();",
                 "Om::Graphics::Context@ c = Om::Graphics::GetCurrentContext();"
                 "c.SaveState(); c.source.SetRGB(0, 0, 1); c.transform.Scale(4, 4); c.RestoreState();"
                 "c.path.Rectangle(0, 0, 4, 4); c.FillPath();"}));
  struct Case {
    double zoom;
    int covered;
  } const cases[] = {{1.0, 10}, {2.0, 20}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.zoom);
    Canvas canvas(40, 10);
    canvas.Draw(*renders_[0], {c.zoom, nullptr, 0, 0, 0});
    EXPECT_EQ(canvas.CoveredInRow(0), c.covered);
    // The context is current only during the draw call; one left behind would refer to a surface
    // that may be gone.
    EXPECT_EQ(G::ScriptUtils::GetCurrentContext(), nullptr);
  }
  Canvas canvas(10, 10);
  canvas.Draw(*renders_[1], {1.0, nullptr, 255, 0, 0});
  // The restored state brings back the style's red and the scale of 1, so the rectangle covers x
  // and y from 0 to 4 and (5, 5) stays empty. With the scale of 4 still active it would reach 16
  // and cover that pixel too.
  EXPECT_EQ(canvas.Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(canvas.Pixel(5, 5), 0u);
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());
}

// Values returned by copy (text boxes) and a bitmap as the source, placed by its offset.
TEST_P(GraphicsExtensionTest, TextBoxesAndBitmapSources) {
  // The ink box and the default box of the same text must differ in height, which shows that the
  // mode argument takes effect. The bitmap is blue only in its right half, x from 10 to 20, so the
  // offset used for the source shows in the result.
  ASSERT_TRUE(
      Build("bool differs = false;",
            {"Om::Graphics::Context@ c = Om::Graphics::GetCurrentContext(); c.font.SetFontSize(20);"
             "Om::Graphics::Rectangle ink = c.font.GetTextExtents(\"Hg\", Om::Graphics::kTextBoundaries);"
             "Om::Graphics::Rectangle line = c.font.GetTextExtents(\"Hg\");"
             "Om::Graphics::XYCoordinates size = c.font.GetTextSize(\"Hg\");"
             "differs = ink.size.y != line.size.y && ink.size.x > 0 && size.x > 0 && size.y > 0;"
             "Om::Graphics::Bitmap@ b = Om::Graphics::CreateBitmap(20, 10);"
             "Om::Graphics::Context@ bc = b.BuildContext();"
             "bc.source.SetRGB(0, 0, 1); bc.path.Rectangle(10, 0, 10, 10); bc.FillPath();"
             "c.source.SetBitmap(b, 10, 0); c.Paint();"}));
  Canvas canvas(20, 10);
  canvas.Draw(*renders_[0]);
  // Stops here on an error, since a script that broke off would leave neither the global nor the
  // pixels worth checking.
  ASSERT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());
  bool differs = false;
  engine_->GetWrapper().ExecuteScriptWithResult("return differs;", &differs, asTYPEID_BOOL, &f.log);
  EXPECT_TRUE(differs);
  // The offset names the bitmap point that lies at the canvas origin. Canvas x = 5 therefore shows
  // bitmap x = 15, which is blue, and canvas x = 15 would show bitmap x = 25, beyond the bitmap's
  // width of 20, so it stays transparent.
  EXPECT_EQ(canvas.Pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(canvas.Pixel(15, 5), 0u);
}

// What a script kept from a draw call is dead after it: its use raises an exception and touches
// nothing (the sanitizer build sees any access to the freed surface).
TEST_P(GraphicsExtensionTest, ContextsOfADrawCallDieWithIt) {
  // Script 0 stores a context, a path and a pattern in globals; scripts 1 to 3 each use one of
  // them later, and script 4 records whether a current context exists.
  ASSERT_TRUE(
      Build("Om::Graphics::Context@ kept; Om::Graphics::DrawPath@ path; Om::Graphics::DrawPattern@ red;"
            "bool none = false;",
            {"@kept = Om::Graphics::GetCurrentContext(); @path = kept.path;"
             "@red = kept.patterns.NewRGB(1, 0, 0);",
             "kept.Paint();", "path.MoveTo(1, 1);", "red.SelectAsSource();",
             "none = Om::Graphics::GetCurrentContext() is null;"}));
  {
    // The inner block destroys the canvas and its surface before the loop below uses the stored
    // handles.
    Canvas canvas(10, 10);
    canvas.Draw(*renders_[0]);
    EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());
  }
  for (size_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    f.log.Empty();
    // Run without a canvas. The log is emptied before each script, so the message found must come
    // from this one.
    renders_[i]->Execute();
    EXPECT_TRUE(LogContains("Dead object access")) << ::testing::PrintToString(Messages());
  }
  // A later canvas's draw call does not revive them.
  Canvas other(10, 10);
  f.log.Empty();
  // Here a live context is current, yet the stored handle still belongs to the first draw call.
  // The paint must fail and leave the new canvas blank.
  other.Draw(*renders_[1]);
  EXPECT_TRUE(LogContains("Dead object access"));
  EXPECT_EQ(other.CoveredInRow(0), 0);

  // Run outside a draw call, so the script must get null as its current context.
  renders_[4]->Execute();
  bool none = false;
  engine_->GetWrapper().ExecuteScriptWithResult("return none;", &none, asTYPEID_BOOL, &f.log);
  EXPECT_TRUE(none);
}

TEST_P(GraphicsExtensionTest, EndlessRenderScriptIsAbortedAndTheCanvasDrawsAgain) {
  ASSERT_TRUE(Build("", {"while (true) {}", "Om::Graphics::GetCurrentContext().Paint();"}));
  // The budget is set on one command, not on the engine, so the second script does not get it
  // here.
  ASSERT_TRUE(
      engine_->SetLocalScriptTimeBudget(renders_[0].get(), CASAppScriptEngine::kRenderScriptTimeBudget));
  Canvas canvas(10, 10);
  auto const start = std::chrono::steady_clock::now();
  canvas.Draw(*renders_[0], {1.0, nullptr, 0, 255, 0});
  auto const elapsed = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the script was stopped by its budget and not by some earlier error;
  // the upper bound shows that it did not hang.
  EXPECT_GE(elapsed, CASAppScriptEngine::kRenderScriptTimeBudget) << "stopped before its budget was spent";
  EXPECT_LT(elapsed, kStoppedScriptHangLimit);
  EXPECT_TRUE(LogContains("time budget")) << ::testing::PrintToString(Messages());
  EXPECT_EQ(G::ScriptUtils::GetCurrentContext(), nullptr);
  // The same engine and canvas are used again after the abort: the paint must fill the canvas with
  // the style's green.
  canvas.Draw(*renders_[1], {1.0, nullptr, 0, 255, 0});
  EXPECT_EQ(canvas.Pixel(3, 3), 0xFF00FF00u);
}

// Laying a text out takes many times its size inside one call of the drawing library: the layout
// is charged to the script's memory (128 MiB) before it is made. A text of a few megabytes, which
// the script holds well within its limit, is refused with "Out of memory" by each call that lays
// it out; a text of 64 KiB is drawn and measured, and the layout's charge is given back after the
// call.
TEST_P(GraphicsExtensionTest, TextLayoutIsChargedToTheScriptsMemoryBeforeItIsMade) {
  // make doubles a one-byte text until it is long enough. Both sizes used below are powers of two,
  // so the lengths are exact: 16 doublings give 65536 bytes and 22 give 4194304. The text is a
  // global, so it stays held while the four scripts run.
  ASSERT_TRUE(Build(
      "string text; void make(uint bytes) { text = \"x\"; while (text.length() < bytes) text += text; }",
      {"Om::Graphics::GetCurrentContext().WriteText(text);",
       "Om::Graphics::GetCurrentContext().path.Text(text);",
       "Om::Graphics::GetCurrentContext().font.GetTextSize(text);",
       "Om::Graphics::GetCurrentContext().font.GetTextExtents(text);"}));
  Core::CMemoryAccount const& account = engine_->GetWrapper().GetMemoryAccount();
  struct Case {
    unsigned bytes;
    bool refused;
  } const cases[] = {{64u << 10, false}, {4u << 20, true}};
  for (Case const& c : cases) {
    ASSERT_TRUE(Run("make(" + std::to_string(c.bytes) + ");"));
    for (size_t i = 0; i < renders_.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << c.bytes << " bytes, script " << i);
      f.log.Empty();
      // Read after make, so the text's own storage is part of the baseline and only what the draw
      // call leaves behind is measured.
      long long const held = account.GetHeld();
      Canvas canvas(20, 20);
      canvas.Draw(*renders_[i]);
      EXPECT_EQ(LogContains("Out of memory"), c.refused) << ::testing::PrintToString(Messages());
      // The script's own first run may keep a little; the layout's charge (megabytes) is gone.
      EXPECT_LT(account.GetHeld(), held + (1 << 20));
    }
  }
}

// A gradient drawn into a script's bitmap and saved is what cairo draws directly.
TEST_P(GraphicsExtensionTest, GradientInABitmapMatchesCairo) {
  // cairo and the script write into existing folders only, so the folder is made before the script
  // saves to it.
  std::filesystem::create_directories(folder_);
  std::string const path = (folder_ / "gradient.data").string();
  AppEngine::CScriptEngineSettings trusted;
  // An engine with default settings is refused image files, as the end of the folder test shows
  // for loading. This script has to save one.
  trusted.systemAccess = true;
  ASSERT_TRUE(Build("bool saved = false;",
                    {"Om::Graphics::Bitmap@ b = Om::Graphics::CreateBitmap(64, 32);"
                     "Om::Graphics::Context@ c = b.BuildContext();"
                     "Om::Graphics::GradientDrawPattern@ g = c.patterns.NewLinearGradient(0, 0, 64, 0);"
                     "g.AddColorStopRGB(0, 1, 0, 0); g.AddColorStopRGBA(1, 0, 0, 1, 0.5); g.SelectAsSource();"
                     "c.path.Rectangle(8, 4, 48, 24); c.FillPath();"
                     "saved = Om::Graphics::SaveImageFile(b, \"" +
                     path + "\");"},
                    trusted));
  // No canvas is needed: the script draws through a context built from its own bitmap and never
  // asks for the current one.
  renders_[0]->Execute();
  ASSERT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());

  // The reference repeats the script's size, gradient line, colour stops and rectangle, so any
  // difference comes from the extension or from saving.
  cairo_surface_t* reference = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
  cairo_t* cr = cairo_create(reference);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 64, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0, 0);
  cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 1, 0.5);
  cairo_set_source(cr, gradient);
  cairo_rectangle(cr, 8, 4, 48, 24);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  // The file is read as a PNG whatever its name says; here it ends in ".data", so saving must not
  // depend on a .png ending.
  cairo_surface_t* saved = cairo_image_surface_create_from_png(path.c_str());
  // On failure cairo returns an error surface, not null, so the status has to be checked before
  // the pixels are read.
  ASSERT_EQ(cairo_surface_status(saved), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(saved), 64);
  // cairo requires a flush before the pixels of a surface are read directly, so that pending
  // drawing is in memory.
  cairo_surface_flush(reference);
  int differing = 0;
  for (int y = 0; y < 32; ++y) {
    // The stride is in bytes and may exceed the row's width, so the row offset is added to the
    // byte pointer before the cast to 32-bit words.
    auto const* a = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(reference) +
                                                           y * cairo_image_surface_get_stride(reference));
    auto const* b = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(saved) +
                                                           y * cairo_image_surface_get_stride(saved));
    for (int x = 0; x < 64; ++x) differing += a[x] != b[x];
  }
  EXPECT_EQ(differing, 0);
  cairo_surface_destroy(saved);
  cairo_surface_destroy(reference);
}

TEST_P(GraphicsExtensionTest, BitmapsOfAnySizeAreSafe) {
  // make copies what it learns about the bitmap into globals, so that one compiled module serves
  // all the cases below.
  ASSERT_TRUE(
      Build("int w = -1, h = -1; bool context = false, saved = true;"
            "void make(int width, int height, Om::Graphics::EPixelFormat format) {"
            "  Om::Graphics::Bitmap@ b = Om::Graphics::CreateBitmap(width, height, format);"
            "  w = b.width; h = b.height; context = b.BuildContext() !is null;"
            "  saved = Om::Graphics::SaveImageFile(b, \"\"); }",
            {}));
  // The first three fields are the request, the last three the expected outcome. A refused request
  // still yields a bitmap object, but one of size 0 by 0 without a context. The cases sit on both
  // sides of the size limit: a side of 16384 is accepted and 16385 is refused.
  struct Case {
    int width, height, format;
    int w, h;
    bool context;
  } const cases[] = {
      {100, 50, 32, 100, 50, true},   {3, 2, 24, 3, 2, true},    {3, 2, 8, 3, 2, true},
      {0, 10, 32, 0, 0, false},       {-5, 10, 32, 0, 0, false}, {16385, 1, 32, 0, 0, false},
      {1, 16384, 32, 1, 16384, true}, {4, 4, 16, 0, 0, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "@" << c.format);
    // The format is converted from a number, which lets a case ask for a value such as 16 that the
    // extension refuses.
    std::string const call = "make(" + std::to_string(c.width) + ", " + std::to_string(c.height) +
                             ", Om::Graphics::EPixelFormat(" + std::to_string(c.format) + "));";
    ASSERT_TRUE(Run(call));
    // The initial values differ from the expected ones, so a read-back that fails shows up as a
    // mismatch.
    int w = -1, h = -1;
    bool context = !c.context, saved = true;
    engine_->GetWrapper().ExecuteScriptWithResult("return w;", &w, asTYPEID_INT32, &f.log);
    engine_->GetWrapper().ExecuteScriptWithResult("return h;", &h, asTYPEID_INT32, &f.log);
    engine_->GetWrapper().ExecuteScriptWithResult("return context;", &context, asTYPEID_BOOL, &f.log);
    engine_->GetWrapper().ExecuteScriptWithResult("return saved;", &saved, asTYPEID_BOOL, &f.log);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(context, c.context);
    EXPECT_FALSE(saved);
  }
  // Refusing a size or format is a normal result for the script: it leaves no error in the log.
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());
}

// The diagnostic log's messages, while it is installed.
class CDiagnostics : public virtual Core::IMessageLog {
 public:
  // SetDiagnosticLog returns the log it replaces, and the destructor puts that one back. Instances
  // must therefore end in the reverse order of their creation.
  CDiagnostics() : previous_(CoreUtilities::SetDiagnosticLog(this)) {}
  ~CDiagnostics() override { CoreUtilities::SetDiagnosticLog(previous_); }
  // The text is copied into a string, so it stays readable after the caller's buffer is gone. Type
  // and number are ignored.
  void LogMessage(EMessageType, char const* text, int) override { texts.emplace_back(text); }
  std::vector<std::string> texts;

 private:
  // Not owned, only kept for the destructor to reinstall.
  Core::IMessageLog* previous_;
};

// Untrusted skins read image files only below their folders and write only below the user data
// folder; links are followed before the test.
TEST_P(GraphicsExtensionTest, ImageFilesStayInTheirFolders) {
  namespace fs = std::filesystem;
  // Three roles: files may be read below "skin", written below "user", and neither below "other",
  // where the links lead.
  fs::create_directories(folder_ / "skin");
  fs::create_directories(folder_ / "user");
  fs::create_directories(folder_ / "other");
  std::string const inside =
      G::Testing::WritePNGFile((folder_ / "skin" / "a.png").string(), 4, 4, 0xFF00FF00u);
  std::string const outside =
      G::Testing::WritePNGFile((folder_ / "other" / "b.png").string(), 4, 4, 0xFF00FF00u);
  fs::create_symlink(folder_ / "other", folder_ / "skin" / "link");
  fs::create_symlink(folder_ / "other", folder_ / "user" / "link");
  // A link to nothing would create its target outside; a FIFO would block the paint for good.
  fs::create_symlink(folder_ / "other" / "new.png", folder_ / "user" / "dangling.png");
  ASSERT_EQ(::mkfifo((folder_ / "skin" / "fifo.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder_ / "user" / "fifo.png").c_str(), 0600), 0);
  // Installed before the first file call so that every refusal in this test is recorded.
  CDiagnostics diagnostics;
  ASSERT_TRUE(
      Build("bool loaded(const string &in path) { return Om::Graphics::LoadImageFile(path) !is null; }"
            "bool saved(const string &in path) {"
            "  return Om::Graphics::SaveImageFile(Om::Graphics::CreateBitmap(2, 2), path); }",
            {}));
  // The fields are access to any file, the folders to read below, and the folder to write below.
  // The setting belongs to this engine, so it comes after Build.
  SetGraphicsFileAccess(Script(), {false, {(folder_ / "skin").string()}, (folder_ / "user").string()});
  auto call = [&](char const* function, std::string const& path) {
    // A call that fails to run also gives false, so the allowed cases are what prove that the
    // script is really reached. The path is pasted into a script string literal and must contain
    // no quote or backslash.
    bool result = false;
    engine_->GetWrapper().ExecuteScriptWithResult(
        (std::string("return ") + function + "(\"" + path + "\");").c_str(), &result, asTYPEID_BOOL, &f.log);
    return result;
  };
  // Some refused paths begin with the text of an allowed folder: "skin/../other/b.png" leaves it
  // again, and "user-sibling.png" merely shares its first letters, so comparing prefixes alone
  // would let both through. The last case repeats an earlier one for the message count below.
  struct Case {
    char const* function;
    std::string path;
    bool allowed;
  } const cases[] = {
      {"loaded", inside, true},
      {"loaded", outside, false},
      {"loaded", (folder_ / "skin" / ".." / "other" / "b.png").string(), false},
      {"loaded", (folder_ / "skin" / "link" / "b.png").string(), false},
      {"loaded", "", false},
      {"saved", (folder_ / "user" / "out.png").string(), true},
      {"saved", (folder_ / "other" / "out.png").string(), false},
      {"saved", (folder_ / "user" / "link" / "out2.png").string(), false},
      {"saved", (folder_ / "user").string() + "-sibling.png", false},
      {"saved", (folder_ / "user" / "dangling.png").string(), false},
      {"saved", (folder_ / "user" / "fifo.png").string(), false},
      {"loaded", (folder_ / "skin" / "fifo.png").string(), false},
      {"loaded", outside, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.path);
    EXPECT_EQ(call(c.function, c.path), c.allowed);
  }
  // A false result alone would not show that nothing was written, so the targets are checked on
  // disk. The FIFO must also still be a FIFO, not replaced by an image.
  EXPECT_FALSE(fs::exists(folder_ / "other" / "out.png"));
  EXPECT_FALSE(fs::exists(folder_ / "other" / "out2.png"));
  EXPECT_FALSE(fs::exists(folder_ / "other" / "new.png"));
  EXPECT_TRUE(fs::is_fifo(folder_ / "user" / "fifo.png"));
  // Each refusal is said once, with the function, the file and why, though the file was asked twice.
  auto const said = [&](std::string const& text) {
    // Counts messages, not occurrences: a message that contains the text twice counts once.
    return std::count_if(diagnostics.texts.begin(), diagnostics.texts.end(),
                         [&](std::string const& message) { return message.find(text) != std::string::npos; });
  };
  EXPECT_EQ(said("Om::Graphics::LoadImageFile: the file \"" + outside + "\" is refused: it lies outside"), 1)
      << ::testing::PrintToString(diagnostics.texts);
  EXPECT_EQ(said((folder_ / "skin" / "fifo.png").string() + "\" is refused: it is not a regular file"), 1);
  EXPECT_EQ(said((folder_ / "user" / "dangling.png").string() + "\" is refused: a link leads out"), 1);

  // Trusted skins read and write anywhere; an engine given no access, nowhere.
  SetGraphicsFileAccess(Script(), {true, {}, {}});
  // With full access the folder limits fall away, but the FIFO and the dangling link are still
  // refused, so those two checks do not depend on the access setting.
  EXPECT_TRUE(call("loaded", outside));
  EXPECT_TRUE(call("saved", (folder_ / "other" / "out.png").string()));
  EXPECT_FALSE(call("loaded", (folder_ / "skin" / "fifo.png").string()));
  EXPECT_FALSE(call("saved", (folder_ / "user" / "dangling.png").string()));
  EXPECT_FALSE(fs::exists(folder_ / "other" / "new.png"));
  // This builds a new engine, and no access is set on it. Even the file below "skin" that loaded
  // before is now refused.
  ASSERT_TRUE(
      Build("bool loaded(const string &in path) { return Om::Graphics::LoadImageFile(path) !is null; }", {}));
  EXPECT_FALSE(call("loaded", inside));
  // The log was not emptied during this test, so this covers both engines: refusals go to the
  // diagnostic log and do not count as script errors.
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(Messages());
}

// Runs every test of this fixture twice, with the parameter false and true, and names the runs
// "Native" and "Generic".
INSTANTIATE_TEST_SUITE_P(CallingForms, GraphicsExtensionTest, ::testing::Values(false, true),
                         [](auto const& info) { return info.param ? "Generic" : "Native"; });

}  // namespace
}  // namespace Omber::AppEngineAngelScript::Testing
