/*
 * Shows the text of an observable value and remeasures it only when needed. A change of text or
 * font marks the cached extent dirty; AutoSize, GetTextSize or Draw, whichever comes first, then
 * goes through Measure, which refills extent_ and clears the mark. Draw paints the background,
 * shortens the text through FitText when a fit method is set, and passes the cached extent along
 * only if the text is still whole. Measure and Draw each hold a memory charge while they lay text
 * out.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>
#include <Omber/Graphics/DrawTextUtils.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Graphics/TextDrawer.h>
#include <Omber/Graphics/TextLayoutCharge.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace Omber::Graphics {

namespace {

// The length of `text` without its last UTF-8 character.
std::size_t WithoutLastCharacter(std::string const& text) {
  std::size_t end = text.size();
  if (end == 0) return 0;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte: for the bytes 61 C3 A9, end
  // goes from 3 to 2 to 1, and only 61 is kept.
  --end;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

// `text` cut back to whole UTF-8 characters, should its end hold an
// incomplete one.
std::string WholeCharacters(std::string text) {
  std::size_t start = text.size();
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return text;
  unsigned char const lead = static_cast<unsigned char>(text[start - 1]);
  // The lead byte tells how many bytes its character needs. For 61 62 E2 82 the lead E2 asks for 3
  // bytes and only 2 are there, so the text is cut to 61 62.
  std::size_t const needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (text.size() - (start - 1) < needed) text.resize(start - 1);
  return text;
}

}  // namespace

CTextDrawer::CTextDrawer(Core::TIConstValue<char const*>& text, bool autoSize)
    : text_(text),
      font_(GetSystemFont().Clone()),
      autoWidth_(autoSize),
      autoHeight_(autoSize),
      textChangedCommand_(this, &CTextDrawer::OnTextChanged) {
  text_.GetValueChangedEvent().AddListener(textChangedCommand_);
  AutoSize();
}

CTextDrawer::~CTextDrawer() {
  // The text outlives the drawer, so a listener left behind would be called on a destroyed object.
  text_.GetValueChangedEvent().RemoveListener(textChangedCommand_);
  delete font_;
}

bool CTextDrawer::ContainsPoint(Core::C2DPoint const&) const {
  return true;
}

bool CTextDrawer::HandleOpacity(double opacity) {
  opacity_ = transparent_ ? opacity : 1.0;
  return transparent_;
}

bool CTextDrawer::IsTransparent() const {
  return transparent_;
}

void CTextDrawer::SetFont(IFont const& font) {
  delete font_;
  font_ = font.Clone();
  // Set before AutoSize, which would otherwise size the drawer from the old font's extent.
  textDirty_ = true;
  NotifyGraphicsChanged();
  AutoSize();
}

IFont const& CTextDrawer::GetFont() const {
  return *font_;
}

// The cached extent stays valid: it is measured without the format, which is applied to it when a
// size is worked out.
void CTextDrawer::SetFormat(CTextFormat const& format) {
  format_ = format;
  NotifyGraphicsChanged();
  AutoSize();
}

CTextFormat CTextDrawer::GetFormat() const {
  return format_;
}

void CTextDrawer::SetColor(Core::CColor const& color) {
  Change(color_, color);
}

Core::CColor CTextDrawer::GetColor() const {
  return color_;
}

void CTextDrawer::SetBgColor(Core::CColor const& color) {
  Change(bgColor_, color);
}

Core::CColor CTextDrawer::GetBgColor() const {
  return bgColor_;
}

void CTextDrawer::SetTransparent(bool transparent) {
  Change(transparent_, transparent);
}

void CTextDrawer::SetFitTextMethod(EFitTextMethod method) {
  Change(fitMethod_, method);
}

void CTextDrawer::SetAutoSize(bool both) {
  SetAutoSize(both, both);
}

void CTextDrawer::SetAutoSize(bool width, bool height) {
  if (width == autoWidth_ && height == autoHeight_) return;
  autoWidth_ = width;
  autoHeight_ = height;
  AutoSize();
}

void CTextDrawer::Measure(IDrawSurface const* surface) const {
  if (!textDirty_) return;
  char const* value = text_.GetValue();
  // Held until the function returns, so it covers the measuring call below. A null value is
  // charged as 0 bytes.
  CTextLayoutCharge const layout(value != nullptr ? std::strlen(value) : 0);
  if (!layout.IsTaken()) {
    // Not laid out: the text measures nothing, and is tried again when it changes.
    SayRefused(layout.GetBytes());
    extent_ = Geometry::Rectangle<double>();
    // Cleared on a refusal too, so that further size queries get the empty extent without asking
    // the account again.
    textDirty_ = false;
    return;
  }
  extent_ = DrawTextUtils::GetTextExtent(value, font_, surface);
  textDirty_ = false;
}

void CTextDrawer::SayRefused(long long bytes) const {
  // Draw and Measure can both be refused for one text; the exchange sets the flag and lets only
  // the first call log. OnTextChanged clears it.
  if (std::exchange(refusalSaid_, true)) return;
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                               "Text not shown: laying out its %lld bytes needs %lld bytes of memory, more "
                               "than is left of its skin's",
                               bytes / kLayoutBytesPerTextByte, bytes);
}

void CTextDrawer::AutoSize() {
  if (!autoWidth_ && !autoHeight_) return;
  Core::C2DSize const current = GetSize();
  Measure(nullptr);
  Core::C2DSize size =
      DrawTextUtils::TextExtentToFormattedSize(extent_.size, format_, autoWidth_ ? 0 : current.width);
  if (!autoHeight_) size.height = current.height;
  if (!autoWidth_) size.width = current.width;
  SetSize(size);
}

Core::C2DSize CTextDrawer::GetTextSize(int width, IDrawSurface const* surface) const {
  Measure(surface);
  return DrawTextUtils::TextExtentToFormattedSize(extent_.size, format_, width);
}

void CTextDrawer::OnTextChanged() {
  textDirty_ = true;
  refusalSaid_ = false;
  NotifyGraphicsChanged();
  AutoSize();
}

std::string CTextDrawer::FitText(IDrawSurface& surface, std::string const& text) const {
  auto measure = [&surface](std::string const& candidate) {
    return surface.font().GetTextSize(candidate.c_str(), kTextAsTypographicLine).x;
  };
  double const width = GetSize().width;
  // Rounded up here but to the nearest whole number in the loop: at width 50, a full text of 50.2
  // counts as 51 and is shortened, while a candidate of 50.4 counts as 50 and is accepted.
  double m = std::ceil(measure(text));
  std::string candidate = text;
  // Each step measures the text again: a long text stops at the paint's deadline.
  Core::CPaintDeadline deadline;
  while (m > width && !candidate.empty() && deadline.Sample()) {
    std::string next;
    if (fitMethod_ == kFitAbbreviate) {
      // The limit is one byte less than the last candidate, while the abbreviation is built from
      // the full text each time. A limit in bytes may split a character, so WholeCharacters trims
      // the end.
      int const length = static_cast<int>(candidate.size()) - 1;
      next = WholeCharacters(
          CoreUtilities::StdCharStringUtils::BuildAbbreviatedMultiWord(text.c_str(), length, nullptr, true)
              .GetChar());
      // An abbreviation that cannot shorten the text ends the search.
      if (next.size() >= candidate.size()) break;
    } else {
      next = candidate.substr(0, WithoutLastCharacter(candidate));
    }
    candidate = next;
    m = std::floor(measure(fitMethod_ == kFitEllipsis ? candidate + "..." : candidate) + 0.5);
  }
  // Text that was not shortened gets no ellipsis; text cut down to nothing still gives "..." with
  // kFitEllipsis.
  if (candidate == text) return text;
  return fitMethod_ == kFitEllipsis ? candidate + "..." : candidate;
}

void CTextDrawer::Draw(IDrawSurface& surface) const {
  surface.SaveState();
  Core::C2DRectangle const box(Core::C2DPoint(0, 0), GetSize());
  // Painted before the charge is taken, so a refused text still leaves its background.
  if (!transparent_) {
    DrawSurfaceLegacy::SetDrawColor(surface, bgColor_, opacity_);
    DrawSurfaceLegacy::PaintRectangle(surface, box);
  }
  DrawSurfaceLegacy::SetDrawColor(surface, color_, opacity_);
  surface.font().SetFont(font_);
  char const* value = text_.GetValue();
  std::string const full = value != nullptr ? value : "";
  // The layout's memory is charged for the paint's length: a text refused is not drawn.
  CTextLayoutCharge const layout(full.size());
  if (!layout.IsTaken()) {
    SayRefused(layout.GetBytes());
    surface.RestoreState();
    return;
  }
  std::string const shown = fitMethod_ != kFitNone ? FitText(surface, full) : full;
  Geometry::Rectangle<double> const* extent = nullptr;
  // The cached extent belongs to the full text, so a shortened one is drawn with a null extent.
  if (shown == full) {
    Measure(&surface);
    extent = &extent_;
  }
  DrawSurfaceLegacy::DrawFormattedText(surface, shown.c_str(), box, format_, extent);
  surface.RestoreState();
}

}  // namespace Omber::Graphics
