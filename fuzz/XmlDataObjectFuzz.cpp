// The XML data object in its three layouts: a text that loads prints a text
// that loads and prints the same again; an in-memory object read from it
// writes XML that reads back to the same content.
//
// Input: the layout (first byte, modulo 3), then the XML text.

#include "FuzzSupport.h"

#include <Omber/Serialization/XmlDataObject.h>

#include <memory>
#include <string>

using Omber::Serialization::CMemDataObject;
using Omber::Serialization::CXmlBaseDataObject;
using Omber::Serialization::CXmlDataObject;
using namespace OmberFuzz;

namespace {

std::string Print(CXmlDataObject const& object) {
  char* text = nullptr;
  Check(object.SaveToString(text), "a loaded document prints");
  std::unique_ptr<char[]> owned(text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  auto const layout = static_cast<CXmlBaseDataObject::EStorageType>(data[0] % 3);
  CXmlDataObject loaded("Root", layout);
  if (!loaded.LoadFromString(reinterpret_cast<char const*>(data + 1), static_cast<unsigned long>(size - 1)))
    return 0;

  std::string const printed = Print(loaded);
  CXmlDataObject reloaded("Root", layout);
  Check(reloaded.LoadFromString(printed.c_str()), "a printed document loads");
  Check(Print(reloaded) == printed, "a printed document prints the same again");

  CMemDataObject content;
  if (!content.DeSerializeFrom(loaded)) return 0;
  CXmlDataObject written("Root", layout);
  // Names that are no XML names do not write in the first two layouts.
  if (!content.SerializeTo(written)) return 0;
  CXmlDataObject back("Root", layout);
  Check(back.LoadFromString(Print(written).c_str()), "written XML loads");
  CMemDataObject again;
  Check(again.DeSerializeFrom(back), "written XML reads back");
  Check(SameContent(content, again), "written XML reads back to the same content");
  return 0;
}
