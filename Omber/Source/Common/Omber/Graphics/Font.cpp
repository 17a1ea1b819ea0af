/*
 * Pairs font descriptions with Core Text fonts that are made at the first request and made again
 * after a change. Each font object listens to its own description: a change merely sets a dirty
 * flag, and the next GetOSFontRef does the work. One kind of font owns what it makes, the other
 * borrows a counted share from a manager keyed by description. The system font is such a share,
 * held for the life of the process. Font files are registered with Core Text for this process.
 */
#include <Omber/Core/Lock.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/CoreText/CTFont.h>
#include <Platform/CoreText/CTFontManager.h>

namespace Omber::Graphics {

// --- CFont

CFont::CFont(IFontDescription const& description)
    : dirtyCommand_(this, &CFont::OnDirty), description_(description) {
  description_.GetChangedEvent().AddListener(dirtyCommand_);
}

CFont::CFont(CTFontRef font) : dirtyCommand_(this, &CFont::OnDirty) {
  description_.GetChangedEvent().AddListener(dirtyCommand_);
  Attach(font);
}

// Copies the description alone: the new object starts dirty, without a Core Text font, and makes
// its own on demand.
CFont::CFont(CFont const& other)
    : IFont(), dirtyCommand_(this, &CFont::OnDirty), description_(other.description_) {
  description_.GetChangedEvent().AddListener(dirtyCommand_);
}

CFont& CFont::operator=(IFont const& other) {
  description_ = other.description();
  return *this;
}

CFont& CFont::operator=(CFont const& other) {
  description_ = other.description_;
  return *this;
}

CFont::~CFont() {
  GraphicsOSUtils::ReleaseFont(font_);
  // The command refers to this object, so it is taken off the event before either is destroyed.
  description_.GetChangedEvent().RemoveListener(dirtyCommand_);
}

double CFont::GetEmSize(CGContext* context) const {
  return GraphicsOSUtils::GetFontEmSize(GetOSFontRef(), context);
}

IFont* CFont::Clone() const {
  return new CFont(static_cast<IFontDescription const&>(description_));
}

CTFontRef CFont::GetOSFontRef() const {
  if (dirty_) {
    GraphicsOSUtils::ReleaseFont(font_);
    font_ = GraphicsOSUtils::CreateFont(description_);
    dirty_ = false;
  }
  return font_;
}

CTFontRef CFont::GetOSFontRef() {
  // The cast selects the const overload; without it this method would call itself.
  return static_cast<CFont const*>(this)->GetOSFontRef();
}

void CFont::Attach(CTFontRef font) {
  GraphicsOSUtils::ReleaseFont(font_);
  font_ = font;
  if (font != nullptr)
    GraphicsOSUtils::GetFontDescription(font, description_);
  else
    description_.Reset();
  // Last: the description's changes must not make the attached font again.
  dirty_ = false;
}

CTFontRef CFont::Detach() {
  CTFontRef font = GetOSFontRef();
  // The object keeps its description but no font and counts as up to date, so GetOSFontRef returns
  // null until the description changes or a font is attached.
  font_ = nullptr;
  dirty_ = false;
  return font;
}

void CFont::OnDirty() {
  dirty_ = true;
}

// --- CFontManager

CFontManager::~CFontManager() {
  for (auto& entry : fonts_) entry.second->Release();
}

CTFontRef CFontManager::GetSharedFont(IFontDescription const& description) {
  Core::CLockGuard const hold(lock_);
  CFontDescription key(description);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) {
    found->second->AddRef();
    return found->second->reference;
  }
  // The temporary CFont makes the Core Text font and Detach takes it out, so the temporary's
  // destructor does not release it. A null font is stored as well and counted like any other.
  CFont maker(key);
  CTFontRef font = maker.Detach();
  fonts_.emplace(key, new TOSRefReferenceCounter<CTFontRef>(font));
  return font;
}

void CFontManager::ReleaseSharedFont(IFontDescription const& description) {
  Core::CLockGuard const hold(lock_);
  auto found = fonts_.find(CFontDescription(description));
  if (found == fonts_.end()) return;
  TOSRefReferenceCounter<CTFontRef>* counter = found->second;
  // The entry leaves the map before the last reference goes, so the map keeps no pointer to a
  // counter that has given up its font. With two shares, the first call lowers 2 to 1 and keeps
  // the entry; the second finds 1 and erases it.
  if (counter->GetCount() == 1) fonts_.erase(found);
  counter->Release();
}

int CFontManager::GetEntryCount() const {
  Core::CLockGuard const hold(lock_);
  return static_cast<int>(fonts_.size());
}

// --- CSharedFont

CSharedFont::CSharedFont(CFontManager& manager)
    : manager_(manager), dirtyCommand_(this, &CSharedFont::OnDirty) {
  description_.GetChangedEvent().AddListener(dirtyCommand_);
}

CSharedFont::CSharedFont(CFontManager& manager, IFontDescription const& description)
    : description_(description), manager_(manager), dirtyCommand_(this, &CSharedFont::OnDirty) {
  description_.GetChangedEvent().AddListener(dirtyCommand_);
}

CSharedFont::CSharedFont(CSharedFont const& other)
    : IFont(),
      description_(other.description_),
      manager_(other.manager_),
      dirtyCommand_(this, &CSharedFont::OnDirty) {
  description_.GetChangedEvent().AddListener(dirtyCommand_);
}

CSharedFont& CSharedFont::operator=(CSharedFont const& other) {
  description_ = other.description_;
  return *this;
}

CSharedFont& CSharedFont::operator=(IFontDescription const& description) {
  description_ = description;
  return *this;
}

CSharedFont& CSharedFont::operator=(IFont const& other) {
  description_ = other.description();
  return *this;
}

CSharedFont::~CSharedFont() {
  // The share goes back under the description it was fetched with, as description_ may have
  // changed since and would name another entry.
  if (held_) manager_.ReleaseSharedFont(sharedDescription_);
  description_.GetChangedEvent().RemoveListener(dirtyCommand_);
}

double CSharedFont::GetEmSize(CGContext* context) const {
  return GraphicsOSUtils::GetFontEmSize(GetOSFontRef(), context);
}

IFont* CSharedFont::Clone() const {
  return new CSharedFont(manager_, description_);
}

CTFontRef CSharedFont::GetOSFontRef() const {
  if (dirty_) {
    // A share is held from the first fetch on, null fonts included.
    if (held_) manager_.ReleaseSharedFont(sharedDescription_);
    font_ = manager_.GetSharedFont(description_);
    // Remembered for the matching release. After a change from A to B, the next call releases A's
    // entry, fetches B's and stores B here.
    sharedDescription_ = description_;
    held_ = true;
    dirty_ = false;
  }
  return font_;
}

CTFontRef CSharedFont::GetOSFontRef() {
  return static_cast<CSharedFont const*>(this)->GetOSFontRef();
}

void CSharedFont::OnDirty() {
  dirty_ = true;
}

// --- CFontLoader

namespace CFontLoader {

namespace {

// The file's URL, or null.
CFURLRef URLOf(char const* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  CFStringRef string = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
  // Bytes that are not valid UTF-8 give no string, and LoadFont then reports false.
  if (string == nullptr) return nullptr;
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, false);
  CFRelease(string);
  return url;
}

}  // namespace

bool LoadFont(char const* path) {
  CFURLRef url = URLOf(path);
  if (url == nullptr) return false;
  bool const loaded = CTFontManagerRegisterFontsForURL(url, kCTFontManagerScopeProcess, nullptr);
  CFRelease(url);
  return loaded;
}

void UnloadFont(char const* path) {
  CFURLRef url = URLOf(path);
  if (url == nullptr) return;
  CTFontManagerUnregisterFontsForURL(url, kCTFontManagerScopeProcess, nullptr);
  CFRelease(url);
}

}  // namespace CFontLoader

// --- process-wide fonts

CFontManager& GetFontManager() {
  static CFontManager manager;
  return manager;
}

namespace {

// The system UI font, held for the life of the process.
TOSRefReferenceCounter<CTFontRef>& SystemHFont() {
  // Allocated and not deleted, so that it outlives the destructors of static objects at exit. Size
  // 0 asks Core Text for the default size of the UI font.
  static auto* const holder =
      new TOSRefReferenceCounter<CTFontRef>(CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr));
  return *holder;
}

struct CSystemFont {
  CSystemFont() : font(GetFontManager()) {
    CFontDescription description;
    GraphicsOSUtils::GetFontDescription(SystemHFont().reference, description);
    font = description;
    // Fetched once and kept, so that the system font's share never goes.
    fontRef = font.GetOSFontRef();
  }
  CSharedFont font;
  CTFontRef fontRef;
};

CSystemFont& SystemFont() {
  // Made after the manager, so destroyed before it.
  GetFontManager();
  static CSystemFont systemFont;
  return systemFont;
}

}  // namespace

CTFontRef GetSystemHFont() {
  CTFontRef font = SystemHFont().reference;
  // CFRetain must not be called with null.
  if (font != nullptr) CFRetain(font);
  return font;
}

// The same object for every caller: a change to its description shows up everywhere it is used.
IFont& GetSystemFont() {
  return SystemFont().font;
}

IFontDescription const& GetSystemFontDescription() {
  return GetSystemFont().description();
}

}  // namespace Omber::Graphics
