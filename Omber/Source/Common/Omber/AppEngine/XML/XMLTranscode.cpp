#include <Omber/AppEngine/XML/XMLTranscode.h>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstring>
#include <type_traits>

namespace Omber::AppEngine {

static_assert(std::is_same_v<XMLCh, char16_t>, "the skin parser's characters are UTF-16 code units");

namespace {

// The transcoding service exists only once the library is initialised; the
// library counts its initialisations, so this one never needs undoing.
void EnsureXercesInitialized() {
  static bool const initialized = [] {
    xercesc::XMLPlatformUtils::Initialize();
    return true;
  }();
  (void)initialized;
}

}  // namespace

char* TranscodeXMLCh(char16_t const* text) {
  if (!text) return nullptr;
  EnsureXercesInitialized();
  // The framework's texts are UTF-8 whatever the process locale is, so the
  // conversion names its target encoding instead of using the local code page.
  try {
    xercesc::TranscodeToStr utf8(text, "UTF-8");
    XMLByte const* bytes = utf8.str();
    XMLSize_t const length = utf8.length();
    char* copy = new char[length + 1];
    if (length) std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;  // TranscodeToStr releases the library's buffer with its own manager.
  } catch (...) {
    return nullptr;
  }
}

char16_t* TranscodeToXMLCh(char const* text) {
  if (!text) return nullptr;
  EnsureXercesInitialized();
  try {
    xercesc::TranscodeFromStr utf16(reinterpret_cast<XMLByte const*>(text), std::strlen(text), "UTF-8");
    return utf16.adopt();  // allocated by the library's memory manager, as XMLString::release expects
  } catch (...) {
    return nullptr;
  }
}

void DeleteTranscoded(char16_t* text) {
  if (text) xercesc::XMLString::release(&text);
}

}  // namespace Omber::AppEngine
