/*
 * Makes the parameter wrappers and controls from which the setup pages are assembled. CPageBuilder
 * turns a capture parameter into a native control or a light widget, attaches it to the adapter
 * and gives back a layout cell for the caller to place. CEnableParam presents an enable state as a
 * boolean parameter, and CThreadRelayEvent carries a change event over to the thread of an
 * invoker. Ownership differs by kind: light widgets belong to the adapter's light widget, whereas
 * native ones are only listed in the caller's vector and never deleted by the builder.
 */
#include <Omber/Audio/PluginDialogs/SetupControls.h>
#include <Omber/GUI/LightWidgetLayoutCell.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Graphics/TextFormat.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/LayoutOptions.h>

#include <cstring>
#include <string>

namespace Omber::Audio::Plugin::SetupControls {

// The position is the curve number. "Linear" sits at 6 with six names on each side, so reversing
// the list for an output leaves it in place.
const char* const kCurveNames[kCurvesCount] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                               "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                               "Slow 3", "Slow 4", "Slow 5"};

namespace {

Layout::CLayoutOptions Centred() {
  Layout::CLayoutOptions options;
  options.SetHAlign(Core::Align::kHCenter);
  options.SetVAlign(Core::Align::kVCenter);
  return options;
}

}  // namespace

void SetRange(CParamInfo& info, DataModel::Objects::EParamType type, double minimum, double maximum,
              double defaultValue) {
  info.SetType(type);
  info.SetMin(minimum);
  info.SetMax(maximum);
  info.SetDefault(defaultValue);
}

void CopyParamInfo(CParamInfo& info, const IConstParamInfo& param, const char* name, double defaultValue) {
  // SetInfo comes first because it brings in the source's own name and default, which the next two
  // calls replace.
  info.SetInfo(param);
  info.SetName(name);
  info.SetDefault(defaultValue);
}

// CEnableAccess is the first base and so is already constructed when the wrapper base receives a
// reference to it.
CEnableParam::CEnableParam(Core::IEnable& enable)
    : CEnableAccess(enable),
      TWrapper<CEnableAccess, bool, bool>(static_cast<CEnableAccess&>(*this), &CEnableAccess::IsEnabled,
                                          &CEnableAccess::Enable, &enable.GetEnableChangedEvent(), nullptr) {
  SetRange(GetWritableInfo(), DataModel::Objects::kParamTypeBoolean, 0, 1, 0);
}

// Posted commands share the alive_ block, which can therefore outlast the relay. The listener is
// added last, when every member is ready for a call to OnSource.
CThreadRelayEvent::CThreadRelayEvent(Core::IEventProvider& source, System::IThreadInvoker& invoker)
    : source_(source),
      invoker_(invoker),
      alive_(std::make_shared<SAlive>(SAlive{this})),
      listener_(this, &CThreadRelayEvent::OnSource) {
  source_.AddListener(listener_);
}

CThreadRelayEvent::~CThreadRelayEvent() {
  // Removing the listener first stops new posts; clearing the pointer then turns those still
  // waiting into no-ops. The pointer is read and cleared without a lock, so the relay must be
  // destroyed on the invoker's thread.
  source_.RemoveListener(listener_);
  alive_->relay = nullptr;
}

void CThreadRelayEvent::OnSource() {
  if (invoker_.IsCurrentThread()) {
    Notify();
    return;
  }
  // The command holds the shared block and not the relay itself, so running it after the relay's
  // death touches no freed memory.
  class CPosted : public Core::ICommand {
   public:
    explicit CPosted(std::shared_ptr<SAlive> alive) : alive_(std::move(alive)) {}
    void Execute() override {
      if (alive_->relay != nullptr) alive_->relay->Notify();
    }

   private:
    std::shared_ptr<SAlive> alive_;
  };
  // The invoker takes ownership of the command. Posts are not merged: three raises on another
  // thread lead to three notifications.
  invoker_.InvokeLater(*new CPosted(alive_), Core::kOwned);
}

CPageBuilder::CPageBuilder(GUI::CLightWidgetAdapter& adapter, std::vector<GUI::CWidget*>& widgets)
    : adapter_(adapter),
      widgets_(widgets),
      regular_(Graphics::GetSystemFont().Clone()),
      bold_(Graphics::GetSystemFont().Clone()),
      boldItalic_(Graphics::GetSystemFont().Clone()) {
  // The weights and the italic flag are set on clones, which leaves the system font itself
  // unchanged.
  bold_->description().SetWeight(700);
  boldItalic_->description().SetWeight(700);
  boldItalic_->description().SetItalic(true);
}

Layout::ILayoutCell* CPageBuilder::Label(const char* text, const Graphics::IFont* font) {
  auto* label = new GUI::LightWidgets::CTextLightWidget(true, true);
  // A null font leaves the label with its drawer's own font.
  if (font != nullptr) label->textDrawer.SetFont(*font);
  label->text.SetValue(text);
  adapter_.GetLightWidget().AddWidget(*label, Core::kOwned, nullptr);
  return new GUI::CLightWidgetLayoutCell(*label, 0, 0, 0, Layout::kVertical);
}

Layout::ILayoutCell* CPageBuilder::Header(const char* first, const Graphics::IFont& firstFont,
                                          const char* second, const Graphics::IFont& secondFont) {
  auto* group = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical);
  group->AddCell(Label(first, &firstFont), Centred(), Core::kOwned);
  group->AddCell(Label(second, &secondFont), Centred(), Core::kOwned);
  return group;
}

Layout::ILayoutCell* CPageBuilder::Empty() {
  return new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical);
}

Layout::ILayoutCell* CPageBuilder::Native(GUI::CWidget& widget) {
  // The list receives a plain pointer, so whoever holds it must see to the control's lifetime. The
  // layout cell only refers to the control.
  widgets_.push_back(&widget);
  widget.Create(static_cast<GUI::IWidget&>(adapter_));
  return new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::kVertical);
}

DataModel::GUIWidgets::CGUISysParamCheckBox& CPageBuilder::CheckBox(DataModel::Controls::ICaptureParam& param,
                                                                    const char* buttonTitle,
                                                                    Layout::ILayoutCell*& cell) {
  auto* box = new DataModel::GUIWidgets::CGUISysParamCheckBox(&param);
  // With a title the box becomes a push-style button of fixed size. This is set before Native
  // creates the control. The cell comes back through the reference argument, and the return value
  // lets the caller adjust the control further.
  if (buttonTitle != nullptr) {
    box->SetButtonStyle(true);
    box->SetTitle(buttonTitle);
    box->SetSize(Core::C2DSize(60, 25));
  }
  cell = Native(*box);
  return *box;
}

DataModel::GUIWidgets::CGUISysParamTextEditBox& CPageBuilder::EditBox(
    DataModel::Controls::ICaptureParam& param, Layout::ILayoutCell*& cell) {
  auto* box = new DataModel::GUIWidgets::CGUISysParamTextEditBox(&param);
  box->GetTextControl().GetTextBuilder().SetContent("{value}");
  box->SetSize(Core::C2DSize(30, 20));
  cell = Native(*box);
  return *box;
}

DataModel::GUIWidgets::CGUISysParamDropDownList& CPageBuilder::CurveList(
    DataModel::Controls::ICaptureParam& param, bool output, Layout::ILayoutCell*& cell) {
  auto* list = new DataModel::GUIWidgets::CGUISysParamDropDownList(&param, false);
  list->SetFont(*regular_);
  list->SetSize(Core::C2DSize(72, 22));
  cell = Native(*list);
  // The strings are added after Native has created the control, while the font and size are set
  // before it.
  list->PreAllocate(kCurvesCount, 16);
  // Only the names are reversed, not the values: for an output, item 0 reads "Slow 5" and item 12
  // reads "Fast 5", but choosing item 0 still means curve 0.
  for (int i = 0; i < kCurvesCount; ++i) list->AddString(kCurveNames[output ? kCurvesCount - 1 - i : i]);
  list->Invalidate();
  return *list;
}

DataModel::GUIWidgets::CGUIParamTextControl& CPageBuilder::ValueText(
    DataModel::Controls::ICaptureParam& param, const IConstParamInfo& info, bool transparent,
    Layout::ILayoutCell*& cell) {
  auto* text = new DataModel::GUIWidgets::CGUIParamTextControl(&param, transparent, true);
  const char* unit = info.GetUnit();
  auto& builder = text->GetTextViewer().GetTextBuilder();
  // A null or empty unit drops the placeholder together with its space, so no trailing blank
  // shifts the right-aligned text.
  builder.SetContent(unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}" : "{text_value}");
  builder.SetUseUnitPrefix(true);
  Graphics::CTextDrawer& drawer = text->GetTextGraphics().GetTextDrawer();
  drawer.SetFont(*regular_);
  Graphics::CTextFormat format;
  format.flags = Graphics::CTextFormat::kSingleLine;
  format.horizontalAlignment = Graphics::CTextFormat::kAlignRight;
  format.verticalAlignment = Graphics::CTextFormat::kAlignVCenter;
  drawer.SetFormat(format);
  // The width is fixed and only the height follows the text, so the font and format must be set
  // before AutoSize measures. The size is then set to 70 wide with the measured height.
  drawer.SetAutoSize(false, true);
  drawer.AutoSize();
  text->GetGraphics().SetSize(Core::C2DSize(70, text->GetGraphics().GetSize().height));
  text->SetPixelsRange(100);
  std::unique_ptr<GUI::ICursor> cursor(GUI::CResourcesManager::LoadSystemGUICursor(GUI::Cursors::kSizeV));
  text->SetCursor(cursor.get());
  // The adapter's light widget now owns the text control, so the returned reference is good only
  // as long as that keeps it.
  adapter_.GetLightWidget().AddWidget(*text, Core::kOwned, nullptr);
  cell = new GUI::CLightWidgetLayoutCell(*text, 0, 0, 0, Layout::kVertical);
  return *text;
}

}  // namespace Omber::Audio::Plugin::SetupControls
