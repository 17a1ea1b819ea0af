#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/CharString.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/GraphicsOSUtils.h>
#include <Omber/Graphics/ImageLoader.h>
#include <Omber/Graphics/SVGLoader.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Omber::Graphics {

namespace {

constexpr double kByteToUnit = 1.0 / 255.0;

struct CRGBA {
  double r, g, b, a;
};

// Colour bytes as 0..1 components; the alpha carries the shape's opacity.
CRGBA ToRGBA(unsigned int color, double opacity) {
  return {(color & 0xFF) * kByteToUnit, ((color >> 8) & 0xFF) * kByteToUnit,
          ((color >> 16) & 0xFF) * kByteToUnit, ((color >> 24) & 0xFF) * (opacity * kByteToUnit)};
}

// Where a gradient lies in user space: the inverse of its stored transform
// (from the gradient's own space), the ends of a linear gradient and the
// circles of a radial one.
struct CGradientGeometry {
  float t[6] = {1, 0, 0, 1, 0, 0};
  // Linear: from (t4, t5) to (x1, y1).
  float x1 = 0.0f, y1 = 0.0f;
  // Radial: the focal point (inside the circle), the centre (t4, t5) and the
  // radius.
  double fx = 0.0, fy = 0.0, r = 0.0;
};

// The inverse is taken in double precision from the single-precision
// matrix. Only a singular matrix (or one whose inverse leaves the float
// range) falls back to the identity: a fixed threshold on the determinant
// would also catch gradients that simply span many pixels, since the stored
// matrix shrinks as the gradient grows.
void InvertGradientTransform(float const* m, float* t) {
  double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[2]) * m[1];
  float const identity[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identity, identity + 6, t);
  if (det == 0.0) return;
  double inv = 1.0 / det;
  double result[6] = {m[3] * inv,
                      -m[1] * inv,
                      -m[2] * inv,
                      m[0] * inv,
                      (static_cast<double>(m[2]) * m[5] - static_cast<double>(m[3]) * m[4]) * inv,
                      (static_cast<double>(m[1]) * m[4] - static_cast<double>(m[0]) * m[5]) * inv};
  for (double v : result) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return;
  }
  // Adding 0 turns negative zeros into zeros, which scripts then read as "0.000000".
  for (int i = 0; i < 6; ++i) t[i] = static_cast<float>(result[i] + 0.0);
}

CGradientGeometry ComputeGradientGeometry(NSVGGradient const& gradient, bool radial) {
  CGradientGeometry g;
  InvertGradientTransform(gradient.xform, g.t);
  float const* t = g.t;
  if (!radial) {
    g.x1 = t[2] + t[4];
    g.y1 = t[3] + t[5];
    return g;
  }
  // The focal point is kept in the gradient's own space, so the whole
  // transform (translation included) places it.
  float fx = t[0] * gradient.fx + t[2] * gradient.fy + t[4];
  float fy = t[1] * gradient.fx + t[3] * gradient.fy + t[5];
  double cx = t[4], cy = t[5];
  double r = std::sqrt(static_cast<double>(t[2]) * t[2] + static_cast<double>(t[3]) * t[3]);
  g.fx = fx;
  g.fy = fy;
  g.r = r;
  double dx = g.fx - cx, dy = g.fy - cy;
  // A focal point outside the circle moves inside it along the same ray.
  if (r > 0.0 && dx * dx + dy * dy > r * r) {
    double x, y;
    if (dx * dx >= dy * dy) {
      double k = dy / dx;
      x = std::sqrt(0.999 * r * r / (k * k + 1.0));
      if (g.fx < cx) x = -x;
      y = k * x;
    } else {
      double k = dx / dy;
      y = std::sqrt(0.999 * r * r / (k * k + 1.0));
      if (g.fy < cy) y = -y;
      x = k * y;
    }
    g.fx = cx + x;
    g.fy = cy + y;
  }
  return g;
}

bool IsGradient(NSVGPaint const& paint) {
  return (paint.type == kNSVGPaintLinearGradient || paint.type == kNSVGPaintRadialGradient) && paint.gradient;
}

// The one walk over a parsed image that both the surface renderer and the
// script writer follow, so that they draw the same shapes the same way.
class IShapeSink {
 public:
  virtual void BeginShape(NSVGShape const& shape) = 0;
  virtual void NewSubPath() = 0;
  virtual void MoveTo(float x, float y) = 0;
  virtual void CurveTo(float const* p) = 0;
  virtual void Close() = 0;
  virtual void Fill(NSVGShape const& shape) = 0;
  virtual void Stroke(NSVGShape const& shape) = 0;
  virtual void EndShape() = 0;

 protected:
  ~IShapeSink() = default;
};

void WalkShapes(NSVGImage const& image, IShapeSink& sink, Core::CPaintDeadline* deadline = nullptr) {
  for (NSVGShape const& shape : image.shapes) {
    if (!(shape.flags & kNSVGFlagsVisible)) continue;
    if (shape.fill.type == kNSVGPaintNone && shape.stroke.type == kNSVGPaintNone) continue;
    if (deadline != nullptr && !deadline->Sample()) return;
    sink.BeginShape(shape);
    for (NSVGPath const& path : shape.paths) {
      sink.NewSubPath();
      int count = path.GetPointCount();
      float const* p = path.pts.data();
      if (count >= 2) {
        // Three points per cubic after the start point; a trailing partial
        // segment is left out. Each segment counts as a shape does, so that
        // one shape of many segments stops at the deadline too, undrawn.
        for (int i = 0; i < count - 1; i += 3) {
          if (i == 0) sink.MoveTo(p[0], p[1]);
          if (2 * i + 7 >= static_cast<int>(path.pts.size())) break;
          if (deadline != nullptr && !deadline->Sample()) {
            sink.EndShape();
            return;
          }
          sink.CurveTo(p + 2 * i + 2);
        }
      }
      if (path.closed) sink.Close();
    }
    if (shape.fill.type != kNSVGPaintNone) sink.Fill(shape);
    if (shape.stroke.type != kNSVGPaintNone) sink.Stroke(shape);
    sink.EndShape();
  }
}

class CSurfaceSink final : public IShapeSink {
 public:
  explicit CSurfaceSink(IDrawSurface& surface) : surface_(surface) {}

  void BeginShape(NSVGShape const& shape) override {
    if (shape.fillRule == kNSVGFillRuleEvenOdd)
      surface_.settings().SetFillRule(kFillRuleEvenOdd);
    else if (shape.fillRule == kNSVGFillRuleNonZero)
      surface_.settings().SetFillRule(kFillRuleWinding);
    surface_.path().Clear();
  }
  void NewSubPath() override { surface_.path().NewSubPath(); }
  void MoveTo(float x, float y) override { surface_.path().MoveTo(x, y); }
  void CurveTo(float const* p) override { surface_.path().CurveTo(p[0], p[1], p[2], p[3], p[4], p[5]); }
  void Close() override { surface_.path().Close(); }
  void Fill(NSVGShape const& shape) override {
    IDrawPattern* pattern = SVGLoader::SetNSVGSource(surface_, shape.fill, shape.opacity);
    surface_.FillPath();
    delete pattern;
  }
  void Stroke(NSVGShape const& shape) override {
    surface_.settings().SetLineWidth(shape.strokeWidth);
    IDrawPattern* pattern = SVGLoader::SetNSVGSource(surface_, shape.stroke, shape.opacity);
    surface_.StrokePath();
    delete pattern;
  }
  void EndShape() override { surface_.path().Clear(); }

 private:
  IDrawSurface& surface_;
};

// Numbers in fixed notation with six decimals, in the C locale whatever the
// process's locale is; floats keep their single-precision value.
template <class T>
void AppendNumber(Core::CCharString& text, T value) {
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value, std::chars_format::fixed, 6);
  if (error != std::errc()) end = buffer;
  *end = 0;
  text.Append(buffer);
}

class CScriptSink final : public IShapeSink {
 public:
  explicit CScriptSink(Core::CCharString& text) : text_(text) {}

  void BeginShape(NSVGShape const&) override {}
  void NewSubPath() override { text_.Append("ctx.path.NewSubPath();\n"); }
  void MoveTo(float x, float y) override {
    text_.Append("ctx.path.MoveTo(");
    List({x, y});
    text_.Append(");\n");
  }
  void CurveTo(float const* p) override {
    text_.Append("ctx.path.CurveTo(");
    List({p[0], p[1], p[2], p[3], p[4], p[5]});
    text_.Append(");\n");
  }
  void Close() override { text_.Append("ctx.path.Close();\n"); }
  void Fill(NSVGShape const& shape) override {
    Source(shape.fill, shape.opacity);
    text_.Append("ctx.FillPath();\n");
  }
  void Stroke(NSVGShape const& shape) override {
    text_.Append("ctx.settings.lineWidth=");
    AppendNumber(text_, shape.strokeWidth);
    text_.Append(";\n");
    Source(shape.stroke, shape.opacity);
    text_.Append("ctx.StrokePath();\n");
  }
  void EndShape() override { text_.Append("ctx.path.Clear();\n"); }

 private:
  template <class T>
  void List(std::initializer_list<T> values) {
    bool first = true;
    for (T v : values) {
      if (!first) text_.Append(",");
      AppendNumber(text_, v);
      first = false;
    }
  }

  void Source(NSVGPaint const& paint, double opacity) {
    if (paint.type == kNSVGPaintColor) {
      CRGBA c = ToRGBA(paint.color, opacity);
      text_.Append("ctx.source.SetRGBA(");
      List({c.r, c.g, c.b, c.a});
      text_.Append(");\n");
      return;
    }
    if (!IsGradient(paint)) return;
    bool radial = paint.type == kNSVGPaintRadialGradient;
    CGradientGeometry g = ComputeGradientGeometry(*paint.gradient, radial);
    text_.Append("{\n");
    if (radial) {
      text_.Append("  auto@ pattern=ctx.patterns.NewRadialGradient(");
      List({g.fx, g.fy});
      text_.Append(",0,");
      List({g.t[4], g.t[5]});
      text_.Append(",");
      AppendNumber(text_, g.r);
    } else {
      text_.Append("  auto@ pattern=ctx.patterns.NewLinearGradient(");
      List({g.t[4], g.t[5], g.x1, g.y1});
    }
    text_.Append(");\n");
    for (NSVGGradientStop const& stop : paint.gradient->stops) {
      CRGBA c = ToRGBA(stop.color, opacity);
      text_.Append("  pattern.AddColorStopRGBA(");
      AppendNumber(text_, stop.offset);
      text_.Append(",");
      List({c.r, c.g, c.b, c.a});
      text_.Append(");\n");
    }
    switch (paint.gradient->spread) {
      case kNSVGSpreadPad:
        text_.Append("  pattern.SetExtend(Om::Graphics::kExtendPad);\n");
        break;
      case kNSVGSpreadReflect:
        text_.Append("  pattern.SetExtend(Om::Graphics::kExtendReflect);\n");
        break;
      case kNSVGSpreadRepeat:
        text_.Append("  pattern.SetExtend(Om::Graphics::kExtendRepeat);\n");
        break;
      default:
        break;
    }
    text_.Append("  pattern.SelectAsSource();\n}\n");
  }

  Core::CCharString& text_;
};

// Appends the script of a parsed image: its size, then the shapes.
void RenderNSVGToScript(NSVGImage const& image, Core::CCharString& text) {
  text.Append("double svg_width=");
  AppendNumber(text, image.width);
  text.Append(";\ndouble svg_height=");
  AppendNumber(text, image.height);
  text.Append(";\nctx.path.Clear();\n");
  CScriptSink sink(text);
  WalkShapes(image, sink);
}

// The whole file as text, or false when it cannot be read.
bool ReadFile(char const* path, Core::CCharString& text) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  text.Empty();
  char buffer[65536];
  bool ok = true;
  while (true) {
    size_t n = std::fread(buffer, 1, sizeof(buffer), file);
    if (n > 0) text.AppendN(buffer, static_cast<int>(n));
    if (n < sizeof(buffer)) {
      ok = !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  return ok;
}

std::unique_ptr<NSVGImage> ParseFile(char const* path) {
  if (!path) return nullptr;
  Core::CCharString text;
  if (!ReadFile(path, text)) return nullptr;
  return SVGParser::Parse(text.GetChar());
}

}  // namespace

CNanoSVGImage::CNanoSVGImage(std::unique_ptr<NSVGImage> image) : image_(std::move(image)) {}

CNanoSVGImage::~CNanoSVGImage() = default;

double CNanoSVGImage::GetWidth() const {
  return image_ ? image_->width : 0.0;
}

double CNanoSVGImage::GetHeight() const {
  return image_ ? image_->height : 0.0;
}

void CNanoSVGImage::Render(IDrawSurface& surface, Core::CPaintDeadline* deadline) const {
  if (image_) SVGLoader::RenderNSVG(image_.get(), surface, deadline);
}

namespace SVGLoader {

IConstSVGImage* LoadSVGImageFromFile(char const* path) {
  std::unique_ptr<NSVGImage> image = ParseFile(path);
  return image ? new CNanoSVGImage(std::move(image)) : nullptr;
}

IConstSVGImage* LoadSVGImageFromString(char const* text) {
  // The parser reads the text without writing into it; no copy is needed.
  std::unique_ptr<NSVGImage> image = SVGParser::Parse(text);
  return image ? new CNanoSVGImage(std::move(image)) : nullptr;
}

CGContext* LoadImageFile(char const* path, double scale, bool* transparent) {
  if (transparent) *transparent = true;
  std::unique_ptr<NSVGImage> image = ParseFile(path);
  if (!image) return nullptr;
  double width = image->width * scale;
  double height = image->height * scale;
  // Checked before rounding, so that no size past the limits (or not a
  // number) reaches the integer conversion.
  double const maxSide = ImageLoader::kMaxImageSide;
  if (!(width < maxSide + 0.5) || !(height < maxSide + 0.5)) return nullptr;
  int w = Core::RoundDoubleToInt(width);
  int h = Core::RoundDoubleToInt(height);
  if (w <= 0 || h <= 0) return nullptr;
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4 > ImageLoader::kMaxImagePixelBytes)
    return nullptr;
  CBitmapAdapter bitmap(GraphicsOSUtils::BuildDIBBitmap(Core::C2DSize(w, h), 32));
  std::unique_ptr<IDrawSurface> surface(bitmap.BuildSurface(nullptr));
  if (!surface) return nullptr;
  surface->transform().Scale(w / static_cast<double>(image->width), h / static_cast<double>(image->height));
  RenderNSVG(image.get(), *surface);
  surface.reset();
  return bitmap.Detach();
}

void RenderNSVG(NSVGImage const* image, IDrawSurface& surface, Core::CPaintDeadline* deadline) {
  if (!image) return;
  CSurfaceSink sink(surface);
  WalkShapes(*image, sink, deadline);
}

IDrawPattern* SetNSVGSource(IDrawSurface& surface, NSVGPaint const& paint, double opacity) {
  if (paint.type == kNSVGPaintColor) {
    CRGBA c = ToRGBA(paint.color, opacity);
    surface.source().SetRGBA(c.r, c.g, c.b, c.a);
    return nullptr;
  }
  if (!IsGradient(paint)) return nullptr;
  bool radial = paint.type == kNSVGPaintRadialGradient;
  CGradientGeometry g = ComputeGradientGeometry(*paint.gradient, radial);
  IGradientDrawPattern* pattern =
      radial ? surface.patterns().NewRadialGradient(g.fx, g.fy, 0.0, g.t[4], g.t[5], g.r)
             : surface.patterns().NewLinearGradient(g.t[4], g.t[5], g.x1, g.y1);
  // A surface that cannot make the gradient leaves its source as it was.
  if (!pattern) return nullptr;
  for (NSVGGradientStop const& stop : paint.gradient->stops) {
    CRGBA c = ToRGBA(stop.color, opacity);
    pattern->AddColorStopRGBA(stop.offset, c.r, c.g, c.b, c.a);
  }
  switch (paint.gradient->spread) {
    case kNSVGSpreadPad:
      pattern->SetExtend(kExtendPad);
      break;
    case kNSVGSpreadReflect:
      pattern->SetExtend(kExtendReflect);
      break;
    case kNSVGSpreadRepeat:
      pattern->SetExtend(kExtendRepeat);
      break;
    default:
      break;
  }
  pattern->SelectAsSource();
  return pattern;
}

char* ConvertSVGToRenderScript(char const* path) {
  std::unique_ptr<NSVGImage> image = ParseFile(path);
  if (!image) return nullptr;
  Core::CCharString text;
  RenderNSVGToScript(*image, text);
  return text.Detach();
}

}  // namespace SVGLoader

}  // namespace Omber::Graphics
