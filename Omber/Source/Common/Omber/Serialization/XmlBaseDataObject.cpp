/*
 * Maps named values and nested objects onto one XML element and back. Reads go through
 * FindAttribute and FindChild to a raw text, which GetCharValue hands to the parsing code; writes
 * format a text and end in WriteText, which removes the old value before storing the new one. Both
 * lookups walk a small element but use a lazily built name index for a large one, so a change to
 * the element has to be followed by ForgetIndex. Nested objects recurse through a temporary view
 * over the child element, with a depth count that bounds the recursion.
 */
#include <Omber/Serialization/XmlBaseDataObject.h>

#include <Omber/CoreUtilities/TextDecode.h>
#include <Omber/CoreUtilities/TextEncode.h>

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>

namespace Omber::Serialization {

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

constexpr char const* kNameAttribute = "name";
constexpr char const* kObjectElement = "OBJECT";
constexpr char const* kDataElement = "DATA";

// Element names of the typed layout, one per value type.
template <class T>
struct TXmlTypeName;
// The primary template has no definition, so a value type without a specialisation does not
// compile. These names matter only for writing: FindChild goes by the name attribute, so an
// INTEGER element holding "5" can also be read as a double.
template <>
struct TXmlTypeName<bool> {
  static constexpr char const* id = "BOOL";
};
template <>
struct TXmlTypeName<int> {
  static constexpr char const* id = "INTEGER";
};
template <>
struct TXmlTypeName<long long> {
  static constexpr char const* id = "INTEGER64";
};
template <>
struct TXmlTypeName<float> {
  static constexpr char const* id = "FLOAT";
};
template <>
struct TXmlTypeName<double> {
  static constexpr char const* id = "DOUBLE";
};
template <>
struct TXmlTypeName<char*> {
  static constexpr char const* id = "STRING";
};

// Spelled out instead of calling isspace, whose answer can depend on the process locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Parses the whole text (white space around it allowed) as one number of the
// kind, independently of the process locale.
template <class T>
bool ParseNumber(char const* text, T& value) {
  if (!text) return false;
  char const* begin = text;
  char const* end = text + std::strlen(text);
  while (begin < end && IsSpace(*begin)) ++begin;
  while (end > begin && IsSpace(end[-1])) --end;
  // from_chars refuses a leading plus, so one is skipped: "+5" gives 5. "+-5" keeps its plus and
  // is refused, as is a lone "+".
  if (begin < end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  if (begin == end) return false;
  T parsed{};
  std::from_chars_result result;
  if constexpr (std::is_floating_point_v<T>)
    result = std::from_chars(begin, end, parsed, std::chars_format::general);
  else
    result = std::from_chars(begin, end, parsed, 10);
  // The number must reach the end of the trimmed text: "1.5" read as an int stops at the point and
  // fails. "3000000000" fails for a 32-bit int because it is out of range. The value is assigned
  // only after this check, so a failure leaves the caller's variable alone.
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

// Formats a number as the stored text: "%d"/"%lld" for integers, "%.11g" for
// floats and "%.20g" for doubles, in the C locale.
template <class T>
bool FormatNumber(T value, char (&text)[64]) {
  // Each call gets one byte less than the buffer, which leaves room for the terminator that
  // to_chars does not write. With 11 digits the float 0.1f becomes "0.10000000149".
  std::to_chars_result result;
  if constexpr (std::is_same_v<T, float>)
    result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 11);
  else if constexpr (std::is_same_v<T, double>)
    result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 20);
  else
    result = std::to_chars(text, text + sizeof text - 1, value);
  if (result.ec != std::errc()) return false;
  *result.ptr = '\0';
  return true;
}

// Takes an unsigned char because plain char may be signed, which would make the 0x80 comparison
// fail. Bytes from 0x80 up are accepted without decoding, so names in UTF-8 pass.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A name that the XML library can print and parse back as an attribute or
// element name, other than the name of the elements that carry attributes.
bool IsXmlName(char const* name) {
  // An empty name fails here too, since its terminator is no name start.
  if (!name || !IsNameStart(static_cast<unsigned char>(*name))) return false;
  for (char const* p = name + 1; *p; ++p)
    if (!IsNameChar(static_cast<unsigned char>(*p))) return false;
  return std::strcmp(name, kMoreAttributesElement) != 0;
}

}  // namespace

// Accepts null and nodes that are not elements, giving false, so loops over siblings can use it as
// their end condition.
bool IsMoreAttributes(XMLNode const* node) {
  XMLElement const* element = node ? node->ToElement() : nullptr;
  return element && std::strcmp(element->Name(), kMoreAttributesElement) == 0;
}

namespace {

// Calls visit on each element that carries more of the element's attributes
// (its leading children of that name).
template <class Visit>
void ForEachMoreAttributes(XMLElement* element, Visit visit) {
  // Stops at the first node of another kind, so carriers must stay in front of all other content.
  // New children are appended at the end, which keeps that order. The next sibling is read after
  // the visit, so visit must not delete the element it is given.
  for (XMLNode* node = element->FirstChild(); IsMoreAttributes(node); node = node->NextSibling())
    visit(*node->ToElement());
}

// The attribute's text in the whole start tag, without an index: the
// element's own attributes, then those its leading children carry.
char const* AttributeOfTag(XMLElement const* element, char const* name) {
  if (char const* value = element->Attribute(name)) return value;
  char const* found = nullptr;
  // The cast only satisfies the helper's signature; the lambda does not change the element.
  ForEachMoreAttributes(const_cast<XMLElement*>(element), [&](XMLElement& more) {
    if (!found) found = more.Attribute(name);
  });
  return found;
}

// The element's first child node that is no carrier of attributes.
XMLNode const* FirstContent(XMLElement const* element) {
  XMLNode const* node = element->FirstChild();
  while (IsMoreAttributes(node)) node = node->NextSibling();
  return node;
}

// The element's text as the library's GetText gives it, past the carriers.
char const* TextOf(XMLElement const* element) {
  // Gives null when the element is empty or its first content is not text, for example a nested
  // element. Callers that must tell an empty value from an absent one ask HasAttribute first.
  XMLNode const* first = FirstContent(element);
  return first && first->ToText() ? first->Value() : nullptr;
}

// Elements with more children or attributes than this are indexed.
constexpr int kIndexedFrom = 16;

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Base64 with '=' padding, as the writer produces it; the decoder does not
// check its alphabet, so damaged text is refused here.
bool IsBase64(char const* text) {
  size_t const length = std::strlen(text);
  if (length % 4 != 0) return false;
  size_t padding = 0;
  if (length >= 1 && text[length - 1] == '=') ++padding;
  if (length >= 2 && text[length - 2] == '=') ++padding;
  // Refuses a '=' that is second to last without one after it, as in "QUI=" with its last two
  // characters swapped. Valid endings are "QUI=" (padding 1) and "QQ==" (padding 2); the loop
  // below then checks the 3 or 2 characters before the padding.
  if (padding == 1 && text[length - 1] != '=') return false;
  for (size_t i = 0; i < length - padding; ++i)
    if (!IsBase64Char(text[i])) return false;
  return true;
}

// Null is treated as the empty text, so the result is never null. The caller owns it and frees it
// with delete[].
char* CopyText(char const* text) {
  size_t const length = text ? std::strlen(text) : 0;
  char* copy = new char[length + 1];
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

// Names into the document's own texts, which stay put until the element is
// written (which drops the index).
struct CXmlBaseDataObject::CIndex {
  // The keys are views, not copies: they would dangle once the attribute or child they came from
  // is deleted.
  std::unordered_map<std::string_view, char const*> attributes;
  std::unordered_map<std::string_view, XMLElement*> children;
};

CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, EStorageType layout,
                                       Containers::IConstNamedAttributes const* metadata, bool incremental)
    : element_(element), layout_(layout), metadata_(metadata), incremental_(incremental) {}

CXmlBaseDataObject::~CXmlBaseDataObject() = default;

bool CXmlBaseDataObject::IsIncremental() const {
  return incremental_;
}
Containers::IConstNamedAttributes const* CXmlBaseDataObject::GetReadMetadata() const {
  return metadata_;
}
Containers::IConstNamedAttributes const* CXmlBaseDataObject::GetWriteMetadata() const {
  return metadata_;
}

char const* CXmlBaseDataObject::GetName() const {
  return element_ ? element_->Name() : nullptr;
}

// Const because lookups are const and the index is a mutable cache. Clearing the flag as well
// makes the next lookup measure the element again, since a write may have moved it across the size
// limit.
void CXmlBaseDataObject::ForgetIndex() const {
  index_.reset();
  indexChecked_ = false;
}

CXmlBaseDataObject::CIndex const* CXmlBaseDataObject::Index() const {
  // Once checked, a null index is a valid answer meaning "small, walk it", so the counting is not
  // repeated on each lookup.
  if (indexChecked_ || !element_) return index_.get();
  indexChecked_ = true;
  int children = 0;
  // A carrier in front already means a large start tag. Otherwise the counts stop as soon as they
  // pass the limit: 16 children stay unindexed, and the 17th turns the index on.
  bool large = IsMoreAttributes(element_->FirstChild());
  for (XMLElement const* child = element_->FirstChildElement(); child && !large;
       child = child->NextSiblingElement())
    large = ++children > kIndexedFrom;
  int attributes = 0;
  for (XMLAttribute const* attribute = element_->FirstAttribute(); attribute && !large;
       attribute = attribute->Next())
    large = ++attributes > kIndexedFrom;
  if (!large) return nullptr;
  index_ = std::make_unique<CIndex>();
  // The first of a name wins, as a walk would find it.
  auto const addAttributes = [&](XMLElement const& element) {
    for (XMLAttribute const* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
      index_->attributes.emplace(attribute->Name(), attribute->Value());
  };
  addAttributes(*element_);
  ForEachMoreAttributes(element_, addAttributes);
  for (XMLElement* child = element_->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (IsMoreAttributes(child)) continue;
    char const* childName =
        layout_ == kXmlTypedElements ? AttributeOfTag(child, kNameAttribute) : child->Name();
    // Children without a name attribute in the typed layout cannot be looked up and are left out.
    // emplace keeps the earlier entry for a duplicate name, matching the walk in FindChild.
    if (childName) index_->children.emplace(childName, child);
  }
  return index_.get();
}

XMLElement* CXmlBaseDataObject::FindChild(char const* name) const {
  if (!element_ || !name) return nullptr;
  if (CIndex const* index = Index()) {
    auto const found = index->children.find(name);
    return found == index->children.end() ? nullptr : found->second;
  }
  for (XMLElement* child = element_->FirstChildElement(); child; child = child->NextSiblingElement()) {
    // Carriers are skipped in both paths, so looking up their reserved name finds no child.
    if (IsMoreAttributes(child)) continue;
    char const* childName =
        layout_ == kXmlTypedElements ? AttributeOfTag(child, kNameAttribute) : child->Name();
    if (childName && std::strcmp(childName, name) == 0) return child;
  }
  return nullptr;
}

char const* CXmlBaseDataObject::FindAttribute(char const* name) const {
  if (!element_ || !name) return nullptr;
  if (CIndex const* index = Index()) {
    auto const found = index->attributes.find(name);
    return found == index->attributes.end() ? nullptr : found->second;
  }
  return AttributeOfTag(element_, name);
}

bool CXmlBaseDataObject::HasAttribute(char const* name) const {
  if (!element_ || !name) return false;
  // Nested objects are child elements in this layout too, so a miss among the attributes still
  // falls through to the children.
  if (layout_ == kXmlAttributes && FindAttribute(name)) return true;
  return FindChild(name) != nullptr;
}

// The pointer refers to the document's own text and holds only until that value is rewritten or
// deleted.
char const* CXmlBaseDataObject::GetCharValue(char const* name) const {
  if (!element_ || !name) return nullptr;
  if (layout_ == kXmlAttributes) return FindAttribute(name);
  XMLElement const* child = FindChild(name);
  return child ? TextOf(child) : nullptr;
}

template <class T>
bool CXmlBaseDataObject::ReadNumber(char const* name, T& value) const {
  // An absent value arrives as a null text, which ParseNumber refuses.
  return ParseNumber(GetCharValue(name), value);
}

bool CXmlBaseDataObject::ReadAttribute(char const* name, bool& value) const {
  char const* text = GetCharValue(name);
  if (!text) return false;
  // The comparison is exact: unlike numbers, surrounding white space is not accepted, nor are
  // words such as "true".
  if (std::strcmp(text, "1") == 0) {
    value = true;
    return true;
  }
  if (std::strcmp(text, "0") == 0) {
    value = false;
    return true;
  }
  return false;
}

bool CXmlBaseDataObject::ReadAttribute(char const* name, int& value) const {
  return ReadNumber(name, value);
}
bool CXmlBaseDataObject::ReadAttribute(char const* name, long long& value) const {
  return ReadNumber(name, value);
}
bool CXmlBaseDataObject::ReadAttribute(char const* name, float& value) const {
  return ReadNumber(name, value);
}
bool CXmlBaseDataObject::ReadAttribute(char const* name, double& value) const {
  return ReadNumber(name, value);
}

bool CXmlBaseDataObject::ReadAttribute(char const* name, char*& value) const {
  // Presence is tested separately because an empty value in the element layouts has no text node
  // and gives a null text, which must read as empty and not as missing.
  if (!HasAttribute(name)) return false;
  value = CopyText(GetCharValue(name));
  return true;
}

bool CXmlBaseDataObject::ReadBytes(char const* name, unsigned char*& data, unsigned long& size) const {
  if (!HasAttribute(name)) return false;
  char const* text = GetCharValue(name);
  if (!text || !*text) {
    data = nullptr;
    size = 0;
    return true;
  }
  // Checked before decoding, so damaged text leaves both outputs unchanged.
  if (!IsBase64(text)) return false;
  unsigned long length = 0;
  unsigned char* decoded = CoreUtilities::TextDecode::Base64Decode(text, length);
  if (!decoded) return false;
  data = decoded;
  size = length;
  return true;
}

bool CXmlBaseDataObject::ReadAttribute(char const* name, unsigned char*& data, unsigned long& size) const {
  return ReadBytes(name, data, size);
}

bool CXmlBaseDataObject::ReadAttribute(char const* name, unsigned char*& data, int& size) const {
  // Decodes into locals first, so the caller's pointer and size change only on success.
  unsigned long length = 0;
  unsigned char* decoded = nullptr;
  if (!ReadBytes(name, decoded, length)) return false;
  data = decoded;
  size = static_cast<int>(length);
  return true;
}

bool CXmlBaseDataObject::ReadBinaryAttribute(char const* name, unsigned char* buffer,
                                             unsigned long& size) const {
  if (!HasAttribute(name)) return false;
  char const* text = GetCharValue(name);
  if (!text || !*text) {
    size = 0;
    return true;
  }
  if (!IsBase64(text)) return false;
  unsigned long const length = CoreUtilities::TextDecode::Base64DecodeGetLength(text, std::strlen(text));
  // A null buffer asks for the length only. With a buffer, size holds its capacity on entry: if
  // the length is 5 and size is 3, size becomes 5 and the call returns false without writing to
  // the buffer, so the caller can retry with a larger one.
  if (!buffer) {
    size = length;
    return true;
  }
  if (length > size) {
    size = length;
    return false;
  }
  size = CoreUtilities::TextDecode::Base64Decode(buffer, text);
  return true;
}

bool CXmlBaseDataObject::ReadAttribute(char const* name, IDeSerialize& object) const {
  // The top-level view has depth 0 and each nested one adds 1, so a document nested too deeply
  // ends in false instead of exhausting the stack.
  if (depth_ >= kMaxNestedObjectsDepth) return false;
  XMLElement* child = FindChild(name);
  if (!child) return false;
  CXmlBaseDataObject nested(child, layout_, metadata_, incremental_);
  nested.depth_ = depth_ + 1;
  return object.DeSerializeFrom(nested);
}

bool CXmlBaseDataObject::WriteText(char const* name, char const* text, char const* typeName) {
  if (!element_ || !name) return false;
  // The name is checked before anything is deleted, so a refused write keeps the old value.
  if (layout_ != kXmlTypedElements && !IsXmlName(name)) return false;
  // Also clears the name from the carriers and from the child elements; SetAttribute below touches
  // only the element's own attributes, so a copy left in a carrier would be printed as a second
  // attribute of that name.
  DeleteAttribute(name);
  ForgetIndex();
  if (!text) text = "";
  if (layout_ == kXmlAttributes) {
    element_->SetAttribute(name, text);
    return true;
  }
  XMLElement* child = element_->GetDocument()->NewElement(layout_ == kXmlElements ? name : typeName);
  if (layout_ == kXmlTypedElements) child->SetAttribute(kNameAttribute, name);
  // An empty value is an element without content.
  if (*text) child->SetText(text);
  // Appending at the end keeps the carriers in front, where the lookups expect them.
  element_->InsertEndChild(child);
  return true;
}

template <class T>
bool CXmlBaseDataObject::WriteNumber(char const* name, T value, char const* typeName) {
  char text[64];
  if (!FormatNumber(value, text)) return false;
  return WriteText(name, text, typeName);
}

bool CXmlBaseDataObject::WriteAttribute(char const* name, bool const& value) {
  return WriteText(name, value ? "1" : "0", TXmlTypeName<bool>::id);
}
bool CXmlBaseDataObject::WriteAttribute(char const* name, int const& value) {
  return WriteNumber(name, value, TXmlTypeName<int>::id);
}
bool CXmlBaseDataObject::WriteAttribute(char const* name, long long const& value) {
  return WriteNumber(name, value, TXmlTypeName<long long>::id);
}
bool CXmlBaseDataObject::WriteAttribute(char const* name, float const& value) {
  return WriteNumber(name, value, TXmlTypeName<float>::id);
}
bool CXmlBaseDataObject::WriteAttribute(char const* name, double const& value) {
  return WriteNumber(name, value, TXmlTypeName<double>::id);
}
bool CXmlBaseDataObject::WriteAttribute(char const* name, char const* value) {
  return WriteText(name, value, TXmlTypeName<char*>::id);
}

bool CXmlBaseDataObject::WriteAttribute(char const* name, unsigned char const* data, unsigned long size) {
  if (!data) size = 0;
  char* text = CoreUtilities::TextEncode::Base64Encode(data, size);
  // The library copies the text it stores, so the encoded buffer can be freed right after.
  bool const written = WriteText(name, text ? text : "", kDataElement);
  delete[] text;
  return written;
}

bool CXmlBaseDataObject::WriteAttribute(char const* name, ISerialize const& object) {
  // Depth and name are both checked before DeleteAttribute, so a refused object does not cost the
  // stored one.
  if (!element_ || !name || depth_ >= kMaxNestedObjectsDepth) return false;
  if (layout_ != kXmlTypedElements && !IsXmlName(name)) return false;
  DeleteAttribute(name);
  ForgetIndex();
  XMLElement* child =
      element_->GetDocument()->NewElement(layout_ == kXmlTypedElements ? kObjectElement : name);
  if (layout_ == kXmlTypedElements) child->SetAttribute(kNameAttribute, name);
  // The child is linked before the object writes itself, so the nested view works on an element
  // already in its place in the document.
  element_->InsertEndChild(child);
  CXmlBaseDataObject nested(child, layout_, metadata_, incremental_);
  nested.depth_ = depth_ + 1;
  return object.SerializeTo(nested);
}

bool CXmlBaseDataObject::DeleteAttribute(char const* name) {
  if (!element_) return false;
  if (!name) return true;
  if (layout_ == kXmlAttributes) {
    element_->DeleteAttribute(name);
    ForEachMoreAttributes(element_, [&](XMLElement& more) { more.DeleteAttribute(name); });
  }
  // FindChild may build the index, which would then hold the child deleted here, so ForgetIndex
  // has to come after this step. A second child with the same name stays and becomes the one found
  // next.
  if (XMLElement* child = FindChild(name)) element_->DeleteChild(child);
  ForgetIndex();
  return true;
}

void CXmlBaseDataObject::Empty() {
  if (!element_) return;
  ForgetIndex();
  // The element layouts keep the element's own attributes: in the typed layout that is the name by
  // which its parent finds it.
  if (layout_ == kXmlAttributes) {
    while (tinyxml2::XMLAttribute const* attribute = element_->FirstAttribute())
      element_->DeleteAttribute(attribute->Name());
  }
  // Removes the carriers together with the other children, so attributes held there go as well.
  element_->DeleteChildren();
}

}  // namespace Omber::Serialization
