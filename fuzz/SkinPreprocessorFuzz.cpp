// The skin language's pre-processing (includes, definitions, templates,
// variables, repeats): any text ends, within the parser's bounds, in a
// result, with no undefined behaviour or memory fault on the way. (Written
// elements are not read again: an attribute value may hold "$" signs that a
// second reading would take for variables.)
//
// Input: the skin's text. Includes resolve within the scratch folder.

#include <Omber/AppEngine/SkinParser/SkinParserToXmlString.h>
#include <Omber/Core/MessageLog.h>

#include <string>

#include "FuzzSupport.h"

using Omber::AppEngine::CSkinParserToXmlString;
using namespace OmberFuzz;

namespace {

class CQuietLog : public Omber::Core::IMessageLog {
 public:
  void LogMessage(EMessageType, char const*, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string const path = ScratchFile("skins/input.xml", data, size);
  std::string const folder = path.substr(0, path.rfind('/'));
  std::string const text(reinterpret_cast<char const*>(data), size);
  CQuietLog log;
  CSkinParserToXmlString parser(log);
  parser.SetRootDir(folder.c_str());
  parser.ParseString(text.c_str());
  return 0;
}
