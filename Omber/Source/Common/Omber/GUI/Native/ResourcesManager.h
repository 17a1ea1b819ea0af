#pragma once
// What skins and editors of one process share: images and masks (through a
// graphic resources manager), cursors and fonts. Resources::GetManager gives
// the process-wide CResourcesManager; each skin works through its own
// CResourcesManagerProxy, so that closing or reloading a skin releases what
// that skin used without disturbing the other editors.
//
// Cursors loaded by name come from cursor files, which this platform does
// not have: LoadSharedGUICursor gives null and stores nothing. System cursors
// come from LoadSystemGUICursor.
//
// Locks: the manager's operations run under its recursive lock; a proxy
// takes its parent's lock before anything else on every path, so the order
// is always manager, then graphic resources manager, then graphic resources
// proxy. In this system every call comes from the GUI thread.

#include <Omber/Core/Lock.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/GUI/Native/Cursor.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/GraphicResourcesManager.h>
#include <Omber/System/CriticalSection.h>

namespace Omber::GUI {

class IResourcesManager : public virtual Core::ILock {
 public:
  virtual Graphics::IGraphicResourcesManager& GetGraphicsResourcesManager() = 0;
  // A new cursor the caller deletes, or null.
  virtual ICursor* LoadSharedGUICursor(char const* name) = 0;
  // Drops what only the caches hold (everything with freeAll) and every
  // shared cursor.
  virtual void FreeSharedResources(bool freeAll) = 0;
  virtual void FreeSharedResourcesIfAboveThreshold() = 0;
};

class CResourcesManager : public virtual IResourcesManager {
 public:
  CResourcesManager();
  CResourcesManager(CResourcesManager const&) = delete;
  CResourcesManager& operator=(CResourcesManager const&) = delete;
  // FreeSharedResources(true).
  ~CResourcesManager() override;

  void Lock() override { lock_.Lock(); }
  void UnLock() override { lock_.UnLock(); }
  Graphics::IGraphicResourcesManager& GetGraphicsResourcesManager() override { return graphics_; }
  // Null for an empty or null name; a shared copy of a cursor stored under the
  // name; else a cursor loaded from the file named, whose shared copy is
  // stored (never, on this platform).
  ICursor* LoadSharedGUICursor(char const* name) override;
  // An unshared cursor from a cursor file, or null (always, here).
  ICursor* LoadGUICursor(char const* path);
  // A new cursor over the system cursor, or null; the caller deletes it.
  static ICursor* LoadSystemGUICursor(Cursors::ESystemCursor kind);
  void FreeSharedResources(bool freeAll) override;
  void FreeSharedResourcesIfAboveThreshold() override;
  int GetSharedCursorCount() const;

 private:
  void FreeSharedCursors();

  CoreUtilities::CharHashMap<ICursor*> cursors_{11};
  Graphics::CGraphicResourcesManager graphics_;
  mutable System::CCriticalSection lock_;
};

class CResourcesManagerProxy : public virtual IResourcesManager {
 public:
  // The parent must outlive the proxy.
  explicit CResourcesManagerProxy(IResourcesManager& parent);
  CResourcesManagerProxy(CResourcesManagerProxy const&) = delete;
  CResourcesManagerProxy& operator=(CResourcesManagerProxy const&) = delete;
  // Empties the proxy's graphic caches, then lets the parent drop what no
  // user holds any more.
  ~CResourcesManagerProxy() override;

  // The parent's lock.
  void Lock() override { parent_.Lock(); }
  void UnLock() override { parent_.UnLock(); }
  Graphics::IGraphicResourcesManager& GetGraphicsResourcesManager() override { return graphics_; }
  ICursor* LoadSharedGUICursor(char const* name) override;
  // The proxy's clean-up, then the parent's FreeSharedResources(false).
  void FreeSharedResources(bool freeAll) override;
  void FreeSharedResourcesIfAboveThreshold() override;

 private:
  IResourcesManager& parent_;
  Graphics::CGraphicResourcesManagerProxy graphics_;
};

namespace Resources {

// The process-wide manager, made on first use and destroyed at exit.
IResourcesManager& GetManager();
Graphics::CFontManager& GetFontManager();

}  // namespace Resources

}  // namespace Omber::GUI
