// 3-D views: "VIEW_3D", an OpenGL view of a scene with a camera the user turns and moves with the
// mouse, and the 3-D objects declared inside it: "XY_CURVES_3D" (two model curves drawn as one
// curve in space), "COLOR_SURFACE_3D" (a model surface drawn as a coloured mesh), "GRID_3D" (grid
// lines along the positions of three parameter infos) and "GL_OBJECT_3D" (an object a skin script
// draws with OpenGL calls).
//
// The objects form a tree under the view's root object: an object element adds its object to the
// enclosing one, before the sibling closed just before it, so siblings end up (and render) in the
// reverse of their order in the skin. The objects belong to their parents, the root to the view;
// an object cannot leave its parent, so the objects of a collection item stay in the scene until
// the view goes, also when the item is removed before.
//
// The view needs an OpenGL pixel format: without a display there is none, the view is not
// created when the skin opens, and the rest of the skin works as usual.
//
// The view draws outside the skin widget's paint (its own view is drawn after its parent's), so
// each of its draws is a piece of the skin's work of its own, charged to the skin's share of a
// core, and the redraws its objects ask for wait while that share is used up, as the skin
// widget's do.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/AppScriptEngine.h>
#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>
#include <Omber/AppEngine/SkinUI/GUISkinGraphElements.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamConnections.h>
#include <Omber/AppEngine/SkinUI/GUISkinParamElements.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/AppEngine/SkinUI/SkinViewRedraws.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/GUIWidgets/Object3D.h>
#include <Omber/DataModel/GUIWidgets/Plots3D.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/GUI/Native/OpenGLWidget.h>

#include <Platform/objc/message.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>

namespace Omber::AppEngine {

namespace {

namespace Utils = NamedAttributesUtils;
namespace Objects = DataModel::Objects;
namespace Controls = DataModel::Controls;
namespace Widgets = DataModel::GUIWidgets;
using Containers::IConstNamedAttributes;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::I3DObject;
using SkinGraphElements::CWritableSpec;
using SkinGraphElements::PublishWritable;

// A render script runs on every redraw of its view: it gets a budget of its own, well below the
// default, so that a script that loops is stopped and the view keeps redrawing.
constexpr std::chrono::milliseconds kRenderScriptTimeBudget{200};

constexpr char const* kObjectTags[] = {"XY_CURVES_3D", "COLOR_SURFACE_3D", "GRID_3D", "GL_OBJECT_3D"};
constexpr char const* kTransforms[] = {"transform.rx", "transform.ry", "transform.rz",
                                       "transform.tx", "transform.ty", "transform.tz"};

// The element's "id", or null when it is missing or empty.
char const* ElementId(IConstNamedAttributes const& attributes) {
  char const* id = attributes.GetAttribute("id");
  return id != nullptr && *id != '\0' ? id : nullptr;
}

float FloatAttribute(IConstNamedAttributes const& attributes, char const* name, double defaultValue) {
  return static_cast<float>(Utils::GetParamFloatAttribute(attributes, name, defaultValue));
}

Core::CColor UnpackTextColor(int packed) {
  return Core::CColor(static_cast<std::uint8_t>(packed & 0xff),
                      static_cast<std::uint8_t>((packed >> 8) & 0xff),
                      static_cast<std::uint8_t>((packed >> 16) & 0xff));
}

// "draw_style" (after the prefix): "points", "wireframe", else solid.
Widgets::E3DDrawStyle Get3DDrawStyleAttribute(IConstNamedAttributes const& attributes, char const* prefix) {
  std::string const name = std::string(prefix != nullptr ? prefix : "") + "draw_style";
  if (Utils::GetAttributeEquals(attributes, name.c_str(), "points")) return Widgets::k3DDrawPoints;
  if (Utils::GetAttributeEquals(attributes, name.c_str(), "wireframe")) return Widgets::k3DDrawWireframe;
  return Widgets::k3DDrawSolid;
}

// Whether an OpenGL context is current on this thread (inside a view's drawing).
bool HasCurrentOpenGLContext() {
  return objc::Send<id>(objc_getClass("NSOpenGLContext"), sel_registerName("currentContext")) != nullptr;
}

// A skin's 3-D view: made during the skin's load, whose budget names the skin's memory account and
// share of a core. Each draw is a piece of work of its own (CSkinLoadBudget::CreatePaintDeadline): past its
// deadline the objects draw no more of themselves (GraphUtils::CPaintDeadline) and the skin's log
// says so, counted.
class CSkin3DViewer : public CGUI3DObjectViewer {
 public:
  explicit CSkin3DViewer(I3DObject& object) : CGUI3DObjectViewer(object) {
    if (Core::CWorkBudget* const load = Core::CWorkBudget::GetCurrent()) {
      memory_ = load->GetMemory();
      redraws_.SetShare(load->GetCoreShare());
    }
  }

  void InvalidateRect(Core::C2DRectangle const& rectangle) override {
    if (redraws_.Admit(&rectangle)) CGUI3DObjectViewer::InvalidateRect(rectangle);
  }
  void Invalidate() override {
    if (redraws_.Admit(nullptr)) CGUI3DObjectViewer::Invalidate();
  }

 protected:
  void ProcessDrawEvent(GUI::Private::COSXNativeDrawEvent& event) override {
    std::shared_ptr<Core::CCoreShare> const& share = redraws_.GetShare();
    std::shared_ptr<Core::CWorkBudget> const deadline = CSkinLoadBudget::CreatePaintDeadline(memory_, share);
    {
      Core::CWorkBudget::CScope const charged(deadline.get());
      CGUI3DObjectViewer::ProcessDrawEvent(event);
    }
    if (deadline->TakeReport() && share != nullptr)
      share->Refuse(
          ("Too much processor time: " + deadline->DescribeDeadline() + "; the 3-D view's paint stopped")
              .c_str());
  }

 private:
  std::shared_ptr<Core::CMemoryAccount> memory_;
  CSkinViewRedraws redraws_{GetTimer(), [this](Core::C2DRectangle const* area) {
                              if (area != nullptr)
                                CGUI3DObjectViewer::InvalidateRect(*area);
                              else
                                CGUI3DObjectViewer::Invalidate();
                            }};
};

// The three matrix stacks of OpenGL 1.1 with their depth query.
struct CMatrixStack {
  GLenum mode;
  GLenum depthName;
};
constexpr CMatrixStack kMatrixStacks[] = {{GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH},
                                          {GL_PROJECTION, GL_PROJECTION_STACK_DEPTH},
                                          {GL_TEXTURE, GL_TEXTURE_STACK_DEPTH}};

// Pops an OpenGL stack of the given depth query back to `depth` with `pop`.
template <class F>
void PopTo(GLenum depthName, GLint depth, F pop) {
  GLint now = depth;
  glGetIntegerv(depthName, &now);
  for (; now > depth; --now) pop();
}

// An object drawn by a skin script: the render command runs in the view's OpenGL context, in the
// object's translated frame. Whatever state the script leaves (matrices, attributes, an unended
// primitive when its budget stopped it) is undone after it, so that it cannot move or recolour
// the rest of the scene. The command belongs to the model; the model disconnects the object
// before it deletes the command, and an object deleted first leaves the model's list.
class C3DGLScriptObject : public GUI::OpenGL::C3DObjectBase, public virtual Core::IDisconnect {
 public:
  C3DGLScriptObject(ISkinModel& model, Core::ICommand& render) : model_(&model), render_(&render) {}
  ~C3DGLScriptObject() override {
    if (model_ != nullptr) model_->UnRegisterIDisconnect(*this);
  }
  void Disconnect() override {
    render_ = nullptr;
    model_ = nullptr;
  }

 protected:
  void glDoRender() const override {
    if (render_ == nullptr) return;
    // Without a context (a scene rendered through a recording table) there is no state to keep.
    if (!HasCurrentOpenGLContext()) {
      render_->Execute();
      return;
    }
    GLint mode = GL_MODELVIEW, attributes = 0, clientAttributes = 0;
    GLint depths[std::size(kMatrixStacks)] = {};
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientAttributes);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // Every matrix is pushed, so that a script changing one in place changes a copy.
    for (size_t i = 0; i < std::size(kMatrixStacks); ++i) {
      glGetIntegerv(kMatrixStacks[i].depthName, &depths[i]);
      glMatrixMode(kMatrixStacks[i].mode);
      glPushMatrix();
    }
    glMatrixMode(GL_MODELVIEW);
    render_->Execute();
    // Ends a primitive the script left open (outside one this only raises an error, cleared below).
    glEnd();
    for (size_t i = 0; i < std::size(kMatrixStacks); ++i) {
      glMatrixMode(kMatrixStacks[i].mode);
      PopTo(kMatrixStacks[i].depthName, depths[i], [] { glPopMatrix(); });
    }
    PopTo(GL_CLIENT_ATTRIB_STACK_DEPTH, clientAttributes, [] { glPopClientAttrib(); });
    PopTo(GL_ATTRIB_STACK_DEPTH, attributes, [] { glPopAttrib(); });
    glMatrixMode(static_cast<GLenum>(mode));
    // A few flags at most are set (one per kind of error).
    for (int flags = 0; flags < 8 && glGetError() != GL_NO_ERROR; ++flags) {
    }
  }

 private:
  ISkinModel* model_;
  Core::ICommand* render_;
};

// A driver string of the view, "<id>.<suffix>", read when asked for (empty until the view opens).
bool PublishDriverString(CSkinModelFactory& factory, char const* id, char const* suffix,
                         GUI::OpenGL::COpenGLWidgetBase& view,
                         char const* (GUI::OpenGL::COpenGLWidgetBase::*get)() const) {
  std::string const name = std::string(id) + "." + suffix;
  ISkinModelExposure& exposure = factory.GetModelExposure();
  if (!exposure.IsObjectExpected(name.c_str())) return true;
  using CString =
      DataModel::TConstCaptureValueWrapper<GUI::OpenGL::COpenGLWidgetBase, Objects::IConstStringInfo,
                                           Objects::CStringInfo, char const*>;
  auto* text = new CString(view, get, nullptr, nullptr);
  text->GetWritableInfo().SetName(name.c_str());
  return factory.GetModel().AddConstString(name.c_str(), *text, &exposure, Core::kOwned);
}

}  // namespace

void CSkinUIElementsHandler::Register3DTags(bool prePass) {
  using H = CSkinUIElementsHandler;
  using CStart = Core::TArgReturnCommand<H, bool, IConstNamedAttributes const&>;
  if (prePass) {
    parser_.RegisterStartTag("VIEW_3D", *new CStart(this, &H::PrePro3DViewer));
    for (char const* tag : kObjectTags) parser_.RegisterStartTag(tag, *new CStart(this, &H::PrePro3DObject));
    return;
  }
  parser_.RegisterStartTag("VIEW_3D", *new CStart(this, &H::Start3DViewer));
  RegisterEnd("VIEW_3D", &H::End3DViewer);
  parser_.RegisterStartTag("XY_CURVES_3D", *new CStart(this, &H::Start3DXYZCurves));
  parser_.RegisterStartTag("COLOR_SURFACE_3D", *new CStart(this, &H::Start3DColorSurface));
  parser_.RegisterStartTag("GRID_3D", *new CStart(this, &H::Start3DGrid));
  parser_.RegisterStartTag("GL_OBJECT_3D", *new CStart(this, &H::Start3DGLScriptObject));
  for (char const* tag : kObjectTags) RegisterEnd(tag, &H::End3DObject);
}

// A view with an id and a persistent viewpoint publishes (and saves) its camera whether or not
// anything else refers to it.
bool CSkinUIElementsHandler::PrePro3DViewer(IConstNamedAttributes const& attributes) {
  PreProWidget(attributes);
  char const* id = ElementId(attributes);
  if (id != nullptr && Utils::IsAttributeTrue(attributes, "persistent_viewpoint")) {
    for (char const* name : kTransforms)
      modelFactory_.AddObjectsToExpect((std::string(id) + "." + name).c_str(), nullptr);
  }
  return true;
}

// The model objects the object elements name: curves, surface, parameter infos and the objects
// a render script requires (each element has only its own attributes).
bool CSkinUIElementsHandler::PrePro3DObject(IConstNamedAttributes const& attributes) {
  PreProConnection(attributes, "curve_id", "x_");
  PreProConnection(attributes, "curve_id", "y_");
  PreProConnection(attributes, "surface_id", nullptr);
  for (char const* axis : {"x_", "y_", "z_"}) PreProConnection(attributes, "param_info_id", axis);
  return modelFactory_.PreProScriptRequires(attributes);
}

I3DObject* CSkinUIElementsHandler::GetCurrent3DObject() const {
  return objects3D_.empty() ? parentState_.object3D : objects3D_.back();
}

void CSkinUIElementsHandler::Pop3DObject() {
  if (objects3D_.empty()) return;
  last3DObject_ = objects3D_.back();
  objects3D_.pop_back();
}

bool CSkinUIElementsHandler::End3DObject() {
  Pop3DObject();
  return true;
}

bool CSkinUIElementsHandler::Enter3DObject() {
  if (GetCurrent3DObject() != nullptr) return true;
  Log(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer");
  objects3D_.push_back(nullptr);
  return false;
}

// A collection item built only to pre-compile its model keeps its objects out of the scene: they
// belong to its own model and die with it.
void CSkinUIElementsHandler::Push3DObject(I3DObject& object) {
  if (IsPreCompiling() && objects3D_.empty())
    modelFactory_.GetModel().AttachObject(*new CoreUtilities::TDestroyAdapter<I3DObject>(&object));
  else
    GetCurrent3DObject()->AddChildObject(object, last3DObject_);
  objects3D_.push_back(&object);
  last3DObject_ = nullptr;
}

bool CSkinUIElementsHandler::Setup3DObject(I3DObject& object, IConstNamedAttributes const& attributes) {
  object.SetOpacity(FloatAttribute(attributes, "opacity", 1.0));
  object.Show(!Utils::IsAttributeFalse(attributes, "visible"));
  object.SetPosition(VMath::Vector3<float>{FloatAttribute(attributes, "x_position", 0.0),
                                           FloatAttribute(attributes, "y_position", 0.0),
                                           FloatAttribute(attributes, "z_position", 0.0)});
  bool result = PublishWritable<I3DObject>(*this, attributes,
                                           {".opacity", "opacity", Objects::kParamTypeReal, 0, 1, false},
                                           object, &I3DObject::GetOpacity, &I3DObject::SetOpacity);
  result =
      PublishWritable<I3DObject>(
          *this, attributes, {".visible", "visible", Objects::kParamTypeBoolean, 0, 1, false, "false;true"},
          object, &I3DObject::GetShow, &I3DObject::Show) &&
      result;
  return result;
}

bool CSkinUIElementsHandler::Start3DViewer(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  if (GetCurrent3DObject() != nullptr) {
    Log(Core::IMessageLog::kError, "Cannot instantiate a 3D viewer within another");
    objects3D_.push_back(nullptr);
    return FailWidget(attributes);
  }
  auto* root = new GUI::OpenGL::C3DCompositeObject;
  objects3D_.push_back(root);
  last3DObject_ = nullptr;
  auto viewer = NewWidget<CSkin3DViewer>(*root);

  viewer->SetXRatio(FloatAttribute(attributes, "x_ratio", 1.0));
  viewer->SetYRatio(FloatAttribute(attributes, "y_ratio", 1.0));
  viewer->SetZRatio(FloatAttribute(attributes, "z_ratio", 1.0));
  viewer->SetDefaultTx(FloatAttribute(attributes, "transform.tx", 0.0));
  viewer->SetDefaultTy(FloatAttribute(attributes, "transform.ty", 0.0));
  viewer->SetDefaultTz(FloatAttribute(attributes, "transform.tz", -2.0));
  viewer->SetDefaultRx(FloatAttribute(attributes, "transform.rx", 0.0));
  viewer->SetDefaultRy(FloatAttribute(attributes, "transform.ry", 0.0));
  viewer->SetDefaultRz(FloatAttribute(attributes, "transform.rz", 0.0));
  viewer->DefaultTransform();

  double const scale = _GetScaleFactor();
  int const width = Utils::GetIntAttribute(attributes, "width", -1);
  int const height = Utils::GetIntAttribute(attributes, "height", -1);
  viewer->SetSize(Core::C2DSize(SkinParamElements::ScaleToPixels(std::max(width, 0), scale),
                                SkinParamElements::ScaleToPixels(std::max(height, 0), scale)));

  bool result = true;
  if (char const* id = ElementId(attributes)) {
    using GUI::OpenGL::COpenGLWidget;
    auto const real = Objects::kParamTypeReal;
    CSkinModelFactory& f = modelFactory_;
    result = PublishWritable<COpenGLWidget>(*this, attributes, {".x_ratio", "x_ratio", real, 0, 1, false},
                                            *viewer, &COpenGLWidget::GetXRatio, &COpenGLWidget::SetXRatio) &&
             result;
    result = PublishWritable<COpenGLWidget>(*this, attributes, {".y_ratio", "y_ratio", real, 0, 1, false},
                                            *viewer, &COpenGLWidget::GetYRatio, &COpenGLWidget::SetYRatio) &&
             result;
    result = PublishWritable<COpenGLWidget>(*this, attributes, {".z_ratio", "z_ratio", real, 0, 1, false},
                                            *viewer, &COpenGLWidget::GetZRatio, &COpenGLWidget::SetZRatio) &&
             result;
    Core::ICapture& capture = viewer->GetUserCapture();
    skinUI_.RegisterUserCaptureControl(capture);
    struct CAxis {
      CWritableSpec spec;
      float (COpenGLWidget::*get)() const;
      void (COpenGLWidget::*set)(float);
      Core::IEventProvider& changed;
    };
    CAxis const axes[] = {
        {{".transform.rx", "transform.rx", real, -180, 180, false},
         &COpenGLWidget::GetRx,
         &COpenGLWidget::SetRx,
         viewer->GetRxChangedEvent()},
        {{".transform.ry", "transform.ry", real, -180, 180, false},
         &COpenGLWidget::GetRy,
         &COpenGLWidget::SetRy,
         viewer->GetRyChangedEvent()},
        {{".transform.rz", "transform.rz", real, -180, 180, false},
         &COpenGLWidget::GetRz,
         &COpenGLWidget::SetRz,
         viewer->GetRzChangedEvent()},
        {{".transform.tx", "transform.tx", real, -10, 10, true},
         &COpenGLWidget::GetTx,
         &COpenGLWidget::SetTx,
         viewer->GetTxChangedEvent()},
        {{".transform.ty", "transform.ty", real, -10, 10, true},
         &COpenGLWidget::GetTy,
         &COpenGLWidget::SetTy,
         viewer->GetTyChangedEvent()},
        {{".transform.tz", "transform.tz", real, -20, 0, true},
         &COpenGLWidget::GetTz,
         &COpenGLWidget::SetTz,
         viewer->GetTzChangedEvent()},
    };
    bool const persistent = Utils::IsAttributeTrue(attributes, "persistent_viewpoint");
    for (CAxis const& axis : axes) {
      result = PublishWritable<COpenGLWidget>(*this, attributes, axis.spec, *viewer, axis.get, axis.set,
                                              &axis.changed, &capture) &&
               result;
      if (persistent) f.AddPersistentObject((std::string(id) + axis.spec.suffix).c_str());
    }
    using GUI::OpenGL::COpenGLWidgetBase;
    result = PublishDriverString(f, id, "vendor", *viewer, &COpenGLWidgetBase::GetOpenGLVendor) && result;
    result = PublishDriverString(f, id, "renderer", *viewer, &COpenGLWidgetBase::GetOpenGLRenderer) && result;
    result = PublishDriverString(f, id, "version", *viewer, &COpenGLWidgetBase::GetOpenGLVersion) && result;
  }

  result = SetupGUIWidget(*viewer, attributes, true) && result;
  bool const autoWidth = width == -1;
  bool const autoHeight = height == -1;
  Core::C2DSize const size = SkinParamElements::PixelsToUnits(viewer->GetSize(), scale);
  return AddWidgetCell(viewer.Hand(), attributes, size, autoWidth, autoHeight, !(autoWidth && autoHeight),
                       true) &&
         result;
}

bool CSkinUIElementsHandler::End3DViewer() {
  Pop3DObject();
  return EndWidget();
}

bool CSkinUIElementsHandler::Start3DXYZCurves(IConstNamedAttributes const& attributes) {
  if (!Enter3DObject()) return false;
  auto* curves = new Widgets::C3DXYZCurves();
  Push3DObject(*curves);
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", curves->GetXViewer(), attributes, "x_");
  ConnectCaptureObject<DataModel::IConstCaptureCurve>("curve_id", curves->GetYViewer(), attributes, "y_");
  bool result = Setup3DObject(*curves, attributes);
  result = SetupCurveViewer(curves->GetXViewer(), attributes, "x_curve.") && result;
  result = SetupCurveViewer(curves->GetYViewer(), attributes, "y_curve.") && result;
  curves->SetColor(Utils::GetColorAttribute(attributes, "color", UnpackTextColor(GetCurrentColor())));
  curves->SetPointsCount(Utils::GetIntAttribute(attributes, "positions_count", 1024));
  CWritableSpec const spec{
      ".positions_count", "positions_count", Objects::kParamTypeInteger, 0, INT_MAX, true};
  return PublishWritable<Widgets::C3DXYZCurves>(*this, attributes, spec, *curves,
                                                &Widgets::C3DXYZCurves::GetPointsCount,
                                                &Widgets::C3DXYZCurves::SetPointsCount) &&
         result;
}

bool CSkinUIElementsHandler::Start3DColorSurface(IConstNamedAttributes const& attributes) {
  if (!Enter3DObject()) return false;
  auto* surface = new Widgets::C3DColorSurface();
  Push3DObject(*surface);
  ConnectCaptureObject<DataModel::IConstCaptureSurface>("surface_id", surface->GetViewer(), attributes,
                                                        nullptr);
  bool result = Setup3DObject(*surface, attributes);
  result = SetupSurfaceViewer(surface->GetViewer(), attributes, nullptr) && result;
  surface->SetLowColor(Utils::GetColorAttribute(attributes, "low_color", Core::CColor(0, 0, 0)));
  surface->SetHighColor(Utils::GetColorAttribute(attributes, "high_color", Core::CColor(255, 255, 255)));
  surface->SetDrawStyle(Get3DDrawStyleAttribute(attributes, nullptr));
  // Points are a style of the element only: the published style is wireframe or solid.
  CWritableSpec const spec{
      ".draw_style", "draw_style", Objects::kParamTypeInteger, 1, 2, false, "wireframe;solid", 1};
  return PublishWritable<Widgets::C3DColorSurface>(*this, attributes, spec, *surface,
                                                   &Widgets::C3DColorSurface::GetDrawStyle,
                                                   &Widgets::C3DColorSurface::SetDrawStyle) &&
         result;
}

// An axis without "<axis>param_info_id" stays unconnected: a grid may show fewer than three axes.
bool CSkinUIElementsHandler::Start3DGrid(IConstNamedAttributes const& attributes) {
  if (!Enter3DObject()) return false;
  auto* grid = new Widgets::C3DGrid();
  Push3DObject(*grid);
  Controls::CParamViewerConfig* configs[] = {&grid->GetXConfig(), &grid->GetYConfig(), &grid->GetZConfig()};
  char const* const axes[] = {"x_", "y_", "z_"};
  for (int axis = 0; axis < 3; ++axis) {
    if (attributes.GetAttribute((std::string(axes[axis]) + "param_info_id").c_str()) != nullptr)
      ConnectParamInfo(*configs[axis], attributes, axes[axis]);
  }
  bool result = Setup3DObject(*grid, attributes);
  for (int axis = 0; axis < 3; ++axis)
    result = SetupParamViewerConfig(*configs[axis], attributes, axes[axis]) && result;
  return result;
}

bool CSkinUIElementsHandler::Start3DGLScriptObject(IConstNamedAttributes const& attributes) {
  if (!Enter3DObject()) return false;
  IAppScriptEngine* engine = modelFactory_.GetOrCreateScriptEngine();
  if (engine == nullptr) {
    Log(Core::IMessageLog::kError, "no script engine available, cannot use script.");
    objects3D_.push_back(nullptr);
    return true;
  }
  char const* script = attributes.GetAttribute("render_script");
  if (script == nullptr || *script == '\0') {
    Log(Core::IMessageLog::kError, "render_script attribute is empty");
    objects3D_.push_back(nullptr);
    return false;
  }
  ISkinModel& model = modelFactory_.GetTargetModel();
  if (char const* required = attributes.GetAttribute("requires"))
    modelFactory_.AddObjectsToExpect(required, &model.GetExposedModelExposure());
  engine->LoadExtension("OpenGL", nullptr);
  char const* id = attributes.GetAttribute("id");
  char const* file = parser_.GetCurrentFile();
  Core::ICommand* render =
      engine->AddLocalScript(script, id != nullptr ? id : "", file != nullptr ? file : "",
                             std::max(0, parser_.GetCurrentLineNumber() - 1));
  if (render == nullptr) {
    Log(Core::IMessageLog::kError, "GL_OBJECT_3D: the render script could not be added");
    objects3D_.push_back(nullptr);
    return false;
  }
  model.AttachObject(*new CoreUtilities::TDestroyAdapter<Core::ICommand>(render));
  engine->SetLocalScriptTimeBudget(render, kRenderScriptTimeBudget);

  auto* object = new C3DGLScriptObject(model, *render);
  Push3DObject(*object);
  bool const result = Setup3DObject(*object, attributes);
  model.AttachIDisconnect(*object, Core::kNotOwned);
  if (char const* const own = ElementId(attributes)) {
    std::string const name = std::string(own) + ".Invalidate";
    if (modelFactory_.GetModelExposure().IsObjectExpected(name.c_str())) {
      auto* action = new DataModel::Objects::CAction(
          new Core::TCommand<GUI::OpenGL::C3DObjectBase>(*object, &GUI::OpenGL::C3DObjectBase::Invalidate),
          Core::kOwned);
      model.AddConstActionWrapper(name.c_str(), *action, &modelFactory_.GetModelExposure(), Core::kOwned);
    }
  }
  return result;
}

}  // namespace Omber::AppEngine
