#pragma once
// Loading and saving a model object from and to a file that the user chose. Dynamic objects offer
// these interfaces under their type ids (IFileLoader, IFileSaver) where the object supports it;
// the skin's save-object and load-object actions find them with CastTo and call them with the path.
//
// Thread safety: that of each implementation; they are called from the editor's main thread.

namespace Omber::DataModel {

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
