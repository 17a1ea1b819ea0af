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
