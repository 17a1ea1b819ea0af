#pragma once
// Loading a custom property from a file and saving it to one. The loader and saver do not read or
// write files themselves: by the file's extension they build a value loader or value saver from
// the property's metadata (DynamicPropertyValueLoader.h) and hand it the path and the value.
//
// The metadata item asked for is the extension of the file name (the directory part never counts)
// without its dot, lower-cased, followed by "_file_loader" or "_file_saver" ("x/Patch.ABC" asks
// for "abc_file_loader", "a.tar.gz" for "gz_file_loader"); when the metadata has none, the item
// "ANY_file_loader" or "ANY_file_saver" serves. The item lives for one call only.
//
// Every failure returns false and leaves the property unchanged: no metadata, a file name without
// extension (or ending in a dot), no item for the extension nor an "ANY" item, a value loader that
// gives no value. What the value loader or saver finds wrong with the file itself reaches the
// caller only as that false.
//
// The dynamic objects factory attaches a loader to every writable custom property and a saver to
// every constant one; they keep raw pointers to the property, which outlives them.
//
// Thread safety: no lock of their own; they run on the editor's main thread, and the property's
// SetValue takes the property's lock when it has one. Not real-time safe.

#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/FileLoader.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>

namespace Omber::DataModel::Objects {

class CCustomPropertyFileLoader : public virtual IFileLoader {
 public:
  // The init object (may be null) is owned: before a loaded value is used, it is connected to the
  // property's info and given the value (also a null one).
  CCustomPropertyFileLoader(ICaptureCustomProperty& property, ICustomPropertyInit* init);
  CCustomPropertyFileLoader(const CCustomPropertyFileLoader&) = delete;
  CCustomPropertyFileLoader& operator=(const CCustomPropertyFileLoader&) = delete;
  ~CCustomPropertyFileLoader() override;

  // True when a value was loaded and set.
  bool LoadFile(const char* path) override;

 private:
  ICaptureCustomProperty* property_;
  ICustomPropertyInit* init_;
};

class CCustomPropertyFileSaver : public virtual IFileSaver {
 public:
  explicit CCustomPropertyFileSaver(IConstCaptureCustomProperty& property);

  // The value saver's result.
  bool SaveFile(const char* path) override;

 private:
  IConstCaptureCustomProperty* property_;
};

}  // namespace Omber::DataModel::Objects
