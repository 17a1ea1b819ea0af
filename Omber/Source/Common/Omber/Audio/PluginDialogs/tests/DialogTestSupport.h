#pragma once
// Helpers of the dialog tests: the texts of the labels that a page shows,
// the items of a pop-up list, a capture that counts its gestures.

#include <Omber/Core/Capture.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/System/ObjCRuntime.h>

#include <Platform/CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::Audio::Plugin::Testing {

// The labels among the light widgets of `root`, in order.
inline std::vector<std::string> LabelTexts(GUI::ILightWidget& root) {
  std::vector<std::string> texts;
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> it(root.BuildChildrenIterator());
  for (it->First(); !it->IsNull(); it->Next())
    if (auto* label = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(it->Item()))
      texts.emplace_back(label->text.GetValue());
  return texts;
}

inline std::string Text(CFStringRef string) {
  if (string == nullptr) return {};
  char buffer[256] = {};
  CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

// The title of item `index` of a pop-up list; the selection is kept.
inline std::string ItemText(GUI::Widgets::CDropDownListWidgetBase& list, int index) {
  const int selected = list.GetSelectedItem();
  list.SetSelectedItem(index);
  std::string text = Text(objc::Send<CFStringRef>(list.GetOSRef(), sel_registerName("titleOfSelectedItem")));
  list.SetSelectedItem(selected);
  return text;
}

class CCountingCapture : public Core::CCapture {
 public:
  void BeginCapture() override {
    ++begins;
    Core::CCapture::BeginCapture();
  }
  void EndCapture() override {
    ++ends;
    Core::CCapture::EndCapture();
  }
  int begins = 0;
  int ends = 0;
};

}  // namespace Omber::Audio::Plugin::Testing

#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Containers/Vector.h>
#include <Omber/DataModel/Objects/CaptureParam.h>

namespace Omber::Audio::Plugin::Testing {

using TParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;

// Parameters named as given, each over 0 to 1 with the given unit.
class CParams : public Containers::IVector<TParam> {
 public:
  CParams(std::initializer_list<const char*> names, const char* unit = "") {
    for (const char* name : names) {
      auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
      param->GetWritableInfo().SetInfo(
          DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0, 1, 0.5, name, unit));
      params_.push_back(std::move(param));
    }
  }
  int GetCount() const override { return static_cast<int>(params_.size()); }
  const TParam& Item(int index) const override { return *params_[index]; }
  TParam& Item(int index) override { return *params_[index]; }

 private:
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params_;
};

}  // namespace Omber::Audio::Plugin::Testing

#include <Omber/Containers/Collection.h>

namespace Omber::Audio::Plugin::Testing {

// A list of settings that the default settings fill.
class CMIDICCSettingsList : public CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> {
 public:
  CMIDICCSettingsList& Sized(int count) {
    SetCount(count, true);
    return *this;
  }
};

}  // namespace Omber::Audio::Plugin::Testing
