// A whole skin loaded into the skin UI as the plug-in's editor loads one, on
// AppKit's null backend: an untrusted skin, pre-processed, loaded, shown in a
// view and unloaded. Any text ends in a loaded skin or a clean failure (no
// skin loaded, nothing left of it), unloading leaves no widget, cell or font
// behind, and nothing is read or written outside the skin's folders.
//
// Input: the skin's text, written as "skin.xml" into a folder of its own
// beside an image ("image.png"), a font ("font.ttf") and a script
// ("script.as"). Beside the skin's folder lie a folder of the same files that
// the skin must never reach ("../outside/") and the user data folder where
// its scripts may write ("../userdata/"). An input may carry a second file,
// for the skin's worker models and includes: from its first line that reads
// exactly "<!-- worker.xml -->", the text before that line is "skin.xml" and
// the text after it "worker.xml", written beside it.
//
// A load is bounded in time and memory whatever the skin holds: fuzzing runs
// with -timeout and -rss_limit_mb (see the README), and the replay fails an
// input that runs past its time limit.

#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/Layout/LayoutCell.h>

#include <Platform/CoreFoundation/CFRunLoop.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "FileAccessMonitor.h"
#include "FuzzSupport.h"

using namespace Omber;
using namespace OmberFuzz;
namespace fs = std::filesystem;

namespace {

class CQuietReport : public AppEngine::SkinUtils::IMessageBoxPresenter {
 public:
  CQuietReport() { AppEngine::SkinUtils::SetMessageBoxPresenter(this); }
  ~CQuietReport() override { AppEngine::SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(AppEngine::SkinUtils::EReportKind, char const*, char const*, objc_object*) override {}
};

std::string FileBytes(fs::path const& path) {
  std::ifstream file(path, std::ios::binary);
  Check(static_cast<bool>(file), "a fixture of the skin's folder is read");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(fs::path const& path, std::string const& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  Check(static_cast<bool>(file), "a file of the skin's folder is written");
}

struct CFolders {
  CFolders() {
    // AppKit picks its backend on first use. Windows get backing scale 2 (a
    // high-density screen) unless the environment says otherwise: the skin's
    // drawing then fills four times its size in pixels.
    setenv("PF_BACKEND", "null", 0);
    setenv("PF_SCALE", "2", 0);
    UseScratchHome();
    skinFile = ScratchFile("skinload/skin/skin.xml", nullptr, 0);
    skin = fs::path(skinFile).parent_path();
    root = skin.parent_path();
    outside = root / "outside";
    userData = root / "userdata";
    home = root.parent_path() / "home";
    fs::create_directories(outside);
    fs::create_directories(userData);
    fixtures["image.png"] =
        FileBytes(fs::path(OMBER_SOURCE_DIR) / "Omber/Source/Common/Omber/GUI/tests/fixtures/knob.png");
    fixtures["font.ttf"] = FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    fixtures["script.as"] =
        "double twice(double x) { return 2 * x; }\n"
        "string greeting = \"hello\";\n";
    for (auto const& [name, bytes] : fixtures) WriteFile(outside / name, bytes);
    WriteFile(outside / "skin.xml", "<SKIN><TEXT value=\"outside\"/></SKIN>");
    Check(host.Create(static_cast<objc_object*>(nullptr)) && host.GetContentWidget() != nullptr,
          "the host window is made");
  }

  // The skin's folder as each input finds it: the fixtures and nothing else.
  void Reset() const {
    for (auto const& entry : fs::directory_iterator(skin)) {
      std::string const name = entry.path().filename().string();
      auto const fixture = fixtures.find(name);
      std::error_code error;
      if (fixture == fixtures.end() || !entry.is_regular_file() || entry.is_symlink() ||
          entry.file_size(error) != fixture->second.size())
        fs::remove_all(entry.path());
    }
    for (auto const& [name, bytes] : fixtures)
      if (!fs::exists(skin / name)) WriteFile(skin / name, bytes);
    for (auto const& entry : fs::directory_iterator(userData)) fs::remove_all(entry.path());
  }

  std::string skinFile;
  fs::path skin, root, outside, userData, home;
  std::map<std::string, std::string> fixtures;
  GUI::CFrameWindow host;
};

CFolders& Folders() {
  static CFolders* const folders = new CFolders;
  return *folders;
}

// Whether fontconfig holds an application font from below the folder.
bool HasApplicationFontBelow(fs::path const& folder) {
  std::string const prefix = folder.string() + "/";
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(file)).compare(0, prefix.size(), prefix) == 0)
      return true;
  }
  return false;
}

// Whether the skin's drawings (its root and each window's, the cells without
// a parent) fit their windows' backing stores, which end at the drawing
// limit: what lies beyond would silently not be drawn.
bool FitsTheDrawingLimit(AppEngine::CGUISkinWidget& widget) {
  const double scale = AppEngine::CSkinUIElementsHandler::GetBackingScale();
  const double limit = AppEngine::CSkinUIElementsHandler::kMaxDrawingSide;
  for (Layout::ILayoutCell* cell : widget.GetSkinData().GetTopLevelCells()) {
    if (cell->GetParent() != nullptr) continue;
    // The cell's size is in its own units: its widget gets that many times its scale in points.
    const Core::C2DSize size = cell->GetSize();
    const double points = cell->GetAbsoluteScaleFactor();
    if (std::round(size.width * points) * scale > limit || std::round(size.height * points) * scale > limit)
      return false;
  }
  return true;
}

// Runs what the view's thread has pending, a bounded number of rounds: a
// skin's timers may keep it busy for ever.
void ServeRunLoop() {
  for (int round = 0; round < 20; ++round)
    if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) != kCFRunLoopRunHandledSource) break;
}

// The line that starts the second file of an input.
constexpr std::string_view kWorkerMarker = "<!-- worker.xml -->";

// Splits the input at its first line that reads exactly the marker: the
// skin's text, and the worker file's (none without the marker).
std::pair<std::string_view, std::optional<std::string_view>> SplitInput(std::string_view input) {
  for (size_t line = 0; line <= input.size();) {
    size_t end = input.find('\n', line);
    if (end == std::string_view::npos) end = input.size();
    if (input.substr(line, end - line) == kWorkerMarker)
      return {input.substr(0, line), input.substr(std::min(end + 1, input.size()))};
    line = end + 1;
  }
  return {input, std::nullopt};
}

}  // namespace

// libFuzzer writes the artifact of an input that fails while the input loads, under the monitor.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  OmberFuzz::AllowFuzzerArtifacts(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CFolders& folders = Folders();
  folders.Reset();
  auto const [skinText, workerText] = SplitInput(std::string_view(reinterpret_cast<char const*>(data), size));
  WriteFile(folders.skinFile, std::string(skinText));
  if (workerText) WriteFile(folders.skin / "worker.xml", std::string(*workerText));
  char const* const path = folders.skinFile.c_str();
  {
    CQuietReport report;
    AppEngineAngelScript::CASAppScriptEngineFactory scripts;
    CFileAccessMonitor monitor({{folders.skin.string()},
                                {folders.skin.string(), folders.userData.string(), folders.home.string()},
                                {folders.outside.string()}});
    AppEngine::CGUISkinWidget widget(nullptr);
    widget.GetFactory().GetHandler().GetModelFactory().SetScriptEngineFactory(&scripts);
    // As the editor does for a skin from outside its data folder.
    widget.UnLoadSkin();
    widget.GetParser().SetTrustedSkin(false);
    widget.GetParser().SetUserDataFolder(folders.userData.c_str());
    bool loaded = false;
    if (widget.PreProcessSkin(path) != nullptr) loaded = widget.LoadSkin(path, 1.0);
    Check(widget.IsSkinLoaded(path, 1.0) == loaded, "the skin is loaded exactly when the load succeeds");
    if (!loaded) {
      Check(widget.GetSkinData().GetLightWidgets().empty() && widget.GetSkinData().GetGUIWidgets().empty() &&
                widget.GetSkinData().GetTopLevelCells().empty(),
            "a failed load leaves nothing of the skin");
    } else {
      Check(FitsTheDrawingLimit(widget), "a loaded skin's drawing fits the drawing limit");
      if (widget.CreateWithOSRef(folders.host.GetContentWidget()->GetOSRef())) {
        ServeRunLoop();
        Check(FitsTheDrawingLimit(widget), "a shown skin's drawing fits the drawing limit");
        widget.Destroy();
      }
    }
    widget.UnLoadSkin();
    Check(!widget.IsSkinLoaded(path, 1.0), "an unloaded skin is not loaded");
    Check(widget.GetSkinData().GetLightWidgets().empty() && widget.GetSkinData().GetGUIWidgets().empty() &&
              widget.GetSkinData().GetTopLevelCells().empty(),
          "unloading leaves no widget or cell");
    Check(!HasApplicationFontBelow(folders.root), "unloading unloads the skin's fonts");
  }
  ServeRunLoop();
  return 0;
}
