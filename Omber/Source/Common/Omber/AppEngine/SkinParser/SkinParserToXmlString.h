#pragma once
// CSkinParserToXmlString: a skin parser that writes the elements it receives
// back as XML text, one start tag and one end tag per line, attribute values
// escaped (so that a reader gets the same values back) and names written as
// a name can hold them, never the empty-element form and no character data:
// the text always parses again. Elements with
// a registered handler (the directives) are handled and not written. No root
// tag is set. Used to hand recorded content (inline SVG) to its renderer.
//
// Thread safety: as CSkinParser. Not real-time safe.

#include <Omber/AppEngine/SkinParser/SkinParser.h>

namespace Omber::AppEngine {

class CSkinParserToXmlString : public CSkinParser {
 public:
  explicit CSkinParserToXmlString(Core::IMessageLog& log);

  // The text written so far.
  Core::CCharString const& GetOutput() const { return output_; }
  void ClearOutput() { output_.Empty(); }

 protected:
  bool DoHandleStartTag(char const* tag, Containers::IConstNamedAttributes const& attributes,
                        bool& handled) override;
  bool DoHandleEndTag(char const* tag, bool& handled) override;

 private:
  Core::CCharString output_;
};

}  // namespace Omber::AppEngine
