#include <Omber/Serialization/XmlDataObject.h>

#include <tinyxml2.h>

#include <cstring>

namespace Omber::Serialization {

namespace {

tinyxml2::XMLDocument* NewDocument() {
  return new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
}

void AddDeclarationAndRoot(tinyxml2::XMLDocument& document, char const* rootName) {
  document.InsertEndChild(document.NewDeclaration());
  document.InsertEndChild(document.NewElement(rootName ? rootName : ""));
}

}  // namespace

CXmlDocHolder::CXmlDocHolder() : m_document(NewDocument()) {}

CXmlDocHolder::CXmlDocHolder(char const* rootName) : m_document(NewDocument()) {
  AddDeclarationAndRoot(*m_document, rootName);
}

CXmlDocHolder::~CXmlDocHolder() {
  delete m_document;
}

CXmlDataObject::CXmlDataObject(char const* rootName, EStorageType layout)
    : CXmlDocHolder(rootName), CXmlBaseDataObject(nullptr, layout, nullptr, false) {
  SetElement(GetDocument().FirstChildElement());
}

CXmlDataObject::CXmlDataObject(CXmlDataObject const& other)
    : CXmlDocHolder(),
      CXmlBaseDataObject(nullptr, other.GetStorageType(), other.GetReadMetadata(), other.IsIncremental()) {
  char* text = nullptr;
  other.SaveToString(text);
  LoadFromString(text);
  delete[] text;
}

CXmlDataObject::~CXmlDataObject() = default;

bool CXmlDataObject::AdoptParsedDocument(bool parsed) {
  SetElement(parsed ? GetDocument().FirstChildElement() : nullptr);
  if (!GetElement()) GetDocument().Clear();
  return GetElement() != nullptr;
}

bool CXmlDataObject::LoadFile(char const* path) {
  GetDocument().Clear();
  SetElement(nullptr);
  if (!path) return false;
  return AdoptParsedDocument(GetDocument().LoadFile(path) == tinyxml2::XML_SUCCESS);
}

bool CXmlDataObject::LoadFromString(char const* text, unsigned long length) {
  GetDocument().Clear();
  SetElement(nullptr);
  if (!text) return false;
  size_t const size = length == static_cast<unsigned long>(-1) ? std::strlen(text) : length;
  return AdoptParsedDocument(GetDocument().Parse(text, size) == tinyxml2::XML_SUCCESS);
}

bool CXmlDataObject::SaveFile(char const* path) const {
  if (!path) return false;
  return GetDocument().SaveFile(path, false) == tinyxml2::XML_SUCCESS;
}

bool CXmlDataObject::SaveToString(char*& text) const {
  tinyxml2::XMLPrinter printer(nullptr, true);
  GetDocument().Print(&printer);
  size_t const length = std::strlen(printer.CStr());
  text = new char[length + 1];
  std::memcpy(text, printer.CStr(), length + 1);
  return true;
}

void CXmlDataObject::Reset(char const* rootName) {
  // Appending to a document that still holds a root would leave two roots.
  GetDocument().Clear();
  AddDeclarationAndRoot(GetDocument(), rootName);
  SetElement(GetDocument().FirstChildElement());
}

}  // namespace Omber::Serialization
