/*
 * Creates, fills, queries and releases Core Graphics bitmap contexts, and converts between Core
 * Text fonts and font descriptions. Blank bitmaps and decoded files share one builder, which
 * checks size and depth, gets the pixel layout and then allocates, charging the bytes to the
 * calling thread's memory account if there is one. That charge travels with the context and is
 * returned by its release callback. Both routes end with a top-left origin, but a decoded file is
 * drawn before its context is flipped. The remaining functions keep no state and work directly on
 * the handle they are given.
 */
#include <Omber/Graphics/CoreGraphicsUtils.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>

#include <Omber/Core/MemoryAccount.h>

#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/CoreText/CTFont.h>
#include <Platform/ImageIO/CGImageSource.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace Omber::Graphics::GraphicsOSUtilsImpl {

// Rounds up, so a cell height of 20 gives 15 and 13 gives 10 (from 9.75).
int EmHeightFromCell(int cellHeight) {
  return static_cast<int>(std::ceil(cellHeight * 0.75));
}

}  // namespace Omber::Graphics::GraphicsOSUtilsImpl

namespace Omber::Graphics::GraphicsOSUtils {

namespace {

// The pixels of a bitmap context charged to a memory account: given back
// when the context goes, whatever thread releases it.
struct ChargedPixels {
  // Shared ownership keeps the account alive until the last context charged to it is gone, even if
  // the thread that created the context has ended.
  std::shared_ptr<Core::CMemoryAccount> account;
  long long bytes;
};

// Core Graphics calls this when the context is destroyed. The memory is freed before the charge is
// given back, so the account never shows room that is still occupied.
void ReleaseChargedPixels(void* info, void* data) {
  std::free(data);
  auto* charged = static_cast<ChargedPixels*>(info);
  if (charged == nullptr) return;
  charged->account->Give(charged->bytes);
  delete charged;
}

// A bitmap context whose pixels are charged to the calling thread's memory
// account (when it has one) before they are allocated: a skin's images,
// surfaces and canvas bitmaps together stay within the skin's ceiling, and
// a refused size allocates nothing. No image is larger than the decoders'
// own limits, whoever asks.
CGContext* CreateChargedBitmapContext(Core::C2DSize const& size, int bitsPerComponent, int bytesPerRow,
                                      CGColorSpace* space, unsigned info) {
  // Widened before multiplying: 40000 bytes a row by 60000 rows is 2400000000, which no longer
  // fits a 32-bit int.
  std::uint64_t const bytes = std::uint64_t(bytesPerRow) * std::uint64_t(size.height);
  if (size.width > ImageLoader::kMaxImageSide || size.height > ImageLoader::kMaxImageSide ||
      bytes > ImageLoader::kMaxImagePixelBytes)
    return nullptr;
  std::shared_ptr<Core::CMemoryAccount> account;
  // The thread exposes only a raw pointer, so ownership is obtained through weak_from_this. If no
  // shared owner exists the lock gives null, and the bitmap takes the uncharged path below.
  if (Core::CMemoryAccount* current = Core::CMemoryAccount::GetCurrent())
    account = current->weak_from_this().lock();
  if (account == nullptr)
    return CGBitmapContextCreate(nullptr, static_cast<size_t>(size.width), static_cast<size_t>(size.height),
                                 static_cast<size_t>(bitsPerComponent), static_cast<size_t>(bytesPerRow),
                                 space, info);
  auto const charge = static_cast<long long>(bytes);
  if (!account->Take(charge)) return nullptr;
  // Zeroed here because Core Graphics uses memory supplied by the caller as it stands, and callers
  // of BuildDIBBitmap are promised a blank bitmap.
  void* data = std::calloc(static_cast<size_t>(bytes), 1);
  if (data == nullptr) {
    account->Give(charge);
    return nullptr;
  }
  // The account reference moves into the record, so the local pointer is empty from here on.
  auto* charged = new ChargedPixels{std::move(account), charge};
  return CGBitmapContextCreateWithData(
      data, static_cast<size_t>(size.width), static_cast<size_t>(size.height),
      static_cast<size_t>(bitsPerComponent), static_cast<size_t>(bytesPerRow), space, info,
      ReleaseChargedPixels, charged);
}

// Bitmap contexts over a layout of `bitDepth` bits, flipped or not.
CGContext* BuildBitmapContext(Core::C2DSize const& size, int bitDepth, bool flip) {
  // Must come before the casts to size_t further down, where a negative side would turn into a
  // huge one.
  if (size.width <= 0 || size.height <= 0) return nullptr;
  if (bitDepth != 1 && bitDepth != 8 && bitDepth != 16 && bitDepth != 24 && bitDepth != 32) return nullptr;
  unsigned info = 0;
  CGColorSpace* space = nullptr;
  int bytesPerRow = 0, bitsPerComponent = 8;
  CoreGraphicsUtils::BuildBitmapInfo(bitDepth, size, info, space, bytesPerRow, bitsPerComponent);
  CGContext* context = CreateChargedBitmapContext(size, bitsPerComponent, bytesPerRow, space, info);
  // The context holds its own reference to the colour space, so the local one is dropped whether
  // or not creation succeeded.
  CGColorSpaceRelease(space);
  if (context != nullptr && flip) {
    // The translation must precede the scale. With height 100, y = 10 then lands on 90; in the
    // opposite order it would land on -110, outside the bitmap. The text matrix mirrors glyphs
    // once more so that they stay upright.
    CGContextSetTextMatrix(context, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
    CGContextTranslateCTM(context, 0, size.height);
    CGContextScaleCTM(context, 1, -1);
  }
  return context;
}

using GetTypeFunction = int (*)(CGContext*);

// "CGContextGetType" looked up once per process.
GetTypeFunction LookUpGetType() {
  // A function-local static is initialised once even when threads race, and a failed lookup is
  // remembered as null too.
  static GetTypeFunction const function =
      reinterpret_cast<GetTypeFunction>(dlsym(RTLD_DEFAULT, "CGContextGetType"));
  return function;
}

}  // namespace

CGContext* BuildDIBBitmap(Core::C2DSize const& size, int bitDepth) {
  return BuildBitmapContext(size, bitDepth, true);
}

CGContext* LoadImageFile(char const* path, bool* hasTransparency) {
  if (hasTransparency != nullptr) *hasTransparency = false;
  if (path == nullptr || *path == '\0') return nullptr;
  CFStringRef string = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
  if (string == nullptr) return nullptr;
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, string, kCFURLPOSIXPathStyle, false);
  CGImageSourceRef source = url != nullptr ? CGImageSourceCreateWithURL(url, nullptr) : nullptr;
  CGImageRef image = source != nullptr ? CGImageSourceCreateImageAtIndex(source, 0, nullptr) : nullptr;
  CGContext* context = nullptr;
  if (image != nullptr) {
    Core::C2DSize const size(static_cast<int>(CGImageGetWidth(image)),
                             static_cast<int>(CGImageGetHeight(image)));
    // Built unflipped because CGContextDrawImage draws upright in bottom-left coordinates.
    // Flipping before the draw would store the picture upside down; flipping afterwards affects
    // only later drawing.
    context = BuildBitmapContext(size, 32, false);
    if (context != nullptr) {
      CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), image);
      CGContextSetTextMatrix(context, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
      CGContextTranslateCTM(context, 0, size.height);
      CGContextScaleCTM(context, 1, -1);
    }
    CGImageRelease(image);
  }
  // CFRelease does not accept null, so each step that may have failed is tested.
  if (source != nullptr) CFRelease(source);
  if (url != nullptr) CFRelease(url);
  CFRelease(string);
  return context;
}

Core::C2DSize GetBitmapSize(CGContext* context) {
  return Core::C2DSize(static_cast<int>(CGBitmapContextGetWidth(context)),
                       static_cast<int>(CGBitmapContextGetHeight(context)));
}

int GetBitmapBitDepth(CGContext* context) {
  return static_cast<int>(CGBitmapContextGetBitsPerPixel(context));
}

void* GetBitmapBits(CGContext* context) {
  if (context == nullptr) return nullptr;
  GetTypeFunction const getType = LookUpGetType();
  // The type is asked first when the symbol exists; without it the decision is left to
  // CGBitmapContextGetData.
  if (getType != nullptr && getType(context) != kCGContextTypeBitmap) return nullptr;
  return CGBitmapContextGetData(context);
}

// Returns the same pointer without retaining it, so the caller gains no extra reference to
// release.
CGContext* GetBitmap(CGContext* context) {
  return GetBitmapBits(context) != nullptr ? context : nullptr;
}

// When no image can be made, the caller still owns the context and has to delete it.
CGImage* ConvertBitmapToImage(CGContext* context) {
  CGImage* image = CoreGraphicsUtils::GetImageFromBitmap(context, nullptr, nullptr, nullptr);
  if (image != nullptr) CFRelease(context);
  return image;
}

Core::C2DSize GetImageSize(CGImage* image) {
  return Core::C2DSize(static_cast<int>(CGImageGetWidth(image)), static_cast<int>(CGImageGetHeight(image)));
}

int GetImageBitDepth(CGImage* image) {
  return static_cast<int>(CGImageGetBitsPerPixel(image));
}

void DeleteImage(CGImage* image) {
  if (image != nullptr) CFRelease(image);
}

void DeleteContext(CGContext* context) {
  if (context != nullptr) CFRelease(context);
}

void ReleaseFont(CTFontRef font) {
  if (font != nullptr) CFRelease(font);
}

void SaveContextState(CGContext* context) {
  CGContextSaveGState(context);
}

void RestoreContextState(CGContext* context) {
  CGContextRestoreGState(context);
}

void OffsetContextTransform(CGContext* context, int dx, int dy) {
  CGContextTranslateCTM(context, dx, dy);
}

Core::C2DVector GetContextOffset(CGContext* context) {
  if (context == nullptr) return Core::C2DVector();
  CGAffineTransform const ctm = CGContextGetCTM(context);
  return Core::C2DVector(Core::RoundDoubleToInt(ctm.tx), Core::RoundDoubleToInt(ctm.ty));
}

// Undoes the flip for contexts built here: at height 100, an offset of (0, 10) leaves ty at 90,
// which GetContextOffset reports as 90 and this as 10.
Core::C2DVector GetContextOffsetFromTopLeft(CGContext* context, int /*width*/, int height) {
  if (context == nullptr) return Core::C2DVector();
  CGAffineTransform const ctm = CGContextGetCTM(context);
  return Core::C2DVector(Core::RoundDoubleToInt(ctm.tx), Core::RoundDoubleToInt(height - ctm.ty));
}

// A clip can only shrink; to widen it again, bracket the call with SaveContextState and
// RestoreContextState.
void IntersectClipRegion(CGContext* context, Core::C2DRectangle const& r) {
  CGContextClipToRect(context, CGRectMake(r.x, r.y, r.width, r.height));
}

Core::C2DRectangle GetClipRect(CGContext* context) {
  if (context == nullptr) return Core::C2DRectangle();
  CGRect const box = CGContextGetClipBoundingBox(context);
  return Core::C2DRectangle(static_cast<int>(box.origin.x), static_cast<int>(box.origin.y),
                            static_cast<int>(box.size.width + 0.5), static_cast<int>(box.size.height + 0.5));
}

Core::C2DSize GetOffscreenSize(CGLayer* layer) {
  if (layer == nullptr) return Core::C2DSize();
  CGSize const size = CGLayerGetSize(layer);
  return Core::C2DSize(static_cast<int>(size.width + 0.5), static_cast<int>(size.height + 0.5));
}

CTFontRef CreateFont(IFontDescription const& description) {
  CFStringRef name = CFStringCreateWithCString(nullptr, description.GetFaceName(), kCFStringEncodingUTF8);
  if (name == nullptr) return nullptr;
  int height = description.GetHeight();
  if (height != 0 && description.GetHeightType() == IFontDescription::kCellHeight)
    height = GraphicsOSUtilsImpl::EmHeightFromCell(height);
  // Core Text takes a size of 0 as its default of 12 points.
  CTFontRef font = CTFontCreateWithName(name, height, nullptr);
  // Only a weight of exactly 700 asks for the bold trait; 600 or 900 keeps the face as named.
  bool const bold = description.GetWeight() == 700;
  if (font != nullptr && (description.IsItalic() || bold)) {
    CTFontSymbolicTraits traits = 0;
    if (description.IsItalic()) traits |= kCTFontItalicTrait;
    if (bold) traits |= kCTFontBoldTrait;
    // Size 0 keeps the font's size, and passing the traits as their own mask changes only those
    // requested. If the family has no such face the copy is null and the plain font is returned.
    if (CTFontRef copy = CTFontCreateCopyWithSymbolicTraits(font, 0, nullptr, traits, traits)) {
      CFRelease(font);
      font = copy;
    }
  }
  CFRelease(name);
  return font;
}

void GetFontDescription(CTFontRef font, IFontDescription& description) {
  // These defaults are set before the null test, so a null font still clears the name but leaves
  // height, weight and italic untouched.
  description.SetUnderlined(false);
  description.SetStrikedOut(false);
  description.SetQuality(IFontDescription::kQualityClearType);
  description.SetFaceName("");
  if (font == nullptr) return;
  if (CFStringRef family = CTFontCopyFamilyName(font)) {
    // The direct pointer may be null even for plain ASCII text, hence the copying fallback. One
    // byte per character plus the terminator is enough there, and a name that ASCII cannot express
    // stays empty.
    if (char const* text = CFStringGetCStringPtr(family, kCFStringEncodingASCII)) {
      description.SetFaceName(text);
    } else {
      std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(family)) + 1);
      if (CFStringGetCString(family, buffer.data(), static_cast<CFIndex>(buffer.size()),
                             kCFStringEncodingASCII))
        description.SetFaceName(buffer.data());
    }
    CFRelease(family);
  }
  description.SetHeight(static_cast<int>(CTFontGetSize(font) + 0.5), IFontDescription::kCharacterHeight);
  CTFontSymbolicTraits const traits = CTFontGetSymbolicTraits(font);
  description.SetItalic((traits & kCTFontItalicTrait) != 0);
  description.SetWeight((traits & kCTFontBoldTrait) != 0 ? 700 : 400);
}

double GetFontEmSize(CTFontRef font, CGContext*) {
  return font != nullptr ? CTFontGetSize(font) : 0.0;
}

}  // namespace Omber::Graphics::GraphicsOSUtils
