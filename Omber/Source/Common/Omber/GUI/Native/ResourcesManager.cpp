/*
 * Loads cursors and keeps the named ones in a map under one lock, beside the graphic caches that
 * are cleaned up in the same calls. The manager owns both caches. A proxy owns only its graphic
 * side: it passes cursor requests to its parent and follows each clean-up of its own with one of
 * the parent.
 */
#include <Omber/GUI/Native/ResourcesManager.h>

namespace Omber::GUI {

namespace {

// Cursor files: none on this platform.
objc_object* LoadCursorFromFile(char const*) {
  return nullptr;
}

}  // namespace

CResourcesManager::CResourcesManager() {
  cursors_.max_load_factor(1.0f);
}

CResourcesManager::~CResourcesManager() {
  FreeSharedResources(true);
}

ICursor* CResourcesManager::LoadSharedGUICursor(char const* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  // Held from the lookup to the insert, so two callers cannot both miss and load the same name.
  Core::CLockGuard guard(lock_);
  auto const found = cursors_.find(name);
  if (found != cursors_.end()) return found->second->GetSharedCopy();
  objc_object* native = LoadCursorFromFile(name);
  if (native == nullptr) return nullptr;
  auto* cursor = new CCursor(native);
  // The map owns this copy and the caller owns the cursor returned, so each side deletes only its
  // own object.
  cursors_.Insert(name, cursor->GetSharedCopy());
  return cursor;
}

ICursor* CResourcesManager::LoadGUICursor(char const* path) {
  objc_object* native = LoadCursorFromFile(path);
  return native != nullptr ? new CCursor(native) : nullptr;
}

ICursor* CResourcesManager::LoadSystemGUICursor(Cursors::ESystemCursor kind) {
  objc_object* native = Private::OSUtilsImpl::LoadSystemCursor(kind);
  return native != nullptr ? new CCursor(native) : nullptr;
}

void CResourcesManager::FreeSharedResources(bool freeAll) {
  Core::CLockGuard guard(lock_);
  graphics_.FreeSharedResources(freeAll);
  FreeSharedCursors();
}

void CResourcesManager::FreeSharedResourcesIfAboveThreshold() {
  Core::CLockGuard guard(lock_);
  graphics_.FreeSharedResourcesIfAboveThreshold();
  FreeSharedCursors();
}

int CResourcesManager::GetSharedCursorCount() const {
  Core::CLockGuard guard(lock_);
  return static_cast<int>(cursors_.size());
}

void CResourcesManager::FreeSharedCursors() {
  for (auto& entry : cursors_) delete entry.second;
  cursors_.Clear();
}

CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager& parent)
    : parent_(parent), graphics_(parent.GetGraphicsResourcesManager()) {}

CResourcesManagerProxy::~CResourcesManagerProxy() {
  // The parent's FreeSharedResources takes this lock again, which works because the lock is
  // recursive.
  Core::CLockGuard guard(parent_);
  // The proxy lets go first; otherwise its own use would still count when the parent looks for
  // unused resources.
  graphics_.FreeSharedResources(true);
  parent_.FreeSharedResources(false);
}

ICursor* CResourcesManagerProxy::LoadSharedGUICursor(char const* name) {
  return parent_.LoadSharedGUICursor(name);
}

void CResourcesManagerProxy::FreeSharedResources(bool freeAll) {
  Core::CLockGuard guard(parent_);
  graphics_.FreeSharedResources(freeAll);
  // freeAll stops at the proxy. The parent gets false, so what others still use stays, although
  // its shared cursor map is emptied in either case.
  parent_.FreeSharedResources(false);
}

void CResourcesManagerProxy::FreeSharedResourcesIfAboveThreshold() {
  Core::CLockGuard guard(parent_);
  graphics_.FreeSharedResourcesIfAboveThreshold();
  parent_.FreeSharedResources(false);
}

namespace Resources {

IResourcesManager& GetManager() {
  static CResourcesManager manager;
  return manager;
}

Graphics::CFontManager& GetFontManager() {
  return Graphics::GetFontManager();
}

}  // namespace Resources

}  // namespace Omber::GUI
