#pragma once
// The script extension "Om::Graphics": skin scripts draw on the canvas being painted (the current
// drawing context of Graphics::ScriptUtils) and into bitmaps of their own, through script types
// that stand for the facets of a drawing surface, its patterns and bitmaps (namespace
// Om::Graphics: Bitmap, Context, DrawSettings, DrawPath, DrawTransform, DrawPattern,
// GradientDrawPattern, DrawPatternSelect, DrawPatternFactory, DrawFont, and the functions
// LoadImageFile, SaveImageFile, CreateBitmap and GetCurrentContext).
//
// What a script holds can never reach a surface that is gone:
//  - GetCurrentContext gives a null handle when no canvas is drawing; a context it gave, the
//    facets and the patterns taken from it die when the draw call that made it current ends
//    (any later change of the current context), and using them then raises "Dead object access";
//  - a context built on a bitmap keeps its bitmap alive, and the facets and patterns taken from
//    it keep the context alive;
//  - CreateBitmap with a negative size, a side above kMaxBitmapSide or a pixel format other than
//    8, 24 or 32 bits gives a bitmap without pixels (no context, saving fails).
//
// Files: LoadImageFile reads only regular files that resolve (links and the last component
// included) inside the readable folders, and SaveImageFile writes only inside the writable folder,
// replacing the file whole and never creating one through a link (AppEngine::CSkinFileAccess);
// trusted access reaches any folder with the same checks on the file itself (no FIFO, no device,
// no link to nothing). A refused file is said once on the diagnostic log, with the function and
// the reason; an engine that was given no file access reads and writes nothing.
//
// Thread safety: the thread that draws the skin (the main thread); counts are plain integers.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <string>
#include <vector>

namespace Omber::AppEngineAngelScript {

// The largest side of a bitmap a script can make, in pixels.
inline constexpr int kMaxBitmapSide = 16384;

// Where the image files of an engine's scripts may be read and written.
struct CScriptFileAccess {
  // Trusted skins (those that come with the plug-in) read and write any path.
  bool trusted = false;
  std::vector<std::string> readableFolders;
  std::string writableFolder;
};

// The engine user data slot that holds the file access.
inline constexpr unsigned long kGraphicsFileAccessUserData = 0x4F6D4778;

// Gives an engine its file access (replacing what it had). Main thread.
void SetGraphicsFileAccess(AngelScript::asIScriptEngine* engine, CScriptFileAccess const& access);
// Whether an engine may read or write `path` (a file that need not exist yet).
bool IsGraphicsFileReadable(AngelScript::asIScriptEngine* engine, std::string const& path);
bool IsGraphicsFileWritable(AngelScript::asIScriptEngine* engine, std::string const& path);

// Registers the extension; the engine wrapper calls it at most once per engine
// (CASEngine::LoadAddOn("Om::Graphics")).
void RegisterGraphics(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AppEngineAngelScript
