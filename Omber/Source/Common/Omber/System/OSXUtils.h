#pragma once

// OSXUtils: small services of the host system that the framework asks for by
// name. Only the text normalisation is needed below the GUI toolkit; the
// application-object services arrive with the toolkit.
//
// Thread safety: every function may be called from any thread; none keeps
// state. None is real-time safe (they allocate).

namespace Omber::System::OSXUtils {

// `out` becomes null, and for a non-null `text` a new[] copy of the UTF-8
// text in Unicode normalisation form C (precomposed characters); the caller
// frees it with delete[]. Bytes that are not valid UTF-8 are copied as they
// stand, so no text is ever lost.
void UTF8ToUTF8NFC(const char* text, char*& out);

}  // namespace Omber::System::OSXUtils
