/*
 * Decodes a PNG file into a new 32-bit bitmap context with premultiplied pixels and reports
 * whether a pixel is not fully opaque. LoadImageFile owns the file handle, while Decode owns the
 * libpng structures, the row table and, until it succeeds, the context. libpng transformations
 * reduce the colour types to four bytes R, G, B, A, so one loop can convert them. Errors jump back
 * into Decode, which cleans up and returns null.
 */
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>

namespace Omber::Graphics::PNGLoader {

namespace {

constexpr png_uint_32 kMaxSide = ImageLoader::kMaxImageSide;
constexpr std::uint64_t kMaxPixelBytes = ImageLoader::kMaxImagePixelBytes;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;

// Replaces libpng's default handler, which prints; decoding goes on after a warning.
void QuietWarning(png_structp, png_const_charp) {}

// libpng's errors end in the decoder's jump buffer without a message.
[[noreturn]] void QuietError(png_structp png, png_const_charp) {
  // libpng requires that an error handler does not return.
  png_longjmp(png, 1);
}

// Decodes into a new context; errors of libpng come back here through its
// jump buffer, so this function keeps no objects with destructors.
CGContext* Decode(std::FILE* file, bool& transparent) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (png == nullptr) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  // Both pointers change after setjmp. Without volatile on the pointers themselves their values
  // would be indeterminate after a longjmp, and the cleanup could free the wrong thing.
  CGContext* volatile context = nullptr;
  png_bytep* volatile rows = nullptr;
  // Must be set before the reading calls below, since their errors jump here. Either pointer may
  // still be null then, depending on how far decoding got.
  if (setjmp(png_jmpbuf(png))) {
    delete[] rows;
    GraphicsOSUtils::DeleteContext(context);
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_init_io(png, file);
  // libpng refuses larger images while it reads the header, and bounds what
  // one ancillary chunk may inflate to (a small file must not decompress to
  // gigabytes of text or profile).
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  // The product is computed in 64 bits: 65536 x 16384 x 4 is 2^32, which would wrap to 0 in 32
  // bits.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      std::uint64_t(width) * height * 4 > kMaxPixelBytes) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  // From here to png_read_update_info, every format is steered to four 8-bit channels. The row
  // size of width * 4 used below depends on it; a format left with another layout would not fit
  // the rows.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) png_set_packing(png);
  // Images with neither an alpha channel nor a tRNS chunk get a constant 0xFF as fourth byte, so
  // they come out opaque.
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  // Applies the transformations chosen above, so it has to follow them and precede the reading of
  // rows.
  png_read_update_info(png, info);

  context =
      GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(static_cast<int>(width), static_cast<int>(height)), 32);
  if (context == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  auto* bits = static_cast<png_byte*>(GraphicsOSUtils::GetBitmapBits(context));
  std::size_t const rowBytes = std::size_t(width) * 4;
  rows = new (std::nothrow) png_bytep[height];
  // Joins the error path above, which also deletes the context.
  if (rows == nullptr) longjmp(png_jmpbuf(png), 1);
  // The rows point into the context's own memory, top row first, so libpng decodes without an
  // extra buffer.
  for (png_uint_32 i = 0; i < height; ++i) rows[i] = bits + std::size_t(i) * rowBytes;
  png_read_image(png, rows);
  // Reads on to the end of the file's chunks; an error here discards the picture as well.
  png_read_end(png, nullptr);

  // R, G, B, A bytes become premultiplied 0xAARRGGBB words in place.
  bool anyTransparent = false;
  // Adding 127 rounds to nearest: red 201 at alpha 128 is 25728 / 255 = 100.9 and becomes 101. All
  // four bytes are read before they are overwritten.
  for (std::size_t i = 0; i < rowBytes * height; i += 4) {
    std::uint32_t const r = bits[i], g = bits[i + 1], b = bits[i + 2], a = bits[i + 3];
    if (a < 255) anyTransparent = true;
    std::uint32_t const word =
        a << 24 | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255);
    static_assert(sizeof(word) == 4);
    // Stored lowest byte first, so memory holds B, G, R, A, which a little-endian machine reads as
    // 0xAARRGGBB.
    bits[i] = static_cast<png_byte>(word & 255);
    bits[i + 1] = static_cast<png_byte>((word >> 8) & 255);
    bits[i + 2] = static_cast<png_byte>((word >> 16) & 255);
    bits[i + 3] = static_cast<png_byte>(word >> 24);
  }
  delete[] rows;
  png_destroy_read_struct(&png, &info, nullptr);
  transparent = anyTransparent;
  return context;
}

}  // namespace

CGContext* LoadImageFile(char const* path, bool* hasTransparency) {
  // Cleared before anything can fail, so each failing path reports false.
  if (hasTransparency != nullptr) *hasTransparency = false;
  if (path == nullptr) return nullptr;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  bool transparent = false;
  CGContext* context = Decode(file, transparent);
  // Decode returns normally even after a libpng error, so the file is closed either way.
  std::fclose(file);
  if (context != nullptr && hasTransparency != nullptr) *hasTransparency = transparent;
  return context;
}

}  // namespace Omber::Graphics::PNGLoader
