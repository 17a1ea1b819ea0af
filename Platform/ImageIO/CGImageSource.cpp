#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/ImageIO/CGImageSource.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include <jpeglib.h>

namespace {

enum : CFTypeID { kImageSourceTypeID = 120 };

// The largest images decoded: cairo draws at most 32767 pixels a side, and
// no image may take more than 512 MiB of pixels.
constexpr JDIMENSION kMaxSide = 32767;
constexpr std::uint64_t kMaxPixelBytes = std::uint64_t(512) << 20;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg's errors return to the decoder instead of ending the process.
void ErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void QuietMessage(j_common_ptr) {}

void FreePixels(void*, const void* data, size_t) {
  delete[] static_cast<unsigned char const*>(data);
}

// Decodes the file into rows of native-endian 0xFFRRGGBB words. Kept free of
// objects with destructors, since errors leave it through longjmp. Damaged
// data fails the decoding.
unsigned char* DecodeJPEG(std::FILE* file, JDIMENSION& width, JDIMENSION& height) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  unsigned char* volatile pixels = nullptr;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.output_message = QuietMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    delete[] pixels;
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
      info.image_height > kMaxSide ||
      std::uint64_t(info.image_width) * info.image_height * 4 > kMaxPixelBytes ||
      (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_RGB &&
       info.jpeg_color_space != JCS_YCbCr)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  size_t const rowBytes = size_t(info.output_width) * 4;
  pixels = new (std::nothrow) unsigned char[rowBytes * info.output_height];
  if (!pixels) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  // libjpeg decodes damaged data with warnings (a truncated file ends in
  // gray rows): such an image is not the file's picture.
  if (errors.base.num_warnings > 0) {
    jpeg_destroy_decompress(&info);
    delete[] pixels;
    return nullptr;
  }
  width = info.output_width;
  height = info.output_height;
  jpeg_destroy_decompress(&info);
  // The filler bytes become opaque alpha.
  for (size_t i = 3; i < rowBytes * height; i += 4) pixels[i] = 0xFF;
  return pixels;
}

}  // namespace

struct CGImageSource : pf::cf::Object {
  CGImageSource() : Object(kImageSourceTypeID) {}
  std::string path;
};

extern "C" {

const CFStringRef kCGImageSourceShouldCache = CFSTR("kCGImageSourceShouldCache");

CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef) {
  if (!url) return nullptr;
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  if (!path) return nullptr;
  auto* source = new CGImageSource;
  if (char const* text = CFStringGetCStringPtr(path, kCFStringEncodingUTF8)) source->path = text;
  CFRelease(path);
  return source;
}

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef) {
  if (!source || index != 0) return nullptr;
  std::FILE* file = std::fopen(source->path.c_str(), "rb");
  if (!file) return nullptr;
  unsigned char magic[3] = {};
  bool const isJPEG =
      std::fread(magic, 1, 3, file) == 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
  JDIMENSION width = 0, height = 0;
  unsigned char* pixels = nullptr;
  if (isJPEG && std::fseek(file, 0, SEEK_SET) == 0) pixels = DecodeJPEG(file, width, height);
  std::fclose(file);
  if (!pixels) return nullptr;
  size_t const rowBytes = size_t(width) * 4;
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, rowBytes * height, FreePixels);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(width, height, 8, 32, rowBytes, space,
                                   kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst, provider, nullptr,
                                   true, kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  return image;
}
}
