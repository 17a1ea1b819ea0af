// XML property lists: a list that reads writes a text that reads back to an
// equal list, and that text writes the same again.
//
// Input: the property list's text.

#include "CFHeld.h"
#include "FuzzSupport.h"

#include <Platform/CoreFoundation/CoreFoundation.h>

#include <string>

using namespace OmberFuzz;

namespace {

std::string Text(CFDataRef data) {
  return std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(data)),
                     static_cast<size_t>(CFDataGetLength(data)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CHeld const input(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
  CHeld const read(
      CFPropertyListCreateWithData(nullptr, static_cast<CFDataRef>(input.object), 0, nullptr, nullptr));
  if (!read.object) return 0;
  CHeld const written(
      CFPropertyListCreateData(nullptr, read.object, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  Check(written.object != nullptr, "a list that reads writes");
  CHeld const back(
      CFPropertyListCreateWithData(nullptr, static_cast<CFDataRef>(written.object), 0, nullptr, nullptr));
  Check(back.object != nullptr, "a written list reads");
  Check(CFEqual(back.object, read.object), "a written list reads back equal");
  CHeld const again(
      CFPropertyListCreateData(nullptr, back.object, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  Check(again.object &&
            Text(static_cast<CFDataRef>(again.object)) == Text(static_cast<CFDataRef>(written.object)),
        "a written list writes the same again");
  return 0;
}
