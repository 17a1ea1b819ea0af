// The player's project file "plugin.dat" (XML, values as attributes): a file
// that reads writes a file that reads back and writes the same text again.
// Every count it holds is bounded before anything is sized.
//
// Input: the file's text.

#include "FuzzSupport.h"

#include <Plugins/Player/QlnPlayerProject.h>

#include <string>

using Omber::Serialization::CXmlBaseDataObject;
using Omber::Serialization::CXmlDataObject;
using PluginsFilters::CQlnPlayerProject;
using namespace OmberFuzz;

namespace {

// The project's file text, or "" when it cannot be written (a category
// without name).
std::string Write(CQlnPlayerProject const& project) {
  CXmlDataObject xml("Root", CXmlBaseDataObject::kXmlAttributes);
  if (!project.SerializeTo(xml)) return std::string();
  return XmlText(xml);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CXmlDataObject xml("Root", CXmlBaseDataObject::kXmlAttributes);
  if (!xml.LoadFromString(reinterpret_cast<char const*>(data), static_cast<unsigned long>(size))) return 0;
  CQlnPlayerProject project;
  if (!project.DeSerializeFrom(xml)) return 0;
  std::string const written = Write(project);
  if (written.empty()) return 0;

  CXmlDataObject back("Root", CXmlBaseDataObject::kXmlAttributes);
  Check(back.LoadFromString(written.c_str()), "a written project file loads");
  CQlnPlayerProject again;
  Check(again.DeSerializeFrom(back), "a written project file reads");
  Check(Write(again) == written, "a written project file writes the same again");
  return 0;
}
