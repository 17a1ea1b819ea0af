#include <Omber/System/OSXUtils.h>

#include <glib.h>

#include <cstring>

namespace Omber::System::OSXUtils {

void UTF8ToUTF8NFC(const char* text, char*& out) {
  out = nullptr;
  if (!text) return;
  // GLib refuses invalid UTF-8; such a text is handed back unchanged rather
  // than dropped.
  gchar* normalized =
      g_utf8_validate(text, -1, nullptr) ? g_utf8_normalize(text, -1, G_NORMALIZE_NFC) : nullptr;
  const char* source = normalized ? normalized : text;
  size_t length = std::strlen(source);
  out = new char[length + 1];
  std::memcpy(out, source, length + 1);
  g_free(normalized);
}

}  // namespace Omber::System::OSXUtils
