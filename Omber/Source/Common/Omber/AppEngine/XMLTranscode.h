// Conversion of the XML parser's 16-bit character texts (xerces-c XMLCh, UTF-16)
// to the framework's 8-bit UTF-8 texts, as the skin parser needs it.
//
// Any thread; not real-time safe (allocates).
#pragma once

namespace Omber::AppEngine {

// A new[] UTF-8 copy of a NUL-terminated UTF-16 text, which the caller frees
// with delete[]; null for a null text or one that cannot be converted. The
// parser library's own buffers are released with its own release function.
char* TranscodeXMLCh(char16_t const* text);

}  // namespace Omber::AppEngine
