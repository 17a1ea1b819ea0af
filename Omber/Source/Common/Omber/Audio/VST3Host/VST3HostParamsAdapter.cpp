/*
 * Wraps a VST3 edit controller's parameters as framework parameter objects and keeps their
 * normalized values in one shared array. A host change enters through SetValue, goes into the
 * array, then to the controller, and is announced once. A change made in the plug-in's editor
 * enters through CVST3ComponentHandler, which passes it to OnPerformEdit for the same array and
 * event. Values the processor outputs are parked with a flag until PassOutputValuesToController
 * hands them over. CNotificationHold ties these paths together by silencing the echo when the
 * plug-in reports an edit from inside a host call.
 */
#include <Omber/Audio/VST3Host/VST3HostParamsAdapter.h>
#include <Omber/Audio/VST3Host/VST3Strings.h>

#include <cstring>
#include <optional>

namespace Omber::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;
using DataModel::Objects::EParamType;

namespace {

// Holds back the value-changed notifications of one parameter on the calling
// thread for the life of a scope. The scopes a thread is inside form a chain
// on that thread's own stack: a scope on one thread never holds back a
// notification on another, and raising one allocates nothing (the audio
// thread raises them).
class CNotificationHold {
 public:
  // Scopes must end in the reverse order of their start, because the destructor puts back the
  // outer scope saved here. Automatic variables guarantee that.
  explicit CNotificationHold(const CVST3HostParamAdapter& parameter)
      : parameter_(&parameter), outer_(innermost_) {
    innermost_ = this;
  }
  ~CNotificationHold() { innermost_ = outer_; }
  CNotificationHold(const CNotificationHold&) = delete;
  CNotificationHold& operator=(const CNotificationHold&) = delete;

  // Whether the calling thread is inside a scope of `parameter`.
  static bool IsHeld(const CVST3HostParamAdapter& parameter) {
    // The whole chain is searched, not just the innermost scope: if setting A makes the plug-in
    // edit B, and that in turn reports A again, A is still found as held.
    for (const CNotificationHold* hold = innermost_; hold != nullptr; hold = hold->outer_)
      if (hold->parameter_ == &parameter) return true;
    return false;
  }

 private:
  static thread_local CNotificationHold* innermost_;
  const CVST3HostParamAdapter* parameter_;
  CNotificationHold* outer_;
};

thread_local CNotificationHold* CNotificationHold::innermost_ = nullptr;

}  // namespace

// Position mapper: the position of a published parameter is its normalized value.

double CVST3HostParamAdapter::CVST3PositionMapper::ValueToPosition(double value) const {
  // The controller owns the mapping, which need not be linear, so both directions ask it each
  // time. After Disconnect both answer 0.
  IEditController* controller = parameter_.GetController();
  return controller ? controller->plainParamToNormalized(parameter_.info_.id, value) : 0.0;
}

double CVST3HostParamAdapter::CVST3PositionMapper::PositionToValue(double position) const {
  IEditController* controller = parameter_.GetController();
  return controller ? controller->normalizedParamToPlain(parameter_.info_.id, position) : 0.0;
}

// Info adapter

CVST3HostParamAdapter::CVST3ParamInfoAdapter::CVST3ParamInfoAdapter(const CVST3HostParamAdapter& parameter)
    : parameter_(parameter), mapper_(parameter) {}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ReadInfo() {
  // The info record lives in the owning parameter, which this adapter sees only as const. If the
  // controller refuses the index, the record stays zeroed and the texts stay empty.
  auto& parameter = const_cast<CVST3HostParamAdapter&>(parameter_);
  if (!parameter.controller_) return;
  ParameterInfo info{};
  if (parameter.controller_->getParameterInfo(parameter.index_, info) != kResultOk) return;
  parameter.info_ = info;
  name_ = UTF16ToUTF8(info.title).c_str();
  unit_ = UTF16ToUTF8(info.units).c_str();
  comment_ = name_;
}

EParamType CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const {
  // A step count is one less than the number of states: 1 is an on/off switch, 4 means five states
  // and gives an integer, and 0 means continuous and gives a real.
  const int32 steps = parameter_.info_.stepCount;
  if (steps == 1) return DataModel::Objects::kParamTypeBoolean;
  return steps >= 2 ? DataModel::Objects::kParamTypeInteger : DataModel::Objects::kParamTypeReal;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMin() const {
  // The range is not stored anywhere; it is the plain value at normalized 0 and 1. With a
  // controller that maps 0..1 to -60..12, GetMin gives -60 and GetMax 12.
  IEditController* controller = parameter_.GetController();
  return controller ? controller->normalizedParamToPlain(parameter_.info_.id, 0.0) : 0.0;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetDefault() const {
  IEditController* controller = parameter_.GetController();
  return controller ? controller->normalizedParamToPlain(parameter_.info_.id,
                                                         parameter_.info_.defaultNormalizedValue)
                    : 0.0;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMax() const {
  IEditController* controller = parameter_.GetController();
  return controller ? controller->normalizedParamToPlain(parameter_.info_.id, 1.0) : 0.0;
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ParamValueToText(double value, char*& text) const {
  text = nullptr;
  IEditController* controller = parameter_.GetController();
  if (!controller) return;
  String128 string{};
  // The controller formats normalized values, so the plain one is converted first. Its own text is
  // preferred, and the generic formatting below is used only when it gives none.
  const double normalized = controller->plainParamToNormalized(parameter_.info_.id, value);
  if (controller->getParamStringByValue(parameter_.info_.id, normalized, string) == kResultOk) {
    const std::string utf8 = UTF16ToUTF8(string);
    text = new char[utf8.size() + 1];
    std::memcpy(text, utf8.c_str(), utf8.size() + 1);
    return;
  }
  DataModel::Objects::ParamValueTextUtils::ParamValueToText(value, text, GetType());
}

bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToParamValue(const char* text, double& value) const {
  IEditController* controller = parameter_.GetController();
  if (!controller || !text) return false;
  // The copy is needed because getParamValueByString takes a pointer to non-const text. On failure
  // `value` is left untouched.
  std::u16string utf16 = UTF8ToUTF16(text);
  double normalized = 0;
  if (controller->getParamValueByString(parameter_.info_.id, utf16.data(), normalized) != kResultOk)
    return false;
  value = controller->normalizedParamToPlain(parameter_.info_.id, normalized);
  return true;
}

// Published parameter

CVST3HostParamAdapter::CVST3HostParamAdapter(IEditController* controller, int index,
                                             std::atomic<double>* valueSlot)
    : index_(index), controller_(controller), infoAdapter_(*this), valueSlot_(valueSlot) {
  // This runs in the body because ReadInfo uses index_ and controller_ and writes info_ through
  // the adapter's back reference, so all of them must be set up by now.
  infoAdapter_.ReadInfo();
}

double CVST3HostParamAdapter::GetValue() const {
  if (!controller_) return 0.0;
  // The controller is asked, not the values array. A value the processor has output therefore
  // shows here only after PassOutputValuesToController has run.
  return controller_->normalizedParamToPlain(info_.id, controller_->getParamNormalized(info_.id));
}

void CVST3HostParamAdapter::SetValue(double value) {
  if (!controller_) return;
  const double normalized = controller_->plainParamToNormalized(info_.id, value);
  const double current = controller_->getParamNormalized(info_.id);
  // Equality is tested in normalized form, so a plain value that the controller maps to the
  // current position changes nothing and raises no event. A NaN compares as neither less nor
  // greater and also ends here.
  if (!(current < normalized) && !(normalized < current)) return;
  // The slot is written before the controller is called: if the plug-in answers with a performEdit
  // carrying an adjusted value, that later store wins.
  if (valueSlot_) valueSlot_->store(normalized);
  {
    // A performEdit that the plug-in makes from inside setParamNormalized
    // updates the values array but does not notify: this call notifies once.
    CNotificationHold hold(*this);
    controller_->setParamNormalized(info_.id, normalized);
  }
  NotifyValueChanged();
}

void CVST3HostParamAdapter::VST3SetValueNoAutomation(double value) {
  if (!controller_) return;
  const double normalized = controller_->plainParamToNormalized(info_.id, value);
  if (valueSlot_) valueSlot_->store(normalized);
  // The hold lasts to the end of the function and no notification follows it, so an echoed
  // performEdit on this thread updates the array silently.
  CNotificationHold hold(*this);
  controller_->setParamNormalized(info_.id, normalized);
}

void CVST3HostParamAdapter::NotifyValueChanged() {
  if (CNotificationHold::IsHeld(*this)) return;
  // A listener that sets this same parameter during the event changes its value but does not raise
  // the event again, which stops endless recursion. Other parameters can still notify.
  CNotificationHold hold(*this);
  valueChangedEvent_.Notify();
}

void CVST3HostParamAdapter::BeginCapture() {
  // The exchange lets only the change from 0 to 1 raise the event. Captures do not nest: begin,
  // begin, end, end raises one begin and one end.
  if (capturing_.exchange(1) == 0) beginCaptureEvent_.Notify();
}

void CVST3HostParamAdapter::EndCapture() {
  if (capturing_.exchange(0) == 1) endCaptureEvent_.Notify();
}

void CVST3HostParamAdapter::Disconnect() {
  // Both pointers are borrowed, so nothing is released here; the set holds the controller
  // reference and owns the array.
  controller_ = nullptr;
  valueSlot_ = nullptr;
}

// The set

CVST3HostParamsAdapter::CVST3HostParamsAdapter(IEditController* controller) : controller_(controller) {
  if (!controller_) return;
  // The set keeps its own reference, which Disconnect gives back.
  controller_->addRef();
  totalCount_ = std::max<int32>(0, controller_->getParameterCount());
  values_ = std::make_unique<std::atomic<double>[]>(static_cast<std::size_t>(totalCount_));
  outputPending_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(totalCount_));
  ids_.assign(static_cast<std::size_t>(totalCount_), 0);
  int lastAutomatable = -1;
  for (int index = 0; index < totalCount_; ++index) {
    values_[index].store(0.0);
    outputPending_[index].store(false);
    ParameterInfo info{};
    // An index whose info cannot be read still keeps its place in the arrays, so array positions
    // go on matching controller indices, but it enters neither map.
    if (controller_->getParameterInfo(index, info) != kResultOk) continue;
    if (info.flags & ParameterInfo::kCanAutomate) {
      exposedMap_[info.id] = index;
      lastAutomatable = index;
    }
    fullMap_[info.id] = index;
    ids_[static_cast<std::size_t>(index)] = info.id;
    values_[index].store(controller_->getParamNormalized(info.id));
  }
  // Publishing runs without gaps up to the last automatable index. With ten parameters of which 2
  // and 5 are automatable, six objects (0 to 5) are made, while exposedMap_ holds only 2 and 5.
  // Each object keeps a pointer into values_, so that array must not be reallocated.
  published_.reserve(static_cast<std::size_t>(lastAutomatable + 1));
  for (int index = 0; index <= lastAutomatable; ++index)
    published_.push_back(std::make_unique<CVST3HostParamAdapter>(controller_, index, &values_[index]));
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter() {
  Disconnect();
}

int CVST3HostParamsAdapter::GetExposedParamIndexForID(ParamID id) const {
  auto it = exposedMap_.find(id);
  return it == exposedMap_.end() ? -1 : it->second;
}

int CVST3HostParamsAdapter::GetParamIndexForID(ParamID id) const {
  auto it = fullMap_.find(id);
  return it == fullMap_.end() ? -1 : it->second;
}

void CVST3HostParamsAdapter::OnPerformEdit(ParamID id, double value) {
  const int index = GetParamIndexForID(id);
  // The value arrives normalized and is stored as it is, before the notification, so listeners
  // find the array up to date. An unknown id is in neither map and does nothing.
  if (index >= 0 && index < totalCount_) values_[index].store(value);
  const int exposed = GetExposedParamIndexForID(id);
  if (exposed >= 0 && exposed < GetCount())
    published_[static_cast<std::size_t>(exposed)]->NotifyValueChanged();
}

void CVST3HostParamsAdapter::OnOutputValue(int index, double value) {
  if (index < 0 || index >= totalCount_) return;
  // The value must be stored before its flag is set; otherwise the reader could clear the flag and
  // pick up the old value.
  values_[index].store(value);
  outputPending_[index].store(true);
}

void CVST3HostParamsAdapter::PassOutputValuesToController() {
  if (!controller_) return;
  for (int index = 0; index < totalCount_; ++index) {
    // The flag is cleared before the value is read. If 0.4 replaces 0.3 in between, 0.4 is handed
    // over and the flag is set again, so a value may be passed twice but the latest is not lost.
    // Several values reported between two calls collapse into the last.
    if (!outputPending_[index].exchange(false)) continue;
    // A performEdit the plug-in makes from inside setParamNormalized
    // notifies nothing: the value is the plug-in's own.
    std::optional<CNotificationHold> hold;
    // Indices past the published ones have no parameter object, hence no event to hold back. The
    // optional ends with each pass of the loop.
    if (index < GetCount()) hold.emplace(*published_[static_cast<std::size_t>(index)]);
    controller_->setParamNormalized(ids_[static_cast<std::size_t>(index)], values_[index].load());
  }
}

void CVST3HostParamsAdapter::Disconnect() {
  // The parameters drop their borrowed pointers before the reference behind them is released. A
  // second call, such as the destructor's after an explicit Disconnect, finds controller_ null and
  // releases nothing.
  for (auto& parameter : published_) parameter->Disconnect();
  if (controller_) controller_->release();
  controller_ = nullptr;
}

// Component handler

tresult CVST3ComponentHandler::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IidEqual(iid, IComponentHandler::iid.data())) {
    *obj = static_cast<IComponentHandler*>(this);
  } else if (IidEqual(iid, IComponentHandler2::iid.data())) {
    *obj = static_cast<IComponentHandler2*>(this);
  } else if (IidEqual(iid, IUnitHandler::iid.data())) {
    *obj = static_cast<IUnitHandler*>(this);
  } else {
    // The base class answers for other interfaces and does its own counting; the addRef below
    // belongs only to the three matched here.
    return FObject::queryInterface(iid, obj);
  }
  addRef();
  return kResultOk;
}

bool CVST3ComponentHandler::isTypeOf(const char* name, bool askBaseClass) const {
  if (name && std::strcmp(name, "CVST3ComponentHandler") == 0) return true;
  return askBaseClass && FObject::isTypeOf(name, true);
}

tresult CVST3ComponentHandler::beginEdit(ParamID id) {
  // The pointer is loaded once, so the test and the use see the same value even if Disconnect
  // stores null meanwhile. Ids that are unknown or not automatable are still answered with
  // kResultOk.
  if (CVST3HostParamsAdapter* params = params_.load()) {
    const int index = params->GetExposedParamIndexForID(id);
    if (index >= 0 && index < params->GetCount()) params->GetParam(index).BeginCapture();
  }
  return kResultOk;
}

tresult CVST3ComponentHandler::performEdit(ParamID id, ParamValue value) {
  if (CVST3HostParamsAdapter* params = params_.load()) params->OnPerformEdit(id, value);
  return kResultOk;
}

tresult CVST3ComponentHandler::endEdit(ParamID id) {
  if (CVST3HostParamsAdapter* params = params_.load()) {
    const int index = params->GetExposedParamIndexForID(id);
    if (index >= 0 && index < params->GetCount()) params->GetParam(index).EndCapture();
  }
  return kResultOk;
}

}  // namespace Omber::Audio::VST3Host
