#pragma once
// Thin utilities over Core Graphics and Core Text: bitmap contexts of a size
// and depth, their size, depth and pixel memory, image and layer sizes,
// context state and clipping, the ImageIO decoder, and the conversion
// between Core Text fonts and font descriptions.
//
// Every function accepts null and then does nothing or answers the empty
// value. Thread safety: stateless (the one-time symbol lookup of
// GetBitmapBits is guarded); any thread.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Graphics/FontDescription.h>

#include <Platform/CoreGraphics/CGContext.h>

typedef const struct __CTFont* CTFontRef;

namespace Omber::Graphics::GraphicsOSUtils {

// A new, zeroed, flipped bitmap context (origin top-left, text matrix
// (1, 0, 0, -1, 0, 0)) in the layout of `bitDepth` (1, 8, 16, 24 or 32); null
// for an empty size, another depth, or when Core Graphics fails.
CGContext* BuildDIBBitmap(Core::C2DSize const& size, int bitDepth);
// The ImageIO decoder: image 0 of the file drawn into a new flipped 32-bit
// premultiplied context. The flag is set to false (ImageIO reports no
// transparency); null on any failure.
CGContext* LoadImageFile(char const* path, bool* hasTransparency);

Core::C2DSize GetBitmapSize(CGContext* context);
int GetBitmapBitDepth(CGContext* context);
// The pixel memory; null for a context that is not a bitmap context.
void* GetBitmapBits(CGContext* context);
// The context itself when it has pixel memory, else null.
CGContext* GetBitmap(CGContext* context);
// An image over the context's pixels; on success the caller's reference to
// the context is released (the image keeps it alive).
CGImage* ConvertBitmapToImage(CGContext* context);
Core::C2DSize GetImageSize(CGImage* image);
int GetImageBitDepth(CGImage* image);

void DeleteImage(CGImage* image);
void DeleteContext(CGContext* context);
void ReleaseFont(CTFontRef font);

void SaveContextState(CGContext* context);
void RestoreContextState(CGContext* context);
void OffsetContextTransform(CGContext* context, int dx, int dy);
// The transform's translation, each rounded half away from zero.
Core::C2DVector GetContextOffset(CGContext* context);
// As GetContextOffset, with y replaced by height - ty.
Core::C2DVector GetContextOffsetFromTopLeft(CGContext* context, int width, int height);
void IntersectClipRegion(CGContext* context, Core::C2DRectangle const& rectangle);
// The clip's bounding box: origin truncated, width and height rounded.
Core::C2DRectangle GetClipRect(CGContext* context);
// The layer's size, each side rounded.
Core::C2DSize GetOffscreenSize(CGLayer* layer);

// A Core Text font for the description (a cell height h asks for
// ceil(0.75 h) points), with the italic and bold traits it asks for; owned
// by the caller; null when the face name is not valid UTF-8 or Core Text
// fails.
CTFontRef CreateFont(IFontDescription const& description);
// Fills the description from the font: family name, size rounded as a
// character height, italic and bold (700, else 400); quality 2, no underline
// or strike-out.
void GetFontDescription(CTFontRef font, IFontDescription& description);
// The font's size in points; 0 for a null font. The context is not used.
double GetFontEmSize(CTFontRef font, CGContext* context);

}  // namespace Omber::Graphics::GraphicsOSUtils

namespace Omber::Graphics::GraphicsOSUtilsImpl {
// ceil(cellHeight x 0.75): the character height of a cell height.
int EmHeightFromCell(int cellHeight);
}  // namespace Omber::Graphics::GraphicsOSUtilsImpl
