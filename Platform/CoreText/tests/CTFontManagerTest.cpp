/*
 * Checks counted registration against fontconfig's own list of application fonts, and the family
 * and size of the UI font. The registration test uses two copies of one installed font, whose
 * faces differ only by file, so it looks for faces by path and not by family. Both tests need
 * DejaVu Sans on the machine, the first at a fixed system path.
 */
#include <Platform/CoreText/CoreText.h>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Whether fontconfig's application fonts hold a face from `path`.
bool IsApplicationFont(std::string const& path) {
  // The set belongs to fontconfig's configuration and is not freed here. It may be null when there
  // are no application fonts, which the loop condition allows for.
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        path == reinterpret_cast<char*>(file))
      return true;
  }
  return false;
}

// The caller releases the URL.
CFURLRef URL(std::string const& path) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<UInt8 const*>(path.c_str()),
                                                 static_cast<CFIndex>(path.size()), false);
}

// The first file's count goes 1, 2, 1, 0 while the second file stays at 1, so that the rebuild has
// something to keep.
TEST(CTFontManager, AFileStaysRegisteredUntilEachRegistrationIsUndone) {
  std::string const folder = ::testing::TempDir() + "ctfontmanager";
  std::filesystem::create_directories(folder);
  std::string const first = folder + "/first.ttf", second = folder + "/second.ttf";
  for (std::string const& copy : {first, second})
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copy,
                               std::filesystem::copy_options::overwrite_existing);
  CFURLRef a = URL(first), b = URL(second);
  // These are assertions because the counts expected below mean nothing if a registration fails.
  ASSERT_TRUE(CTFontManagerRegisterFontsForURL(a, kCTFontManagerScopeProcess, nullptr));
  ASSERT_TRUE(CTFontManagerRegisterFontsForURL(a, kCTFontManagerScopeProcess, nullptr));
  ASSERT_TRUE(CTFontManagerRegisterFontsForURL(b, kCTFontManagerScopeProcess, nullptr));
  EXPECT_TRUE(IsApplicationFont(first));

  EXPECT_TRUE(CTFontManagerUnregisterFontsForURL(a, kCTFontManagerScopeProcess, nullptr));
  EXPECT_TRUE(IsApplicationFont(first));  // one user still holds it
  // The count reaches 0 here, which clears fontconfig's application fonts and adds back only the
  // second file.
  EXPECT_TRUE(CTFontManagerUnregisterFontsForURL(a, kCTFontManagerScopeProcess, nullptr));
  EXPECT_FALSE(IsApplicationFont(first));
  EXPECT_TRUE(IsApplicationFont(second));  // rebuilt with the files still registered
  // The entry went with the last registration, so a further call finds nothing to undo and must
  // not lower a count below zero.
  EXPECT_FALSE(CTFontManagerUnregisterFontsForURL(a, kCTFontManagerScopeProcess, nullptr));
  // No files are left after this one, so the rebuild ends with no application fonts.
  EXPECT_TRUE(CTFontManagerUnregisterFontsForURL(b, kCTFontManagerScopeProcess, nullptr));
  EXPECT_FALSE(IsApplicationFont(second));

  // Files without fonts are refused.
  CFURLRef text = URL(folder);
  // The URL names the folder itself. FreeType cannot open it as a font, so the call fails before
  // fontconfig is asked to add it.
  EXPECT_FALSE(CTFontManagerRegisterFontsForURL(text, kCTFontManagerScopeProcess, nullptr));
  CFRelease(text);
  CFRelease(a);
  CFRelease(b);
  std::filesystem::remove_all(folder);
}

TEST(CTFontManager, TheUIFontIsPinned) {
  // Size 0 must give the UI font's own default of 13, not the 12 of a font created by name.
  CTFontRef ui = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr);
  CFStringRef family = CTFontCopyFamilyName(ui);
  // The family comes from the face found, so a substitute font on a machine without DejaVu Sans
  // would show up here.
  EXPECT_STREQ(CFStringGetCStringPtr(family, kCFStringEncodingUTF8), "DejaVu Sans");
  EXPECT_EQ(CTFontGetSize(ui), 13);
  CFRelease(family);
  CFRelease(ui);
}

}  // namespace
