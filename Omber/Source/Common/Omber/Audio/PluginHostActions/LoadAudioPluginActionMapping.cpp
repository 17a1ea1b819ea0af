// Parameter mapping and learning of the slot action: live links from hosted
// parameters to the skin's mapping controls, built from the slot's entries
// of the mapping table; the commands that change the table; learning, which
// assigns the next parameter the user touches in the hosted editor; and edit
// tracking, which turns gestures in the hosted editor into undo steps.
//
// Hosted parameter events may fire on any thread. Links and learners post
// their handlers to the model's invoker; on disconnection they are cut off
// at once (a handler already queued then does nothing) and deleted through
// the same queue, after every handler posted before.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginAction.h>
#include <Omber/Audio/PluginHostActions/LoadAudioPluginActionPosted.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/GUI/Native/Menu.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/Serialization/HistoryManager.h>
#include <Omber/System/AsyncCommand.h>
#include <Omber/System/ThreadInvoker.h>

#include <algorithm>
#include <string>

namespace Omber::Audio::PluginHost {

using DataModel::ICaptureParam;
using DataModel::ICaptureString;

// A listener of one hosted parameter's begin-capture, value-changed and
// end-capture events, whose handlers run on the model thread.
class CLoadAudioPluginAction::CParameterListener {
 public:
  // The handlers are bound to this object and registered as members, so it must stay at its
  // address while connected; hence the deleted copy operations.
  CParameterListener(ICaptureParam& param, System::IThreadInvoker* invoker)
      : param_(&param),
        begin_(this, &CParameterListener::BeginHandler, invoker),
        changed_(this, &CParameterListener::ChangedHandler, invoker),
        end_(this, &CParameterListener::EndHandler, invoker) {
    param.GetBeginCaptureEvent().AddListener(begin_);
    param.GetValueChangedEvent().AddListener(changed_);
    param.GetEndCaptureEvent().AddListener(end_);
  }
  CParameterListener(const CParameterListener&) = delete;
  CParameterListener& operator=(const CParameterListener&) = delete;
  // Safe to repeat, as the null param_ ends a second call. It must run before deletion, because
  // the destructor does not take the listeners off the events; DeleteListener sees to that.
  virtual void Disconnect() {
    if (param_ == nullptr) return;
    param_->GetBeginCaptureEvent().RemoveListener(begin_);
    param_->GetValueChangedEvent().RemoveListener(changed_);
    param_->GetEndCaptureEvent().RemoveListener(end_);
    param_ = nullptr;
  }
  virtual ~CParameterListener() = default;
  virtual void OnBeginCapture() {}
  virtual void OnParamChanged() {}
  virtual void OnEndCapture() {}
  ICaptureParam* GetParam() const { return param_; }

 private:
  // Handlers posted before Disconnect still run: they find nothing to do.
  void BeginHandler() {
    if (param_ != nullptr) OnBeginCapture();
  }
  void ChangedHandler() {
    if (param_ != nullptr) OnParamChanged();
  }
  void EndHandler() {
    if (param_ != nullptr) OnEndCapture();
  }

  ICaptureParam* param_;
  System::TAsyncCommand<CParameterListener> begin_, changed_, end_;
};

namespace {

// Moves `control` to the same relative travel as `hosted`.
double TransferValue(const ICaptureParam& hosted, const ICaptureParam& control) {
  // Goes through the position, so differing ranges and curves do not matter. If both mappers are
  // linear onto 0 to 1, a hosted 2.5 in 0 to 10 is position 0.25, which gives -0.5 on a control
  // from -1 to 1. The callers set the value inside their own capture.
  const double position = hosted.GetInfo().GetPositionMapper().ValueToPosition(hosted.GetValue());
  return control.GetInfo().GetPositionMapper().PositionToValue(position);
}

// Gives an empty string for a missing name, since callers build a std::string from the result and
// that must not be given null.
const char* NameOf(const ICaptureParam& param) {
  const char* name = param.GetInfo().GetName();
  return name != nullptr ? name : "";
}

}  // namespace

// A live link from a hosted parameter to its mapping control: the plug-in's
// own gestures move the control as one gesture of the skin.
class CLoadAudioPluginAction::CMappedParameter : public CParameterListener {
 public:
  CMappedParameter(ICaptureParam& param, ICaptureParam& control, System::IThreadInvoker* invoker)
      : CParameterListener(param, invoker), control_(&control) {}
  // The base goes first so that no further event reaches the link. A gesture still open on the
  // control is then closed here, as the plug-in's end event would no longer be passed on and the
  // control would stay captured.
  void Disconnect() override {
    CParameterListener::Disconnect();
    if (control_ != nullptr && capturing_) control_->EndCapture();
    capturing_ = false;
    control_ = nullptr;
  }
  void OnBeginCapture() override {
    // A repeated begin is ignored, so the control gets one BeginCapture for each EndCapture.
    if (control_ == nullptr || capturing_) return;
    capturing_ = true;
    control_->BeginCapture();
  }
  void OnParamChanged() override {
    // Changes outside a gesture do not move the control, because SetValue is called here only
    // between its begin and end of capture.
    if (control_ != nullptr && capturing_ && GetParam() != nullptr)
      control_->SetValue(TransferValue(*GetParam(), *control_));
  }
  void OnEndCapture() override {
    if (control_ == nullptr || !capturing_) return;
    control_->EndCapture();
    capturing_ = false;
  }

 private:
  ICaptureParam* control_;
  bool capturing_ = false;
};

// While learning: the first event of an unassigned parameter assigns it to
// the first free control.
class CLoadAudioPluginAction::CParamLearner : public CParameterListener {
 public:
  // `index` is the parameter's place in the hosted list and the number written to the table.
  // `learnable` starts false for a parameter this slot has already assigned.
  CParamLearner(ICaptureParam& param, CLoadAudioPluginAction& action, int index, bool learnable)
      : CParameterListener(param, action.invoker_), action_(&action), index_(index), learnable_(learnable) {}
  void Disconnect() override {
    CParameterListener::Disconnect();
    action_ = nullptr;
  }
  void OnBeginCapture() override { Learn(); }
  void OnParamChanged() override { Learn(); }
  void OnEndCapture() override { Learn(); }
  void SetLearnable(bool learnable) { learnable_ = learnable; }

 private:
  void Learn() {
    // Learn ends in a toggle, so a second event of the same gesture would undo the assignment.
    // Clearing the flag after a success prevents that: the begin event assigns, and the change and
    // end events that follow return here.
    if (action_ == nullptr || !learnable_) return;
    action_->capture_.BeginCapture();
    const bool ok = action_->ToggleParamMapping(index_);
    // A failed attempt leaves the flag up, so the next event of this parameter tries again, for
    // example once a control has been freed.
    learnable_ = !ok;
    if (!ok) action_->SetCapturedString(action_->messageString_, "Mapping failed: no control available.");
    action_->capture_.EndCapture();
  }

  CLoadAudioPluginAction* action_;
  int index_;
  bool learnable_;
};

// --- helpers ---------------------------------------------------------------------------

int CLoadAudioPluginAction::GetHostedParamsCount() const {
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  return plugin != nullptr ? plugin->GetProcessor().GetParameters().GetCount() : 0;
}

// Returns null for no plug-in and for an index out of range, including the -1 of an empty table
// entry, so callers can pass table values unchecked.
DataModel::ICaptureParam* CLoadAudioPluginAction::GetHostedParam(int index) const {
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  if (plugin == nullptr || index < 0 || index >= plugin->GetProcessor().GetParameters().GetCount())
    return nullptr;
  return &plugin->GetProcessor().GetParameters().Item(index);
}

void CLoadAudioPluginAction::SetCapturedString(DataModel::ICaptureString* string, const char* value) {
  if (string == nullptr) return;
  string->BeginCapture();
  string->SetValue(value);
  string->EndCapture();
}

// Takes ownership of the listener. It is disconnected at once, but the deletion waits in the queue
// behind handlers already posted, which still refer to it. Without an invoker it is deleted on the
// spot.
void CLoadAudioPluginAction::DeleteListener(CParameterListener* listener) {
  listener->Disconnect();
  System::IThreadInvoker* invoker = nullptr;
  {
    Core::CLockGuard guard(lock_);
    invoker = invoker_;
  }
  // The command owns the listener: it deletes it when it runs, or when the
  // queue drops it unrun.
  class CDeleteListener : public virtual Core::ICommand {
   public:
    explicit CDeleteListener(CParameterListener* listener) : listener_(listener) {}
    ~CDeleteListener() override { delete listener_; }
    void Execute() override {
      delete listener_;
      // Cleared so that the destructor, which runs after Execute as well, does not delete the
      // listener a second time.
      listener_ = nullptr;
    }

   private:
    CParameterListener* listener_;
  };
  if (invoker != nullptr)
    invoker->InvokeLater(*new CDeleteListener(listener), Core::kOwned);
  else
    delete listener;
}

// Runs `method` directly when already on the model thread, otherwise posts it together with the
// link. With no invoker the call is dropped. The invoker and link are copied under the lock and
// the lock is released before the call, because methods run this way, such as OnEndEditUIThread,
// take it themselves.
void CLoadAudioPluginAction::RunOnModelThread(void (CLoadAudioPluginAction::*method)()) {
  System::IThreadInvoker* invoker = nullptr;
  std::shared_ptr<CLink> link;
  {
    Core::CLockGuard guard(lock_);
    invoker = invoker_;
    link = link_;
  }
  if (invoker == nullptr) return;
  if (invoker->IsCurrentThread()) {
    (this->*method)();
    return;
  }
  invoker->InvokeLater(*new CPostedCall(std::move(link), method), Core::kOwned);
}

// --- links -------------------------------------------------------------------------------

void CLoadAudioPluginAction::MapParams() {
  UnMapParams();
  if (constSlot_ == nullptr || mappingProperty_ == nullptr || dspPropertyIndex_ == -1) return;
  if (GetAttachedPlugin() == nullptr) return;
  const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue());
  if (table == nullptr) return;
  // Entry i of the table belongs to mapping control i. With 8 controls and 10 entries, entries 8
  // and 9 get no link.
  const int count =
      std::min(static_cast<int>(mappingParams_.size()), static_cast<int>(table->GetEntries().size()));
  for (int i = 0; i < count; ++i) {
    const CParamsMappingTable::PluginParamIndex& entry = table->GetEntries()[i];
    // The table is shared by the slots, and each action links just the entries that carry its own
    // slot index.
    if (entry.pluginPropIndex != dspPropertyIndex_) continue;
    ICaptureParam* hosted = GetHostedParam(entry.paramIndex);
    ICaptureParam* control = mappingParams_[i];
    if (hosted == nullptr || control == nullptr) continue;
    auto* mapped = new CMappedParameter(*hosted, *control, invoker_);
    // The plug-in may be in the middle of a gesture whose begin event came before this listener
    // existed. Opening the control's gesture by hand lets the remaining changes through.
    if (hosted->IsCapturing()) mapped->OnBeginCapture();
    mappedParams_.push_back(mapped);
    // Only the upper bound needs a test: GetHostedParam has returned null for a negative index,
    // and the loop has moved on.
    if (entry.paramIndex < static_cast<int>(learners_.size()) && learners_[entry.paramIndex] != nullptr)
      static_cast<CParamLearner*>(learners_[entry.paramIndex])->SetLearnable(false);
    if (i < static_cast<int>(mappingNameStrings_.size()))
      SetCapturedString(mappingNameStrings_[i], NameOf(*hosted));
    if (i < static_cast<int>(mappingEnabledParamIds_.size()) && !mappingEnabledParamIds_[i].empty() &&
        i < static_cast<int>(mappingEnabledParams_.size()))
      SetCapturedParam(mappingEnabledParams_[i], 1.0);
  }
}

// Makes every learner learnable again and removes the links; MapParams then bars the learners of
// the parameters it links. The cast holds because CreateLearnerObjects puts nothing but
// CParamLearner objects into learners_.
void CLoadAudioPluginAction::UnMapParams() {
  for (CParameterListener* learner : learners_)
    if (learner != nullptr) static_cast<CParamLearner*>(learner)->SetLearnable(true);
  for (CParameterListener* mapped : mappedParams_) DeleteListener(mapped);
  mappedParams_.clear();
  if (mappingProperty_ == nullptr) return;
  const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue());
  // True for an entry assigned by any slot, not just this one. Labels and enabled flags are shared
  // between the slots, so clearing those of another slot's controls would wipe what its action has
  // shown.
  auto assigned = [table](size_t i) {
    return table != nullptr && i < table->GetEntries().size() &&
           table->GetEntries()[i].pluginPropIndex >= 0 && table->GetEntries()[i].paramIndex >= 0;
  };
  for (size_t i = 0; i < mappingNameStrings_.size(); ++i) {
    ICaptureString* label = mappingNameStrings_[i];
    if (label != nullptr && !assigned(i)) SetCapturedString(label, label->GetInfo().GetDefault());
  }
  for (size_t i = 0; i < mappingEnabledParams_.size(); ++i)
    if (mappingEnabledParams_[i] != nullptr && !assigned(i)) SetCapturedParam(mappingEnabledParams_[i], 0.0);
}

void CLoadAudioPluginAction::OnParamsMapChanged() {
  MapParams();
}

// --- table commands --------------------------------------------------------------------

bool CLoadAudioPluginAction::ToggleParamMapping(int paramIndex) {
  if (mappingProperty_ == nullptr) return false;
  mappingProperty_->BeginCapture();
  CParamsMappingTable copy;
  if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue()))
    copy.GetEntries() = table->GetEntries();
  const bool ok = DoToggleParamMapping(copy, paramIndex);
  if (ok) mappingProperty_->SetValue(copy);
  mappingProperty_->EndCapture();
  return ok;
}

// Works on the caller's copy and does not store it, so MapAllParams can make many assignments and
// set them once. An assigned parameter is released, an unassigned one takes the first empty entry,
// and -1 releases all entries of this slot.
bool CLoadAudioPluginAction::DoToggleParamMapping(CParamsMappingTable& table, int paramIndex) {
  std::vector<CParamsMappingTable::PluginParamIndex>& entries = table.GetEntries();
  if (paramIndex == -1) {
    for (auto& entry : entries)
      if (entry.pluginPropIndex == dspPropertyIndex_) entry.Reset();
    return true;
  }
  int free = -1;
  bool found = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto& entry = entries[i];
    if (entry.pluginPropIndex == dspPropertyIndex_) {
      if (entry.paramIndex == paramIndex) {
        // The loop goes on after a match, so if the parameter sits in several entries all of them
        // are released.
        entry.Reset();
        found = true;
      }
    } else if (free == -1 && entry.IsEmpty()) {
      free = static_cast<int>(i);
    }
  }
  if (found) return true;
  const int controls = static_cast<int>(mappingParameterIds_.size());
  if (free == -1) {
    // With no empty entry the table may grow, but not beyond the number of mapping controls. With
    // 8 controls, a full table of 5 entries gets a sixth at index 5, while a full table of 8
    // refuses.
    if (static_cast<int>(entries.size()) >= controls) return false;
    free = static_cast<int>(entries.size());
    entries.emplace_back();
  }
  entries[free] = CParamsMappingTable::PluginParamIndex(dspPropertyIndex_, paramIndex);
  if (free < controls && free < static_cast<int>(mappingParams_.size()) && mappingParams_[free] != nullptr) {
    ICaptureParam* control = mappingParams_[free];
    // The control takes over the parameter's present position at once, so the two agree before the
    // first gesture comes through the link.
    if (ICaptureParam* hosted = GetHostedParam(paramIndex)) {
      control->BeginCapture();
      control->SetValue(TransferValue(*hosted, *control));
      control->EndCapture();
      const std::string message = std::string(NameOf(*hosted)) + " mapped to " + NameOf(*control);
      SetCapturedString(messageString_, message.c_str());
    }
  }
  return true;
}

// The menu's form of the toggle: the failure is shown in a message box, while Learn writes it to
// the message string. Without a root widget it stays silent.
void CLoadAudioPluginAction::UserToggleParamMapping(int paramIndex) {
  if (mappingProperty_ == nullptr) return;
  if (!ToggleParamMapping(paramIndex) && rootWidget_ != nullptr)
    GUI::OSUtils::DisplayErrorMessageBox(OwnerWindowRef(),
                                         "Could not map parameter: all controls are already assigned.",
                                         "Parameter Mapping Failed");
}

void CLoadAudioPluginAction::MapAllParams() {
  if (mappingProperty_ == nullptr) return;
  mappingProperty_->BeginCapture();
  CParamsMappingTable copy;
  if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue()))
    copy.GetEntries() = table->GetEntries();
  // Releasing this slot's entries first is what makes the loop below assign: a parameter still in
  // the table would be toggled off instead. Other slots' entries stay and keep their controls.
  DoToggleParamMapping(copy, -1);
  if (constSlot_ != nullptr && dspPropertyIndex_ != -1 && GetAttachedPlugin() != nullptr) {
    const int count = GetHostedParamsCount();
    for (int p = 0; p < count; ++p) {
      if (DoToggleParamMapping(copy, p)) continue;
      if (messageString_ != nullptr)
        SetCapturedString(messageString_, "Not enough controls for all parameters.");
      else if (rootWidget_ != nullptr)
        GUI::OSUtils::DisplayWarningMessageBox(
            OwnerWindowRef(), "All parameters could not be mapped: not enough controls available.",
            "Not Enough Controls for All Parameters");
      // The first refusal means that no entry is free, so further parameters would fail too. Those
      // placed so far are kept and stored below. With 8 free controls and 12 parameters, 0 to 7
      // are mapped.
      break;
    }
  }
  mappingProperty_->SetValue(copy);
  mappingProperty_->EndCapture();
}

// --- learning ----------------------------------------------------------------------------

void CLoadAudioPluginAction::ToggleParamLearn() {
  // The flag is switched even if no learners can be made, as with no plug-in attached.
  // AttachParamsTracking reads it later and creates them then.
  learning_ = !learning_;
  if (learning_)
    CreateLearnerObjects();
  else
    DeleteLearnerObjects();
}

void CLoadAudioPluginAction::CreateLearnerObjects() {
  // A non-empty list means that learners already exist; a second set would answer each event twice
  // and toggle the assignment off again.
  if (!learners_.empty() || constSlot_ == nullptr || mappingProperty_ == nullptr || dspPropertyIndex_ == -1)
    return;
  if (GetAttachedPlugin() == nullptr) return;
  const int count = GetHostedParamsCount();
  std::vector<bool> marked(count, false);
  if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue())) {
    for (const auto& entry : table->GetEntries())
      if (entry.pluginPropIndex == dspPropertyIndex_ && entry.paramIndex >= 0 && entry.paramIndex < count)
        marked[entry.paramIndex] = true;
  }
  learners_.reserve(count);
  for (int p = 0; p < count; ++p)
    learners_.push_back(new CParamLearner(*GetHostedParam(p), *this, p, !marked[p]));
}

void CLoadAudioPluginAction::DeleteLearnerObjects() {
  for (CParameterListener* learner : learners_) DeleteListener(learner);
  learners_.clear();
}

// --- edit tracking -----------------------------------------------------------------------

void CLoadAudioPluginAction::AttachParamsTracking() {
  Plugin::IAudioPlugin* plugin = GetAttachedPlugin();
  if (plugin == nullptr) return;
  tracked_ = attached_;
  Containers::IVector<Plugin::IAudioProcessor::Parameter>& params = plugin->GetProcessor().GetParameters();
  {
    Core::CLockGuard guard(lock_);
    // Sized before any listener is added, because OnParamModified drops an index outside this
    // vector.
    ungesturedChanges_.assign(static_cast<size_t>(std::max(params.GetCount(), 0)), 0);
  }
  for (int p = 0; p < params.GetCount(); ++p) {
    // Each parameter needs its own listener to tell which one changed, whereas begin and end are
    // merely counted and share one. The unique_ptr keeps the listener's address fixed while the
    // vector grows.
    modifiedListeners_.push_back(std::make_unique<CModifiedListener>(*this, p));
    params.Item(p).GetBeginCaptureEvent().AddListener(beginEdit_);
    params.Item(p).GetValueChangedEvent().AddListener(*modifiedListeners_.back());
    params.Item(p).GetEndCaptureEvent().AddListener(endEdit_);
  }
  if (learning_) CreateLearnerObjects();
  MapParams();
}

// Learners and links go first, while the plug-in's parameters are still there to disconnect from.
// Learning is switched off too, so the next attachment starts without it.
void CLoadAudioPluginAction::DetachParamsTracking() {
  learning_ = false;
  DeleteLearnerObjects();
  UnMapParams();
  if (tracked_ != nullptr && tracked_ == attached_) {
    if (Plugin::IAudioPlugin* plugin = attached_->Item()) {
      Containers::IVector<Plugin::IAudioProcessor::Parameter>& params =
          plugin->GetProcessor().GetParameters();
      for (int p = 0; p < params.GetCount(); ++p) {
        params.Item(p).GetBeginCaptureEvent().RemoveListener(beginEdit_);
        if (p < static_cast<int>(modifiedListeners_.size()))
          params.Item(p).GetValueChangedEvent().RemoveListener(*modifiedListeners_[p]);
        params.Item(p).GetEndCaptureEvent().RemoveListener(endEdit_);
      }
    }
  }
  // Removed from their events, which wait for a notification under way.
  modifiedListeners_.clear();
  tracked_ = nullptr;
  ungesturedParams_.clear();
  Core::CLockGuard guard(lock_);
  editGestures_ = 0;
  changedDuringGesture_ = false;
  ungesturedChanges_.clear();
}

void CLoadAudioPluginAction::OnBeginEdit() {
  Core::CLockGuard guard(lock_);
  ++editGestures_;
}

// Can run on any thread, so it just sets flags under the lock and leaves the work to the model
// thread. The two calls are made after the lock is released.
void CLoadAudioPluginAction::OnParamModified(int index) {
  bool first = false;
  bool post = false;
  {
    Core::CLockGuard guard(lock_);
    // The first change after a reset reports the new state; later ones wait for the flag to be
    // cleared at the end of a gesture or by a new ungestured step.
    if (!changedDuringGesture_) {
      changedDuringGesture_ = true;
      first = true;
    }
    // A change outside every gesture: the model thread makes an edit of it.
    if (editGestures_ == 0 && index >= 0 && index < static_cast<int>(ungesturedChanges_.size())) {
      ungesturedChanges_[static_cast<size_t>(index)] = 1;
      // One call is posted per burst. If 50 changes of parameters 3 and 7 arrive before it runs,
      // the flags of 3 and 7 are set and one call handles both.
      post = !ungesturedPosted_;
      ungesturedPosted_ = true;
    }
  }
  if (first) RunOnModelThread(&CLoadAudioPluginAction::OnParamModifiedUIThread);
  if (post) RunOnModelThread(&CLoadAudioPluginAction::OnUngesturedEditsUIThread);
}

void CLoadAudioPluginAction::OnParamModifiedUIThread() {
  stateChanged_.Execute();
}

void CLoadAudioPluginAction::OnEndEdit() {
  {
    Core::CLockGuard guard(lock_);
    const int before = editGestures_;
    // Gestures on several parameters may overlap, and the last to end makes the step. Going from 2
    // to 1 returns below, from 1 to 0 goes on. An end without a begin stays at 0 instead of
    // turning negative.
    editGestures_ = std::max(editGestures_ - 1, 0);
    if (before > 1) return;
  }
  if (undoTracking_) RunOnModelThread(&CLoadAudioPluginAction::OnEndEditUIThread);
}

void CLoadAudioPluginAction::OnEndEditUIThread() {
  if (!undoTracking_) return;
  // Changes made before the gesture without one are a step of their own.
  FlushUngesturedEdits();
  bool changed = false;
  {
    Core::CLockGuard guard(lock_);
    // Looked at again because a new gesture may have begun before this call ran. The flag is then
    // left up, and the end of that gesture records the changes of both.
    changed = editGestures_ == 0 && changedDuringGesture_;
    if (editGestures_ == 0) changedDuringGesture_ = false;
  }
  if (!changed) return;
  // The state is reported inside a capture so that it becomes one step, unlike in
  // OnParamModifiedUIThread, which reports it without a capture of its own.
  capture_.BeginCapture();
  stateChanged_.Execute();
  capture_.EndCapture();
}

// Turns changes made without a gesture into steps. A run of changes to the same parameters,
// without a pause, shares one step; a pause or a new parameter starts another. The flags are
// collected and cleared before the tests below, so changes that are turned away do not come back
// later.
void CLoadAudioPluginAction::OnUngesturedEditsUIThread() {
  std::vector<int> changed;
  {
    Core::CLockGuard guard(lock_);
    ungesturedPosted_ = false;
    for (size_t p = 0; p < ungesturedChanges_.size(); ++p) {
      if (ungesturedChanges_[p] == 0) continue;
      ungesturedChanges_[p] = 0;
      changed.push_back(static_cast<int>(p));
    }
  }
  // A history step restores the plug-in, which may report what it restores:
  // no edit of the user's. Without undo tracking the changes make no step.
  if (changed.empty() || historyStepping_ || (history_ != nullptr && history_->IsLoading()) ||
      !undoTracking_ || tracked_ == nullptr)
    return;
  const auto now = std::chrono::steady_clock::now();
  const bool paused = now - ungesturedLast_ >= std::chrono::milliseconds(kUngesturedEditPauseMilliseconds);
  ungesturedLast_ = now;
  // The run goes on only if each changed parameter already belongs to it. For a run of 3 and 5, a
  // change of 5 continues it, while a change of 5 and 7 starts a new step.
  const bool sameRun =
      !ungesturedParams_.empty() && !paused && std::all_of(changed.begin(), changed.end(), [&](int p) {
        return std::find(ungesturedParams_.begin(), ungesturedParams_.end(), p) != ungesturedParams_.end();
      });
  if (sameRun) {
    // The run's step is the history's current one: it takes the changes.
    if (history_ != nullptr) history_->UpdateCurrentItem();
    return;
  }
  {
    Core::CLockGuard guard(lock_);
    if (editGestures_ == 0) changedDuringGesture_ = false;
  }
  ungesturedParams_.clear();
  // Inside a gesture of the skin, the changes are part of its step.
  if (capture_.IsCapturing()) {
    stateChanged_.Execute();
    return;
  }
  // Tells OnSkinCaptureBegun that a capture beginning now is the action's own and does not end the
  // run.
  recordingStep_ = true;
  capture_.BeginCapture();
  stateChanged_.Execute();
  capture_.EndCapture();
  recordingStep_ = false;
  // Set after the capture, so the new run consists of exactly the parameters recorded in this
  // step.
  ungesturedParams_ = changed;
}

void CLoadAudioPluginAction::EndUngesturedEdit() {
  ungesturedParams_.clear();
}

// Records what is pending now instead of when the posted call runs, then closes the run so that
// later changes cannot be merged into that step. The posted call may still come and then finds no
// flags set.
void CLoadAudioPluginAction::FlushUngesturedEdits() {
  OnUngesturedEditsUIThread();
  EndUngesturedEdit();
}

void CLoadAudioPluginAction::OnSkinCaptureBegun() {
  // Another step begins (a skin control's, a command's): the run's step is
  // no longer the current one.
  if (!recordingStep_) EndUngesturedEdit();
}

void CLoadAudioPluginAction::OnHistoryStep() {
  // Must come before the flag is raised: with historyStepping_ set, the pending changes would be
  // discarded as if the restore had made them.
  FlushUngesturedEdits();
  // The step runs next, in the same call of the editor's thread; what the
  // plug-in reports meanwhile is its restore. The flag falls once the
  // queue comes back to this action, after the step.
  historyStepping_ = true;
  System::IThreadInvoker* invoker = nullptr;
  std::shared_ptr<CLink> link;
  {
    Core::CLockGuard guard(lock_);
    invoker = invoker_;
    link = link_;
  }
  if (invoker != nullptr)
    invoker->InvokeLater(*new CPostedCall(std::move(link), &CLoadAudioPluginAction::OnHistoryStepDone),
                         Core::kOwned);
  else
    historyStepping_ = false;
}

void CLoadAudioPluginAction::OnHistoryStepDone() {
  historyStepping_ = false;
}

// --- the "Params Map" sub-menu ---------------------------------------------------------

namespace {

// Carries an argument to a method of the action, here the parameter index or -1 for the reset. It
// holds a reference, so the action must outlive the menu.
class CMappingCommand : public virtual Core::ICommand {
 public:
  using Method = void (CLoadAudioPluginAction::*)(int);
  CMappingCommand(CLoadAudioPluginAction& action, Method method, int argument)
      : action_(action), method_(method), argument_(argument) {}
  void Execute() override { (action_.*method_)(argument_); }

 private:
  CLoadAudioPluginAction& action_;
  Method method_;
  int argument_;
};

constexpr int kParamsSplitLimit = 20;

}  // namespace

// Returns null without a mapping property, slot index or slot. The menu is allocated here and left
// to the caller; anyAssigned tells whether at least one listed parameter is mapped.
GUI::CMenu* CLoadAudioPluginAction::BuildParamsMapMenu(Plugin::IAudioPlugin& plugin, bool& anyAssigned) {
  anyAssigned = false;
  if (mappingProperty_ == nullptr || dspPropertyIndex_ == -1 || constSlot_ == nullptr) return nullptr;
  Containers::IVector<Plugin::IAudioProcessor::Parameter>& params = plugin.GetProcessor().GetParameters();
  const int count = params.GetCount();
  std::vector<int> assignment(count, -1);
  if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&mappingProperty_->GetValue())) {
    for (size_t i = 0; i < table->GetEntries().size(); ++i) {
      const auto& entry = table->GetEntries()[i];
      // If a parameter sits in several entries, the last one is shown. Entries beyond the present
      // parameter count are skipped, as the plug-in may have fewer parameters than the table
      // names.
      if (entry.pluginPropIndex == dspPropertyIndex_ && entry.paramIndex >= 0 && entry.paramIndex < count)
        assignment[entry.paramIndex] = static_cast<int>(i);
    }
  }
  auto* menu = new GUI::CMenu("Params Map");
  auto add = [&](GUI::CMenu& target, Core::ICommand* command, const std::string& text) {
    auto* action = new DataModel::Objects::CAction(command, Core::kOwned);
    action->GetActionInfo().SetName(text.c_str());
    return target.AddItem(*action, Core::kOwned, nullptr);
  };
  add(*menu, new Core::TCommand<CLoadAudioPluginAction>(this, &CLoadAudioPluginAction::MapAllParams),
      "Map All Params");
  const int learn =
      add(*menu, new Core::TCommand<CLoadAudioPluginAction>(this, &CLoadAudioPluginAction::ToggleParamLearn),
          learning_ ? "Learn Mode (On)" : "Learn Mode (Off)");
  menu->CheckItem(learn, learning_);
  add(*menu, new CMappingCommand(*this, &CLoadAudioPluginAction::UserToggleParamMapping, -1),
      "Reset All Assignments");
  menu->AddSeparator();
  // 20 parameters pass a limit of 0, 21 pass a limit of 20.
  const int limit = count > kParamsSplitLimit ? kParamsSplitLimit : 0;
  GUI::CMenu* split = nullptr;
  for (int p = 0; p < count; ++p) {
    std::string text = NameOf(params.Item(p));
    const int i = assignment[p];
    if (i >= 0) {
      anyAssigned = true;
      // The entry index doubles as the control index. Where no control stands at that place, the
      // text gives the bare number, counted from 0: entry 9 with 8 controls reads "(Assign # 9)".
      if (i < static_cast<int>(mappingParams_.size()) && mappingParams_[i] != nullptr)
        text += std::string(" (") + NameOf(*mappingParams_[i]) + ")";
      else
        text += " (Assign # " + std::to_string(i) + ")";
    }
    auto* action = new DataModel::Objects::CAction(
        new CMappingCommand(*this, &CLoadAudioPluginAction::UserToggleParamMapping, p), Core::kOwned);
    action->GetActionInfo().SetName(text.c_str());
    const int index = AddMenuItemAndSplit(*menu, *action, Core::kOwned, split, limit);
    // `index` counts within the menu that received the item, so the tick has to go to the split
    // menu once there is one.
    GUI::CMenu& holder = split != nullptr ? *split : *menu;
    if (i >= 0) {
      holder.CheckItem(index, true);
      // The split's own entry, taken as the last item of the top menu, is ticked too, so an
      // assignment shows without opening the split.
      if (split != nullptr) menu->CheckItem(menu->GetItemsCount() - 1, true);
    }
  }
  return menu;
}

}  // namespace Omber::Audio::PluginHost
