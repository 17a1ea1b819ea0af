// The attribute set the skin parser builds for each element: a named-attribute
// set filled from the XML parser's 16-bit attribute texts.
//
// One thread at a time; not real-time safe.
#pragma once

#include <Omber/Containers/NamedAttributes.h>

namespace Omber::AppEngine {

class CXMLNamedAttributes : public Containers::CNamedAttributes {
 public:
  using Containers::CNamedAttributes::SetAttribute;

  // Converts both texts to UTF-8 (TranscodeXMLCh) and sets the attribute: a new
  // name is added, an existing one gets the new value. An empty name, or a text
  // that does not convert, is ignored.
  void SetAttribute(char16_t const* name, char16_t const* value);
};

}  // namespace Omber::AppEngine
