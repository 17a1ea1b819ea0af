/*
 * Converts through GLib in both directions, repairing the input first so that the conversion gets
 * well-formed text. Null input gives an empty string. The buffers GLib allocates are copied into
 * standard strings and then freed with g_free, which accepts null.
 */
#include <Omber/Audio/VST3Host/VST3Strings.h>

#include <glib.h>

#include <algorithm>

namespace Omber::Audio::VST3Host {

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

}  // namespace

std::string UTF16ToUTF8(const Steinberg::TChar* text, int maxChars) {
  if (!text) return {};
  // Plug-ins may hand unpaired surrogates: they become U+FFFD first, so the
  // conversion never fails.
  std::u16string valid;
  for (int i = 0; i < maxChars && text[i]; ++i) {
    const char16_t c = text[i];
    // The second half must also lie within maxChars: with maxChars 1, the units D83D DE00 give a
    // single U+FFFD.
    if (IsHighSurrogate(c) && i + 1 < maxChars && IsLowSurrogate(text[i + 1])) {
      valid += c;
      valid += text[++i];
    } else {
      valid += IsHighSurrogate(c) || IsLowSurrogate(c) ? char16_t{0xFFFD} : c;
    }
  }
  gchar* converted = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(valid.data()),
                                     static_cast<glong>(valid.size()), nullptr, nullptr, nullptr);
  std::string result = converted ? converted : "";
  g_free(converted);
  return result;
}

std::u16string UTF8ToUTF16(const char* text) {
  if (!text) return {};
  gchar* valid = g_utf8_make_valid(text, -1);
  glong written = 0;
  gunichar2* converted = g_utf8_to_utf16(valid, -1, nullptr, &written, nullptr);
  std::u16string result = converted ? std::u16string(reinterpret_cast<const char16_t*>(converted),
                                                     static_cast<std::size_t>(written))
                                    : std::u16string();
  g_free(converted);
  g_free(valid);
  return result;
}

void UTF8ToString128(const char* text, Steinberg::String128 target) {
  const std::u16string converted = UTF8ToUTF16(text);
  // Index 127 is reserved for the zero. Of 130 units 127 are kept, or 126 when the unit at index
  // 126 is a high surrogate, as its partner at 127 would be lost.
  std::size_t count = std::min<std::size_t>(converted.size(), 127);
  // A surrogate pair is never cut in half.
  if (count > 0 && count < converted.size() && IsHighSurrogate(converted[count - 1])) --count;
  std::copy_n(converted.begin(), count, target);
  target[count] = 0;
}

}  // namespace Omber::Audio::VST3Host
