// SVG documents: the parser takes any text, and a picture that parses renders
// into a bitmap within the image loader's limits or is refused.
//
// Input: the document's text.

#include <Omber/Graphics/SVGLoader.h>

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "ImageFuzzSupport.h"

using namespace OmberFuzz;
namespace SVGLoader = Omber::Graphics::SVGLoader;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);
  std::unique_ptr<Omber::Graphics::IConstSVGImage> const image(
      SVGLoader::LoadSVGImageFromString(text.c_str()));
  if (!image) return 0;
  std::string const path = ScratchFile("input.svg", data, size);
  bool transparent = false;
  CGContext* const context = SVGLoader::LoadImageFile(path.c_str(), 1.0, &transparent);
  Check(transparent, "an SVG bitmap counts as transparent");
  CheckDecoded(context);
  return 0;
}
