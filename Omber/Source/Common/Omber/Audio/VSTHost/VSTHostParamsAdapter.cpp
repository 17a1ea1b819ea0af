/*
 * Passes parameter reads, edits and gestures straight to the plug-in's AEffect and keeps no copy
 * of any value. SetFx has to bind a parameter first; until then reads give 0 and edits do nothing.
 * An edit goes out through setParameter and then the host callback, whose answer comes back in
 * through the Notify methods, so listeners hear of it there and not from SetValue itself. Both
 * directions share one capture flag, which says whether a gesture is under way.
 */
#include <Omber/Audio/VSTHost/VSTHostParamsAdapter.h>

#include <cstring>

namespace Omber::Audio::VSTHost {

using DataModel::Objects::kParamTypeReal;

// ---- CVSTParamInfoAdapter ------------------------------------------------------

void CVSTHostParamAdapter::CVSTParamInfoAdapter::Init() {
  AEffect* effect = owner_.GetEffect();
  if (!effect) return;
  // Plug-ins write past the interface's 8 characters; the buffers hold 256.
  char text[257];
  // Cleared first, so a plug-in that writes nothing leaves an empty name instead of stack
  // contents.
  std::memset(text, 0, sizeof(text));
  effect->dispatcher(effect, effGetParamName, owner_.GetIndex(), 0, text, 0);
  text[sizeof(text) - 1] = 0;
  name_ = text;
  std::memset(text, 0, sizeof(text));
  effect->dispatcher(effect, effGetParamLabel, owner_.GetIndex(), 0, text, 0);
  text[sizeof(text) - 1] = 0;
  unit_ = text;
}

void CVSTHostParamAdapter::CVSTParamInfoAdapter::ParamValueToText(double value, char*& text) const {
  text = nullptr;
  AEffect* effect = owner_.GetEffect();
  // effGetParamDisplay takes no value and describes what the plug-in holds now, so it is asked
  // only when that equals the value. Comparing as float matters: the double 0.1 would not equal a
  // held 0.1f, but narrowed it does.
  if (effect && effect->getParameter(effect, owner_.GetIndex()) == static_cast<float>(value)) {
    char display[256];
    std::memset(display, 0, sizeof(display));
    effect->dispatcher(effect, effGetParamDisplay, owner_.GetIndex(), 0, display, 0);
    display[sizeof(display) - 1] = 0;
    if (display[0]) {
      size_t length = std::strlen(display);
      text = new char[length + 1];
      std::memcpy(text, display, length + 1);
      return;
    }
  }
  DataModel::Objects::ParamValueTextUtils::ParamValueToText(value, text, kParamTypeReal);
}

bool CVSTHostParamAdapter::CVSTParamInfoAdapter::TextToParamValue(const char* text, double& value) const {
  return DataModel::Objects::ParamValueTextUtils::TextToParamValue(text, value, kParamTypeReal);
}

DataModel::Objects::IParamValueToText* CVSTHostParamAdapter::CVSTParamInfoAdapter::Clone() const {
  // The clone refers to the same owner, so it must not outlive that parameter.
  return new CVSTParamInfoAdapter(owner_);
}

// ---- CVSTHostParamAdapter ------------------------------------------------------

CVSTHostParamAdapter::CVSTHostParamAdapter() : info_(*this) {}

void CVSTHostParamAdapter::SetFx(AEffect* effect, audioMasterCallback host, int index) {
  effect_ = effect;
  host_ = host;
  index_ = index;
  info_.Init();
}

double CVSTHostParamAdapter::GetValue() const {
  return effect_ ? static_cast<double>(effect_->getParameter(effect_, index_)) : 0.0;
}

void CVSTHostParamAdapter::SetValue(double value) {
  if (!effect_) return;
  float single = static_cast<float>(value);
  if (effect_->getParameter(effect_, index_) == single) return;
  effect_->setParameter(effect_, index_, single);
  // The host callback answers with NotifyModified, as for the plug-in's own edits.
  if (host_) host_(effect_, audioMasterAutomate, index_, 0, nullptr, single);
}

void CVSTHostParamAdapter::VSTSetValueNoAutomation(double value) {
  if (effect_) effect_->setParameter(effect_, index_, static_cast<float>(value));
}

void CVSTHostParamAdapter::BeginCapture() {
  bool expected = false;
  // Only the call that flips the flag reports; a second begin before the end sends nothing.
  if (!capturing_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
  if (host_) host_(effect_, audioMasterBeginEdit, index_, 0, nullptr, 0);
}

void CVSTHostParamAdapter::EndCapture() {
  bool expected = true;
  if (!capturing_.compare_exchange_strong(expected, false, std::memory_order_acq_rel)) return;
  if (host_) host_(effect_, audioMasterEndEdit, index_, 0, nullptr, 0);
}

void CVSTHostParamAdapter::NotifyBeginCapture() {
  // A plain store, because after BeginCapture the flag is already true and the event must still go
  // out.
  capturing_.store(true, std::memory_order_release);
  beginCapture_.Notify();
}

void CVSTHostParamAdapter::NotifyModified() const {
  valueChanged_.Notify();
}

void CVSTHostParamAdapter::NotifyEndCapture() {
  capturing_.store(false, std::memory_order_release);
  endCapture_.Notify();
}

// ---- CVSTHostParamsAdapter -----------------------------------------------------

CVSTHostParamsAdapter::CVSTHostParamsAdapter(AEffect& effect, audioMasterCallback host, int) {
  int count = effect.numParams > 0 ? effect.numParams : 0;
  params_.reserve(count);
  for (int i = 0; i < count; ++i) {
    // Held by pointer because each parameter's info keeps a reference to it, so its address must
    // not change.
    params_.push_back(std::make_unique<CVSTHostParamAdapter>());
    params_.back()->SetFx(&effect, host, i);
  }
}

}  // namespace Omber::Audio::VSTHost
