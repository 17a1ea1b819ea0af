#include <Omber/Audio/VST3Host/VST3Strings.h>

#include <algorithm>

namespace Omber::Audio::VST3Host {

namespace {

void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string UTF16ToUTF8(const Steinberg::TChar* text, int maxChars) {
  std::string out;
  if (!text) return out;
  for (int i = 0; i < maxChars && text[i]; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < maxChars && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUTF8(out, c);
  }
  return out;
}

std::u16string UTF8ToUTF16(const char* text) {
  std::u16string out;
  if (!text) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    char32_t c = 0xFFFD;
    int extra = 0;
    if (*s < 0x80) {
      c = *s;
    } else if ((*s & 0xE0) == 0xC0) {
      c = *s & 0x1F;
      extra = 1;
    } else if ((*s & 0xF0) == 0xE0) {
      c = *s & 0x0F;
      extra = 2;
    } else if ((*s & 0xF8) == 0xF0) {
      c = *s & 0x07;
      extra = 3;
    }
    ++s;
    for (int k = 0; k < extra; ++k, ++s) {
      if ((*s & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (*s & 0x3F);
    }
    if (c >= 0x10000 && c < 0x110000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c < 0x110000 ? c : 0xFFFD);
    }
  }
  return out;
}

void UTF8ToString128(const char* text, Steinberg::String128 target) {
  const std::u16string converted = UTF8ToUTF16(text);
  const std::size_t count = std::min<std::size_t>(converted.size(), 127);
  for (std::size_t i = 0; i < count; ++i) target[i] = converted[i];
  target[count] = 0;
}

}  // namespace Omber::Audio::VST3Host
