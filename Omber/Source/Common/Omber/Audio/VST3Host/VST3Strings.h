#pragma once
// Conversions between the UTF-16 texts of the VST3 interface and the
// framework's UTF-8 texts. Unpaired surrogates become U+FFFD.
//
// Threads: any. Not real-time safe (they allocate).

#include <Platform/SDK/VST3/VST3Interfaces.h>

#include <string>

namespace Omber::Audio::VST3Host {

// Reads up to `maxChars` characters or to the terminating zero.
std::string UTF16ToUTF8(const Steinberg::TChar* text, int maxChars = 128);
std::u16string UTF8ToUTF16(const char* text);
// Copies `text` into a String128 (at most 127 characters and a zero).
void UTF8ToString128(const char* text, Steinberg::String128 target);

}  // namespace Omber::Audio::VST3Host
