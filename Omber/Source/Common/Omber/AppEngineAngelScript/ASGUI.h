#pragma once
// The script extension "Om::GUI": the modifier keys (namespace Om::Keyboard), the mouse buttons,
// the pointer position and the mouse cursor (namespace Om::Mouse) for skin scripts. Every function
// is a thin call into the GUI toolkit's system utilities.
//
//   Om::Keyboard: bool IsAltKeyDown(), IsShiftKeyDown(), IsCmdKeyDown(), IsCtrlKeyDown()
//   Om::Mouse:    bool IsButtonDown(uint index), int GetXPosition(), int GetYPosition()
//                 Cursor@ LoadCursor(string name), void SetCursor(Cursor@ cursor)
//
// LoadCursor takes the system cursors by name ("system::normal", "system::hand", "system::cross",
// "system::size", "system::size_h", "system::size_v", "system::size_up_left",
// "system::size_up_right", "system::wait", "system::no", "system::Ibeam", "system::working",
// "system::up", "system::open_hand", compared exactly) and any other name as a cursor file, which
// this platform does not load; no cursor gives a null handle.
//
// Thread safety: the functions run on the thread of the skin's scripts (the main thread for an
// editor) and read the current state of the keyboard and the mouse.

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

namespace Omber::AppEngineAngelScript {

// Registers the extension; the engine wrapper calls it at most once per engine
// (CASEngine::LoadAddOn("Om::GUI")).
void RegisterGUI(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AppEngineAngelScript
