#include <Omber/AppEngine/SkinParser/SkinParserToXmlString.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <string>

namespace Omber::AppEngine {

namespace {

// A byte a name may hold: ASCII letters, '_' and ':' first, digits, '-' and '.'
// after them, and any byte beyond ASCII (the reader has checked the UTF-8).
bool IsNameByte(unsigned char c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80) return true;
  return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

// The name as a tag or an attribute name can hold it. The parser hands on the
// names it has read and base types it has checked, so that this changes
// nothing they hold; any byte a name cannot hold becomes '_', so that the text
// always parses again.
std::string EncodeName(char const* name) {
  std::string encoded = name != nullptr ? name : "";
  if (encoded.empty()) return "_";
  for (std::size_t i = 0; i < encoded.size(); ++i)
    if (!IsNameByte(static_cast<unsigned char>(encoded[i]), i == 0)) encoded[i] = '_';
  return encoded;
}

// The value as an attribute value holds it, so that a reader gets the same
// text back: every '&' (one that starts a reference too), '<', '>', '"' and
// '\'' as entities, tab, line feed and carriage return as character
// references (a reader would turn them into blanks), and the other control
// characters, which XML cannot hold even as references, as U+FFFD.
std::string EncodeValue(char const* value) {
  std::string encoded;
  if (value == nullptr) return encoded;
  for (char const* at = value; *at != '\0'; ++at) {
    auto const c = static_cast<unsigned char>(*at);
    switch (c) {
      case '&':
        encoded += "&amp;";
        break;
      case '<':
        encoded += "&lt;";
        break;
      case '>':
        encoded += "&gt;";
        break;
      case '"':
        encoded += "&quot;";
        break;
      case '\'':
        encoded += "&apos;";
        break;
      case '\t':
        encoded += "&#x09;";
        break;
      case '\n':
        encoded += "&#x0A;";
        break;
      case '\r':
        encoded += "&#x0D;";
        break;
      default:
        if (c < 0x20)
          encoded += "\xEF\xBF\xBD";
        else
          encoded += static_cast<char>(c);
    }
  }
  return encoded;
}

}  // namespace

CSkinParserToXmlString::CSkinParserToXmlString(Core::IMessageLog& log) : CSkinParser(log) {}

bool CSkinParserToXmlString::DoHandleStartTag(char const* tag,
                                              Containers::IConstNamedAttributes const& attributes,
                                              bool& handled) {
  bool const result = CSkinParser::DoHandleStartTag(tag, attributes, handled);
  if (handled) return result;
  output_.Append("<");
  output_.Append(EncodeName(tag).c_str());
  NamedAttributesUtils::ForEachAttribute(attributes, [&](char const* name, char const* value) {
    output_.Append(" ");
    output_.Append(EncodeName(name).c_str());
    output_.Append("=\"");
    output_.Append(EncodeValue(value).c_str());
    output_.Append("\"");
  });
  output_.Append(">\n");
  handled = true;
  return true;
}

bool CSkinParserToXmlString::DoHandleEndTag(char const* tag, bool& handled) {
  bool const result = CSkinParser::DoHandleEndTag(tag, handled);
  if (handled) return result;
  output_.Append("</");
  output_.Append(EncodeName(tag).c_str());
  output_.Append(">\n");
  handled = true;
  return true;
}

}  // namespace Omber::AppEngine
