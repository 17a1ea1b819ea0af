#pragma once
// The "General" page of the settings dialog: the skin file path with a
// "Browse..." button (unless the skin options are disabled), the preset's
// "Use global skin" flag, which greys out the path controls while set
// (preset settings only), and the output data refresh rate in Hz (global
// settings only). Each change is written at once to the object given; the
// opener commits or discards.
//
// Thread safety: GUI thread only.

#include <Omber/Core/Command.h>
#include <Omber/Core/Value.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/DataModel/Objects/MultipleCaptureParamLink.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/Native/ScrollablePane.h>
#include <Omber/GUI/Native/TextEditBoxBase.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/WidgetEventsTarget.h>
#include <Omber/Layout/GroupLayoutCell.h>

#include <memory>
#include <vector>

namespace Omber::Audio::Plugin {

class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane, private GUI::CWidgetEventsTarget {
 public:
  // Nothing is owned; the flag and the rate may be null.
  CGeneralSettingsPane(DataModel::TICaptureValue<const char*>& skinFile, Core::TValue<bool>* useGlobalSkin,
                       Core::TValue<double>* refreshRate);
  ~CGeneralSettingsPane() override;
  CGeneralSettingsPane(const CGeneralSettingsPane&) = delete;
  CGeneralSettingsPane& operator=(const CGeneralSettingsPane&) = delete;

  // Takes effect at the next widget creation.
  void EnableSkins(bool enable) { skinsEnabled_ = enable; }
  // Whether the page has anything to show.
  bool ShouldDisplay() const { return refreshBox_ != nullptr || skinsEnabled_; }

  GUI::IWidgetEventsTarget& GetWidgetEventsHandler() override { return *this; }
  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
  void OnWidgetDestroy(GUI::IEvent const& event) override;
  void CleanUp();
  // "Browse...": a file dialog for a skin file; the pick replaces the path.
  void OnButtonClick();

  GUI::Widgets::CTextEditBoxBase& GetPathBox() { return pathBox_; }
  GUI::Widgets::CButton& GetBrowseButton() { return browse_; }
  DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalBox() { return useGlobalBox_.get(); }
  DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshBox() { return refreshBox_.get(); }
  GUI::CLightWidgetAdapter& GetRootAdapter() { return root_; }

 private:
  void LinkToUseDefault(GUI::IWidget& widget);
  void AddLabel(Layout::IGroupLayoutCell& group, GUI::LightWidgets::CTextLightWidget& label);

  GUI::CLightWidgetAdapter root_;
  GUI::Widgets::CTextEditBoxBase pathBox_;
  GUI::LightWidgets::CTextLightWidget pathLabel_{true, true};
  GUI::Widgets::CButton browse_;
  GUI::LightWidgets::CTextLightWidget useGlobalLabel_{true, true};
  GUI::LightWidgets::CTextLightWidget refreshLabel_{true, true};
  GUI::LightWidgets::CTextLightWidget unitLabel_{true, true};
  std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> useGlobalLink_;
  std::unique_ptr<DataModel::Controls::ICaptureParam> useGlobalParam_;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> useGlobalBox_;
  std::unique_ptr<DataModel::Controls::ICaptureParam> refreshParam_;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> refreshBox_;
  std::vector<std::unique_ptr<DataModel::Controls::ICaptureParam>> enableParams_;
  std::unique_ptr<Layout::CGroupLayoutCell> column_;
  bool skinsEnabled_ = true;
  Core::TCommand<CGeneralSettingsPane> browseCommand_;
};

}  // namespace Omber::Audio::Plugin
