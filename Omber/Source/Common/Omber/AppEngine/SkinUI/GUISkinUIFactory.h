#pragma once
// The element handler and the skin UI factory.
//
// CSkinUIElementsHandler turns the user-interface elements of one skin
// document into light widgets, native widgets, layout cells and skin-model
// objects. It owns the skin model factory that handles the model elements of
// the same document, registers the user-interface elements with the skin
// parser, and keeps, while the document is parsed, the stacks that say where
// the next element goes: the current layout cell, table, widget (and the last
// widget made at each level), font, text colour and angle, and open list.
// Every stack yields the parent state's value while it is empty, so a child
// handler (a sub-skin, a collection item) continues the layout, the widget
// tree and the text settings of the place where it was declared.
//
// Every start pushes exactly what its end pops, also when the start fails:
// a failed element pushes neutral entries, so that its end never pops what
// encloses it.
//
// CSkinUIFactory runs the two passes over one skin document: the pre-pass
// records which model objects the skin refers to, the full pass builds the
// model, the widgets and the layout; it also implements the root element
// "SKIN".
//
// Thread safety: the thread that parses the document (the thread that owns
// the skin widget's view) only; nothing is locked. Not real-time safe.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/AppEngine/SkinUI/GUISkinData.h>
#include <Omber/AppEngine/SkinUI/SkinWidgetInterface.h>
#include <Omber/AppEngine/SkinUI/WidgetOpenList.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/LightWidgetLayoutCell.h>
#include <Omber/GUI/Native/GenericWindow.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/WidgetLayoutCell.h>
#include <Omber/Graphics/Font.h>
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/TableLayoutCell.h>

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Omber::DataModel::Controls {
class CParamControl;
class CParamViewerConfig;
class ICurveViewer;
class IParamViewer;
class IParamViewerConfig;
class ISurfaceViewer;
}  // namespace Omber::DataModel::Controls

namespace Omber::GUI::Widgets {
class CTextEditBoxBase;
}  // namespace Omber::GUI::Widgets

namespace Omber::GUI::OpenGL {
class I3DObject;
}  // namespace Omber::GUI::OpenGL

namespace Omber::Graphics {
class CTextDrawer;
class ISharedBitmap;
}  // namespace Omber::Graphics

namespace Omber::AppEngine {

class CCustomWidgetParser;
class ICustomWidgetFactory;

// A widget or a layout cell that an element handler has made and not yet
// handed to its owner (its parent and the skin, an adapter, a parent cell):
// the handler holds it in one of these from the moment it is made. The load
// may stop anywhere on the way (a refused charge unwinds the parse out of
// the handler), and a handler may return early: whenever the holder goes
// without having handed its part over, it gives the part to the skin, which
// releases it with its others at clean-up, after the commands that
// disconnect it (and the model objects that refer to it) are gone. A light
// widget goes to the skin's light widgets, a cell to its top-level cells,
// any other widget to its native widgets.
//
// TNewPart<TPart> holds a part of its own class; helpers that only hand a
// part over take the holder as TNewPartOf<GUI::ILightWidget> (and so on).
template <class TOwned>
class TNewPartOf {
 public:
  TNewPartOf(TNewPartOf const&) = delete;
  TNewPartOf& operator=(TNewPartOf const&) = delete;
  ~TNewPartOf() {
    if (!handed_) GiveToSkin(skin_, *owned_);
  }

  // The part, for the call that hands it to its owner; that call takes it
  // before it does anything that may stop the load.
  TOwned& Hand() {
    handed_ = true;
    return *owned_;
  }

 protected:
  TNewPartOf(ISkinUI& skin, TOwned* owned) : skin_(skin), owned_(owned) {}

 private:
  static void GiveToSkin(ISkinUI& skin, GUI::ILightWidget& widget) { skin.AddLightWidget(widget); }
  static void GiveToSkin(ISkinUI& skin, Layout::ILayoutCell& cell) { skin.AddTopLevelCell(cell); }
  static void GiveToSkin(ISkinUI& skin, GUI::IWidget& widget) { skin.AddGUIWidget(widget); }

  ISkinUI& skin_;
  TOwned* const owned_;
  bool handed_ = false;
};

// What the skin keeps a part of class TPart as.
template <class TPart>
using TSkinPartKind = std::conditional_t<
    std::is_base_of_v<GUI::ILightWidget, TPart>, GUI::ILightWidget,
    std::conditional_t<std::is_base_of_v<Layout::ILayoutCell, TPart>, Layout::ILayoutCell, GUI::IWidget>>;

template <class TPart>
class TNewPart : public TNewPartOf<TSkinPartKind<TPart>> {
 public:
  TNewPart(ISkinUI& skin, TPart* part) : TNewPartOf<TSkinPartKind<TPart>>(skin, part), part_(part) {}

  TPart* operator->() const { return part_; }
  TPart& operator*() const { return *part_; }
  TPart* get() const { return part_; }
  // As TNewPartOf's, of the part's own class. The holder still gives access
  // to the part afterwards.
  TPart& Hand() {
    TNewPartOf<TSkinPartKind<TPart>>::Hand();
    return *part_;
  }

 private:
  TPart* const part_;
};

class CSkinUIElementsHandler {
 public:
  using IConstNamedAttributes = Containers::IConstNamedAttributes;

  // One level of the widget tree: the enclosing window, native widget and
  // light widget (on the sibling stack: the last ones made at that level).
  struct CWidgetStackElement {
    GUI::IWindow* window = nullptr;
    GUI::IWidget* widget = nullptr;
    GUI::ILightWidget* lightWidget = nullptr;
    void* tooltip = nullptr;
    bool openGL = false;
  };

  struct FontSpec {
    FontSpec();
    Graphics::CSharedFont font;
    int sizeMode = 0;
  };

  // The place in a parent document where a child document continues.
  class CHandlerState {
   public:
    CHandlerState();
    // Restores the recorded current cell and row into the group and table.
    void Init();
    // Reads them back.
    void Update();

    Layout::IGroupLayoutCell* groupCell = nullptr;
    Layout::ILayoutCell* currentCell = nullptr;
    Layout::CTableLayoutCell* table = nullptr;
    Layout::ITableLayoutRow* currentRow = nullptr;
    CWidgetStackElement widget;
    CWidgetStackElement sibling;
    GUI::OpenGL::I3DObject* object3D = nullptr;
    GUI::OpenGL::I3DObject* last3DObject = nullptr;
    ISkinWidgetOpenList* openList = nullptr;
    Graphics::CSharedFont font;
    int fontSizeMode = 0;
    double textAngle = 0.0;
    int textColor = 0;
    bool lightMode = true;
    // The custom widget tags registered with the enclosing documents.
    std::vector<std::shared_ptr<CCustomWidgetParser>> customWidgets;
    // The custom action types registered with the enclosing documents.
    CCustomActionFactories customActions;
    // The item budget of the enclosing document's collections, which the
    // collections of its items share (null: a budget of its own), and the
    // place of the element whose body is replayed.
    std::shared_ptr<CSkinCollectionItemBudget> itemBudget;
    std::string place;
    // The load budget of the enclosing document's pass, of which the
    // sub-skins declared there draw parts (null: budgets of their own).
    std::shared_ptr<CSkinLoadBudget> loadBudget;
  };

  // The largest drawing a skin may ask for, in pixels a side at its zoom and
  // the backing scale: the skin's root and each window are drawn whole into
  // their window's backing store, 4 bytes a pixel, which ends there. A larger
  // one fails the load with an Error.
  static constexpr int kMaxDrawingSide = 16384;
  // The most pixels the skin's drawings (its root and its windows) hold
  // together: 256 MiB of backing stores. A skin that asks for more fails the
  // load with an Error.
  static constexpr double kMaxDrawingPixels = 64.0 * 1024 * 1024;

  // The backing scale the skin's drawings are checked at: the largest of the
  // screens' (a window takes the backing scale of the screen it is on, so no
  // window of the skin gets a larger one), at least 1.
  static double GetBackingScale();
  // Whether the drawing of `root` (a cell without a parent) fits the drawing
  // limit at its cells' scale and the backing scale; when not, logs an Error
  // "<element>: <what> would be W x H pixels at zoom Z and backing scale S,
  // above the limit of 16384 pixels a side<place>" (or "..., above the limit
  // of 67108864 pixels" for an area past kMaxDrawingPixels). `pixels`, when
  // not null, receives the drawing's area in pixels.
  static bool CheckDrawingSize(Layout::ILayoutCell const& root, double zoom, std::string const& element,
                               std::string const& what, std::string const& place, Core::IMessageLog& log,
                               double* pixels = nullptr);

  // None of the arguments is owned; all must outlive the handler. The
  // element table is registered with the parser.
  CSkinUIElementsHandler(Core::IMessageLog& log, CSkinParser& parser, ISkinUI& skinUI,
                         GUI::IResourcesManager& resources, ISkinUI* parentSkinUI);
  CSkinUIElementsHandler(CSkinUIElementsHandler const&) = delete;
  CSkinUIElementsHandler& operator=(CSkinUIElementsHandler const&) = delete;
  ~CSkinUIElementsHandler();

  // Empties the stacks (not the open-list stack) and the post-open commands
  // (deleted unrun) and resets the model factory.
  void Reset();
  void RegisterTags();
  void RegisterPreProTags();

  void SetParentState(CHandlerState const& state);
  CHandlerState GetCurrentState() const;
  CHandlerState GetUpdatedParentState() const;
  void EnableLayoutComputation(bool enable) { layoutComputation_ = enable; }
  // A root handler starts the text settings of a document from the system
  // font.
  void SetRootHandler(bool root) { rootHandler_ = root; }
  bool IsRootHandler() const { return rootHandler_; }

  // The top of each stack, or the parent state's value.
  Layout::IGroupLayoutCell* GetCurrentCell() const;
  Layout::CTableLayoutCell* GetCurrentTable() const;
  GUI::IWindow* GetCurrentWindow() const { return TopWidget().window; }
  GUI::IWidget* GetCurrentWidget() const { return TopWidget().widget; }
  GUI::ILightWidget* GetCurrentLightWidget() const { return TopWidget().lightWidget; }
  CWidgetStackElement GetCurrentSiblingWidget() const;
  ISkinWidgetOpenList* GetCurrentOpenList() const;
  Graphics::CSharedFont const& GetCurrentFont() const;
  int GetCurrentFontSizeMode() const;
  double GetCurrentTextAngle() const;
  int GetCurrentColor() const;
  void PushWidgetOpenList(ISkinWidgetOpenList* list) { openLists_.push_back(list); }
  void PopWidgetOpenList() {
    if (!openLists_.empty()) openLists_.pop_back();
  }

  // The text-defaults step of every element: "scaling", the parser variable
  // "PIXEL_SCALE_FACTOR", and one entry on each text stack.
  bool UpdateDefaultTextStacks(IConstNamedAttributes const& attributes, bool resetFont);
  // Pops one entry of each text stack and of the cell stack.
  void PopCell();
  double _GetScaleFactor() const;

  // Document root.
  bool StartUIImpl(IConstNamedAttributes const& attributes, bool preCompile);
  bool StartUI(IConstNamedAttributes const& attributes);
  bool EndUI();

  // A new widget or layout cell, held until it is handed to its owner
  // (TNewPart).
  template <class TWidget, class... TArgs>
  TNewPart<TWidget> NewWidget(TArgs&&... args) {
    return TNewPart<TWidget>(skinUI_, new TWidget(std::forward<TArgs>(args)...));
  }
  template <class TCell, class... TArgs>
  TNewPart<TCell> NewCell(TArgs&&... args) {
    return TNewPart<TCell>(skinUI_, new TCell(std::forward<TArgs>(args)...));
  }

  // Adding widgets and cells. Each takes the widget it is given (when it is
  // owned) first, before anything that may stop the load.
  bool AddLightWidgetCell(GUI::ILightWidget& widget, IConstNamedAttributes const& attributes,
                          bool mouseSensitiveByDefault, Core::C2DSize const& size, bool autoWidth,
                          bool autoHeight, bool fixedSize, Core::EOwnership ownership);
  // Adds an owned light widget of the element's "width" and "height" (a side left out is
  // automatic), fixed size.
  bool AddAttributeSizedLightWidgetCell(GUI::ILightWidget& widget, IConstNamedAttributes const& attributes,
                                        bool mouseSensitiveByDefault);
  bool AddWidgetCell(GUI::CWidget& widget, IConstNamedAttributes const& attributes, Core::C2DSize const& size,
                     bool autoWidth, bool autoHeight, bool fixedSize, bool open);
  bool AddAdaptedWidgetCell(GUI::CWidget& adapter, GUI::ILightWidget& content,
                            IConstNamedAttributes const& attributes, Core::C2DSize const& size,
                            bool autoWidth, bool autoHeight, bool fixedSize, bool open);
  template <class TCell, class TWidget>
  TCell* InternalAddTCell(TWidget& widget, IConstNamedAttributes const& attributes, Core::C2DSize const& size,
                          bool autoWidth, bool autoHeight, bool fixedSize);
  bool SetupGUIWidget(GUI::IWidget& widget, IConstNamedAttributes const& attributes,
                      bool mouseSensitiveByDefault);
  bool SetupGUILightWidget(GUI::ILightWidget& widget, IConstNamedAttributes const& attributes,
                           bool mouseSensitiveByDefault);
  // The attributes common to every widget and the objects it publishes under
  // the element's "id" (GUISkinWidgetAttributes.h). `dragImage` (not owned,
  // may be null) is what a drag from the widget shows.
  bool SetupGUIWidgetBase(GUI::IWidgetBase& widget, IConstNamedAttributes const& attributes,
                          bool mouseSensitiveByDefault, Graphics::I2DGraphics* dragImage = nullptr);
  // The cursor of "cursor": a new cursor the caller deletes, or null.
  GUI::ICursor* BuildCursor(IConstNamedAttributes const& attributes);
  void RequestWidgetOpen(GUI::CWidget& widget);
  void RequestChildOpen(GUI::IChildCreate& child);
  void PushWidget(CWidgetStackElement const& widget, CWidgetStackElement const& sibling);
  void PopWidget();
  bool EndWidget();

  // Layout elements.
  bool StartColumn(IConstNamedAttributes const& attributes);
  bool StartRow(IConstNamedAttributes const& attributes);
  bool StartLayerStack(IConstNamedAttributes const& attributes);
  bool StartBlankCell(IConstNamedAttributes const& attributes);
  bool EndGroupCell();
  bool StartTable(IConstNamedAttributes const& attributes);
  bool EndTable();
  bool StartTableRow(IConstNamedAttributes const& attributes);
  bool EndTableRow();
  bool StartGroupCell(IConstNamedAttributes const& attributes, Layout::ELayoutType type);
  // Inserts the cell into the current cell (or makes it a root cell) and
  // pushes it, also when it is null.
  bool AddCell(Layout::ILayoutCell* cell, IConstNamedAttributes const& attributes);
  bool SetupCell(Layout::IGroupLayoutCell& cell, IConstNamedAttributes const& attributes);
  bool SetupGroupCell(Layout::CGroupLayoutCell& cell, IConstNamedAttributes const& attributes);
  bool SetupLayoutOptions(Layout::ILayoutOptions* options, IConstNamedAttributes const& attributes);

  // "WIDGET".
  bool StartEmptyWidget(IConstNamedAttributes const& attributes);
  // "CANVAS" (GUISkinUIScriptCanvas.cpp).
  bool StartScriptCanvas(IConstNamedAttributes const& attributes);
  bool PreProScriptCanvas(IConstNamedAttributes const& attributes);
  // "GRID" (GUISkinUIGrid.cpp).
  bool StartGrid(IConstNamedAttributes const& attributes);
  bool PreProGrid(IConstNamedAttributes const& attributes);
  // Rulers, colour scales, curve grids and scales (GUISkinGraphElements.cpp), curve and surface
  // graphs (GUISkinCurveGraphElements.cpp): their tags with their start and pre-pass handlers.
  using GraphStart = bool (CSkinUIElementsHandler::*)(IConstNamedAttributes const&);
  static std::vector<std::pair<char const*, GraphStart>> GraphElementStarts();
  static std::vector<std::pair<char const*, GraphStart>> GraphElementPrePasses();
  bool StartRuler(IConstNamedAttributes const& attributes);
  bool StartColorScale(IConstNamedAttributes const& attributes);
  bool StartCurveGrid(IConstNamedAttributes const& attributes);
  bool StartXCurveRuler(IConstNamedAttributes const& attributes);
  bool StartYCurveRuler(IConstNamedAttributes const& attributes);
  bool StartCurveView(IConstNamedAttributes const& attributes);
  bool StartXYCurvesView(IConstNamedAttributes const& attributes);
  bool StartCurveOverTime2DColorMapPlot(IConstNamedAttributes const& attributes);
  bool StartSurface2DColorMapPlot(IConstNamedAttributes const& attributes);
  bool PreProParamInfoWidget(IConstNamedAttributes const& attributes);
  bool PreProCurveWidget(IConstNamedAttributes const& attributes);
  bool PreProXYCurvesWidget(IConstNamedAttributes const& attributes);
  bool PreProSurfaceWidget(IConstNamedAttributes const& attributes);
  // The axes of a curve viewer (prefix + "x_", prefix + "y_"), its vertical flag from
  // "orientation" and "<id>.<prefix>orientation"; the three axes of a surface viewer.
  bool SetupCurveViewer(DataModel::Controls::ICurveViewer& viewer, IConstNamedAttributes const& attributes,
                        char const* prefix);
  bool SetupSurfaceViewer(DataModel::Controls::ISurfaceViewer& viewer,
                          IConstNamedAttributes const& attributes, char const* prefix);
  // The entries a widget element that failed pushes for its end to pop; false.
  bool FailWidget(IConstNamedAttributes const& attributes);

  // Parameter connections (GUISkinParamConnections.h): bindings of controls
  // and viewers to model objects, run when the model has been built, and
  // the configuration and published values of parameter controls and
  // viewers. A prefix (null for none) goes in front of every attribute name.
  template <class TObject, class TTarget>
  void ConnectCaptureObject(char const* attributeName, TTarget& target,
                            IConstNamedAttributes const& attributes, char const* prefix);
  void ConnectParamInfo(DataModel::Controls::CParamViewerConfig& config,
                        IConstNamedAttributes const& attributes, char const* prefix);
  bool SetupParamControl(DataModel::Controls::CParamControl& control, IConstNamedAttributes const& attributes,
                         char const* prefix);
  bool AddParamControlToDic(DataModel::Controls::CParamControl& control,
                            IConstNamedAttributes const& attributes, char const* prefix);
  bool SetupParamViewerConfig(DataModel::Controls::IParamViewerConfig& config,
                              IConstNamedAttributes const& attributes, char const* prefix);
  bool SetupParamViewer(DataModel::Controls::IParamViewer& viewer, IConstNamedAttributes const& attributes);
  bool SetupCommonParamViewer(DataModel::Controls::IParamViewer& viewer,
                              IConstNamedAttributes const& attributes, char const* prefix);
  // Pre-pass: records the id a connection will look up, so that the model
  // keeps the object.
  void PreProConnection(IConstNamedAttributes const& attributes, char const* attributeName,
                        char const* prefix);
  // The dictionary the bindings look their ids up in.
  IConstAppObjectsDictionary const& GetObjectsDictionary() const;

  // Fonts and text (GUISkinText.cpp): the font attributes of an entry of the
  // font stack, the text drawer of a light widget, and the elements
  // "LOAD_FONT" and "TEXT".
  void SetupFont(FontSpec& spec, IConstNamedAttributes const& attributes);
  void SetupTextDrawer(Graphics::CTextDrawer& drawer, IConstNamedAttributes const& attributes);
  bool StartLoadFont(IConstNamedAttributes const& attributes);
  bool StartText(IConstNamedAttributes const& attributes);
  bool StartEditableText(IConstNamedAttributes const& attributes);
  bool StartTextEdit(IConstNamedAttributes const& attributes);
  // A native edit box's colours, edges, font and common attributes; then its
  // cell, of the element's size (100 x 20 by default).
  bool SetupSysTextEditBoxBase(GUI::Widgets::CTextEditBoxBase& box, IConstNamedAttributes const& attributes);
  bool AddSysTextEditBoxCell(GUI::CWidget& box, IConstNamedAttributes const& attributes);
  bool PreProText(IConstNamedAttributes const& attributes);
  // Fonts made on first use and kept: a default font for tooltips, and the
  // system font at the current scale for native edit boxes.
  Graphics::IFontDescription const& GetTooltipFontDesc();
  Graphics::IFontDescription const& GetTextEditFontDesc();

  // Images (GUISkinImages.cpp): the image, mask and mouse mask of the name
  // parts (owned by the caller, who deletes them; null when none), and the
  // element "IMAGE". The result tells whether the image has transparent
  // pixels.
  bool LoadBitmapFilesFromFileAttribute(IConstNamedAttributes const& attributes,
                                        CSkinParser::TNameParts const& parts,
                                        Graphics::ISharedBitmap*& bitmap,
                                        Graphics::ISharedBitmap*& mouseMask);
  bool LoadBitmapFilesFromFileAttribute(IConstNamedAttributes const& attributes, char const* attributeName,
                                        Graphics::ISharedBitmap*& bitmap,
                                        Graphics::ISharedBitmap*& mouseMask);
  bool StartBitmap(IConstNamedAttributes const& attributes);
  // "svg": the markup inside it is recorded, not handled, and drawn at its end.
  bool StartSVGViewer(IConstNamedAttributes const& attributes);
  bool EndSVGViewer();
  bool PreProSVGViewer(IConstNamedAttributes const& attributes);
  bool EndPreProSVGViewer();

  // Pre-pass.
  bool PreProWidget(IConstNamedAttributes const& attributes);

  // Sub-skins ("OUIML_WIDGET") and windows ("WINDOW", "OUIML_WINDOW").
  bool StartOUIMLWidget(IConstNamedAttributes const& attributes);
  bool PreProOUIMLWidget(IConstNamedAttributes const& attributes);
  bool StartWindow(IConstNamedAttributes const& attributes);
  bool EndWindow();
  bool StartOUIMLWindow(IConstNamedAttributes const& attributes);
  bool PreProOUIMLWindow(IConstNamedAttributes const& attributes);
  void RegisterSubSkinTags(bool prePass);
  void RegisterWindowTags(bool prePass);
  // The ends of "COLLECTION" and "FOREACH": the collection's items get a
  // user interface each.
  bool EndUICollection();
  bool EndUIForEach();
  bool EndUICollectionOrForEach(bool forEach);
  // A custom widget tag, effective from the next registration of the tags;
  // an owned factory is deleted with the handler. Always true.
  bool RegisterCustomWidgetFactory(char const* tag, ICustomWidgetFactory const& factory,
                                   Core::EOwnership ownership);
  void RegisterCustomWidgetTags(bool prePass);
  // The enclosing documents' custom tags, built by this handler from then
  // on (SetParentState hands them on).
  void InheritCustomWidgets(std::vector<std::shared_ptr<CCustomWidgetParser>> const& registrations);
  // The registrations a nested document inherits: the enclosing ones and
  // this handler's own.
  std::vector<std::shared_ptr<CCustomWidgetParser>> GetCustomWidgetRegistrations() const;
  // "TOOLTIP" and "PARAM_TOOLTIP".
  void RegisterTooltipTags(bool prePass);
  bool StartTooltip(IConstNamedAttributes const& attributes);
  bool PreProTooltip(IConstNamedAttributes const& attributes);
  bool StartParamTooltip(IConstNamedAttributes const& attributes);
  bool PreProParamTooltip(IConstNamedAttributes const& attributes);
  bool EndTooltip();
  // 3-D views and objects (GUISkin3DElements.cpp): "VIEW_3D", the 3-D objects declared inside
  // it and the stack of the 3-D objects being declared (every start pushes one entry, null
  // when it failed, that its end pops).
  void Register3DTags(bool prePass);
  bool Start3DViewer(IConstNamedAttributes const& attributes);
  bool End3DViewer();
  bool Start3DXYZCurves(IConstNamedAttributes const& attributes);
  bool Start3DColorSurface(IConstNamedAttributes const& attributes);
  bool Start3DGrid(IConstNamedAttributes const& attributes);
  bool Start3DGLScriptObject(IConstNamedAttributes const& attributes);
  bool End3DObject();
  bool PrePro3DViewer(IConstNamedAttributes const& attributes);
  bool PrePro3DObject(IConstNamedAttributes const& attributes);
  // The top of the 3-D object stack, or the parent state's object; null outside a 3-D view.
  GUI::OpenGL::I3DObject* GetCurrent3DObject() const;
  void Pop3DObject();
  // "opacity", "visible", the position and their published properties.
  bool Setup3DObject(GUI::OpenGL::I3DObject& object, IConstNamedAttributes const& attributes);
  // A tooltip with that text (owned by the tooltip) for the current widget:
  // an area of the level's tooltip, or a tooltip window of its own.
  void AddTooltip(IConstNamedAttributes const& attributes, Core::TIConstValue<const char*>* text);
  // A skin window: its controller, exposed objects and root cell; pushed as
  // the current window.
  bool AddSkinWindow(GUI::CGenericWindow& window, IConstNamedAttributes const& attributes);
  bool SetupSkinWindow(GUI::IWindow& window, IConstNamedAttributes const& attributes);

  CSkinModelFactory& GetModelFactory() { return modelFactory_; }
  ISkinUI& GetSkinUI() { return skinUI_; }
  ISkinUI* GetParentSkinUI() { return parentSkinUI_; }
  CHandlerState const& GetParentState() const { return parentState_; }
  Core::IMessageLog& GetLog() { return log_; }
  CSkinParser& GetParser() { return parser_; }
  GUI::IResourcesManager& GetResourcesManager() { return resources_; }
  double GetScaling() const { return scaling_; }
  // Run at the end of the document; owned.
  void AddPostOpenCommand(Core::TIReturnCommand<bool>& command) { postOpenCommands_.push_back(&command); }

  // Parameter and action elements (GUISkinParamElements*.cpp). The pushed
  // state and the loop setting of an element with an "id", when the skin
  // refers to "<id>.pushed" (read only) or "<id>.loop".
  bool ExposePushAttribute(DataModel::GUIWidgets::CPushableWidgetState& state,
                           IConstNamedAttributes const& attributes);
  template <class TWidget>
  bool ExposeLoopAttribute(TWidget& widget, IConstNamedAttributes const& attributes);
  // Their tags with their start handlers and their pre-pass handlers, in
  // the order they register.
  using StartMethod = bool (CSkinUIElementsHandler::*)(IConstNamedAttributes const&);
  static std::vector<std::pair<char const*, StartMethod>> ParamElementStarts();
  static std::vector<std::pair<char const*, StartMethod>> ParamElementPrePasses();
  bool PreProParamWidget(IConstNamedAttributes const& attributes);
  bool PreProXYZParamWidget(IConstNamedAttributes const& attributes);
  bool StartInvisibleParamToggleSwitch(IConstNamedAttributes const& attributes);
  bool StartInvisibleParamButton(IConstNamedAttributes const& attributes);
  bool StartInvisibleParamKnob(IConstNamedAttributes const& attributes);
  bool StartInvisibleParamMenuButton(IConstNamedAttributes const& attributes);
  bool StartParamMouseCoords(IConstNamedAttributes const& attributes);
  // Pads (GUISkinPadElements.cpp).
  static std::vector<std::pair<char const*, StartMethod>> PadElementStarts();
  static std::vector<std::pair<char const*, StartMethod>> PadElementPrePasses();
  template <class TPad>
  bool SetupXYZPad(TPad& pad, IConstNamedAttributes const& attributes, int kind);
  template <class TPad>
  bool AddPadCell(TNewPart<TPad>& pad, IConstNamedAttributes const& attributes, bool pushed);
  bool StartParamClickPad(IConstNamedAttributes const& attributes);
  bool StartParamScratchPad(IConstNamedAttributes const& attributes);
  bool StartParamJoystick(IConstNamedAttributes const& attributes);
  bool StartXYZoomSelectPad(IConstNamedAttributes const& attributes);
  bool PreProXYZoomSelectPad(IConstNamedAttributes const& attributes);
  // Parameter text (GUISkinParamTextElements.cpp).
  bool StartParamText(IConstNamedAttributes const& attributes);
  bool StartParamTextControl(IConstNamedAttributes const& attributes);
  bool StartParamTextEdit(IConstNamedAttributes const& attributes);
  bool StartSysParamCheckBox(IConstNamedAttributes const& attributes);
  bool StartSysParamDropDownList(IConstNamedAttributes const& attributes);
  bool StartSysActionButton(IConstNamedAttributes const& attributes);
  bool PreProActionWidget(IConstNamedAttributes const& attributes);
  // Image widgets (GUISkinImageParamElements.cpp): the five state images
  // ("image" and its suffixes) of a pushable widget, and the cell size of
  // an image widget (its graphics' size in skin units).
  static std::vector<std::pair<char const*, StartMethod>> ImageElementStarts();
  static std::vector<std::pair<char const*, StartMethod>> ImageElementPrePasses();
  void SetupGUISkinPushableWidgetGraphics(DataModel::GUIWidgets::CPushableImageWidgetGraphics& graphics,
                                          IConstNamedAttributes const& attributes);
  Core::C2DSize GetImageCellSize(Graphics::I2DGraphics const& graphics) const;
  bool StartParamButton(IConstNamedAttributes const& attributes);
  bool StartParamToggleSwitch(IConstNamedAttributes const& attributes);
  bool StartParamKnob(IConstNamedAttributes const& attributes);
  // Sliders (GUISkinSliderElements.cpp).
  bool StartParamSlider(IConstNamedAttributes const& attributes);
  bool StartInvisibleParamSlider(IConstNamedAttributes const& attributes);
  bool StartParamMeter(IConstNamedAttributes const& attributes);
  bool StartLinearParamMeter(IConstNamedAttributes const& attributes);
  bool StartParamMenuButton(IConstNamedAttributes const& attributes);
  bool StartActionButton(IConstNamedAttributes const& attributes);
  // Actions and menus (GUISkinActionElements.cpp); the menu ends register
  // on their own.
  static std::vector<std::pair<char const*, StartMethod>> ActionElementStarts();
  static std::vector<std::pair<char const*, StartMethod>> ActionElementPrePasses();
  bool StartInvisibleActionButton(IConstNamedAttributes const& attributes);
  bool StartPopupMenu(IConstNamedAttributes const& attributes);
  bool EndPopupMenu();
  bool StartMenuItem(IConstNamedAttributes const& attributes);
  bool EndMenuItem();
  bool StartMenuSeparator(IConstNamedAttributes const& attributes);
  bool StartFileSelectMenu(IConstNamedAttributes const& attributes);
  bool PreProMenuItem(IConstNamedAttributes const& attributes);
  bool PreProFileSelectMenu(IConstNamedAttributes const& attributes);
  // Forgets the current popup menu and the open entries.
  void ResetMenus();

 private:
  class CMenuItemConnect;
  CMenuItemConnect* NewMenuEntry();
  // The popup menu from "POPUP_MENU" to its end, one entry per open
  // "POPUP_MENU" element (true for the one that opened the menu, false for
  // one refused inside it), and the open "MENU_ITEM" entries (owned by the
  // link list; null for an item refused).
  GUI::IMenu* currentPopupMenu_ = nullptr;
  std::vector<bool> openPopupMenus_;
  std::vector<CMenuItemConnect*> openMenuItems_;

 public:
 private:
  // A cell property that an element with an "id" publishes, when the skin
  // refers to it.
  struct CPropertyRow;
  template <class F>
  void RegisterStart(char const* tag, F method);
  // Publishes the rows the skin refers to, in order, until one fails.
  bool PublishProperties(char const* id, IConstNamedAttributes const& attributes,
                         std::vector<CPropertyRow> const& rows);
  // "<id>.visible", when the skin refers to it: the cell's wish to show its
  // widget, owned by the model.
  template <class TCell>
  bool PublishCellVisibility(TCell& cell, IConstNamedAttributes const& attributes, char const* id);
  void RegisterEnd(char const* tag, bool (CSkinUIElementsHandler::*method)());
  CWidgetStackElement const& TopWidget() const;
  bool IsPreCompiling() const { return modelFactory_.IsPreCompiling(); }
  void Log(Core::IMessageLog::EMessageType type, char const* text);
  // A file the skin names that is refused and left out (an image, a cursor, a font it may do
  // without): a Warning in the loading report and on the diagnostic log, so that it is said even
  // where the report is not shown.
  void SayRefusedFile(std::string const& text);

  double scaling_ = 1.0;
  CSkinParser& parser_;
  std::vector<Layout::IGroupLayoutCell*> cells_;
  std::vector<Layout::CTableLayoutCell*> tables_;
  std::vector<CWidgetStackElement> widgets_;
  std::vector<CWidgetStackElement> siblings_;
  std::list<FontSpec> fonts_;
  std::vector<double> textAngles_;
  std::vector<int> textColors_;
  std::vector<ISkinWidgetOpenList*> openLists_;
  Core::IMessageLog& log_;
  GUI::IResourcesManager& resources_;
  CSkinModelFactory modelFactory_;
  ISkinUI& skinUI_;
  ISkinUI* parentSkinUI_;
  bool layoutComputation_ = true;
  bool rootHandler_ = false;
  CHandlerState parentState_;
  // The cells this handler put straight into the parent state's group (a
  // collection item's, a sub-skin's), in order.
  std::vector<Layout::ILayoutCell*> placedCells_;
  std::vector<Core::TIReturnCommand<bool>*> postOpenCommands_;
  // The cells that stand for a drawing of their own (the skin's root, each
  // window), with the element that made each and its place.
  struct CRootCell {
    Layout::ILayoutCell* cell;
    std::string element;
    std::string place;
  };
  std::vector<CRootCell> rootCells_;
  // Keeps `cell` as a root cell of the element being read.
  void AddRootCell(Layout::ILayoutCell& cell);
  // After the layout: an Error for each root cell larger than the drawing
  // limit; true when there was none.
  bool CheckRootCellSizes();
  std::unique_ptr<Graphics::CSharedFont> tooltipFont_;
  std::unique_ptr<Graphics::CSharedFont> textEditFont_;
  std::vector<std::shared_ptr<CCustomWidgetParser>> customWidgets_;
  // Whether a 3-D object may be declared here; when not, logs the Error and pushes a null entry.
  bool Enter3DObject();
  // Adds the object to the current object, before the last closed one, and pushes it.
  void Push3DObject(GUI::OpenGL::I3DObject& object);
  std::deque<GUI::OpenGL::I3DObject*> objects3D_;
  GUI::OpenGL::I3DObject* last3DObject_ = nullptr;
  std::vector<std::shared_ptr<CCustomWidgetParser>> inheritedWidgets_;
};

class CSkinUIFactory {
 public:
  // `parent` is null for a top-level skin. None of the arguments is owned.
  CSkinUIFactory(Core::IMessageLog& log, CSkinParser& parser, ISkinWidget& widget,
                 GUI::IResourcesManager& resources, ISkinUI* parent);
  CSkinUIFactory(CSkinUIFactory const&) = delete;
  CSkinUIFactory& operator=(CSkinUIFactory const&) = delete;
  ~CSkinUIFactory();

  void Reset();
  void RegisterTags();
  void RegisterPreProTags();
  // Both passes (the pre-pass only when no successful pre-process came
  // before); `state` (may be null) is restored into the model as it is
  // built. False, after the Error "Fatal error: skin loading failed", when a
  // pass failed.
  bool BuildFromFile(char const* path, CModelState const* state);
  bool BuildFromString(char const* text, CModelState const* state);
  bool PreProcessFile(char const* path);
  bool PreProcessString(char const* text);
  static char const* GetLanguageVersion() { return "2.7"; }

  bool PreProSkinWindow(Containers::IConstNamedAttributes const& attributes);
  bool StartSkinWindow(Containers::IConstNamedAttributes const& attributes);
  bool EndSkinWindow();

  CSkinUIElementsHandler& GetHandler() { return handler_; }
  // A custom widget tag for the skins this factory builds from now on.
  bool RegisterCustomWidgetFactory(char const* tag, ICustomWidgetFactory const& factory,
                                   Core::EOwnership ownership) {
    return handler_.RegisterCustomWidgetFactory(tag, factory, ownership);
  }

 private:
  bool PreProcess(bool isFile, char const* source);
  bool Build(bool isFile, char const* source, CModelState const* state);
  void PrepareParser();
  // "window.opacity" and "window.loaded" of a top-level skin, when it refers
  // to them.
  bool PublishWindowObjects(Containers::IConstNamedAttributes const& attributes, double opacity);

  Core::IMessageLog& log_;
  CSkinParser& parser_;
  bool preProcessed_ = false;
  ISkinWidget& widget_;
  bool extraCell_ = false;
  bool extraWidget_ = false;
  CSkinUIElementsHandler handler_;
};

}  // namespace Omber::AppEngine
