// The sub-skin element "OUIML_WIDGET": a container widget whose content is a
// nested skin, and the model objects through which skins and scripts control
// it (".src", ".innerOUIML", ".load_enabled", ".loaded").
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/AppEngine/SkinUI/GUISubSkinLightWidget.h>
#include <Omber/AppEngine/SkinUI/GUISubSkinPersistentData.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

namespace Utils = NamedAttributesUtils;
using Containers::IConstNamedAttributes;
namespace Objects = DataModel::Objects;

namespace {

using CSourceString = DataModel::TCaptureValueWrapper<CGUISubSkinLightWidget, Objects::IConstStringInfo,
                                                      Objects::CStringInfo, char const*, char const*>;
using CLoadEnabledParam = DataModel::TCaptureValueWrapper<CGUISubSkinLightWidget, Objects::IConstParamInfo,
                                                          Objects::CParamInfo, bool, bool>;
using CLoadedParam = DataModel::TConstCaptureValueWrapper<CGUISubSkinLightWidget, Objects::IConstParamInfo,
                                                          Objects::CParamInfo, bool>;

// The parts of the parser's context a nested skin continues: the paths
// always, the variables, templates and definitions unless refused.
int GetParserStateContent(IConstNamedAttributes const& attributes) {
  int content = 1;
  if (!Utils::IsAttributeFalse(attributes, "import_variables")) content |= 2;
  if (!Utils::IsAttributeFalse(attributes, "import_templates")) content |= 4;
  if (!Utils::IsAttributeFalse(attributes, "import_defines")) content |= 8;
  return content;
}

bool IsEmpty(char const* text) {
  return text == nullptr || *text == '\0';
}

}  // namespace

void CSkinUIElementsHandler::RegisterSubSkinTags(bool prePass) {
  using H = CSkinUIElementsHandler;
  using CStart = Core::TArgReturnCommand<H, bool, IConstNamedAttributes const&>;
  if (prePass) {
    parser_.RegisterStartTag("OUIML_WIDGET", *new CStart(this, &H::PreProOUIMLWidget));
    RegisterWindowTags(true);
    RegisterCustomWidgetTags(true);
    RegisterTooltipTags(true);
    return;
  }
  parser_.RegisterStartTag("OUIML_WIDGET", *new CStart(this, &H::StartOUIMLWidget));
  RegisterEnd("OUIML_WIDGET", &H::EndWidget);
  RegisterWindowTags(false);
  RegisterEnd("COLLECTION", &H::EndUICollection);
  RegisterEnd("FOREACH", &H::EndUIForEach);
  RegisterCustomWidgetTags(false);
  RegisterTooltipTags(false);
}

bool CSkinUIElementsHandler::PreProOUIMLWidget(IConstNamedAttributes const& attributes) {
  PreProWidget(attributes);
  char const* src = attributes.GetAttribute("src");
  char const* inner = attributes.GetAttribute("innerOUIML");
  if (IsEmpty(src) && IsEmpty(inner)) return true;
  ISkinUI& owner = parentSkinUI_ != nullptr ? *parentSkinUI_ : skinUI_;
  CGUISubSkinLightWidget widget(owner, resources_, GetCurrentState(),
                                parser_.GetStateSnapshot(GetParserStateContent(attributes)),
                                CSubSkinAccess{parser_.GetAllowedFolders(), parser_.IsTrustedSkin()});
  widget.SetRootFilePath(attributes.GetAttribute("root_path"));
  Core::IMessageLog& log = modelFactory_.GetMessageLog();
  const bool ok = IsEmpty(src) ? widget.PreProcessContent(inner, log) : widget.PreProcessFile(src, log);
  if (!ok) return false;
  widget.GetSkinUI().GetModel().GetModelExposure().CopyTo(modelFactory_.GetModelExposure(),
                                                          modelFactory_.GetModel().GetIdentifier(), nullptr);
  return true;
}

bool CSkinUIElementsHandler::StartOUIMLWidget(IConstNamedAttributes const& attributes) {
  if (!StartEmptyWidget(attributes)) return false;
  ISkinUI& owner = parentSkinUI_ != nullptr ? *parentSkinUI_ : skinUI_;
  auto widget = NewWidget<CGUISubSkinLightWidget>(
      owner, resources_, GetCurrentState(), parser_.GetStateSnapshot(GetParserStateContent(attributes)),
      CSubSkinAccess{parser_.GetAllowedFolders(), parser_.IsTrustedSkin()});
  widget->SetRootFilePath(attributes.GetAttribute("root_path"));
  char const* const tag = parser_.GetCurrentTag();
  char const* const elementId = attributes.GetAttribute("id");
  widget->SetElement(tag != nullptr ? tag : "OUIML_WIDGET", modelFactory_.ElementPlace(),
                     elementId != nullptr ? elementId : "");
  // The first load runs within this skin's load: its failure goes into this skin's report.
  widget->SetEnclosingLoadLog(&modelFactory_.GetMessageLog());
  char const* src = attributes.GetAttribute("src");
  char const* inner = attributes.GetAttribute("innerOUIML");
  if (!IsEmpty(src) || !IsEmpty(inner)) {
    if (!IsEmpty(src)) {
      widget->SetDefaultSourcePath(src);
      widget->SetInitialSource(src, CGUISubSkinLightWidget::kSkinFile);
    } else {
      widget->SetInitialSource(inner, CGUISubSkinLightWidget::kSkinContent);
    }
    widget->SetLoadEnabled(!Utils::IsAttributeFalse(attributes, "load_enabled"));
    AddPostOpenCommand(*new Core::TReturnCommand<CGUISubSkinLightWidget, bool>(
        widget.get(), &CGUISubSkinLightWidget::ReloadIfNotLoaded));
  }
  ISkinModel& model = modelFactory_.GetModel();
  ISkinModelExposure& exposure = modelFactory_.GetModelExposure();
  model.AttachIDisconnect(*widget, Core::kNotOwned);
  bool result = true;
  char const* id = attributes.GetAttribute("id");
  if (!IsEmpty(id)) {
    const std::string base = id;
    const std::string srcId = base + ".src";
    if (exposure.IsObjectExpected(srcId.c_str())) {
      auto* object = new CSourceString(*widget, &CGUISubSkinLightWidget::GetSkinFilePath,
                                       &CGUISubSkinLightWidget::SetSkinFilePath,
                                       &widget->GetFilePathChangedEvent(), nullptr);
      object->GetWritableInfo().SetName(srcId.c_str());
      object->GetWritableInfo().SetDefault(src != nullptr ? src : "");
      result = model.AddString(srcId.c_str(), *object, &exposure, Core::kOwned) && result;
    }
    const std::string innerId = base + ".innerOUIML";
    if (exposure.IsObjectExpected(innerId.c_str())) {
      auto* object = new CSourceString(*widget, &CGUISubSkinLightWidget::GetSkinContent,
                                       &CGUISubSkinLightWidget::SetSkinContent,
                                       &widget->GetContentChangedEvent(), nullptr);
      object->GetWritableInfo().SetName(innerId.c_str());
      object->GetWritableInfo().SetDefault(inner != nullptr ? inner : "");
      result = model.AddString(innerId.c_str(), *object, &exposure, Core::kOwned) && result;
    }
    const std::string enabledId = base + ".load_enabled";
    if (exposure.IsObjectExpected(enabledId.c_str())) {
      auto* param = new CLoadEnabledParam(*widget, &CGUISubSkinLightWidget::IsLoadEnabled,
                                          &CGUISubSkinLightWidget::SetLoadEnabled, nullptr, nullptr);
      Objects::CParamInfo& info = param->GetWritableInfo();
      info.SetName("Load Enabled");
      info.SetType(Objects::kParamTypeBoolean);
      info.SetMin(0.0);
      info.SetMax(1.0);
      info.SetDefault(0.0);
      info.SetTextValueBuilder(*new Objects::CEnumToText("Disabled;Enabled", 0), Core::kOwned);
      result = model.AddWrappedParam(enabledId.c_str(), *param, &exposure, Core::kOwned) && result;
    }
    const std::string loadedId = base + ".loaded";
    if (exposure.IsObjectExpected(loadedId.c_str())) {
      auto* param =
          new CLoadedParam(*widget, &CGUISubSkinLightWidget::IsLoaded, &widget->GetLoadEvent(), nullptr);
      Objects::CParamInfo& info = param->GetWritableInfo();
      info.SetName("Loaded");
      info.SetType(Objects::kParamTypeBoolean);
      info.SetMin(0.0);
      info.SetMax(1.0);
      info.SetDefault(0.0);
      info.SetTextValueBuilder(*new Objects::CEnumToText("Not loaded;Loaded", 0), Core::kOwned);
      result = model.AddConstParam(loadedId.c_str(), *param, &exposure, Core::kOwned) && result;
    }
  }
  if (!IsEmpty(id) && Utils::IsAttributeTrue(attributes, "persistent")) {
    // Saved and restored with the parent's state: the source and the nested
    // skin's user-interface state.
    const std::string dataId = std::string(id) + ".persistent_data";
    auto* data = new CSubSkinPersistentWrapper(*widget);
    data->GetWritableInfo().SetName(dataId.c_str());
    result = modelFactory_.SetupObjectInfo(data->GetWritableInfo(), attributes, nullptr) && result;
    const bool added = model.AddCustomProperty(dataId.c_str(), *data, nullptr, Core::kOwned);
    result = added && result;
    if (added) {
      model.AttachIDisconnect(*data, Core::kNotOwned);
      modelFactory_.AddPersistentObject(dataId.c_str());
    }
  }
  skinUI_.AddLightWidget(widget.Hand());
  return result;
}

}  // namespace Omber::AppEngine
