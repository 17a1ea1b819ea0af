/*
 * Converts UTF-16 attribute texts to UTF-8 before passing them to the base set.
 */
#include <Omber/AppEngine/XML/XMLNamedAttributes.h>

#include <Omber/AppEngine/XML/XMLTranscode.h>

#include <memory>

namespace Omber::AppEngine {

void CXMLNamedAttributes::SetAttribute(char16_t const* name, char16_t const* value) {
  std::unique_ptr<char[]> const convertedName(TranscodeXMLCh(name));
  if (!convertedName || !convertedName[0]) return;
  std::unique_ptr<char[]> const convertedValue(TranscodeXMLCh(value));
  // A null value is passed on as null; a non-null value that fails to convert leaves the set
  // unchanged.
  if (value && !convertedValue) return;
  Containers::CNamedAttributes::SetAttribute(convertedName.get(), convertedValue.get());
}

}  // namespace Omber::AppEngine
