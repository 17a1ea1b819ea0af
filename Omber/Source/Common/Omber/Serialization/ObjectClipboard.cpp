#include <Omber/Serialization/ObjectClipboard.h>

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <cstring>
#include <memory>
#include <string>

namespace Omber::Serialization {

namespace {

constexpr char const kPrefix[] = "_VelmoraAudio_-[";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;  // 16
constexpr char const kSeparator[] = "]-";
constexpr char const* kRootName = "ClipboardData";
constexpr char const* kDataTypeKey = "DataType";
constexpr char const* kDataKey = "Data";

using TypesIterator = Containers::IConstValueIterator<char const*>;

}  // namespace

CObjectClipboard::CObjectClipboard(System::IClipboard& clipboard) : clipboard_(clipboard) {}

void CObjectClipboard::CreateClipboardObjectFormat(char const* type, char const* application,
                                                   Core::CCharString& format) {
  format = kPrefix;
  if (application) format.Append(application);
  format.Append(kSeparator);
  if (type) format.Append(type);
}

char const* CObjectClipboard::GetPublicType(char const* fullName, char const* application) {
  if (!fullName || std::strncmp(fullName, kPrefix, kPrefixLength) != 0) return nullptr;
  char const* separator = std::strstr(fullName + kPrefixLength, kSeparator);
  if (!separator) return nullptr;
  if (application) {
    size_t const length = static_cast<size_t>(separator - (fullName + kPrefixLength));
    if (std::strlen(application) != length ||
        std::strncmp(fullName + kPrefixLength, application, length) != 0)
      return nullptr;
  }
  return separator + 2;
}

bool CObjectClipboard::CheckFullType(char const* fullName, char const* type, char const* application) {
  char const* publicType = GetPublicType(fullName, application);
  if (!publicType) return false;
  if (!type) return true;
  return std::strcmp(publicType, type) == 0 || Runtime::Utils::CanBuildObjectWithType(publicType, type);
}

bool CObjectClipboard::Empty() {
  return clipboard_.Empty();
}

bool CObjectClipboard::Copy(ISerialize const& object, char const* dataType, char const* type,
                            char const* application) {
  Core::CCharString format;
  CreateClipboardObjectFormat(type, application, format);
  CXmlDataObject data(kRootName, CXmlBaseDataObject::kXmlAttributes);
  data.SetMetadata(metadata_);
  if (dataType && !data.WriteAttribute(kDataTypeKey, dataType)) return false;
  if (!data.WriteAttribute(kDataKey, object)) return false;
  char* text = nullptr;
  data.SaveToString(text);
  std::unique_ptr<char[]> const owned(text);
  if (!text || !*text) return false;
  return clipboard_.SetDataForType(text, static_cast<int>(std::strlen(text) + 1), format);
}

bool CObjectClipboard::CopyAs(ITypeSerializable const& object, char const* type, char const* application) {
  char const* dataType = object.GetType();
  return Copy(object, dataType, type ? type : dataType, application);
}

bool CObjectClipboard::CopyAs(ISerialize const& object, char const* type, char const* application) {
  return Copy(object, nullptr, type, application);
}

bool CObjectClipboard::IsTypeAvailable(char const* type, char const* application) const {
  std::unique_ptr<TypesIterator> const names(clipboard_.BuildTypesIterator());
  if (!names) return false;
  for (names->First(); !names->IsNull(); names->Next())
    if (CheckFullType(names->Item(), type, application)) return true;
  return false;
}

template <class F>
bool CObjectClipboard::WithEntry(char const* name, F&& read) const {
  std::unique_ptr<Core::IConstBuffer> const data(clipboard_.BuildDataAccessForType(name));
  if (!data || !data->GetData()) return false;
  // The text ends at its first zero byte, and never past the data's size.
  auto const* bytes = static_cast<char const*>(data->GetData());
  unsigned long length = 0;
  while (length < data->GetSize() && bytes[length] != '\0') ++length;
  CXmlDataObject object(kRootName, CXmlBaseDataObject::kXmlAttributes);
  object.SetMetadata(metadata_);
  if (!object.LoadFromString(bytes, length)) return false;
  return read(object);
}

bool CObjectClipboard::PasteAs(IDeSerialize& object, char const* type, char const* application) const {
  std::unique_ptr<TypesIterator> const names(clipboard_.BuildTypesIterator());
  if (!names) return false;
  for (names->First(); !names->IsNull(); names->Next()) {
    if (!CheckFullType(names->Item(), type, application)) continue;
    return WithEntry(names->Item(),
                     [&](CXmlDataObject const& data) { return data.ReadAttribute(kDataKey, object); });
  }
  return false;
}

bool CObjectClipboard::CanBuildCompatibleObject(char const* type, char const* application) const {
  if (!type) return false;
  std::unique_ptr<TypesIterator> const names(clipboard_.BuildTypesIterator());
  if (!names) return false;
  for (names->First(); !names->IsNull(); names->Next()) {
    char const* publicType = GetPublicType(names->Item(), application);
    if (!publicType) continue;
    if (Runtime::Utils::CanBuildObjectWithType(publicType, type)) return true;
    if (std::strcmp(publicType, type) == 0) {
      return WithEntry(names->Item(), [&](CXmlDataObject const& data) {
        char* dataType = nullptr;
        if (!data.ReadAttribute(kDataTypeKey, dataType)) return false;
        Core::CCharString owned;
        owned.Attach(dataType);
        return Runtime::Utils::CanBuildObjectWithType(owned, type);
      });
    }
  }
  return false;
}

void* CObjectClipboard::BuildCompatibleObject(char const* type, char const* application) const {
  if (!type) return nullptr;
  std::unique_ptr<TypesIterator> const names(clipboard_.BuildTypesIterator());
  if (!names) return nullptr;
  for (names->First(); !names->IsNull(); names->Next()) {
    char const* publicType = GetPublicType(names->Item(), application);
    if (!publicType) continue;
    if (std::strcmp(publicType, type) != 0 && !Runtime::Utils::CanBuildObjectWithType(publicType, type))
      continue;
    void* built = nullptr;
    WithEntry(names->Item(), [&](CXmlDataObject const& data) {
      char* dataType = nullptr;
      if (!data.ReadAttribute(kDataTypeKey, dataType)) return false;
      Core::CCharString owned;
      owned.Attach(dataType);
      built = Runtime::Utils::BuildObjectWithType(owned, type);
      return built != nullptr;
    });
    return built;
  }
  return nullptr;
}

}  // namespace Omber::Serialization
