#pragma once
// Helpers shared by the skin elements that put parameter and action widgets
// into a skin (the start handlers themselves are members of the element
// handler, GUISkinUIFactory.h).
//
// Sizes: skin units times the handler's scale factor are pixels, pixels
// times 1 / scale factor are skin units, each rounded to the nearest integer
// with halves away from zero; a scale factor of 0 or less measures 0 x 0.
//
// Thread safety: the thread that loads the skin.
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/2DGeometry.h>
#include <Omber/GUI/Events.h>

namespace Omber::AppEngine::SkinParamElements {

// "reset_modifier_key": exactly "ctrl" is Ctrl, anything else (or nothing) Alt.
GUI::Keys::EVirtualModifierKey ReadResetModifierKey(Containers::IConstNamedAttributes const& attributes);
int ScaleToPixels(double units, double scale);
Core::C2DSize PixelsToUnits(Core::C2DSize const& pixels, double scale);

}  // namespace Omber::AppEngine::SkinParamElements
