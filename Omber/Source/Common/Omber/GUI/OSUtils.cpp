#include <Omber/GUI/OSUtils.h>

namespace Omber::GUI::OSUtils {

Core::CColor GetSystemColor(ESystemColor color) {
  // There is no system palette to follow here: these are the colours of the
  // light theme that the toolkit's own controls are drawn with.
  switch (color) {
    case kTextColor:
      return Core::CColor(0, 0, 0);
    case kTextBackgroundColor:
    case kControlBackgroundColor:
      return Core::CColor(255, 255, 255);
    case kWindowBackgroundColor:
      return Core::CColor(236, 236, 236);
  }
  return Core::CColor(0, 0, 0);
}

}  // namespace Omber::GUI::OSUtils
