#pragma once
// The drawable that shows one line of text taken from an observable text
// value: labels, value displays and button captions. It owns a copy of its
// font, a format (alignment and rotation), text and background colours, an
// opacity and a method that shortens text that does not fit (cut, "..." or
// abbreviation), and may size itself to its text. It caches the extent of
// its full text and measures again only when the text or the font changes.
//
// Shortening works on whole UTF-8 characters and stops as soon as a step
// does not make the text shorter, or at the paint's deadline.
//
// Laying the text out, to measure or draw it, is charged to the calling
// thread's memory account first (CTextLayoutCharge, as a script's text is):
// a text whose layout the account refuses measures nothing and is not drawn,
// said once on the diagnostic log, and the refusal fails the work (a skin's
// load) that the account belongs to.
//
// Thread safety: the owning (main) thread; measurements without a surface
// take the measuring lock.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Value.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/Geometry.h>
#include <Omber/Graphics/TextFormat.h>

#include <string>

namespace Omber::Graphics {

class IFont;

class CTextDrawer : public C2DGraphicsBase {
 public:
  enum EFitTextMethod { kFitNone = 0, kFitTruncate = 1, kFitEllipsis = 2, kFitAbbreviate = 3 };

  // `text` must outlive the drawer. The font is a copy of the system font.
  CTextDrawer(Core::TIConstValue<char const*>& text, bool autoSize);
  ~CTextDrawer() override;

  void Draw(IDrawSurface& surface) const override;
  // Always true: the whole rectangle hits.
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  // A transparent drawer fades itself (true); an opaque one keeps opacity 1
  // and is faded by the caller (false).
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;

  void SetFont(IFont const& font);
  IFont const& GetFont() const;
  void SetFormat(CTextFormat const& format);
  CTextFormat GetFormat() const;
  // Each notifies the whole rectangle when the value changes.
  void SetColor(Core::CColor const& color);
  Core::CColor GetColor() const;
  void SetBgColor(Core::CColor const& color);
  Core::CColor GetBgColor() const;
  void SetTransparent(bool transparent);
  void SetFitTextMethod(EFitTextMethod method);
  void SetAutoSize(bool both);
  void SetAutoSize(bool width, bool height);
  // Sizes the drawer to its text on the axes with automatic size.
  void AutoSize();
  // The formatted size of the full text, measured on `surface` (null: the
  // measuring surface) when the text changed. `width` has no effect.
  Core::C2DSize GetTextSize(int width, IDrawSurface const* surface) const;

 private:
  void OnTextChanged();
  // Stores a value that changed and invalidates the whole drawer.
  template <class T>
  void Change(T& field, T const& value) {
    if (field == value) return;
    field = value;
    NotifyGraphicsChanged();
  }
  // Re-measures the cached extent when the text is dirty.
  void Measure(IDrawSurface const* surface) const;
  // The text shortened to the drawer's width as the surface measures it.
  std::string FitText(IDrawSurface& surface, std::string const& text) const;

  Core::TIConstValue<char const*>& text_;
  IFont* font_;
  CTextFormat format_;
  Core::CColor color_;
  Core::CColor bgColor_;
  bool transparent_ = false;
  bool autoWidth_;
  bool autoHeight_;
  EFitTextMethod fitMethod_ = kFitNone;
  Core::TCommand<CTextDrawer> textChangedCommand_;
  double opacity_ = 1.0;
  mutable Geometry::Rectangle<double> extent_;
  mutable bool textDirty_ = true;
  // Whether a refused layout of the current text was said.
  mutable bool refusalSaid_ = false;
  // Says once for each text that its layout was refused (`bytes` of memory).
  void SayRefused(long long bytes) const;
};

}  // namespace Omber::Graphics
