/*
 * Draws SVG pictures and answers hit and transparency questions about them. Painting renders the
 * vectors directly, while the questions read a bitmap copy that _UpdateCache renders when needed.
 * CSVGSourceGraphics sits on top: setters only mark its document dirty, and the next draw or query
 * builds the text, parses it and hands the picture to the inner drawable. The const methods
 * therefore change mutable state, and they must refresh it before they use it.
 */
#include <Omber/Core/2DGeometry.h>
#include <Omber/CoreUtilities/TextEncode.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/ImageHitTest.h>
#include <Omber/Graphics/SVGGraphics.h>
#include <Omber/Graphics/SVGLoader.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace Omber::Graphics {

namespace {

// Scales the surface from the picture's own size to `size` (when the
// picture has one) and renders the picture. A paint draws it within the
// paint's deadline; the bitmap copy is drawn whole.
void RenderScaled(IConstSVGImage const& picture, IDrawSurface& surface, Core::C2DSize const& size,
                  bool paint) {
  // The sides scale independently: a 24 x 24 picture in a 48 x 12 drawable is scaled by 2 and 0.5.
  // A picture without a positive size is rendered unscaled, which also avoids dividing by zero.
  double width = picture.GetWidth(), height = picture.GetHeight();
  if (width > 0.0 && height > 0.0) surface.transform().Scale(size.width / width, size.height / height);
  if (!paint) {
    picture.Render(surface, nullptr);
    return;
  }
  Core::CPaintDeadline deadline;
  picture.Render(surface, &deadline);
}

// Adds in 64 bits and limits the result, so INT_MAX plus 10 stays INT_MAX instead of overflowing.
int ClampedSum(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void AppendFixed(Core::CCharString& text, double value) {
  Core::CCharString number;
  number.PrintF("%f", value);
  text.Append(number);
}

}  // namespace

// ---- CSVGGraphics ---------------------------------------------------------------

CSVGGraphics::CSVGGraphics() : cache_(Core::C2DSize(0, 0), IBitmap::k32Bits) {}

// Defined here because the header only forward-declares IConstSVGImage, and deleting the picture
// needs the complete type.
CSVGGraphics::~CSVGGraphics() = default;

void CSVGGraphics::Draw(IDrawSurface& surface) const {
  if (picture_) RenderScaled(*picture_, surface, GetSize(), true);
}

bool CSVGGraphics::ContainsPoint(Core::C2DPoint const& point) const {
  _UpdateCache();
  // The bounds come from the copy itself, as its width is also the row length in the index below.
  Core::C2DSize size = cache_.GetSize();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return false;
  auto const* pixels = static_cast<std::uint32_t const*>(cache_.GetBits());
  if (!pixels) return false;
  std::uint32_t pixel = pixels[static_cast<std::size_t>(point.y) * size.width + point.x];
  return ImageHitTest::IsBrighterThan((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF,
                                      ImageHitTest::kDefaultThreshold);
}

bool CSVGGraphics::HandleOpacity(double) {
  return false;
}

bool CSVGGraphics::IsTransparent() const {
  _UpdateCache();
  return transparent_;
}

void CSVGGraphics::SetSVGImage(IConstSVGImage* picture) {
  picture_.reset(picture);
  // Marked before the notification, so a listener that asks at once gets a redrawn copy.
  cacheDirty_ = true;
  NotifyGraphicsChanged();
}

void CSVGGraphics::AutoSize() {
  if (!picture_) {
    SetSize(Core::C2DSize(0, 0));
    return;
  }
  SetSize(Core::C2DSize(Core::RoundDoubleToInt(picture_->GetWidth()),
                        Core::RoundDoubleToInt(picture_->GetHeight())));
}

void CSVGGraphics::_UpdateCache() const {
  Core::C2DSize size = GetSize();
  // A changed size is found by comparison, so resizing needs no flag. A new drawable of size 0 x 0
  // returns here and keeps its initial answer, transparent.
  if (!cacheDirty_ && cache_.GetSize() == size) return;
  cache_.SetSize(size);
  cache_.Erase();
  std::unique_ptr<IDrawSurface> surface(cache_.BuildSurface(nullptr));
  // Without a surface the copy stays erased and the flags keep their values.
  if (!surface) return;
  if (picture_) RenderScaled(*picture_, *surface, size, false);
  cacheDirty_ = false;
  // Ends drawing on the copy before its pixels are read.
  surface.reset();
  // Stays true when the copy has no pixel memory.
  transparent_ = true;
  auto const* pixels = static_cast<std::uint32_t const*>(cache_.GetBits());
  if (pixels) {
    Core::C2DSize cacheSize = cache_.GetSize();
    std::size_t count = static_cast<std::size_t>(cacheSize.width) * cacheSize.height;
    // Alpha is the top byte, so one comparison tests it: 0xFEFFFFFF counts as transparent,
    // 0xFF000000 does not.
    transparent_ = std::any_of(pixels, pixels + count, [](std::uint32_t p) { return p < 0xFF000000u; });
  }
}

// ---- CSVGSourceGraphics ---------------------------------------------------------

CSVGSourceGraphics::CSVGSourceGraphics() = default;

CSVGSourceGraphics::~CSVGSourceGraphics() = default;

// Keeps a zero scale out of the division in BuildDocument.
double CSVGSourceGraphics::EffectiveScale() const {
  return scaleFactor_ > 0.0 ? scaleFactor_ : 1.0;
}

void CSVGSourceGraphics::SetSize(Core::C2DSize const& size) {
  if (size == GetSize()) return;
  // The document carries the size, so a new size needs a new document.
  documentDirty_ = true;
  // Width 100 with a margin of 2.6 gives 100 - 5 = 95, as the doubled margin 5.2 is rounded before
  // it is subtracted.
  Core::C2DSize inner(std::max(ClampedSum(size.width, -Core::RoundDoubleToInt(2.0 * xMargin_)), 0),
                      std::max(ClampedSum(size.height, -Core::RoundDoubleToInt(2.0 * yMargin_)), 0));
  inner_.SetSize(inner);  // notifies only a change
  C2DGraphicsBase::SetSize(size);
  NotifyGraphicsChanged();
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface) const {
  _UpdateImage(true);
  // Translating before RenderScaled scales keeps the margins in the surface's units, not magnified
  // with the picture. The picture is drawn directly, so the inner drawable's Draw is not involved.
  surface.transform().Translate(xMargin_, yMargin_);
  if (IConstSVGImage const* picture = inner_.GetSVGImage())
    RenderScaled(*picture, surface, inner_.GetSize(), true);
}

bool CSVGSourceGraphics::ContainsPoint(Core::C2DPoint const& point) const {
  _UpdateImage(true);
  return inner_.ContainsPoint(point);
}

bool CSVGSourceGraphics::HandleOpacity(double) {
  _UpdateImage(true);
  return false;
}

bool CSVGSourceGraphics::IsTransparent() const {
  _UpdateImage(true);
  return inner_.IsTransparent();
}

void CSVGSourceGraphics::SetSVGContent(char const* content,
                                       Containers::IConstNamedAttributes const& attributes) {
  content_ = content;
  attributes_ = attributes;
  documentDirty_ = true;
  NotifyGraphicsChanged();
}

void CSVGSourceGraphics::SetSetting(double& field, double value) {
  // NaN never equals itself, so without the first test it would be stored and would mark the
  // document dirty on each call.
  if (std::isnan(value) || value == field) return;
  field = value;
  documentDirty_ = true;
  NotifyGraphicsChanged();
}

void CSVGSourceGraphics::SetScaleFactor(double scaleFactor) {
  SetSetting(scaleFactor_, scaleFactor);
}

void CSVGSourceGraphics::SetXMargin(double margin) {
  SetSetting(xMargin_, margin);
}

void CSVGSourceGraphics::SetYMargin(double margin) {
  SetSetting(yMargin_, margin);
}

void CSVGSourceGraphics::AutoSize() {
  // Built without the size, so the picture reports its natural size rather than one derived from
  // the present drawable.
  _UpdateImage(false);
  inner_.AutoSize();
  double s = EffectiveScale();
  Core::C2DSize inner = inner_.GetSize();
  // A natural size of 40 x 20 at scale 2 with margins of 5 gives 90 x 50. If that differs from the
  // current size, SetSize marks the document dirty again and the next use parses it with the new
  // size.
  SetSize(Core::C2DSize(
      ClampedSum(Core::RoundDoubleToInt(inner.width * s), Core::RoundDoubleToInt(2.0 * xMargin_)),
      ClampedSum(Core::RoundDoubleToInt(inner.height * s), Core::RoundDoubleToInt(2.0 * yMargin_))));
}

// `withSize` matters only when the document is dirty; otherwise the last parsed picture stays,
// however it was built.
void CSVGSourceGraphics::_UpdateImage(bool withSize) const {
  if (!documentDirty_) return;
  inner_.SetSVGImage(SVGLoader::LoadSVGImageFromString(BuildDocument(withSize).GetChar()));
  // Cleared whatever the loader returned, so markup that gives no picture is not parsed again on
  // every paint.
  documentDirty_ = false;
}

Core::CCharString CSVGSourceGraphics::BuildDocument(bool withSize) const {
  Core::CCharString document("<svg");
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(attributes_.BuildNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> values(attributes_.BuildValuesIterator());
  // Names and values advance in step, and the loop ends with the shorter sequence.
  for (names->First(), values->First(); !names->IsNull() && !values->IsNull();
       names->Next(), values->Next()) {
    std::unique_ptr<char[]> encoded(CoreUtilities::TextEncode::XmlEncode(values->Item()));
    document.Append(" ");
    document.Append(names->Item());
    document.Append("=\"");
    document.Append(encoded ? encoded.get() : "");
    document.Append("\"");
  }
  if (withSize) {
    Core::C2DSize size = GetSize();
    // Converts pixels to document units: width 220, margin 10 and scale 2 give 110 - 10 = 100. The
    // inner drawable is 200 wide, so RenderScaled magnifies the picture by 2, which is how the
    // scale factor takes effect.
    double inverse = 1.0 / EffectiveScale();
    double width = size.width * inverse - 2.0 * xMargin_ * inverse;
    double height = size.height * inverse - 2.0 * yMargin_ * inverse;
    document.Append(" width=\"");
    AppendFixed(document, width);
    document.Append("\" height=\"");
    AppendFixed(document, height);
    document.Append("\"");
    char const* viewBox = attributes_.GetAttribute("viewBox");
    // Without a viewBox of its own, the markup gets one equal to the size, so one of its units is
    // one document unit.
    if (!viewBox || !*viewBox) {
      document.Append(" viewBox=\"0 0 ");
      AppendFixed(document, width);
      document.Append(" ");
      AppendFixed(document, height);
      document.Append("\"");
    }
  }
  document.Append(">\n");
  // Appended unencoded, since it is markup and not text.
  document.Append(content_);
  document.Append("</svg>\n");
  return document;
}

}  // namespace Omber::Graphics
