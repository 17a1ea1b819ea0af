#include <Omber/DataModel/Objects/CustomPropertyFileLoader.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <Omber/System/FilePath.h>

#include <memory>
#include <string>

namespace Omber::DataModel::Objects {

namespace {

// The item for the path's extension, else the "ANY" item; null when the metadata has neither or
// the file name has no extension of at least one character.
template <class I>
std::unique_ptr<I> BuildItemForPath(const IConstObjectInfo& info, const char* path, const char* suffix,
                                    const char* anyItem) {
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadata();
  if (metadata == nullptr) return nullptr;
  // The extension of the file name only: a dot in a folder name is no extension.
  std::unique_ptr<char[]> extension(System::CFilePath(path).BuildExtension());
  std::string name(extension.get());
  if (name.size() < 2) return nullptr;
  name.erase(0, 1);
  name += suffix;
  // Item names are ASCII words; lower-case them whatever the process locale.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const char* id = Runtime::TTypeInfo<I>::id;
  void* item = metadata->BuildObjectWithType(name.c_str(), id, nullptr);
  if (item == nullptr) item = metadata->BuildObjectWithType(anyItem, id, nullptr);
  return std::unique_ptr<I>(static_cast<I*>(item));
}

}  // namespace

CCustomPropertyFileLoader::CCustomPropertyFileLoader(ICaptureCustomProperty& property,
                                                     ICustomPropertyInit* init)
    : property_(&property), init_(init) {}

CCustomPropertyFileLoader::~CCustomPropertyFileLoader() {
  delete init_;
}

bool CCustomPropertyFileLoader::LoadFile(const char* path) {
  auto loader = BuildItemForPath<IDynamicPropertyValueLoader>(property_->GetInfo(), path, "_file_loader",
                                                              "ANY_file_loader");
  if (loader == nullptr) return false;
  std::unique_ptr<IDynamicPropertyValue> value(loader->LoadFromFile(path));
  if (init_ != nullptr) {
    init_->ConnectTo(property_->GetInfo());
    init_->Execute(value.get());
  }
  if (value == nullptr) return false;
  // The property keeps its own clone.
  property_->SetValue(*value);
  return true;
}

CCustomPropertyFileSaver::CCustomPropertyFileSaver(IConstCaptureCustomProperty& property)
    : property_(&property) {}

bool CCustomPropertyFileSaver::SaveFile(const char* path) {
  auto saver = BuildItemForPath<IDynamicPropertyValueSaver>(property_->GetInfo(), path, "_file_saver",
                                                            "ANY_file_saver");
  if (saver == nullptr) return false;
  return saver->SaveToFile(property_->GetValue(), path);
}

}  // namespace Omber::DataModel::Objects
