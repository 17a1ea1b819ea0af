#pragma once
// What the stand-in hosts do with a plug-in's editor view (an NSView of
// AppKit-lite): show it in a window of its own size until the user closes
// the window, or draw it off-screen into a PNG file.
//
// Thread safety: the main thread only.

#include <functional>
#include <string>
#include <vector>

struct objc_object;

namespace HostCommon {

class COutputFiles;

// Makes AppKit-lite draw off-screen (its null backend), whatever display is
// present; call before anything opens a window or builds an editor.
void UseOffscreenDrawing();

// Why a run cannot both draw a snapshot (off-screen, display or not) and
// show the editor in a window on the display; the hosts refuse the two
// options together with it before anything loads.
inline constexpr const char* kEditorWithSnapshotRefusal =
    "--snapshot draws the editor off-screen, so it cannot go with --editor, which shows it on the display: "
    "run one, then the other";

// Serves the run loop a moment: an editor may finish opening from the main
// loop (one whose skin did not load shows the factory skin in its place
// there, in the view it was given), which comes before it is measured.
void LetEditorSettle();

// Both let the editor settle (LetEditorSettle) before they measure it.
//
// Shows the view in a titled window sized to it, in the middle of the
// screen, and serves the run loop until the window is closed, calling `idle`
// (when given) after each pass, the last one included: the host's main-thread
// work while the editor runs. Once the window is closed the editor settles
// (LetEditorSettle: the work it was asked just before is done) and `idle` is
// called once more. The view is removed from the window before this
// returns. False (and `error`) for a null view or one larger than the drawing
// limit (pf::appkit::kMaxBackingStoreSide pixels a side).
bool RunEditorWindow(objc_object* view, const std::string& title, std::string& error,
                     const std::function<void()>& idle = {});

// Draws the view, in a borderless off-screen window of its size, into a PNG
// file of that many pixels (at the backing scale), written among the run's
// `outputs` (in its place once they are committed); the view is removed from
// the window before this returns. False (and `error` naming the file) when
// the view is null, empty or larger than the drawing limit, or the file
// cannot be written.
// The snapshot is a PNG picture: false with `error` for a name that does
// not end in ".png" (any case), which would name it as something else.
bool CheckSnapshotName(const std::string& path, std::string& error);

bool WriteEditorSnapshot(objc_object* view, const std::string& path, COutputFiles& outputs,
                         std::string& error);

// The message boxes the plug-in showed since the last call, one line each
// ("TITLE: TEXT", line breaks as spaces), for the host to print: off-screen
// they are answered at once and nobody reads them; with a display the user
// saw them, and the terminal keeps what they said (a skin's errors with their
// line); a box shown again ends with "(shown N times)", a modal window closed
// off-screen reads "TITLE: a modal window, drawn and closed off-screen". The
// record is emptied. The run loop is served a moment first, for
// boxes the editor shows from it: with a display, until the user has answered
// them.
std::vector<std::string> TakeShownMessageBoxes();

}  // namespace HostCommon
