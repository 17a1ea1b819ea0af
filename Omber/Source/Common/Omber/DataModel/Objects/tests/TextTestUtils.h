#pragma once
// Helpers shared by the text-builder tests.

#include <Omber/DataModel/Objects/ParamValueToText.h>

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

}  // namespace TextTestUtils
