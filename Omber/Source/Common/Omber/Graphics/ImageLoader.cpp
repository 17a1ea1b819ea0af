#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>
#include <Omber/Graphics/SVGLoader.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FilePath.h>

#include <cstring>
#include <memory>

namespace Omber::Graphics::ImageLoader {

CGContext* LoadImageFile(char const* path, bool* hasTransparency) {
  if (path == nullptr || *path == '\0') return nullptr;
  // The name chooses the decoder; the file read is the one the caller opened, when it did.
  std::string const opened = System::OpenedPath(path);
  std::unique_ptr<char[]> extension(System::CFilePath(path).BuildExtension());
  Core::CCharString lower(extension.get());
  lower.ToLower();
  if (std::strcmp(lower.GetChar(), ".png") == 0)
    return PNGLoader::LoadImageFile(opened.c_str(), hasTransparency);
  if (std::strcmp(lower.GetChar(), ".svg") == 0) {
    // SVG pictures are transparent wherever they draw nothing, readable or not.
    if (hasTransparency != nullptr) *hasTransparency = true;
    return LoadSVGImageFile(opened.c_str());
  }
  return GraphicsOSUtils::LoadImageFile(opened.c_str(), hasTransparency);
}

CGContext* LoadSVGImageFile(char const* path) {
  return SVGLoader::LoadImageFile(path, 1.0, nullptr);
}

}  // namespace Omber::Graphics::ImageLoader
