#pragma once
// The system's colours as the light widgets see them (a text widget's text
// and background follow them). The light widgets know no native object: the
// GUI's native half installs the source of the colours (OSUtils::
// GetSystemColor, which asks the platform's colour objects) while the
// program starts, and the light widgets ask through GetSystemColor here.
// Without a source installed every colour reads black, as an unknown colour
// does from the native half.
//
// Thread safety: the source is installed during static initialisation,
// before any widget exists; GetSystemColor may be called on any thread that
// the source itself may be called on (the main thread for the native one).

#include <Omber/Core/Color.h>

namespace Omber::GUI {

namespace OSUtils {

enum ESystemColor : int {
  kTextColor = 0,
  kTextBackgroundColor = 1,
  kWindowBackgroundColor = 2,
  kControlBackgroundColor = 3,
};

}  // namespace OSUtils

namespace SystemColors {

using Source = Core::CColor (*)(OSUtils::ESystemColor color);

// Replaces the source (null: none).
void SetSource(Source source);
// The installed source's colour for that use; black without a source.
Core::CColor GetSystemColor(OSUtils::ESystemColor color);

}  // namespace SystemColors

}  // namespace Omber::GUI
