// "CANVAS": a light widget whose content a skin script draws. The render script is a local
// script of the skin's script engine (its "this" is the element's id); every draw makes the
// widget's surface the scripts' current drawing context, scaled to skin units and painting in
// the text colour in force at the element, and runs the script under a render time budget, so
// that a script that loops is stopped and the window keeps repainting.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/AppScriptEngine.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/CoreUtilities/DestroyAdapter.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/ScriptUtils.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace Omber::AppEngine {

namespace {

namespace Utils = NamedAttributesUtils;

// A render script runs on every paint: it gets a budget of its own, well below the default.
constexpr std::chrono::milliseconds kRenderScriptTimeBudget{200};

class CScriptCanvasGraphics : public Graphics::C2DGraphicsBase, public virtual Core::IDisconnect {
 public:
  // The command is the model's; the model disconnects the graphics before it deletes it.
  CScriptCanvasGraphics(ISkinModel& model, Core::ICommand& render, bool mouseSensitive, bool handlesOpacity)
      : model_(&model), render_(&render), mouseSensitive_(mouseSensitive), handlesOpacity_(handlesOpacity) {
    model.AttachIDisconnect(*this, Core::kNotOwned);
  }
  ~CScriptCanvasGraphics() override {
    if (model_ != nullptr) model_->UnRegisterIDisconnect(*this);
  }

  void Draw(Graphics::IDrawSurface& surface) const override {
    if (render_ == nullptr) return;
    Graphics::CScriptCanvasStyle style;
    style.scale = scale_;
    style.font = font_.get();
    style.red = color_.GetRed();
    style.green = color_.GetGreen();
    style.blue = color_.GetBlue();
    Graphics::ScriptUtils::DrawScriptCanvas(surface, style, *render_);
  }
  bool ContainsPoint(Core::C2DPoint const&) const override { return mouseSensitive_; }
  bool HandleOpacity(double) override { return handlesOpacity_; }
  bool IsTransparent() const override { return true; }
  void Disconnect() override {
    render_ = nullptr;
    model_ = nullptr;
  }

  void SetScale(double scale) { scale_ = scale; }
  void SetFont(Graphics::IFont const& font) {
    font_.reset(font.Clone());
    NotifyGraphicsChanged();
  }
  void SetColor(Core::CColor const& color) {
    if (color == color_) return;
    color_ = color;
    NotifyGraphicsChanged();
  }

 private:
  ISkinModel* model_;
  Core::ICommand* render_;
  bool mouseSensitive_;
  bool handlesOpacity_;
  double scale_ = 1.0;
  Core::CColor color_;
  std::unique_ptr<Graphics::IFont> font_;
};

// The "<id>.Invalidate" action: a full redraw of the canvas.
class CInvalidateCommand : public Core::ICommand {
 public:
  explicit CInvalidateCommand(GUI::ILightWidget& widget) : widget_(widget) {}
  void Execute() override { widget_.Invalidate(); }

 private:
  GUI::ILightWidget& widget_;
};

Core::CColor UnpackTextColor(int packed) {
  return Core::CColor(static_cast<std::uint8_t>(packed & 0xff),
                      static_cast<std::uint8_t>((packed >> 8) & 0xff),
                      static_cast<std::uint8_t>((packed >> 16) & 0xff));
}

}  // namespace

// A canvas that is not built still pushes what the common widget end pops.
bool CSkinUIElementsHandler::FailWidget(IConstNamedAttributes const& attributes) {
  PushWidget(TopWidget(), GetCurrentSiblingWidget());
  AddCell(nullptr, attributes);
  return false;
}

bool CSkinUIElementsHandler::PreProScriptCanvas(IConstNamedAttributes const& attributes) {
  if (char const* required = attributes.GetAttribute("requires"))
    modelFactory_.AddObjectsToExpect(required, nullptr);
  return true;
}

bool CSkinUIElementsHandler::StartScriptCanvas(IConstNamedAttributes const& attributes) {
  UpdateDefaultTextStacks(attributes, false);
  IAppScriptEngine* engine = modelFactory_.GetOrCreateScriptEngine();
  if (engine == nullptr) {
    // The element fails: a canvas that cannot draw is an error of the skin, not a success.
    Log(Core::IMessageLog::kError, "No script engine available, cannot use script canvas.");
    return FailWidget(attributes);
  }
  char const* script = attributes.GetAttribute("render_script");
  if (script == nullptr || *script == '\0') {
    Log(Core::IMessageLog::kError, "render_script attribute is empty");
    return FailWidget(attributes);
  }
  ISkinModel& model = modelFactory_.GetTargetModel();
  if (char const* required = attributes.GetAttribute("requires"))
    modelFactory_.AddObjectsToExpect(required, &model.GetExposedModelExposure());
  char const* id = attributes.GetAttribute("id");
  if (id == nullptr) id = "";
  engine->LoadExtension("Om::Graphics", nullptr);
  char const* file = parser_.GetCurrentFile();
  Core::ICommand* render = engine->AddLocalScript(script, id, file != nullptr ? file : "",
                                                  std::max(0, parser_.GetCurrentLineNumber() - 1));
  if (render == nullptr) {
    Log(Core::IMessageLog::kError, "CANVAS: the render script could not be added");
    return FailWidget(attributes);
  }
  model.AttachObject(*new CoreUtilities::TDestroyAdapter<Core::ICommand>(render));
  engine->SetLocalScriptTimeBudget(render, kRenderScriptTimeBudget);

  auto* graphics =
      new CScriptCanvasGraphics(model, *render, Utils::IsAttributeTrue(attributes, "mouse_sensitive"),
                                Utils::IsAttributeTrue(attributes, "script_handles_opacity"));
  graphics->SetScale(_GetScaleFactor());
  graphics->SetFont(GetCurrentFont());
  graphics->SetColor(UnpackTextColor(GetCurrentColor()));
  auto widget = NewWidget<GUI::LightWidgets::CGraphicsLightWidget>(*graphics, Core::kOwned);
  int const width = Utils::GetIntAttribute(attributes, "width", -1);
  int const height = Utils::GetIntAttribute(attributes, "height", -1);
  bool const result = AddLightWidgetCell(widget.Hand(), attributes, false,
                                         Core::C2DSize(std::max(width, 0), std::max(height, 0)), width == -1,
                                         height == -1, width != -1 || height != -1, Core::kOwned);
  // Sized as the other widgets are: by the scale of the canvas's own cell times its "scaling".
  double const scale = _GetScaleFactor();
  if (width != -1 && height != -1)
    graphics->SetSize(
        Core::C2DSize(Core::RoundDoubleToInt(width * scale), Core::RoundDoubleToInt(height * scale)));

  if (*id != '\0') {
    std::string const name = std::string(id) + ".Invalidate";
    if (modelFactory_.GetModelExposure().IsObjectExpected(name.c_str())) {
      auto* action = new DataModel::Objects::CAction(new CInvalidateCommand(*widget), Core::kOwned);
      model.AddConstActionWrapper(name.c_str(), *action, &modelFactory_.GetModelExposure(), Core::kOwned);
    }
  }
  return result;
}

}  // namespace Omber::AppEngine
