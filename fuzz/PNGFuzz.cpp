// PNG files through the image loader: a file decodes to a bitmap within the
// loader's limits or to nothing, and sets the transparency flag only when it
// decodes.
//
// Input: the file's bytes.

#include <Omber/Graphics/ImageLoader.h>

#include "FuzzSupport.h"
#include "ImageFuzzSupport.h"

using namespace OmberFuzz;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string const path = ScratchFile("input.png", data, size);
  bool transparent = true;
  CGContext* const context = Omber::Graphics::ImageLoader::LoadImageFile(path.c_str(), &transparent);
  Check(context || !transparent, "a failed decode reports no transparency");
  CheckDecoded(context);
  return 0;
}
