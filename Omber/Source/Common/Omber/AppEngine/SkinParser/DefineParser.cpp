/*
 * Keeps a map from element name to a private copy of the attributes it was defined with, and
 * answers lookups by that name. A definition enters through startElement and AddElement, which
 * checks it before storing it, or through DeSerializeFrom, which reads back what SerializeTo
 * wrote. A lookup resolves one step only: the base type it returns is not itself looked up here.
 */
#include <Omber/AppEngine/SkinParser/DefineParser.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Serialization/NamedAttributesSerializer.h>
#include <Omber/Serialization/SerializableNamedValue.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;

CDefineParser::CDefineParser(Core::IMessageLog* log) : log_(log) {}

CDefineParser::~CDefineParser() {
  Reset();
}

// A null name is turned into text first, because building a std::string from a null pointer is
// undefined.
void CDefineParser::Log(Core::IMessageLog::EMessageType type, char const* name, char const* text) const {
  if (!log_) return;
  std::string const message = std::string(CoreUtilities::CharUtils::NonNullString(name)) + text;
  log_->LogMessage(type, message.c_str(), 0);
}

void CDefineParser::startElement(char const* name, IConstNamedAttributes const& attributes) {
  if (FindElement(name) != nullptr) {
    RemoveDefinition(name);
    AddElement(name, attributes);
    Log(Core::IMessageLog::kWarning, name,
        ": this element has already been defined. The new definition overrides the previous one.");
    return;
  }
  AddElement(name, attributes);
}

namespace {

// Whether the text can name an element: what a definition resolves to is handled, and written, as a tag.
// ASCII letters, '_' and ':' first, digits, '-' and '.' after them, and any character beyond ASCII.
bool IsElementName(char const* text) {
  if (text == nullptr || *text == '\0') return false;
  for (char const* at = text; *at != '\0'; ++at) {
    // Unsigned, because where char is signed a byte beyond ASCII would be negative and fail the
    // test against 0x80.
    auto const c = static_cast<unsigned char>(*at);
    bool const first = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    bool const later = (c >= '0' && c <= '9') || c == '-' || c == '.';
    // The second group is refused only in first place: "a-9" passes, "9a" fails at its '9', and "a
    // b" fails at the space, which is in neither group.
    if (!first && (at == text || !later)) return false;
  }
  return true;
}

}  // namespace

void CDefineParser::AddElement(char const* name, IConstNamedAttributes const& attributes) {
  char const* baseType = attributes.GetAttribute("base_type");
  if (!baseType) {
    Log(Core::IMessageLog::kError, name,
        ": invalid definition, the mandatory 'base_type' attribute is not defined");
    return;
  }
  if (!IsElementName(baseType)) {
    Log(Core::IMessageLog::kError, name, ": invalid definition, its 'base_type' is not an element name");
    return;
  }
  // Such a definition would make the lookup of the name return the same name again.
  if (CoreUtilities::CharUtils::Equals(baseType, name)) {
    Log(Core::IMessageLog::kError, name, ": base_type cannot be the same as the defined element name.");
    return;
  }
  // The map owns this copy, so the definition doesn't depend on the caller's attributes after the
  // call.
  definitions_.Replace(name, new CNamedAttributes(attributes));
}

// The element's own values win. If "Big" is defined with base_type="Button" w="10" h="5", an
// element Big with w="20" ends up with w="20" h="5" base_type="Button", and "Button" is returned.
// The result is read from the definition, not from the merged attributes, so it holds only while
// that definition stays in the map.
char const* CDefineParser::FindAndMergeElement(char const* name,
                                               Containers::INamedAttributes& attributes) const {
  CNamedAttributes const* definition = definitions_.Find(name);
  if (!definition) return nullptr;
  // Every attribute the element leaves open, base_type included, comes from the definition.
  NamedAttributesUtils::ForEachAttribute(*definition, [&](char const* key, char const* value) {
    if (!attributes.GetAttribute(key)) attributes.SetAttribute(key, value);
  });
  return definition->GetAttribute("base_type");
}

char const* CDefineParser::FindElement(char const* name) const {
  CNamedAttributes const* definition = definitions_.Find(name);
  return definition ? definition->GetAttribute("base_type") : nullptr;
}

void CDefineParser::RemoveDefinition(char const* name) {
  definitions_.Remove(name);
}

void CDefineParser::Reset() {
  definitions_.DeleteAll();
}

bool CDefineParser::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // The count goes first because the reader uses it to know how many item keys to ask for.
  if (!stream.WriteAttribute("itemsCount", GetCount())) return false;
  int index = 0;
  for (auto const& entry : definitions_) {
    Serialization::CSerializableNamedAttributes copy;
    // The stream takes the serializable type while the map holds the plain one, so the base part
    // is assigned into a temporary.
    static_cast<CNamedAttributes&>(copy) = *entry.second;
    Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(entry.first,
                                                                                               &copy);
    std::string const key = "item" + std::to_string(index++);
    if (!stream.WriteAttribute(key.c_str(), item)) return false;
  }
  return true;
}

// Items read before a failure stay in the map. A count of zero or less adds nothing and succeeds.
bool CDefineParser::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  int count = 0;
  if (!stream.ReadAttribute("itemsCount", count)) return false;
  for (int i = 0; i < count; ++i) {
    Serialization::CSerializableNamedAttributes attributes;
    Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(nullptr,
                                                                                               &attributes);
    std::string const key = "item" + std::to_string(i);
    if (!stream.ReadAttribute(key.c_str(), item)) return false;
    definitions_.Add(item.GetName(),
                     new CNamedAttributes(static_cast<IConstNamedAttributes const&>(attributes)));
  }
  return true;
}

}  // namespace Omber::AppEngine
