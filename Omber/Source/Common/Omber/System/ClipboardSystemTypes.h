// The standard entries of any clipboard: plain text ("public.utf8-plain-text")
// and file paths ("public.file-url", stored as a file URL). Texts returned
// through char*& are new[] copies that the caller frees with delete[].
//
// Threads and real-time safety: those of the clipboard given.
#pragma once

#include <Omber/System/Clipboard.h>

namespace Omber::System::ClipboardSystemTypes {

char const* GetStringClipboardFormat();
bool IsStringTypeAvailable(IClipboard const& clipboard);
// Stores the text with its terminating zero (a null text as the empty text).
bool WriteString(IClipboard& clipboard, char const* text);
// text becomes null; false when there is no text entry. Otherwise true, and
// for a non-empty entry a copy of its bytes followed by a terminating zero.
bool ReadString(IClipboard const& clipboard, char*& text);

char const* GetFilePathClipboardFormat();
bool IsFilePathTypeAvailable(IClipboard const& clipboard);
// Nothing for a null path; otherwise stores the path as a file URL (a relative
// path is taken from the current folder) with its terminating zero.
void WriteFilePath(IClipboard& clipboard, char const* path);
// path becomes null; false when there is no entry or its text is no file URL;
// otherwise true with the POSIX path.
bool ReadFilePath(IClipboard const& clipboard, char*& path);

// File contents are not carried on this platform: the format is the empty text
// and every operation fails.
char const* GetFileContentsClipboardFormat();
bool IsFileContentsTypeAvailable(IClipboard const& clipboard);
bool WriteFileContents(IClipboard& clipboard, void const* data, int size);
Core::IConstBuffer* BuildFileContentsDataAccess(IClipboard const& clipboard);

// The file URL of a POSIX path ("file://" and the percent-encoded absolute path).
char* BuildFileURL(char const* path);
// The POSIX path of a file URL, or null when the text is no file URL.
char* BuildFilePathFromURL(char const* url);

}  // namespace Omber::System::ClipboardSystemTypes
