#include <Omber/AppEngine/SkinModel/ObjectExport.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/Serialization/MemDataObject.h>

#include <cstring>
#include <memory>

namespace Omber::AppEngine::ObjectExport {

namespace {

bool IsEmpty(char const* text) {
  return text == nullptr || *text == '\0';
}

// The stream's "ApplicativeContext" while it lives; the document's metadata is cleared again so
// that it never points at a dead set.
class CContext {
 public:
  CContext(Serialization::CXmlDataObject& document, char const* context) : document_(document) {
    if (IsEmpty(context)) return;
    attributes_.SetAttribute("ApplicativeContext", context);
    document_.SetMetadata(&attributes_);
  }
  ~CContext() { document_.SetMetadata(nullptr); }
  CContext(CContext const&) = delete;
  CContext& operator=(CContext const&) = delete;

 private:
  Serialization::CXmlDataObject& document_;
  Containers::CNamedAttributes attributes_;
};

// A text attribute of the document, or null when it is absent.
std::unique_ptr<char[]> ReadText(Serialization::CXmlDataObject const& document, char const* name) {
  char* value = nullptr;
  if (!document.ReadAttribute(name, value)) return nullptr;
  std::unique_ptr<char[]> owned(value);
  if (owned == nullptr) owned.reset(new char[1]{'\0'});
  return owned;
}

}  // namespace

bool Write(Runtime::IDynamicObject const& object, char const* applicativeType, char const* saveContext,
           Serialization::CXmlDataObject& document) {
  char const* const dataType = DataModel::DataModelUtils::GetModelObjectMainConstType(object);
  if (dataType == nullptr) return false;
  CContext context(document, saveContext);
  return document.WriteAttribute("applicative_type", applicativeType != nullptr ? applicativeType : "") &&
         document.WriteAttribute("data_type", dataType) &&
         DataModel::DataModelUtils::WriteModelObjectValueAttribute(
             document, "content", object, &DataModel::CDataModelPersistencyPolicy::GetDefault());
}

bool Read(char const* text, std::size_t size, Runtime::IDynamicObject& object, char const* applicativeType,
          char const* loadContext) {
  if (text == nullptr) return false;
  Serialization::CXmlDataObject document("Root", Serialization::CXmlBaseDataObject::kXmlAttributes);
  CContext context(document, loadContext);
  if (!document.LoadFromString(text, size)) return false;

  bool verdict = true;
  std::unique_ptr<char[]> const fileApplicativeType = ReadText(document, "applicative_type");
  if (fileApplicativeType != nullptr && !IsEmpty(applicativeType))
    verdict = std::strcmp(fileApplicativeType.get(), applicativeType) == 0;
  // The data type, when both sides have one, decides alone: a file of another application whose
  // object is of the target's kind loads.
  std::unique_ptr<char[]> const fileDataType = ReadText(document, "data_type");
  char const* const targetType = DataModel::DataModelUtils::GetModelObjectMainConstType(object);
  if (fileDataType != nullptr && targetType != nullptr)
    verdict = std::strcmp(fileDataType.get(), targetType) == 0;
  return verdict && ReadContent(document, object);
}

bool ReadContent(Serialization::IReadDataStream const& stream, Runtime::IDynamicObject& object) {
  // The value reader puts a value it cannot read back to its default: a load that fails must
  // leave the object as it was, so its value and metadata are kept aside and put back.
  Serialization::CMemDataObject kept;
  bool const wasKept =
      DataModel::DataModelUtils::WriteModelObjectValueAttribute(kept, "value", object, nullptr);
  if (DataModel::DataModelUtils::ReadModelObjectValueAttribute(
          stream, "content", object, &DataModel::CDataModelPersistencyPolicy::GetDefault()))
    return true;
  if (wasKept) DataModel::DataModelUtils::ReadModelObjectValueAttribute(kept, "value", object, nullptr);
  return false;
}

}  // namespace Omber::AppEngine::ObjectExport
