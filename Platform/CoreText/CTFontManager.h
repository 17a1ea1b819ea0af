#pragma once
// Font files registered for the process, and the system UI font.
//
// Registrations are counted per file: registering a file again succeeds and
// counts once more, and the file's fonts stay available until it has been
// unregistered as often. Unregistering rebuilds the process's application
// fonts from the files still registered. Every font lookup of Core Text is
// serialised with these changes.
//
// Thread safety: any thread.

#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/CoreText/CTFont.h>

typedef uint32_t CTFontManagerScope;
enum : uint32_t { kCTFontManagerScopeNone = 0, kCTFontManagerScopeProcess = 1 };

typedef uint32_t CTFontUIFontType;
enum : uint32_t { kCTFontUIFontSystem = 2 };

extern "C" {

// True when fontconfig accepts the file's fonts; `error` is set to null.
bool CTFontManagerRegisterFontsForURL(CFURLRef url, CTFontManagerScope scope, CFErrorRef* error);
// False when the file is not registered.
bool CTFontManagerUnregisterFontsForURL(CFURLRef url, CTFontManagerScope scope, CFErrorRef* error);
// The system UI font: DejaVu Sans at 13 points (size 0), on every machine.
CTFontRef CTFontCreateUIFontForLanguage(CTFontUIFontType type, CGFloat size, CFStringRef language);
}
