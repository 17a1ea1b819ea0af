#pragma once
// Files a user opens or saves through a dialog: the extensions to offer, the
// folder to start in, and the load or save itself.
//
// Threads: called on the editor's main thread; each implementation says more.

namespace Omber::System {

class IFileLoader {
 public:
  // Extensions offered by the open dialog, separated by ";" (".preset").
  virtual const char* GetLoadFileExtensions() const = 0;
  virtual const char* GetDefaultLoadDirectory() const = 0;
  // True when the file was read and applied.
  virtual bool LoadFile(const char* path) = 0;
  virtual ~IFileLoader() = default;
};

class IFileSaver {
 public:
  virtual const char* GetSaveFileExtensions() const = 0;
  virtual const char* GetDefaultSaveDirectory() const = 0;
  // True when the file was written.
  virtual bool SaveFile(const char* path) = 0;
  virtual ~IFileSaver() = default;
};

}  // namespace Omber::System
