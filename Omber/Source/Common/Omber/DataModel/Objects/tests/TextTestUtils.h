#pragma once
// Helpers shared by the text-builder tests.

#include <Omber/DataModel/Objects/ParamValueToText.h>

#include <clocale>
#include <memory>
#include <string>

namespace TextTestUtils {

// The text a builder writes for a value, freed here.
inline std::string Text(const Omber::DataModel::Objects::IParamValueToText& builder, double value) {
  char* text = nullptr;
  builder.ParamValueToText(value, text);
  std::unique_ptr<char[]> owned(text);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

// Sets a process locale with a comma as decimal separator for one test, when
// the machine has one, so that tests show numbers stay in the C locale.
class CCommaLocale {
 public:
  CCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "C.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',') {
        active = true;
        return;
      }
    }
    std::setlocale(LC_ALL, "C");
  }
  ~CCommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool active = false;
};

}  // namespace TextTestUtils
