/*
 * Tries a list of locale names and installs the first that both the C and C++ libraries accept.
 */
#include <Omber/Core/tests/support/CommaLocale.h>

#include <clocale>
#include <stdexcept>

namespace Omber::Core::Testing {

CCommaLocale::CCommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    // A name may load and still lack the comma.
    if (std::setlocale(LC_ALL, name) == nullptr || std::localeconv()->decimal_point[0] != ',') continue;
    try {
      previousGlobal_ = std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
      continue;
    }
    // std::locale::global sets the C locale too; name it again for certainty.
    std::setlocale(LC_ALL, name);
    active_ = true;
    return;
  }
  // A rejected candidate may have left the C locale changed.
  std::setlocale(LC_ALL, previous_.c_str());
}

CCommaLocale::~CCommaLocale() {
  // This can reset the C locale too, so previous_ is restored after it.
  if (active_) std::locale::global(previousGlobal_);
  std::setlocale(LC_ALL, previous_.c_str());
}

}  // namespace Omber::Core::Testing
