#pragma once
// A skin document built by an element handler over its own skin data, with a
// test element "TEST" whose start runs a function; its pre-pass records the
// ids listed in "refers", and those of "param_id", "string_id" and
// "x_param_id", as objects the skin refers to. The handler's log keeps every
// message. CBoxes collects what a skin widget's loading report shows; CEvent
// and CMouse are input events made by tests; CBackingScale sets the backing
// scale of the screens and windows for its life.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Omber::AppEngine::Testing {

using Containers::IConstNamedAttributes;
using CElement = std::function<bool(CSkinUIElementsHandler&, IConstNamedAttributes const&)>;

class CStart : public virtual CSkinParser::TStartHandler {
 public:
  explicit CStart(std::function<bool(IConstNamedAttributes const&)> f) : f_(std::move(f)) {}
  bool Execute(IConstNamedAttributes const& attributes) override { return f_(attributes); }

 private:
  std::function<bool(IConstNamedAttributes const&)> f_;
};

class CEnd : public virtual CSkinParser::TEndHandler {
 public:
  explicit CEnd(std::function<bool()> f) : f_(std::move(f)) {}
  bool Execute() override { return f_(); }

 private:
  std::function<bool()> f_;
};

class CHarness {
 public:
  // Parses <SKIN>content</SKIN> twice (pre-pass, then full pass).
  bool Build(std::string const& content, CElement const& element) {
    return Parse(false, "<SKIN>" + content + "</SKIN>", element);
  }
  // The same on a skin file (its folder is the skin's allowed folder).
  bool BuildFile(std::string const& path, CElement const& element) { return Parse(true, path, element); }

  bool Parse(bool isFile, std::string const& text, CElement const& element) {
    CSkinModelFactory& factory = handler.GetModelFactory();
    parser.ResetTags();
    parser.SetRootTag("SKIN");
    parser.RegisterStartTag(
        "SKIN", *new CStart([&](IConstNamedAttributes const& a) { return factory.PreProModel(a); }));
    handler.RegisterPreProTags();
    parser.RegisterStartTag("TEST", *new CStart([&](IConstNamedAttributes const& a) {
                              factory.AddObjectsToExpect(a.GetAttribute("refers"), nullptr);
                              for (char const* name : {"param_id", "string_id"})
                                handler.PreProConnection(a, name, nullptr);
                              handler.PreProConnection(a, "param_id", "x_");
                              return true;
                            }));
    factory._PushVariablesToParser();
    if (!(isFile ? parser.ParseFile(text.c_str()) : parser.ParseString(text.c_str()))) return false;
    parser.ResetTags();
    parser.SetRootTag("SKIN");
    parser.RegisterStartTag("SKIN",
                            *new CStart([&](IConstNamedAttributes const& a) { return handler.StartUI(a); }));
    parser.RegisterEndTag("SKIN", *new CEnd([&] { return handler.EndUI(); }));
    handler.RegisterTags();
    parser.RegisterStartTag("TEST",
                            *new CStart([&](IConstNamedAttributes const& a) { return element(handler, a); }));
    parser.RegisterEndTag("TEST", *new CEnd([] { return true; }));
    factory._PushVariablesToParser();
    return isFile ? parser.ParseFile(text.c_str()) : parser.ParseString(text.c_str());
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (auto const& message : log.GetMessages())
      if (message.type == Core::IMessageLog::kError) errors.emplace_back(message.text.GetChar());
    return errors;
  }

  template <class T>
  T* Find(char const* id) {
    Runtime::IDynamicObject* object = data.GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
  }

  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{log};
  System::Testing::CManualInvoker invoker;
  System::Testing::CManualTimerProvider timers;
  CGUISkinData data{timers, invoker, nullptr, nullptr, &log};
  CSkinUIElementsHandler handler{log, parser, data, GUI::Resources::GetManager(), nullptr};
};

// An event with no native event behind it.
class CEvent : public virtual GUI::IEvent, public GUI::INativeEvent {
 public:
  INativeEvent const& GetNativeEvent() const override { return *this; }
  void SendToSuperClass(objc_class*) override {}
  void SendToTarget(objc_object*) override {}
  objc_object* GetObject() const override { return nullptr; }
  objc_selector* GetSelector() const override { return nullptr; }
  objc_object* GetNSEvent() const override { return nullptr; }
  void* GetArgument() const override { return nullptr; }
};

// A mouse event at a point with the buttons of a mask (1 left, 2 middle, 4 right).
class CMouse : public virtual GUI::IMouseEvent, public CEvent {
 public:
  CMouse(Core::C2DPoint point, int buttons) : point_(point), buttons_(buttons) {}
  Core::C2DPoint GetPoint() const override { return point_; }
  bool IsKeyDown(GUI::Keys::EVirtualModifierKey) const override { return false; }
  bool IsButtonDown(EMouseButton button) const override {
    switch (button) {
      case kLeftButton:
        return (buttons_ & 1) != 0;
      case kMiddleButton:
        return (buttons_ & 2) != 0;
      case kRightButton:
        return (buttons_ & 4) != 0;
      default:
        return false;
    }
  }
  bool IsAnyButtonDown() const override { return buttons_ != 0; }

 private:
  Core::C2DPoint point_;
  int buttons_;
};

// Collects the texts of the message boxes the loading report shows.
class CBoxes : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CBoxes() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CBoxes() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override { texts += text; }
  std::string texts;
};

// The backing scale of AppKit's screens and windows (1 or 2) while it lives;
// the one before afterwards.
class CBackingScale {
 public:
  explicit CBackingScale(int scale) {
    if (char const* before = std::getenv("PF_SCALE")) before_ = before;
    if (scale == 2)
      setenv("PF_SCALE", "2", 1);
    else
      unsetenv("PF_SCALE");
  }
  CBackingScale(CBackingScale const&) = delete;
  CBackingScale& operator=(CBackingScale const&) = delete;
  ~CBackingScale() {
    if (before_)
      setenv("PF_SCALE", before_->c_str(), 1);
    else
      unsetenv("PF_SCALE");
  }

 private:
  std::optional<std::string> before_;
};

}  // namespace Omber::AppEngine::Testing
