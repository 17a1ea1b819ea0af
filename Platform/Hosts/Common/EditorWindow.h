#pragma once
// What the stand-in hosts do with a plug-in's editor view (an NSView of
// AppKit-lite): show it in a window of its own size until the user closes
// the window, or draw it off-screen into a PNG file.
//
// Thread safety: the main thread only.

#include <string>

struct objc_object;

namespace HostCommon {

// Makes AppKit-lite draw off-screen (its null backend), whatever display is
// present; call before anything opens a window or builds an editor.
void UseOffscreenDrawing();

// Shows the view in a titled window sized to it and serves the run loop
// until the window is closed; the view is removed from the window before
// this returns. False (and `error`) for a null view.
bool RunEditorWindow(objc_object* view, const std::string& title, std::string& error);

// Draws the view, in a borderless off-screen window of its size, into a PNG
// file of that many pixels (at the backing scale); the view is removed from
// the window before this returns. False (and `error` naming the file) when
// the view is null or empty or the file cannot be written.
bool WriteEditorSnapshot(objc_object* view, const std::string& path, std::string& error);

}  // namespace HostCommon
