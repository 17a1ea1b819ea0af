#include <Omber/AppEngine/SkinParser/SkinParserToXmlString.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/CoreUtilities/TextEncode.h>

#include <memory>

namespace Omber::AppEngine {

CSkinParserToXmlString::CSkinParserToXmlString(Core::IMessageLog& log) : CSkinParser(log) {}

bool CSkinParserToXmlString::DoHandleStartTag(char const* tag,
                                              Containers::IConstNamedAttributes const& attributes,
                                              bool& handled) {
  bool const result = CSkinParser::DoHandleStartTag(tag, attributes, handled);
  if (handled) return result;
  output_.Append("<");
  output_.Append(tag);
  NamedAttributesUtils::ForEachAttribute(attributes, [&](char const* name, char const* value) {
    std::unique_ptr<char[]> encoded(CoreUtilities::TextEncode::XmlEncode(value));
    output_.Append(" ");
    output_.Append(name);
    output_.Append("=\"");
    if (encoded) output_.Append(encoded.get());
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
  output_.Append(tag);
  output_.Append(">\n");
  handled = true;
  return true;
}

}  // namespace Omber::AppEngine
