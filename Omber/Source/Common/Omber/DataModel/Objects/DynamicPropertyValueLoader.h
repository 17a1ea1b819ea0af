#pragma once
// Readers and writers of custom property values in files of one format. A custom property's
// metadata names them per file extension ("<ext>_file_loader", "<ext>_file_saver", with
// "ANY_file_loader" and "ANY_file_saver" for every other extension); the property's file loader
// and saver (CustomPropertyFileLoader.h) build them for one call and hand the path over.
//
// Thread safety: that of each implementation; called on the editor's main thread.

namespace Omber::DataModel::Objects {

class IDynamicPropertyValue;

class IDynamicPropertyValueLoader {
 public:
  // A new value read from the file, owned by the caller, or null when the file is missing,
  // unreadable or not of the expected format.
  virtual IDynamicPropertyValue* LoadFromFile(const char* path) const = 0;
  virtual ~IDynamicPropertyValueLoader() = default;
};

class IDynamicPropertyValueSaver {
 public:
  // True when the value was written to the file.
  virtual bool SaveToFile(const IDynamicPropertyValue& value, const char* path) = 0;
  virtual ~IDynamicPropertyValueSaver() = default;
};

}  // namespace Omber::DataModel::Objects
