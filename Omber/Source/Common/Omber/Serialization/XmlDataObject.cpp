#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/FileConfinement.h>

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace Omber::Serialization {

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLText;

tinyxml2::XMLDocument* NewDocument() {
  return new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
}

// White space as the parser skips it (isspace in the C locale), so that a
// text it would drop is known.
bool IsParserSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Appends a character reference for c ("&#13;").
void AppendReference(std::string& out, char c) {
  out += "&#";
  out += std::to_string(static_cast<unsigned char>(c));
  out += ';';
}

// The text as the parser gives it back byte for byte: the predefined entities
// escaped (quotes only in attribute values), carriage returns as references
// (the parser turns a written one into a line feed), and a text made only of
// white space entirely as references (the parser drops such text).
std::string EscapeExactly(char const* text, bool attribute) {
  std::string out;
  if (!text) return out;
  bool onlySpace = !attribute && *text != 0;
  for (char const* p = text; *p && onlySpace; ++p) onlySpace = IsParserSpace(*p);
  for (char const* p = text; *p; ++p) {
    char const c = *p;
    if (onlySpace || c == '\r')
      AppendReference(out, c);
    else if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (attribute && c == '"')
      out += "&quot;";
    else if (attribute && c == '\'')
      out += "&apos;";
    else
      out += c;
  }
  return out;
}

// The library's printer (same layout, same escapes) with the texts and
// attribute values written by EscapeExactly, so that every stored text loads
// back as it was written.
class CExactTextPrinter : public tinyxml2::XMLPrinter {
 public:
  using XMLPrinter::XMLPrinter;

  bool VisitEnter(XMLElement const& element, XMLAttribute const* attribute) override {
    OpenElement(element.Name(), CompactMode(element));
    for (; attribute; attribute = attribute->Next()) {
      Putc(' ');
      Write(attribute->Name());
      Write("=\"");
      Write(EscapeExactly(attribute->Value(), true).c_str());
      Putc('"');
    }
    return true;
  }

  bool Visit(XMLText const& text) override {
    if (text.CData()) return XMLPrinter::Visit(text);
    // A text that reads as nothing (a reference to character 0 cuts it)
    // prints as nothing, as an element without content does.
    if (!*text.Value()) return true;
    // An empty text lets the library close the start tag and keep the text on
    // the element's line; the escaped text follows.
    PushText("", false);
    Write(EscapeExactly(text.Value(), false).c_str());
    return true;
  }
};

// Appended to every text parsed: the parser stops without an error at an end
// tag that closes nothing, so a document is whole only when this element is
// its last node.
constexpr char kEndMark[] = "<omber-end-of-text/>";

// Parses `text` into `document` and checks that it is one well-formed
// element, with only the declaration, comments and (before the element) a
// document type around it. Returns the reason it is not, or the empty text.
std::string ParseWholeDocument(tinyxml2::XMLDocument& document, char const* text, size_t length) {
  std::string marked(text, length);
  marked += kEndMark;
  if (document.Parse(marked.c_str(), marked.size()) != tinyxml2::XML_SUCCESS)
    return std::string("not well-formed: ") + document.ErrorStr();
  XMLNode* last = document.LastChild();
  XMLElement* mark = last ? last->ToElement() : nullptr;
  if (!mark || std::strcmp(mark->Name(), "omber-end-of-text") != 0 || mark->FirstChild() ||
      mark->FirstAttribute())
    return "not well-formed: an end tag closes no element";
  document.DeleteNode(mark);
  int elements = 0;
  for (XMLNode const* node = document.FirstChild(); node; node = node->NextSibling()) {
    if (node->ToElement()) {
      if (++elements > 1) return "more than one root element";
    } else if (node->ToText()) {
      return "text outside the root element";
    } else if (node->ToUnknown() && elements > 0) {
      return "a document type after the root element";
    }
  }
  if (elements == 0) return "no root element";
  return {};
}

void AddDeclarationAndRoot(tinyxml2::XMLDocument& document, char const* rootName) {
  document.InsertEndChild(document.NewDeclaration());
  document.InsertEndChild(document.NewElement(rootName ? rootName : ""));
}

}  // namespace

CXmlDocHolder::CXmlDocHolder() : document_(NewDocument()) {}

CXmlDocHolder::CXmlDocHolder(char const* rootName) : document_(NewDocument()) {
  AddDeclarationAndRoot(*document_, rootName);
}

CXmlDocHolder::~CXmlDocHolder() {
  delete document_;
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

bool CXmlDataObject::Load(char const* text, size_t length) {
  loadError_ = ParseWholeDocument(GetDocument(), text, length);
  SetElement(loadError_.empty() ? GetDocument().FirstChildElement() : nullptr);
  if (!GetElement()) GetDocument().Clear();
  return GetElement() != nullptr;
}

bool CXmlDataObject::LoadFile(char const* path) {
  GetDocument().Clear();
  SetElement(nullptr);
  if (!path) {
    loadError_ = "no file";
    return false;
  }
  // A file its caller opened (System::COpenedFileName) is read from that descriptor.
  std::ifstream file(System::OpenedPath(path), std::ios::binary);
  if (!file) {
    loadError_ = std::string("cannot open ") + path;
    return false;
  }
  std::string const text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    loadError_ = std::string("cannot read ") + path;
    return false;
  }
  return Load(text.data(), text.size());
}

bool CXmlDataObject::LoadFromString(char const* text, unsigned long length) {
  GetDocument().Clear();
  SetElement(nullptr);
  if (!text) {
    loadError_ = "no text";
    return false;
  }
  size_t const size = length == static_cast<unsigned long>(-1) ? std::strlen(text) : length;
  return Load(text, size);
}

bool CXmlDataObject::SaveFile(char const* path) const {
  if (!path) return false;
  std::FILE* file = std::fopen(path, "w");
  if (!file) return false;
  CExactTextPrinter printer(file, false);
  GetDocument().Print(&printer);
  bool const written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

bool CXmlDataObject::SaveToString(char*& text) const {
  CExactTextPrinter printer(nullptr, true);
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
