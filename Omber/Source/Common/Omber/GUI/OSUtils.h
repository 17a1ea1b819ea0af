#pragma once
// Operating-system helpers of the toolkit: the system colours.
//
// Thread safety: any thread; no state.

#include <Omber/Core/Color.h>

namespace Omber::GUI::OSUtils {

enum ESystemColor : int {
  kTextColor = 0,
  kTextBackgroundColor = 1,
  kWindowBackgroundColor = 2,
  kControlBackgroundColor = 3,
};

// The current colour for that use; black for an unknown value.
Core::CColor GetSystemColor(ESystemColor color);

}  // namespace Omber::GUI::OSUtils
