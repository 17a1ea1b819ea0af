// Conversion between the XML parser's 16-bit character texts (xerces-c XMLCh,
// UTF-16) and the framework's 8-bit UTF-8 texts, as the skin parser needs it.
//
// Any thread; not real-time safe (allocates).
#pragma once

namespace Omber::AppEngine {

// A new[] UTF-8 copy of a NUL-terminated UTF-16 text, which the caller frees
// with delete[]; null for a null text or one that cannot be converted. The
// parser library's own buffers are released with its own release function.
char* TranscodeXMLCh(char16_t const* text);

// A UTF-16 copy of a NUL-terminated UTF-8 text, made by the parser library;
// the caller releases it with DeleteTranscoded. Null for a null text or one
// that cannot be converted.
char16_t* TranscodeToXMLCh(char const* text);
// Releases a text made by TranscodeToXMLCh (or another library function);
// null does nothing.
void DeleteTranscoded(char16_t* text);

}  // namespace Omber::AppEngine
