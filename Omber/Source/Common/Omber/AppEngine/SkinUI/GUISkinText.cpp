// The element handler's fonts and text: the font attributes every element
// may carry (inherited by everything inside it), the text drawer of light
// widgets, and the elements "LOAD_FONT" and "TEXT".
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/DataModel/GUIWidgets/StringViewers.h>
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/Graphics/TextDrawer.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;

namespace {

bool Equals(IConstNamedAttributes const& attributes, char const* name, char const* value) {
  return Utils::GetAttributeEquals(attributes, name, value);
}

// The integer a size text starts with (after an optional sign); false when it
// starts with none.
bool ReadLeadingInteger(char const* text, int& value) {
  // The sign is part of the number, since strtol starts at the text and not at the digits: "+3"
  // gives 3, "-3" gives -3 and "120%" gives 120. "big", a lone sign or a leading blank gives false
  // and leaves value alone.
  if (text == nullptr) return false;
  char const* digits = text;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  value = static_cast<int>(std::strtol(text, nullptr, 10));
  return true;
}

// The natural size of a text drawer in skin units.
Core::C2DSize NaturalSize(Core::C2DSize const& pixels, double scale) {
  // Keeps the division below away from a scale factor of zero. Otherwise 30 pixels at scale 1.5
  // give 20 units.
  if (scale <= 0.0) return Core::C2DSize(0, 0);
  return Core::C2DSize(Core::RoundDoubleToInt(pixels.width / scale),
                       Core::RoundDoubleToInt(pixels.height / scale));
}

}  // namespace

// Changes the inherited font in place. An attribute that is missing, or holds none of the values
// tested here, leaves its setting as it was, and that is how an element takes over the font around
// it.
void CSkinUIElementsHandler::SetupFont(FontSpec& spec, IConstNamedAttributes const& attributes) {
  Graphics::IFontDescription& description = spec.font.description();
  if (char const* face = attributes.GetAttribute("font_face")) description.SetFaceName(face);
  const int previousMode = spec.sizeMode;
  // The attribute can only switch to mode 1; any other value keeps the inherited mode.
  const int mode = Equals(attributes, "font_size_mode", "character") ? 1 : previousMode;

  char const* text = attributes.GetAttribute("font_size");
  int size = 0;
  // "font_size" wins, and "font_height" is read only when the first is missing or does not start
  // with a number. Afterwards text points at the one that supplied the number, because the signs
  // looked for below must come from the same text; null means the height stays.
  if (!ReadLeadingInteger(text, size)) {
    text = attributes.GetAttribute("font_height");
    if (!ReadLeadingInteger(text, size)) text = nullptr;
  }
  if (text != nullptr) {
    // The scale factor holds the element's scaling.
    const double scaled = size * _GetScaleFactor();
    const int current = description.GetHeight();
    const bool percent = std::strchr(text, '%') != nullptr;
    const bool increment = std::strchr(text, '+') != nullptr || std::strchr(text, '-') != nullptr;
    // With a current height of 20 and scale 1.5, "12" gives 18, "150%" gives 30, "+4" gives 26,
    // and "-20" would give -10 and is held at 0. A percentage is not scaled, because it is taken
    // from the current height, and its integer division drops the fraction.
    int height = percent ? current * size / 100 : Core::RoundDoubleToInt(scaled);
    if (increment) height = std::max(0, current + Core::RoundDoubleToInt(scaled));
    // A relative size builds on a height that was set in the other mode, so the two do not fit
    // together. It is only a warning, and the height is still applied; a plain size does not
    // depend on the current height and passes silently.
    if (mode != previousMode && (increment || percent)) {
      char const* tag = parser_.GetCurrentTag();
      Log(Core::IMessageLog::kWarning, (std::string(tag != nullptr ? tag : "") + " font_size=" + text +
                                        ": mixing font size modes may result in unexpected font size")
                                           .c_str());
    }
    description.SetHeight(height, static_cast<Graphics::IFontDescription::EHeightType>(mode));
  }
  // Stored even when no size was given. The description then keeps its old height type until an
  // element further in sets a size, which uses this mode.
  spec.sizeMode = mode;

  // Each style has a value that turns it on and one that turns it off, so that an inner element
  // can undo what it inherited.
  if (Equals(attributes, "font_weight", "bold")) description.SetWeight(700);
  if (Equals(attributes, "font_weight", "normal")) description.SetWeight(400);
  if (Equals(attributes, "text_decoration", "underline")) description.SetUnderlined(true);
  if (Equals(attributes, "text_decoration", "none")) description.SetUnderlined(false);
  if (Equals(attributes, "font_style", "italic")) description.SetItalic(true);
  if (Equals(attributes, "font_style", "normal")) description.SetItalic(false);
  using Q = Graphics::IFontDescription;
  if (Equals(attributes, "font_quality", "cleartype")) description.SetQuality(Q::kQualityClearType);
  if (Equals(attributes, "font_quality", "anti_alias")) description.SetQuality(Q::kQualityAntialiased);
  if (Equals(attributes, "font_quality", "no_anti_alias")) description.SetQuality(Q::kQualityNotAntialiased);
  if (Equals(attributes, "font_quality", "default")) description.SetQuality(Q::kQualityDefault);
}

// Font, colour and rotation come from the current text stacks and not from the attributes, so a
// start handler has to call UpdateDefaultTextStacks before it gets here.
void CSkinUIElementsHandler::SetupTextDrawer(Graphics::CTextDrawer& drawer,
                                             IConstNamedAttributes const& attributes) {
  // Only a starting value: the callers turn automatic sizing on again for each side that has no
  // attribute.
  drawer.SetAutoSize(false);
  drawer.SetFont(GetCurrentFont());
  const int color = GetCurrentColor();
  drawer.SetColor(Core::CColor(static_cast<std::uint8_t>(color & 0xff),
                               static_cast<std::uint8_t>((color >> 8) & 0xff),
                               static_cast<std::uint8_t>((color >> 16) & 0xff)));
  drawer.SetTransparent(true);
  if (Equals(attributes, "fit_text", "truncate"))
    drawer.SetFitTextMethod(Graphics::CTextDrawer::kFitTruncate);
  if (Equals(attributes, "fit_text", "ellipsis"))
    drawer.SetFitTextMethod(Graphics::CTextDrawer::kFitEllipsis);
  if (Equals(attributes, "fit_text", "abbreviate"))
    drawer.SetFitTextMethod(Graphics::CTextDrawer::kFitAbbreviate);
  // Starts from a fresh format, so flags the drawer had before are dropped. Text is single-line
  // unless "multiline" is true, and "word_break" is added independently of that; callers take it
  // out again when there is no width to wrap at.
  Graphics::CTextFormat format;
  format.flags = Utils::IsAttributeTrue(attributes, "multiline") ? 0 : Graphics::CTextFormat::kSingleLine;
  if (Utils::IsAttributeTrue(attributes, "word_break")) format.flags |= Graphics::CTextFormat::kWordBreak;
  // A missing or unknown alignment means centred, here and for the vertical one.
  format.horizontalAlignment = Equals(attributes, "text_h_align", "left") ? Graphics::CTextFormat::kAlignLeft
                               : Equals(attributes, "text_h_align", "right")
                                   ? Graphics::CTextFormat::kAlignRight
                                   : Graphics::CTextFormat::kAlignHCenter;
  format.verticalAlignment = Equals(attributes, "text_v_align", "top") ? Graphics::CTextFormat::kAlignTop
                             : Equals(attributes, "text_v_align", "bottom")
                                 ? Graphics::CTextFormat::kAlignBottom
                                 : Graphics::CTextFormat::kAlignVCenter;
  format.rotation = GetCurrentTextAngle();
  drawer.SetFormat(format);
}

bool CSkinUIElementsHandler::StartLoadFont(IConstNamedAttributes const& attributes) {
  std::unique_ptr<char[]> path(parser_.GetFilePathAttribute(attributes, "file", nullptr, nullptr));
  // "ignore_missing" does not cover this case: an element without a file is an error either way.
  if (path == nullptr) {
    Log(Core::IMessageLog::kError, "Cannot load font. \"file\" attribute missing.");
    return false;
  }
  // Registrations are counted per file across the process: each skin holds
  // one per element and gives it back when it goes, so that a font another
  // skin still uses stays registered. Only files the skin may read count: the file must open through
  // the skin's folders (no link out, no FIFO or device, no hard link to a file elsewhere). The font
  // library keeps the file's name and reads it by that name.
  std::string why;
  // The font library is not called unless the file opened. The opened file is a temporary that
  // lasts to the end of the whole condition, so it is still open while LoadFont runs.
  if (parser_.OpenAllowedFile(path.get(), why).IsOpen() && Graphics::CFontLoader::LoadFont(path.get())) {
    // Noted only after a successful load, so that what the skin gives back later matches what it
    // registered.
    skinUI_.AddFontFile(path.get());
    return true;
  }
  // Covers every failure past the missing attribute, including a file that the font library does
  // not accept. Without a reason in why, the font is skipped silently.
  if (Equals(attributes, "ignore_missing", "true")) {
    // A missing font may be done without; a refused one is said.
    if (!why.empty()) SayRefusedFile(std::string("The font ") + path.get() + " is left out: " + why);
    return true;
  }
  Log(Core::IMessageLog::kError,
      (std::string("Could not load font ") + path.get() + (why.empty() ? "" : ": " + why)).c_str());
  return false;
}

// Built on the first call and kept by the handler, which owns the description the reference points
// to. Unlike the edit box font it is not scaled.
Graphics::IFontDescription const& CSkinUIElementsHandler::GetTooltipFontDesc() {
  if (tooltipFont_ == nullptr)
    tooltipFont_ = std::make_unique<Graphics::CSharedFont>(Graphics::GetFontManager());
  return tooltipFont_->description();
}

Graphics::IFontDescription const& CSkinUIElementsHandler::GetTextEditFontDesc() {
  if (textEditFont_ == nullptr) {
    textEditFont_ = std::make_unique<Graphics::CSharedFont>(Graphics::GetFontManager());
    Graphics::IFontDescription const& system = Graphics::GetSystemFontDescription();
    *textEditFont_ = system;
    // The system font is copied first, then only its height is replaced: 12 at scale 1.5 gives 18,
    // in the system font's own height type. This happens once, so the scale factor of the first
    // call stays in the font.
    textEditFont_->description().SetHeight(Core::RoundDoubleToInt(system.GetHeight() * _GetScaleFactor()),
                                           system.GetHeightType());
  }
  return textEditFont_->description();
}

// The connection is announced before the widget, and the widget's step alone decides the result.
bool CSkinUIElementsHandler::PreProText(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "string_id", nullptr);
  return PreProWidget(attributes);
}

namespace {

// 0xff8040 gives red 0x40, green 0x80 and blue 0xff; bits above the lowest 24 are ignored.
Core::CColor UnpackColor(int packed) {
  return Core::CColor(static_cast<std::uint8_t>(packed & 0xff),
                      static_cast<std::uint8_t>((packed >> 8) & 0xff),
                      static_cast<std::uint8_t>((packed >> 16) & 0xff));
}

}  // namespace

// The text drawer's setup, measure and cell of "TEXT" and "TEXT_FIELD".
template <class TWidget>
static bool AddTextWidget(CSkinUIElementsHandler& handler, TNewPart<TWidget>& widget,
                          Graphics::CTextDrawer& drawer, IConstNamedAttributes const& attributes,
                          bool editable) {
  // Has to come first, because it replaces the drawer's format and turns automatic sizing off,
  // both of which are adjusted below.
  handler.SetupTextDrawer(drawer, attributes);
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  if (width == -1) {
    // Nothing to wrap at.
    Graphics::CTextFormat format = drawer.GetFormat();
    format.flags &= ~Graphics::CTextFormat::kWordBreak;
    drawer.SetFormat(format);
  }
  drawer.SetAutoSize(width == -1, height == -1);
  const double scale = handler._GetScaleFactor();
  // The drawer measures in pixels, the cell in skin units. "width" 200 at scale 1.5 wraps at 300
  // pixels; a text that then takes 290 x 45 pixels is 193 x 30 units, and the cell becomes 200 x
  // 30 because the given width wins.
  const int wrap = width == -1 ? -1 : Core::RoundDoubleToInt(width * scale);
  const Core::C2DSize natural = NaturalSize(drawer.GetTextSize(wrap, nullptr), scale);
  const Core::C2DSize size(width != -1 ? width : natural.width, height != -1 ? height : natural.height);
  return handler.AddLightWidgetCell(widget.Hand(), attributes, editable, size, false, false,
                                    editable || width != -1 || height != -1, Core::kOwned);
}

bool CSkinUIElementsHandler::StartText(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  char const* stringId = attributes.GetAttribute("string_id");
  // An empty "string_id" counts as none: the element then shows the fixed text in "value", or
  // nothing when that is missing too. Otherwise a viewer follows the connected string and "value"
  // is not read here.
  if (stringId == nullptr || *stringId == '\0') {
    auto text = NewWidget<GUI::LightWidgets::CTextLightWidget>(true, false);
    char const* value = attributes.GetAttribute("value");
    text->text = value != nullptr ? value : "";
    return AddTextWidget(*this, text, text->textDrawer, attributes, false);
  }
  auto viewer = NewWidget<DataModel::GUIWidgets::CGUIStringViewer>(nullptr, true, false);
  ConnectCaptureObject<DataModel::IConstCaptureString>("string_id", viewer->GetStringViewer(), attributes,
                                                       nullptr);
  return AddTextWidget(*this, viewer, viewer->GetTextDrawer(), attributes, false);
}

// Connects the writable string interface where "TEXT" uses the const one, and makes no check for a
// missing "string_id".
bool CSkinUIElementsHandler::StartEditableText(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto field = NewWidget<DataModel::GUIWidgets::CGUIStringEditableViewer>(nullptr, true, false);
  ConnectCaptureObject<DataModel::ICaptureString>("string_id", field->GetStringControl(), attributes,
                                                  nullptr);
  // The result is held back so that the control is registered whether or not the cell could be
  // added.
  const bool result = AddTextWidget(*this, field, field->GetTextDrawer(), attributes, true);
  // Editing the text is a gesture of the user on the skin.
  skinUI_.RegisterUserCaptureControl(field->GetStringControl());
  return result;
}

bool CSkinUIElementsHandler::StartTextEdit(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  auto box = NewWidget<DataModel::GUIWidgets::CGUISysStringEditBox>();
  ConnectCaptureObject<DataModel::ICaptureString>("string_id", box->GetStringControl(), attributes, nullptr);
  bool result = SetupSysTextEditBoxBase(*box, attributes);
  // The cell is added even when the setup failed. The box is used once more after Hand, so it has
  // to stay alive and reachable through this pointer until the registration below.
  result = AddSysTextEditBoxCell(box.Hand(), attributes) && result;
  skinUI_.RegisterUserCaptureControl(box->GetStringControl());
  return result;
}

// Shared by the string box and the parameter box. It reads the current colour and font, so the
// text stacks must be up to date.
bool CSkinUIElementsHandler::SetupSysTextEditBoxBase(GUI::Widgets::CTextEditBoxBase& box,
                                                     IConstNamedAttributes const& attributes) {
  box.SetTextColor(UnpackColor(GetCurrentColor()));
  // "background_color" sets both backgrounds, and "background_edit_color" then replaces the one
  // used while editing. Swapping the two blocks would lose the second colour whenever both are
  // given.
  if (attributes.GetAttribute("background_color") != nullptr) {
    const Core::CColor background = Utils::GetColorAttribute(attributes, "background_color", Core::CColor());
    box.SetBgColor(background);
    box.SetBgEditColor(background);
  }
  if (attributes.GetAttribute("background_edit_color") != nullptr)
    box.SetBgEditColor(Utils::GetColorAttribute(attributes, "background_edit_color", Core::CColor()));
  // The defaults differ: the edges show unless the attribute is false, while changing on each
  // keystroke has to be asked for with true.
  box.SetClientEdge(!Utils::IsAttributeFalse(attributes, "show_edges"));
  box.SetFont(GetCurrentFont());
  box.SetChangeOnType(Utils::IsAttributeTrue(attributes, "change_on_type"));
  return SetupGUIWidget(box, attributes, true);
}

bool CSkinUIElementsHandler::AddSysTextEditBoxCell(GUI::CWidget& box,
                                                   IConstNamedAttributes const& attributes) {
  // A native box is not measured from its text, so a missing side falls back to a fixed 100 or 20
  // skin units.
  const Core::C2DSize size(Utils::GetIntAttribute(attributes, "width", 100),
                           Utils::GetIntAttribute(attributes, "height", 20));
  return AddWidgetCell(box, attributes, size, false, false, true, true);
}

}  // namespace Omber::AppEngine
