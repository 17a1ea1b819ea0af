#pragma once
// Base64 (RFC 4648, "+/" and "=" padding) for the tests that read and write
// the data of property lists, such as a state au-host saves or restores.

#include <cstdint>
#include <cstring>
#include <string>

namespace pf::testing {

inline constexpr const char* kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The bytes of `text`; what is not a digit (white space, padding) is passed over.
inline std::string Base64Decoded(const std::string& text) {
  std::string bytes;
  int bits = 0;
  std::uint32_t buffer = 0;
  for (char c : text) {
    const char* at = c != '\0' ? std::strchr(kBase64Digits, c) : nullptr;
    if (at == nullptr) continue;
    buffer = ((buffer << 6) | static_cast<std::uint32_t>(at - kBase64Digits)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return bytes;
}

inline std::string Base64Encoded(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      text += k <= count ? kBase64Digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

}  // namespace pf::testing
