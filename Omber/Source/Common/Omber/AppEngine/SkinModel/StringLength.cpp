/*
 * Rescans the string up to its first NUL on each call, caching nothing.
 */
#include <Omber/AppEngine/SkinModel/StringLength.h>

#include <cstring>

namespace Omber::AppEngine {

int CStringLength::GetLength() const {
  char const* const text = string_.GetValue();
  return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

}  // namespace Omber::AppEngine
