/*
 * Builds a skin's widgets and layout by parsing the same markup twice: a pre-pass notes which
 * objects will be referred to, then a second pass creates the elements. CSkinUIFactory drives both
 * passes and handles the root "SKIN" tag, while CSkinUIElementsHandler handles the elements inside
 * it. The handler keeps stacks of cells, tables, widgets and text defaults; an empty stack falls
 * back to the parent state, which is how a nested skin or item continues its surroundings. The end
 * of the root runs the postponed commands, lays out the cells and processes the widgets waiting to
 * open. Tags must be registered again before each parse, because preparing the parser drops them.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsRegistration.h>
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/Graphics/SimpleDrawers.h>

#include <Platform/AppKit/NSScreen.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;

namespace {

// Red sits in the lowest byte, so red 0x11, green 0x22, blue 0x33 gives 0x332211. Only these three
// channels are kept. UnpackColor reads the same layout, so the two must change together.
int PackColor(Core::CColor const& color) {
  return color.red | (color.green << 8) | (color.blue << 16);
}

Core::CColor UnpackColor(int packed) {
  return Core::CColor(static_cast<std::uint8_t>(packed & 0xff),
                      static_cast<std::uint8_t>((packed >> 8) & 0xff),
                      static_cast<std::uint8_t>((packed >> 16) & 0xff));
}

// The system font description, weight 400, not underlined.
void SetSystemFont(Graphics::CSharedFont& font) {
  // The assignment replaces the whole description, so the weight and underline have to be set
  // after it.
  font = Graphics::GetSystemFontDescription();
  font.description().SetWeight(400);
  font.description().SetUnderlined(false);
}

// Disconnecting the skin clears the root's right-click action.
class CClearRightClickAction : public virtual Core::ICommand {
 public:
  // Keeps a reference only: the widget must still exist when the disconnect commands run.
  explicit CClearRightClickAction(ISkinWidget& widget) : widget_(widget) {}
  void Execute() override { widget_.ConnectRightClickAction(nullptr); }

 private:
  ISkinWidget& widget_;
};

// Publishes the scale as a parser variable. If the number can't be converted to text, the variable
// keeps its former value.
void SetPixelScaleFactor(CSkinParser& parser, double scale) {
  Core::CCharString text;
  if (CoreUtilities::StdCharStringUtils::ConvertToString(scale, text, false, 0))
    parser.SetVariable("PIXEL_SCALE_FACTOR", text);
}

}  // namespace

// ---------------------------------------------------------------- state

CSkinUIElementsHandler::FontSpec::FontSpec() : font(Graphics::GetFontManager()) {
  SetSystemFont(font);
}

// A state built from nothing, as the factory does for a top-level skin, still has a usable font.
// GetCurrentFont falls back on it while the font stack is empty.
CSkinUIElementsHandler::CHandlerState::CHandlerState() : font(Graphics::GetFontManager()) {
  SetSystemFont(font);
}

// Puts the recorded position back into the shared group cell and table. It is the counterpart of
// Update: several handlers may work on the same group, and each has to resume at its own place
// rather than where the last one left the group.
void CSkinUIElementsHandler::CHandlerState::Init() {
  if (groupCell != nullptr) groupCell->SetCurrentCell(currentCell);
  if (table != nullptr) table->SetCurrentRow(currentRow);
}

// Reads the position back from the group and table into this state, so that a later Init can
// resume there. A state without a group or table keeps its old values.
void CSkinUIElementsHandler::CHandlerState::Update() {
  if (groupCell != nullptr) currentCell = groupCell->GetCurrentCell();
  if (table != nullptr) currentRow = table->GetCurrentRow();
}

// ---------------------------------------------------------------- handler

CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog& log, CSkinParser& parser, ISkinUI& skinUI,
                                               GUI::IResourcesManager& resources, ISkinUI* parentSkinUI)
    : parser_(parser),
      log_(log),
      resources_(resources),
      modelFactory_(log, parser, skinUI.GetModel(), nullptr),
      skinUI_(skinUI),
      parentSkinUI_(parentSkinUI) {
  // The parent's model becomes the root model for a nested skin. Without a parent skin, no root
  // model is set here.
  if (parentSkinUI_ != nullptr) modelFactory_.SetRootModel(&parentSkinUI_->GetModel());
  modelFactory_.SetUserCapture(&skinUI_);
  // The stock actions skins use (object files, clipboard, dialogs, message boxes).
  GUIActions::RegisterStockActionFactories(modelFactory_);
  Reset();
  RegisterTags();
}

CSkinUIElementsHandler::~CSkinUIElementsHandler() {
  Reset();
}

// Empties the stacks and drops work that has not run. The parent state is left as it is, so a
// caller who wants a fresh start sets that separately, as CSkinUIFactory::Reset does.
void CSkinUIElementsHandler::Reset() {
  cells_.clear();
  placedCells_.clear();
  tables_.clear();
  widgets_.clear();
  siblings_.clear();
  fonts_.clear();
  textAngles_.clear();
  textColors_.clear();
  // A document that stopped inside a 3-D view leaves its objects here; they die with its skin.
  objects3D_.clear();
  last3DObject_ = nullptr;
  std::vector<Core::TIReturnCommand<bool>*> commands;
  // The list is emptied before its commands are deleted, so no pointer to a deleted command
  // remains in the member. These commands are dropped without being executed; only EndUI executes
  // them.
  commands.swap(postOpenCommands_);
  for (Core::TIReturnCommand<bool>* command : commands) delete command;
  modelFactory_.Reset();
  ResetMenus();
}

// F is a pointer to a handler method taking the attributes and returning bool. The command made
// here keeps the pointer to this handler, so the handler has to live as long as the parser may
// still dispatch the tag.
template <class F>
void CSkinUIElementsHandler::RegisterStart(char const* tag, F method) {
  parser_.RegisterStartTag(
      tag,
      *new Core::TArgReturnCommand<CSkinUIElementsHandler, bool, IConstNamedAttributes const&>(this, method));
}

void CSkinUIElementsHandler::RegisterEnd(char const* tag, bool (CSkinUIElementsHandler::*method)()) {
  parser_.RegisterEndTag(tag, *new Core::TReturnCommand<CSkinUIElementsHandler, bool>(this, method));
}

// Registers the handlers of the building pass. Each start handler that opens a cell or widget
// needs an end handler that pops the same stacks; an element whose start pushes nothing, such as a
// font load, can do without one.
void CSkinUIElementsHandler::RegisterTags() {
  modelFactory_.RegisterTags();
  using H = CSkinUIElementsHandler;
  // The element table, in its order; the elements of the other families
  // register here as they are built.
  RegisterStart("COLUMN", &H::StartColumn);
  // Columns, rows, blank cells and layer stacks differ only in the cell their start creates, so
  // one end handler serves all four.
  RegisterEnd("COLUMN", &H::EndGroupCell);
  RegisterStart("ROW", &H::StartRow);
  RegisterEnd("ROW", &H::EndGroupCell);
  RegisterStart("CELL", &H::StartBlankCell);
  RegisterEnd("CELL", &H::EndGroupCell);
  RegisterStart("LAYER_STACK", &H::StartLayerStack);
  RegisterEnd("LAYER_STACK", &H::EndGroupCell);
  RegisterStart("TABLE", &H::StartTable);
  RegisterEnd("TABLE", &H::EndTable);
  RegisterStart("TABLE_ROW", &H::StartTableRow);
  RegisterEnd("TABLE_ROW", &H::EndTableRow);
  RegisterStart("WIDGET", &H::StartEmptyWidget);
  RegisterEnd("WIDGET", &H::EndWidget);
  RegisterStart("CANVAS", &H::StartScriptCanvas);
  RegisterEnd("CANVAS", &H::EndWidget);
  RegisterStart("GRID", &H::StartGrid);
  RegisterEnd("GRID", &H::EndWidget);
  for (auto const& [tag, start] : GraphElementStarts()) {
    RegisterStart(tag, start);
    RegisterEnd(tag, &H::EndWidget);
  }
  RegisterStart("LOAD_FONT", &H::StartLoadFont);
  RegisterStart("TEXT", &H::StartText);
  RegisterEnd("TEXT", &H::EndWidget);
  RegisterStart("TEXT_FIELD", &H::StartEditableText);
  RegisterEnd("TEXT_FIELD", &H::EndWidget);
  RegisterStart("TEXT_EDIT_BOX", &H::StartTextEdit);
  RegisterEnd("TEXT_EDIT_BOX", &H::EndWidget);
  RegisterStart("IMAGE", &H::StartBitmap);
  RegisterEnd("IMAGE", &H::EndWidget);
  RegisterStart("svg", &H::StartSVGViewer);
  RegisterEnd("svg", &H::EndSVGViewer);
  // The flag chooses the pass: false registers the building handlers, true, as in
  // RegisterPreProTags, those of the pre-pass. The 3-D tags work the same way.
  RegisterSubSkinTags(false);
  for (auto const& [tag, start] : ParamElementStarts()) {
    RegisterStart(tag, start);
    RegisterEnd(tag, &H::EndWidget);
  }
  for (auto const& [tag, start] : PadElementStarts()) {
    RegisterStart(tag, start);
    RegisterEnd(tag, &H::EndWidget);
  }
  for (auto const& [tag, start] : ImageElementStarts()) {
    RegisterStart(tag, start);
    RegisterEnd(tag, &H::EndWidget);
  }
  // Action elements get start handlers only from this table. Those that stay open around content
  // have their end handlers registered by name below, so a new action element with content needs a
  // line there too.
  for (auto const& [tag, start] : ActionElementStarts()) RegisterStart(tag, start);
  RegisterEnd("INVISIBLE_ACTION_BUTTON", &H::EndWidget);
  RegisterEnd("POPUP_MENU", &H::EndPopupMenu);
  RegisterEnd("MENU_ITEM", &H::EndMenuItem);
  Register3DTags(false);
}

// Registers the pre-pass, which looks at attributes and builds no layout. That is why layout tags
// such as "COLUMN" or "TABLE" are not registered in this method, and why "svg" is the only element
// here given its own end handler directly.
void CSkinUIElementsHandler::RegisterPreProTags() {
  modelFactory_.RegisterPreProTags();
  RegisterStart("WIDGET", &CSkinUIElementsHandler::PreProWidget);
  RegisterStart("CANVAS", &CSkinUIElementsHandler::PreProScriptCanvas);
  RegisterStart("GRID", &CSkinUIElementsHandler::PreProGrid);
  for (auto const& [tag, prePass] : GraphElementPrePasses()) RegisterStart(tag, prePass);
  RegisterStart("TEXT", &CSkinUIElementsHandler::PreProText);
  RegisterStart("TEXT_FIELD", &CSkinUIElementsHandler::PreProText);
  // The three text elements share one pre-pass handler, although each has its own start handler in
  // the building pass.
  RegisterStart("TEXT_EDIT_BOX", &CSkinUIElementsHandler::PreProText);
  RegisterStart("IMAGE", &CSkinUIElementsHandler::PreProWidget);
  RegisterStart("svg", &CSkinUIElementsHandler::PreProSVGViewer);
  RegisterEnd("svg", &CSkinUIElementsHandler::EndPreProSVGViewer);
  RegisterSubSkinTags(true);
  for (auto const& [tag, prePass] : ParamElementPrePasses()) RegisterStart(tag, prePass);
  for (auto const& [tag, prePass] : PadElementPrePasses()) RegisterStart(tag, prePass);
  for (auto const& [tag, prePass] : ImageElementPrePasses()) RegisterStart(tag, prePass);
  for (auto const& [tag, prePass] : ActionElementPrePasses()) RegisterStart(tag, prePass);
  Register3DTags(true);
}

// Makes this handler continue inside the given surroundings. Init moves the shared group and table
// to the recorded position, so this call has an effect beyond the handler itself. The sibling is
// pushed, not assigned: every call adds an entry to the stack until Reset clears it.
void CSkinUIElementsHandler::SetParentState(CHandlerState const& state) {
  parentState_ = state;
  parentState_.Init();
  siblings_.push_back(state.sibling);
  last3DObject_ = state.last3DObject;
  InheritCustomWidgets(state.customWidgets);
  modelFactory_.InheritCustomActionFactories(state.customActions);
  modelFactory_.SetCollectionItemBudget(state.itemBudget);
  modelFactory_.SetReplayPlace(state.place);
}

// Takes a snapshot that another handler can receive through SetParentState. Values come from the
// tops of the stacks, or from this handler's own parent state where a stack is empty, so nesting
// works to any depth.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetCurrentState() const {
  CHandlerState state;
  state.groupCell = GetCurrentCell();
  state.currentCell = state.groupCell != nullptr ? state.groupCell->GetCurrentCell() : nullptr;
  state.table = GetCurrentTable();
  state.currentRow = state.table != nullptr ? state.table->GetCurrentRow() : nullptr;
  CWidgetStackElement const& top = TopWidget();
  state.widget.window = top.window;
  state.widget.widget = top.widget;
  state.widget.lightWidget = top.lightWidget;
  state.sibling = GetCurrentSiblingWidget();
  state.object3D = GetCurrent3DObject();
  state.last3DObject = last3DObject_;
  // While pre-compiling there is no list of widgets to open, since StartUIImpl pushes none in that
  // case.
  state.openList = IsPreCompiling() ? nullptr : GetCurrentOpenList();
  state.font = GetCurrentFont();
  state.fontSizeMode = GetCurrentFontSizeMode();
  state.textColor = GetCurrentColor();
  // The text angle is not handed on: a nested handler starts with unrotated text, whereas font and
  // colour are inherited.
  state.textAngle = 0.0;
  state.lightMode = parentState_.lightMode;
  state.customWidgets = GetCustomWidgetRegistrations();
  state.customActions = modelFactory_.GetCustomActionFactories();
  state.itemBudget = modelFactory_.GetCollectionItemBudget();
  state.place = modelFactory_.ElementPlace();
  state.loadBudget = parser_.GetLoadBudget();
  return state;
}

// Returns the parent state moved on past what this handler has built: the latest sibling and 3-D
// object, and the group's current cell and row. Passing it to the next handler's SetParentState
// lets that one continue after this one. The stored parent state itself does not change.
CSkinUIElementsHandler::CHandlerState CSkinUIElementsHandler::GetUpdatedParentState() const {
  CHandlerState state = parentState_;
  if (!siblings_.empty()) state.sibling = siblings_.back();
  state.last3DObject = last3DObject_;
  state.Update();
  return state;
}

Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetCurrentCell() const {
  return cells_.empty() ? parentState_.groupCell : cells_.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const {
  return tables_.empty() ? parentState_.table : tables_.back();
}

CSkinUIElementsHandler::CWidgetStackElement const& CSkinUIElementsHandler::TopWidget() const {
  return widgets_.empty() ? parentState_.widget : widgets_.back();
}

CSkinUIElementsHandler::CWidgetStackElement CSkinUIElementsHandler::GetCurrentSiblingWidget() const {
  return siblings_.empty() ? parentState_.sibling : siblings_.back();
}

// The nearest list wins: the one pushed by this handler, then the parent's, then the skin's own.
// The result is therefore never null.
ISkinWidgetOpenList* CSkinUIElementsHandler::GetCurrentOpenList() const {
  if (!openLists_.empty()) return openLists_.back();
  if (parentState_.openList != nullptr) return parentState_.openList;
  return &skinUI_.GetOpenList();
}

Graphics::CSharedFont const& CSkinUIElementsHandler::GetCurrentFont() const {
  return fonts_.empty() ? parentState_.font : fonts_.back().font;
}

int CSkinUIElementsHandler::GetCurrentFontSizeMode() const {
  return fonts_.empty() ? parentState_.fontSizeMode : fonts_.back().sizeMode;
}

double CSkinUIElementsHandler::GetCurrentTextAngle() const {
  return textAngles_.empty() ? parentState_.textAngle : textAngles_.back();
}

int CSkinUIElementsHandler::GetCurrentColor() const {
  return textColors_.empty() ? parentState_.textColor : textColors_.back();
}

// Converts skin units to drawing units for the current element. The cell's absolute factor is used
// where there is a cell, otherwise the skin's zoom: with no cell, zoom 2 and "scaling" 1.5, the
// result is 3.
double CSkinUIElementsHandler::_GetScaleFactor() const {
  Layout::IGroupLayoutCell* cell = GetCurrentCell();
  return scaling_ * (cell != nullptr ? cell->GetAbsoluteScaleFactor() : skinUI_.GetZoomFactor());
}

// Pushes one font, one colour and one angle for the element being opened, each inherited from the
// current one unless the attributes replace it. PopCell removes one of each, so the calls must
// stay paired or later elements get the wrong text defaults.
bool CSkinUIElementsHandler::UpdateDefaultTextStacks(IConstNamedAttributes const& attributes,
                                                     bool resetFont) {
  // Set to 1 first, so that the factor of the previous element does not carry over into this one.
  // _GetScaleFactor reads the member, so the attribute has to be read before that call.
  scaling_ = 1.0;
  const bool ok = parser_.ReadDoubleFormulaAttribute(attributes, "scaling", scaling_);
  const double scale = _GetScaleFactor();
  SetPixelScaleFactor(parser_, scale);
  FontSpec spec;
  spec.font = GetCurrentFont();
  spec.sizeMode = GetCurrentFontSizeMode();
  Graphics::IFontDescription& description = spec.font.description();
  if (resetFont) {
    Graphics::IFontDescription const& system = Graphics::GetSystemFontDescription();
    spec.font = system;
    // For example, with a system height of 12, zoom 1, no cell and "scaling" 2, the height becomes
    // 24 here and 48 in the next step.
    description.SetHeight(Core::RoundDoubleToInt(system.GetHeight() * scale), description.GetHeightType());
  }
  // A reset font gets the element's scaling twice: once within the scale
  // factor above and once here.
  if (scaling_ != 1.0)
    description.SetHeight(Core::RoundDoubleToInt(description.GetHeight() * scaling_),
                          description.GetHeightType());
  // The element's own font attributes are applied last, on top of the inherited or reset font.
  SetupFont(spec, attributes);
  fonts_.push_back(spec);
  textColors_.push_back(
      PackColor(Utils::GetColorAttribute(attributes, "text_color", UnpackColor(GetCurrentColor()))));
  textAngles_.push_back(Utils::GetParamFloatAttribute(attributes, "font_escapement", GetCurrentTextAngle()));
  return ok;
}

// Undoes one cell together with the text defaults that UpdateDefaultTextStacks pushed for it. Each
// stack is tested separately, so a pop with nothing left has no effect.
void CSkinUIElementsHandler::PopCell() {
  if (!fonts_.empty()) fonts_.pop_back();
  if (!textAngles_.empty()) textAngles_.pop_back();
  if (!textColors_.empty()) textColors_.pop_back();
  if (!cells_.empty()) cells_.pop_back();
}

void CSkinUIElementsHandler::Log(Core::IMessageLog::EMessageType type, char const* text) {
  modelFactory_.GetMessageLog().LogMessage(type, text, 0);
}

// Reports to the skin's message log and to the diagnostic log. The text is passed as an argument
// of "%s" because a file name in it may contain percent signs, which must not be read as format
// directives.
void CSkinUIElementsHandler::SayRefusedFile(std::string const& text) {
  Log(Core::IMessageLog::kWarning, text.c_str());
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning, "%s", text.c_str());
}

// ---------------------------------------------------------------- document root

bool CSkinUIElementsHandler::StartUIImpl(IConstNamedAttributes const& attributes, bool preCompile) {
  const bool result = modelFactory_.StartModelImpl(attributes, preCompile);
  skinUI_.GetOpenList().Enable(false);
  // EndUI pops this list again, also only when not pre-compiling. The two conditions have to
  // agree, or the stack of open lists is left unbalanced.
  if (!preCompile) PushWidgetOpenList(&skinUI_.GetOpenList());
  if (parentSkinUI_ != nullptr) skinUI_.SetRefreshPriority(parentSkinUI_->GetRefreshPriority());
  return result;
}

bool CSkinUIElementsHandler::StartUI(IConstNamedAttributes const& attributes) {
  const bool result = StartUIImpl(attributes, false);
  UpdateDefaultTextStacks(attributes, false);
  return result;
}

// Remembers a cell that is the root of a drawing, for EndUI to show, lay out and check. The tag
// and place are copied now, since by then the parser has moved on and the size message still has
// to name the element. The cell is only pointed to and must live until EndUI.
void CSkinUIElementsHandler::AddRootCell(Layout::ILayoutCell& cell) {
  char const* const tag = parser_.GetCurrentTag();
  rootCells_.push_back({&cell, tag != nullptr ? tag : "", modelFactory_.ElementPlace()});
}

// Returns the largest backing scale among the attached screens: with one at 1 and one at 2 the
// result is 2. It starts at 1, which is also the result when there are no screens or a reading is
// not finite.
double CSkinUIElementsHandler::GetBackingScale() {
  double scale = 1.0;
  // The message returns an NSArray, which can be read through the CFArray functions because the
  // two types are toll-free bridged.
  auto screens = objc::Send<CFArrayRef>(pf::appkit::ScreenClass(), sel_registerName("screens"));
  for (CFIndex i = 0; screens != nullptr && i < CFArrayGetCount(screens); ++i) {
    auto* screen = static_cast<id>(const_cast<void*>(CFArrayGetValueAtIndex(screens, i)));
    const double backing = objc::Send<double>(screen, sel_registerName("backingScaleFactor"));
    if (std::isfinite(backing)) scale = std::max(scale, backing);
  }
  return scale;
}

// Tells whether a drawing fits both limits, on the length of a side and on the number of pixels,
// and logs an error if not. The caller may pass null for the pixel count.
bool CSkinUIElementsHandler::CheckDrawingSize(Layout::ILayoutCell const& root, double zoom,
                                              std::string const& element, std::string const& what,
                                              std::string const& place, Core::IMessageLog& log,
                                              double* pixels) {
  // The cell's size is in its own units; its widget gets that many times its scale in points, and
  // its window's backing store that many times the backing scale in pixels.
  const Core::C2DSize size = root.GetSize();
  const double backing = GetBackingScale();
  const double scale = root.GetAbsoluteScaleFactor();
  // Rounds in two steps, first to whole points, then to pixels. A cell 101 wide at scale 1.25 is
  // 126.25, so 126 points, and 252 pixels at a backing scale of 2. Negative sizes count as 0.
  // Working in doubles keeps the product below from overflowing an int.
  const double width = std::round(std::round(std::max(size.width, 0) * scale) * backing);
  const double height = std::round(std::round(std::max(size.height, 0) * scale) * backing);
  // Written before the limits are tested, so the caller gets the count for a refused drawing too.
  if (pixels != nullptr) *pixels = width * height;
  const bool sides = width <= kMaxDrawingSide && height <= kMaxDrawingSide;
  if (sides && width * height <= kMaxDrawingPixels) return true;
  char drawn[128];
  std::snprintf(drawn, sizeof drawn, "%.0f x %.0f pixels at zoom %g and backing scale %g", width, height,
                zoom, backing);
  // Names the limit that was exceeded. If a side is too long, that is what gets reported, even if
  // the pixel count is too high as well.
  const std::string limit = sides ? std::to_string(static_cast<long long>(kMaxDrawingPixels)) + " pixels"
                                  : std::to_string(kMaxDrawingSide) + " pixels a side";
  const std::string text =
      element + ": " + what + " would be " + drawn + ", above the limit of " + limit + place;
  log.LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
  return false;
}

// Checks each root drawing by itself, then all of them together. The layout must already be
// computed, because the sizes are read from the cells.
bool CSkinUIElementsHandler::CheckRootCellSizes() {
  bool result = true;
  double total = 0.0;
  for (CRootCell const& root : rootCells_) {
    double pixels = 0.0;
    // The check stands before "&& result" so that it still runs after an earlier failure: every
    // drawing that is too large gets its own message.
    result = CheckDrawingSize(*root.cell, skinUI_.GetZoomFactor(), root.element, "its drawing", root.place,
                              log_, &pixels) &&
             result;
    total += pixels;
  }
  // Each window is drawn whole into a backing store of its own: together
  // they hold the skin's drawing limit, not each of them.
  if (result && total > kMaxDrawingPixels) {
    // Reached only when each drawing passed alone. Two drawings of 60 percent of the limit each
    // are accepted one by one but refused here at 120 percent.
    const std::string text = "The skin's " + std::to_string(rootCells_.size()) +
                             " drawings (its editor and its windows) would be " +
                             std::to_string(static_cast<long long>(total)) +
                             " pixels together, above the limit of " +
                             std::to_string(static_cast<long long>(kMaxDrawingPixels)) + " pixels";
    log_.LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
    result = false;
  }
  return result;
}

// Finishes a document in a fixed order: end the model, set the cells' visibility, run the
// postponed commands, compute the layout, check the sizes, then process the widgets to open. The
// layout comes after the commands, so it takes in the changes they make.
bool CSkinUIElementsHandler::EndUI() {
  const bool preCompile = IsPreCompiling();
  bool result = modelFactory_.EndModel();
  // A handler that does not compute the layout (a collection item's) is one
  // of many that fill the same group: it sets up only the cells it put
  // there, so that building n items stays linear in n.
  const bool ownCellsOnly = !layoutComputation_ && parentState_.groupCell != nullptr;
  if (!preCompile) {
    if (ownCellsOnly) {
      for (Layout::ILayoutCell* cell : placedCells_) cell->AutoSetVisibility();
    } else if (parentState_.groupCell != nullptr) {
      parentState_.groupCell->AutoSetVisibility();
    }
    for (CRootCell const& root : rootCells_) root.cell->AutoSetVisibility();
  }
  Log(Core::IMessageLog::kInfo, "Executing Post Open Commands");
  std::vector<Core::TIReturnCommand<bool>*> commands;
  // The commands run from a local list. One that adds another post-open command while executing
  // changes only the member, not the list being walked.
  commands.swap(postOpenCommands_);
  // Execute stands before "&& result", so a failed command does not keep the later ones from
  // running. They are deleted only after all have run.
  for (Core::TIReturnCommand<bool>* command : commands) result = command->Execute() && result;
  for (Core::TIReturnCommand<bool>* command : commands) delete command;
  if (!preCompile) {
    // A load that ran out of its time or budget fails: laying out its drawing, as large as it got by
    // then, would spend well past the deadline for nothing shown.
    std::shared_ptr<CSkinLoadBudget> const& budget = parser_.GetLoadBudget();
    // The budget is not consulted for a handler that only sets up its own cells. A load without a
    // budget is never counted as stopped.
    const bool stopped = !ownCellsOnly && budget && (budget->IsStopped() || budget->IsPastDeadline());
    if (ownCellsOnly) {
      // The group itself waits for the end of the change its owner made.
      for (Layout::ILayoutCell* cell : placedCells_) cell->SetAutoRecompute(false, false);
    } else if (parentState_.groupCell != nullptr && !stopped) {
      // Turns on again the recomputation that StartSkinWindow switched off for the group while it
      // was being filled.
      parentState_.groupCell->SetAutoRecompute(layoutComputation_, true);
    }
    if (stopped) {
      result = false;
    } else {
      for (CRootCell const& root : rootCells_) root.cell->SetAutoRecompute(true, true);
      result = CheckRootCellSizes() && result;
    }
    // Cleared on both paths: the entries are plain pointers to cells and must not be seen by a
    // later document.
    rootCells_.clear();
    PopWidgetOpenList();
  }
  Log(Core::IMessageLog::kInfo, "Building widgets...");
  // Also reached when the result is already false. A nested handler passes its parent's list
  // along; at the top level that state holds whatever SetParentState last gave it.
  if (!preCompile) skinUI_.ProcessWidgetsOpenList(parentState_.openList);
  return result;
}

// ---------------------------------------------------------------- "WIDGET"

bool CSkinUIElementsHandler::StartEmptyWidget(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  Graphics::C2DGraphicsBase* graphics = nullptr;
  if (attributes.GetAttribute("background_color") != nullptr) {
    graphics = new Graphics::CColorDrawer(
        Utils::GetColorAttribute(attributes, "background_color", Core::CColor()), true);
  } else {
    graphics = new Graphics::C2DEmptyGraphics(true, false);
  }
  auto widget = NewWidget<GUI::LightWidgets::CGraphicsLightWidget>(*graphics, Core::kOwned);
  // -1 stands for an absent attribute and makes that side automatic. With only width="200", the
  // size passed on is 200 by 0 with automatic height; the maximum with 0 keeps the marker itself
  // out of the size.
  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  const bool result = AddLightWidgetCell(widget.Hand(), attributes, false,
                                         Core::C2DSize(std::max(width, 0), std::max(height, 0)), width == -1,
                                         height == -1, true, Core::kOwned);
  // The graphics get a size of their own only when both sides are fixed. The attributes are in
  // skin units: 200 by 50 at a factor of 1.5 becomes 300 by 75.
  if (width != -1 && height != -1) {
    const double scale = _GetScaleFactor();
    widget->GetGraphics().SetSize(
        Core::C2DSize(Core::RoundDoubleToInt(width * scale), Core::RoundDoubleToInt(height * scale)));
  }
  return result;
}

// ---------------------------------------------------------------- factory

CSkinUIFactory::CSkinUIFactory(Core::IMessageLog& log, CSkinParser& parser, ISkinWidget& widget,
                               GUI::IResourcesManager& resources, ISkinUI* parent)
    : log_(log),
      parser_(parser),
      widget_(widget),
      handler_(log, parser, widget.GetSkinUI(), resources, parent) {
  handler_.SetParentState(CSkinUIElementsHandler::CHandlerState());
  handler_.Reset();
  RegisterTags();
}

CSkinUIFactory::~CSkinUIFactory() {
  Reset();
}

// The order matters: SetParentState pushes a sibling entry, and the Reset after it clears that
// entry. The other way round, a stray sibling would remain on the stack.
void CSkinUIFactory::Reset() {
  handler_.SetParentState(CSkinUIElementsHandler::CHandlerState());
  handler_.Reset();
}

void CSkinUIFactory::RegisterTags() {
  parser_.RegisterStartTag("SKIN",
                           *new Core::TArgReturnCommand<CSkinUIFactory, bool, IConstNamedAttributes const&>(
                               this, &CSkinUIFactory::StartSkinWindow));
  parser_.RegisterEndTag(
      "SKIN", *new Core::TReturnCommand<CSkinUIFactory, bool>(this, &CSkinUIFactory::EndSkinWindow));
  handler_.RegisterTags();
}

// The pre-pass needs only the start of the root. Nothing is pushed for it in this pass, so there
// is no end handler to pop anything.
void CSkinUIFactory::RegisterPreProTags() {
  parser_.RegisterStartTag("SKIN",
                           *new Core::TArgReturnCommand<CSkinUIFactory, bool, IConstNamedAttributes const&>(
                               this, &CSkinUIFactory::PreProSkinWindow));
  handler_.RegisterPreProTags();
}

// Drops the handlers of the previous pass. It has to come before registration, otherwise the new
// handlers would be lost with the old ones.
void CSkinUIFactory::PrepareParser() {
  parser_.ResetTags();
  parser_.SetRootTag("SKIN");
}

bool CSkinUIFactory::PreProcess(bool isFile, char const* source) {
  preProcessed_ = true;
  PrepareParser();
  log_.LogMessage(Core::IMessageLog::kInfo, isFile ? "Pre-Parsing the model..." : "Pre-Parsing the skin...",
                  0);
  RegisterPreProTags();
  handler_.GetModelFactory()._PushVariablesToParser();
  preProcessed_ = isFile ? parser_.ParseFile(source) : parser_.ParseString(source);
  return preProcessed_;
}

// Runs the pre-pass unless a successful one is already waiting, then parses again to build. After
// PreProcessFile or PreProcessString the caller must build from the same source, as nothing here
// compares the two.
bool CSkinUIFactory::Build(bool isFile, char const* source, CModelState const* state) {
  bool ok = preProcessed_ || PreProcess(isFile, source);
  if (ok) {
    log_.LogMessage(Core::IMessageLog::kInfo, isFile ? "Parsing the skin..." : "Parsing the string...", 0);
    PrepareParser();
    RegisterTags();
    CSkinModelFactory& factory = handler_.GetModelFactory();
    factory._PushVariablesToParser();
    // The state is borrowed for the length of this parse. The pointer is cleared afterwards,
    // whether or not the parse succeeded, so the factory does not hold on to the caller's object.
    factory.SetStateToRestore(state);
    ok = isFile ? parser_.ParseFile(source) : parser_.ParseString(source);
    factory.SetStateToRestore(nullptr);
  }
  // One pre-pass serves one build; the next build does its own.
  preProcessed_ = false;
  if (!ok) log_.LogMessage(Core::IMessageLog::kError, "Fatal error: skin loading failed", 0);
  return ok;
}

bool CSkinUIFactory::BuildFromFile(char const* path, CModelState const* state) {
  return Build(true, path, state);
}

bool CSkinUIFactory::BuildFromString(char const* text, CModelState const* state) {
  return Build(false, text, state);
}

bool CSkinUIFactory::PreProcessFile(char const* path) {
  return PreProcess(true, path);
}

bool CSkinUIFactory::PreProcessString(char const* text) {
  return PreProcess(false, text);
}

bool CSkinUIFactory::PreProSkinWindow(IConstNamedAttributes const& attributes) {
  // In the building pass UpdateDefaultTextStacks sets this variable. The pre-pass does not call it
  // for the root, so it is set here before the attributes are looked at.
  SetPixelScaleFactor(parser_, handler_._GetScaleFactor());
  // The root's right-click action is looked up when the model is linked: its
  // owner publishes it only when the pre-pass expects it (the editor's
  // "OpenMenu", for example).
  handler_.PreProConnection(attributes, "right_click_action", nullptr);
  return handler_.GetModelFactory().PreProModel(attributes);
}

bool CSkinUIFactory::StartSkinWindow(IConstNamedAttributes const& attributes) {
  bool result = handler_.StartUIImpl(attributes, false);
  // Only the root handler starts from the system font; a nested skin keeps the font of the place
  // it is put in.
  result = handler_.UpdateDefaultTextStacks(attributes, handler_.IsRootHandler()) && result;

  // Information is shown only on request, while warnings and messages are shown unless the
  // attribute turns them off.
  widget_.ShowInfo(Utils::IsAttributeTrue(attributes, "show_info"));
  widget_.ShowWarnings(!Utils::IsAttributeFalse(attributes, "show_warnings"));
  widget_.ShowMessages(!Utils::IsAttributeFalse(attributes, "show_messages"));
  widget_.SetLogFilePath(attributes.GetAttribute("log_file_path"));
  widget_.SetName(attributes.GetAttribute("name"));
  widget_.SetAuthor(attributes.GetAttribute("author"));
  widget_.SetComment(attributes.GetAttribute("comment"));
  widget_.SetEngineVersion(GetLanguageVersion());
  widget_.SetLanguageVersion(attributes.GetAttribute("language_version"));

  if (char const* priority = attributes.GetAttribute("refresh_priority")) {
    const std::string text = priority;
    // The comparison is exact, so any other word, "HIGH" for example, gives low priority. Without
    // the attribute the priority stays as it was.
    widget_.SetRefreshPriority(text == "normal" ? ISkinUI::kNormal
                               : text == "high" ? ISkinUI::kHigh
                                                : ISkinUI::kLow);
  }

  // The right-click action: absent clears it, empty installs one that does
  // nothing.
  bool hasRightClick = widget_.GetRightClickCmd() != nullptr;
  if (char const* action = attributes.GetAttribute("right_click_action")) {
    if (*action == '\0') {
      widget_.SetRightClickAction(new DataModel::Objects::CAction(nullptr), Core::kOwned);
    } else {
      CSkinModelFactory& factory = handler_.GetModelFactory();
      // The action is looked up when the link commands run, not now, so it may be defined further
      // down in the document.
      factory.AddLinkCommand(*new TConnectCommand<ISkinWidget, DataModel::Objects::IConstAction>(
          factory.GetModel().GetObjects(), widget_, &ISkinWidget::ConnectRightClickAction, action));
      // Noted by hand because the action is not connected until linking; asking the widget at this
      // point would not show it yet.
      hasRightClick = true;
    }
    handler_.GetSkinUI().AddDisconnectCommand(*new CClearRightClickAction(widget_));
  } else {
    widget_.SetRightClickAction(nullptr, Core::kNotOwned);
  }

  // The background: a colour, black for a top-level skin; an empty one for a
  // sub-skin without a colour.
  if (attributes.GetAttribute("background_color") != nullptr ||
      handler_.GetParentState().groupCell == nullptr) {
    widget_.SetBackgroundGraphics(*new Graphics::CColorDrawer(
        Utils::GetColorAttribute(attributes, "background_color", Core::CColor()), true));
  } else {
    widget_.SetBackgroundGraphics(*new Graphics::C2DEmptyGraphics(true, false));
  }

  const int width = Utils::GetIntAttribute(attributes, "width", -1);
  const int height = Utils::GetIntAttribute(attributes, "height", -1);
  Core::C2DSize size(0, 0);
  GUI::IWidgetBase* offered = widget_.GetSkinLightWidget();
  if (offered == nullptr) offered = widget_.GetSkinSystemWidget();
  // A side left out takes the widget's present size, converted back to skin units. With a widget
  // of 800 by 600, a factor of 2 and width="300", the size is 300 by 300, the height still being
  // marked automatic. With neither side given, it stays 0 by 0.
  if (offered != nullptr && (width != -1 || height != -1)) {
    const double scale = handler_._GetScaleFactor();
    // Guards the division below. Without a positive factor, a side that was not given stays 0.
    if (scale > 0.0) {
      const Core::C2DSize current = widget_.GetSkinLightWidget() != nullptr
                                        ? widget_.GetSkinLightWidget()->GetGraphics().GetSize()
                                        : widget_.GetSkinSystemWidget()->GetSize();
      size = Core::C2DSize(Core::RoundDoubleToInt(current.width / scale),
                           Core::RoundDoubleToInt(current.height / scale));
    }
    if (width != -1) size.width = width;
    if (height != -1) size.height = height;
  }
  if (handler_.GetParentState().groupCell != nullptr)
    handler_.GetParentState().groupCell->SetAutoRecompute(false, false);

  GUI::CWidget* system = widget_.GetSkinSystemWidget();
  GUI::ILightWidget* light = widget_.GetSkinLightWidget();
  extraCell_ = false;
  extraWidget_ = false;
  const bool autoWidth = width == -1;
  const bool autoHeight = height == -1;
  // The root may be drawn by a system widget, a light widget, or a light widget adapted to a
  // system one. Only a system widget needs SetupGUIWidget. The cells do not take ownership in any
  // of these cases: the widgets remain with their skin widget.
  if (system != nullptr && light != nullptr) {
    result = handler_.SetupGUIWidget(*system, attributes, hasRightClick) && result;
    result = handler_.AddAdaptedWidgetCell(*system, *light, attributes, size, autoWidth, autoHeight, true,
                                           false) &&
             result;
  } else if (light != nullptr) {
    result = handler_.AddLightWidgetCell(*light, attributes, hasRightClick, size, autoWidth, autoHeight, true,
                                         Core::kNotOwned) &&
             result;
  } else if (system != nullptr) {
    result = handler_.SetupGUIWidget(*system, attributes, hasRightClick) && result;
    result = handler_.AddWidgetCell(*system, attributes, size, autoWidth, autoHeight, true, false) && result;
  } else {
    // Nothing for the root to stand for: neutral entries, so that the end of
    // the root pops only them.
    handler_.PushWidget(CSkinUIElementsHandler::CWidgetStackElement(),
                        CSkinUIElementsHandler::CWidgetStackElement());
    handler_.AddCell(nullptr, attributes);
  }

  // For a top-level skin, the root cell just created becomes the group of the parent state.
  // EndSkinWindow pops the root before EndUI runs, so this is how EndUI still finds the cell to
  // lay out. The background above must be chosen earlier, since it takes a null group to mean a
  // top-level skin.
  if (handler_.GetParentState().groupCell == nullptr && handler_.GetCurrentCell() != nullptr) {
    Layout::IGroupLayoutCell* top = handler_.GetCurrentCell();
    top->SetAutoRecompute(false, false);
    CSkinUIElementsHandler::CHandlerState state;
    state.groupCell = top;
    handler_.SetParentState(state);
  }

  // Without the attribute, or with an empty one, the widget's opacity is not touched; 1 is then
  // only the default given to the published parameter.
  double opacityValue = 1.0;
  if (char const* opacity = attributes.GetAttribute("window.opacity");
      opacity != nullptr && *opacity != '\0') {
    const std::string text = opacity;
    double value = 1.0;
    if (text == "true") {
      value = 1.0;
    } else if (text == "false") {
      value = 0.0;
    } else {
      char* end = nullptr;
      const double read = std::strtod(opacity, &end);
      // "50%" is read as 50 and becomes 0.5, and "0.3" stays 0.3. Text that does not begin with a
      // number leaves the value at 1. The clamp below brings "150%" down to 1.
      if (end != opacity) value = text.find('%') != std::string::npos ? read * 0.01 : read;
    }
    opacityValue = std::clamp(value, 0.0, 1.0);
    widget_.SetParentOpacity(opacityValue);
  }
  // Tests for a parent skin rather than for a group cell, because by now a top-level skin has a
  // group cell as well.
  if (handler_.GetParentSkinUI() == nullptr)
    result = PublishWindowObjects(attributes, opacityValue) && result;
  return result;
}

// Creates the window's parameters on demand: only those the exposure expects are made, so a skin
// that refers to neither gets no extra objects.
bool CSkinUIFactory::PublishWindowObjects(IConstNamedAttributes const& attributes, double opacity) {
  namespace Objects = DataModel::Objects;
  CSkinModelFactory& factory = handler_.GetModelFactory();
  ISkinModelExposure& exposure = factory.GetModelExposure();
  ISkinModel& model = factory.GetModel();
  bool result = true;
  // An object already present under this identifier is kept, and no second one is added.
  if (exposure.IsObjectExpected("window.opacity") &&
      model.GetObjects().FindObject("window.opacity") == nullptr) {
    using COpacityParam = DataModel::TCaptureValueWrapper<ISkinWidget, Objects::IConstParamInfo,
                                                          Objects::CParamInfo, double, double>;
    // The parameter stores no opacity of its own; it reads and writes through the widget's two
    // methods, so the widget must outlive it.
    auto* param = new COpacityParam(widget_, &ISkinWidget::GetParentOpacity, &ISkinWidget::SetParentOpacity,
                                    nullptr, nullptr);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetType(Objects::kParamTypeReal);
    info.SetName("Window Opacity");
    // Done before the range, text form and default are set, so the fixed values below prevail over
    // whatever the attributes set for them.
    result = factory.SetupExposedObjectInfo(info, attributes, "window.opacity");
    info.SetMin(0.0);
    info.SetMax(1.0);
    // Two decimals: an opacity of 0.5 reads "0.50".
    info.SetTextValueBuilder(*new Objects::CParamValueToText("%.2f", false, "{value}"), Core::kOwned);
    info.SetDefault(opacity);
    result = model.AddWrappedParam("window.opacity", *param, &exposure, Core::kOwned) && result;
  }
  if (exposure.IsObjectExpected("window.loaded")) {
    using CLoadedParam = DataModel::TConstCaptureValueWrapper<ISkinWidget, Objects::IConstParamInfo,
                                                              Objects::CParamInfo, bool>;
    // Read-only for the skin: the wrapper gets a getter and the load event, but no setter.
    auto* param = new CLoadedParam(widget_, &ISkinWidget::IsLoaded, &widget_.GetLoadEvent(), nullptr);
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetType(Objects::kParamTypeBoolean);
    info.SetName("Window Loaded");
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetTextValueBuilder(*new Objects::CEnumToText("Not loaded;Loaded", 0), Core::kOwned);
    info.SetDefault(0.0);
    result = model.AddConstParam("window.loaded", *param, &exposure, Core::kOwned) && result;
  }
  return result;
}

// Pops what StartSkinWindow pushed, in reverse: the widget, any extra levels, then the cell with
// its text defaults. Only then does EndUI run, with the root's own entries off the stacks, and its
// result is the result of the whole document.
bool CSkinUIFactory::EndSkinWindow() {
  handler_.PopWidget();
  if (extraWidget_) handler_.PopWidget();
  if (extraCell_) handler_.PopCell();
  handler_.PopCell();
  return handler_.EndUI();
}

}  // namespace Omber::AppEngine
