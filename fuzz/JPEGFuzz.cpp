// JPEG files through the image loader (ImageIO's decoder): a file decodes to
// an opaque bitmap within the loader's limits or to nothing.
//
// Input: the file's bytes.

#include <Omber/Graphics/ImageLoader.h>

#include "FuzzSupport.h"
#include "ImageFuzzSupport.h"

using namespace OmberFuzz;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string const path = ScratchFile("input.jpg", data, size);
  bool transparent = true;
  CGContext* const context = Omber::Graphics::ImageLoader::LoadImageFile(path.c_str(), &transparent);
  Check(!transparent, "a JPEG never reports transparency");
  CheckDecoded(context);
  return 0;
}
