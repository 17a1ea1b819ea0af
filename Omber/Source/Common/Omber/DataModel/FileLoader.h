#pragma once
// Loading and saving a model object from and to a file that the user chose. Dynamic objects offer
// these interfaces under their type ids (IFileLoader, IFileSaver) where the object supports it;
// the skin's save-object and load-object actions find them with CastTo and call them with the path.
//
// Thread safety: that of each implementation; they are called from the editor's main thread.

namespace Omber::DataModel {

// While one lives on a thread, the files given to loaders on that thread were named by outside
// input (a skin's action), not chosen by the user: a loader that would run code of the file (a
// hosted plug-in) takes it only from where stored paths are taken, never from where the skin put it.
class CNamedByOutsideInput {
 public:
  CNamedByOutsideInput() { ++Depth(); }
  ~CNamedByOutsideInput() { --Depth(); }
  CNamedByOutsideInput(CNamedByOutsideInput const&) = delete;
  CNamedByOutsideInput& operator=(CNamedByOutsideInput const&) = delete;

  static bool IsActive() { return Depth() > 0; }

 private:
  static int& Depth() {
    static thread_local int depth = 0;
    return depth;
  }
};

class IFileLoader {
 public:
  // True when a value was loaded from the file and given to the object.
  virtual bool LoadFile(const char* path) = 0;
  virtual ~IFileLoader() = default;
};

class IFileSaver {
 public:
  // True when the object's value was written to the file.
  virtual bool SaveFile(const char* path) = 0;
  virtual ~IFileSaver() = default;
};

}  // namespace Omber::DataModel
