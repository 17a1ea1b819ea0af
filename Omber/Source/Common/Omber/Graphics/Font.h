#pragma once
// Fonts: a description paired with the Core Text font made from it.
//
// CFont owns its Core Text font and re-makes it lazily after each change of
// its description. CSharedFont obtains its Core Text font from a
// CFontManager, which keeps one counted Core Text font per distinct
// description (CFontDescriptionEquals) for the whole process, so that the
// many labels of a skin that use the same few fonts share them.
//
// The Core Text font returned by GetOSFontRef stays owned by the font
// object; it is valid until the first GetOSFontRef after a change of the
// description, or until the font's destruction.
//
// Thread safety: fonts and descriptions are used by one thread at a time;
// the manager locks (recursively) and may be called from any thread.

#include <Omber/Core/Command.h>
#include <Omber/Graphics/FontDescription.h>
#include <Omber/Graphics/OSRefReferenceCounter.h>
#include <Omber/System/CriticalSection.h>

#include <unordered_map>

struct CGContext;
typedef const struct __CTFont* CTFontRef;

namespace Omber::Graphics {

class IFont {
 public:
  virtual IFontDescription& description() = 0;
  virtual IFontDescription const& description() const = 0;
  // The Core Text font's size in points (the context is not used).
  virtual double GetEmSize(CGContext* context) const = 0;
  // A new font with a copy of the description, owned by the caller.
  virtual IFont* Clone() const = 0;
  virtual CTFontRef GetOSFontRef() const = 0;
  virtual CTFontRef GetOSFontRef() = 0;
  virtual ~IFont() = default;
};

// A font that owns its Core Text font.
class CFont : public virtual IFont {
 public:
  // Made from the description at the first GetOSFontRef.
  explicit CFont(IFontDescription const& description);
  // Takes over the caller's reference to `font`; the description is read from it.
  explicit CFont(CTFontRef font);
  CFont(CFont const& other);
  CFont& operator=(IFont const& other);
  CFont& operator=(CFont const& other);
  ~CFont() override;

  IFontDescription& description() override { return description_; }
  IFontDescription const& description() const override { return description_; }
  double GetEmSize(CGContext* context) const override;
  IFont* Clone() const override;
  CTFontRef GetOSFontRef() const override;
  CTFontRef GetOSFontRef() override;

  // Releases the current Core Text font and takes `font` (with the caller's
  // reference); the description is read from it (or reset for null) without
  // making the font again.
  void Attach(CTFontRef font);
  // Hands the current Core Text font (made first when needed) to the caller.
  CTFontRef Detach();

 private:
  void OnDirty();

  mutable CTFontRef font_ = nullptr;
  mutable bool dirty_ = true;
  Core::TCommand<CFont> dirtyCommand_;
  CFontDescription description_;
};

class CFontManager {
 public:
  CFontManager() = default;
  CFontManager(CFontManager const&) = delete;
  CFontManager& operator=(CFontManager const&) = delete;
  // Releases the entries still held.
  ~CFontManager();

  // The shared Core Text font of an equal description (made on first use);
  // match each call with one ReleaseSharedFont of an equal description.
  CTFontRef GetSharedFont(IFontDescription const& description);
  void ReleaseSharedFont(IFontDescription const& description);
  // The number of distinct descriptions held.
  int GetEntryCount() const;

 private:
  struct Hash {
    std::size_t operator()(CFontDescription const& d) const { return CFontDescriptionHash()(d); }
  };
  struct Equals {
    bool operator()(CFontDescription const& a, CFontDescription const& b) const {
      return CFontDescriptionEquals()(a, b);
    }
  };
  mutable System::CCriticalSection lock_;
  std::unordered_map<CFontDescription, TOSRefReferenceCounter<CTFontRef>*, Hash, Equals> fonts_{11};
};

// A font whose Core Text font is a share of a manager's entry.
class CSharedFont : public virtual IFont {
 public:
  // The manager must outlive the font.
  explicit CSharedFont(CFontManager& manager);
  CSharedFont(CFontManager& manager, IFontDescription const& description);
  CSharedFont(CSharedFont const& other);
  CSharedFont& operator=(CSharedFont const& other);
  CSharedFont& operator=(IFontDescription const& description);
  CSharedFont& operator=(IFont const& other);
  ~CSharedFont() override;

  IFontDescription& description() override { return description_; }
  IFontDescription const& description() const override { return description_; }
  double GetEmSize(CGContext* context) const override;
  IFont* Clone() const override;
  CTFontRef GetOSFontRef() const override;
  CTFontRef GetOSFontRef() override;

 private:
  void OnDirty();

  CFontDescription description_;
  CFontManager& manager_;
  mutable CTFontRef font_ = nullptr;
  mutable bool dirty_ = true;
  Core::TCommand<CSharedFont> dirtyCommand_;
  // Whether a share is held (a null font is a share too), and the
  // description under which it was obtained.
  mutable bool held_ = false;
  mutable CFontDescription sharedDescription_;
};

// Font files registered for the current process. Registrations are counted
// per file across the process: a file stays registered until each of its
// registrations has been unloaded.
namespace CFontLoader {
// True when the fonts of the file were accepted.
bool LoadFont(char const* path);
void UnloadFont(char const* path);
}  // namespace CFontLoader

// The process-wide manager and system fonts (made on first use).
CFontManager& GetFontManager();
// The system UI font, retained for the caller, who releases it.
CTFontRef GetSystemHFont();
IFont& GetSystemFont();
IFontDescription const& GetSystemFontDescription();

}  // namespace Omber::Graphics
