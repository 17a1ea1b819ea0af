#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/FileConfinement.h>

#include <Omber/System/FileUtils.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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
    // The carriers of a large start tag print inside their element's tag.
    if (IsMoreAttributes(&element)) return false;
    OpenElement(element.Name(), CompactMode(element));
    WriteAttributes(attribute);
    for (XMLNode const* node = element.FirstChild(); IsMoreAttributes(node); node = node->NextSibling())
      WriteAttributes(node->ToElement()->FirstAttribute());
    return true;
  }

  bool VisitExit(XMLElement const& element) override {
    return IsMoreAttributes(&element) || XMLPrinter::VisitExit(element);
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

 private:
  void WriteAttributes(XMLAttribute const* attribute) {
    for (; attribute; attribute = attribute->Next()) {
      Putc(' ');
      Write(attribute->Name());
      Write("=\"");
      Write(EscapeExactly(attribute->Value(), true).c_str());
      Putc('"');
    }
  }
};

// The texts handed to the XML library, tokenised as the library does, only as
// far as start tags go: markup the library accepts is found here the same way,
// and anything else is passed on for the library to refuse.
class CTagSplitter {
 public:
  CTagSplitter(char const* text, size_t length) : text_(text), length_(length) {}

  // Copies the text into `out` with every start tag of more than
  // kAttributesPerElementNode attributes split (see CXmlBaseDataObject).
  // Returns why the text cannot be taken, or the empty text.
  std::string Split(std::string& out) {
    out.reserve(length_ + length_ / 16 + 64);
    size_t copied = 0;
    size_t at = 0;
    size_t nodes = 0;
    while (at < length_) {
      char const* open = static_cast<char const*>(std::memchr(text_ + at, '<', length_ - at));
      if (!open) break;
      // Each piece of markup, and each text between two that is not only
      // white space, becomes a node of the library's document.
      size_t const textEnd = static_cast<size_t>(open - text_);
      for (size_t i = at; i < textEnd; ++i)
        if (!IsSpace(text_[i])) {
          ++nodes;
          break;
        }
      at = textEnd;
      if (++nodes > kMaxXmlNodes) return TooManyNodes();
      if (Starts(at, "<!--")) {
        at = After(at + 4, "-->");
      } else if (Starts(at, "<![CDATA[")) {
        at = After(at + 9, "]]>");
      } else if (Starts(at, "<?")) {
        at = After(at + 2, "?>");
      } else if (Starts(at, "<!")) {
        at = After(at + 2, ">");
      } else {
        Tag tag;
        if (!ReadTag(at, tag)) {
          ++at;
          continue;
        }
        if (tag.name == kMoreAttributesElement)
          return std::string("an element is named ") + kMoreAttributesElement + ", which is reserved";
        if (tag.closing && !tag.attributes.empty()) return "an end tag carries attributes";
        nodes += tag.attributes.size();
        if (nodes > kMaxXmlNodes) return TooManyNodes();
        if (tag.attributes.size() > kAttributesPerElementNode) {
          std::unordered_set<std::string_view> names;
          names.reserve(tag.attributes.size());
          for (Span const& attribute : tag.attributes)
            if (!names.insert(attribute.name).second)
              return "not well-formed: the element " + std::string(tag.name) + " has the attribute " +
                     std::string(attribute.name) + " twice";
          out.append(text_ + copied, at - copied);
          WriteSplit(tag, out);
          copied = tag.end;
        }
        at = tag.end;
      }
    }
    out.append(text_ + copied, length_ - copied);
    return {};
  }

 private:
  struct Span {
    std::string_view name;
    size_t begin = 0;
    size_t end = 0;
  };
  struct Tag {
    std::string_view name;
    bool closing = false;
    bool empty = false;
    std::vector<Span> attributes;
    size_t end = 0;
  };

  static std::string TooManyNodes() {
    return "more than " + std::to_string(kMaxXmlNodes) + " elements, attributes and other nodes";
  }
  bool Starts(size_t at, char const* prefix) const {
    size_t const n = std::strlen(prefix);
    return at + n <= length_ && std::memcmp(text_ + at, prefix, n) == 0;
  }
  // The position after the first `end` from `at`, or the end of the text.
  size_t After(size_t at, char const* end) const {
    std::string_view const rest(text_ + at, length_ - at);
    size_t const found = rest.find(end);
    return found == std::string_view::npos ? length_ : at + found + std::strlen(end);
  }
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  static bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
  }
  static bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  void SkipSpace(size_t& at) const {
    while (at < length_ && IsSpace(text_[at])) ++at;
  }
  bool ReadName(size_t& at, std::string_view& name) const {
    size_t const begin = at;
    if (at >= length_ || !IsNameStart(static_cast<unsigned char>(text_[at]))) return false;
    while (at < length_ && IsNameChar(static_cast<unsigned char>(text_[at]))) ++at;
    name = std::string_view(text_ + begin, at - begin);
    return true;
  }
  // A start or end tag from the '<' at `at`, as the library reads one.
  bool ReadTag(size_t at, Tag& tag) const {
    ++at;
    SkipSpace(at);
    if (at < length_ && text_[at] == '/') {
      tag.closing = true;
      ++at;
    }
    if (!ReadName(at, tag.name)) return false;
    for (;;) {
      SkipSpace(at);
      if (at >= length_) return false;
      if (text_[at] == '>') {
        tag.end = at + 1;
        return true;
      }
      if (text_[at] == '/' && at + 1 < length_ && text_[at + 1] == '>') {
        tag.empty = true;
        tag.end = at + 2;
        return true;
      }
      Span attribute;
      attribute.begin = at;
      if (!ReadName(at, attribute.name)) return false;
      SkipSpace(at);
      if (at >= length_ || text_[at] != '=') return false;
      ++at;
      SkipSpace(at);
      if (at >= length_ || (text_[at] != '"' && text_[at] != '\'')) return false;
      char const* close = static_cast<char const*>(std::memchr(text_ + at + 1, text_[at], length_ - at - 1));
      if (!close) return false;
      at = static_cast<size_t>(close - text_) + 1;
      attribute.end = at;
      tag.attributes.push_back(attribute);
    }
  }
  void WriteSplit(Tag const& tag, std::string& out) const {
    auto const attributes = [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        out += ' ';
        out.append(text_ + tag.attributes[i].begin, tag.attributes[i].end - tag.attributes[i].begin);
      }
    };
    size_t const count = tag.attributes.size();
    out += '<';
    out.append(tag.name);
    attributes(0, kAttributesPerElementNode);
    out += '>';
    for (size_t from = kAttributesPerElementNode; from < count; from += kAttributesPerElementNode) {
      out += '<';
      out += kMoreAttributesElement;
      attributes(from, std::min(count, from + kAttributesPerElementNode));
      out += "/>";
    }
    if (tag.empty) {
      out += "</";
      out.append(tag.name);
      out += '>';
    }
  }

  char const* text_;
  size_t length_;
};

// Appended to every text parsed: the parser stops without an error at an end
// tag that closes nothing, so a document is whole only when this element is
// its last node.
constexpr char kEndMark[] = "<omber-end-of-text/>";

// Parses `text` into `document` and checks that it is one well-formed
// element, with only the declaration, comments and (before the element) a
// document type around it. Returns the reason it is not, or the empty text.
// A `source` that holds the text is released before the parse, so that no
// more than two copies of a large text live at once.
std::string ParseWholeDocument(tinyxml2::XMLDocument& document, char const* text, size_t length,
                               std::string* source) {
  if (length > kMaxXmlTextSize)
    return "larger than the limit of " + System::FileUtils::DescribeSize(kMaxXmlTextSize);
  std::string marked;
  if (std::string refused = CTagSplitter(text, length).Split(marked); !refused.empty()) return refused;
  if (source) {
    source->clear();
    source->shrink_to_fit();
  }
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

bool CXmlDataObject::Load(char const* text, size_t length, std::string* source) {
  loadError_ = ParseWholeDocument(GetDocument(), text, length, source);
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
  std::string text;
  if (!System::FileUtils::ReadRegularFile(System::OpenedPath(path).c_str(), kMaxXmlTextSize, text,
                                          loadError_))
    return false;
  return Load(text.data(), text.size(), &text);
}

bool CXmlDataObject::LoadFromString(char const* text, unsigned long length) {
  GetDocument().Clear();
  SetElement(nullptr);
  if (!text) {
    loadError_ = "no text";
    return false;
  }
  size_t const size = length == static_cast<unsigned long>(-1) ? std::strlen(text) : length;
  return Load(text, size, nullptr);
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
