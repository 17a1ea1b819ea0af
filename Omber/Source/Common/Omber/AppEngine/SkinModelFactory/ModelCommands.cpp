/*
 * Runs a model's triggers, timers, opened addresses and group membership. A firing goes through
 * Execute, which drops, remembers, posts or runs it, and DoExecute then tests the condition, runs
 * the action and closes the gesture that Execute began. Two counters per thread bound runaway
 * firings: one for runs nested inside each other, one for posted runs that post the next. A timer
 * tick is first held against the skin's share, then charged to it while its listeners run. Opening
 * a target checks its text, and for a file also its kind, permissions and resolved name, before
 * the system is asked. A group follows its dictionary between Connect and Disconnect.
 */
#include <Omber/AppEngine/SkinModelFactory/ModelCommands.h>

#include <Omber/CoreUtilities/CharStringUtils.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/Shell.h>
#include <Omber/System/UserGesture.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>
#include <climits>

namespace Omber::AppEngine {

namespace {

// How deep trigger runs nest on this thread.
thread_local int triggerNesting = 0;
// The generation of the asynchronous trigger run that runs now on this thread (0: none): a run
// posted by it is of the next generation.
thread_local int asyncGeneration = 0;

// Counts one running action for as long as it lives. The count also drops when the action throws,
// otherwise each exception would use up one of the kMaxNesting levels of this thread for good.
class CNestingGuard {
 public:
  CNestingGuard() { ++triggerNesting; }
  ~CNestingGuard() { --triggerNesting; }
  CNestingGuard(CNestingGuard const&) = delete;
  CNestingGuard& operator=(CNestingGuard const&) = delete;
};

// The length test must come first: std::equal reads as many characters of the text as the prefix
// has. The casts are needed because tolower is undefined for negative char values, which bytes
// above 127 can be.
bool StartsWithNoCase(std::string const& text, char const* prefix) {
  std::string const start(prefix);
  if (text.size() < start.size()) return false;
  return std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Programs and launchers that the system's opener would run rather than show, by their extension
// (application bundles are folders).
bool HasLauncherExtension(std::string const& path) {
  // Just the last extension counts: "a.txt.SH" gives ".SH", which matches ".sh". Equal length plus
  // an equal start makes the match exact, so ".shx" does not match.
  std::string const extension = std::filesystem::path(path).extension().string();
  for (char const* launcher :
       {".desktop", ".app", ".appimage", ".run", ".jar",  ".exe", ".msi", ".bat", ".cmd", ".com", ".scr",
        ".vbs",     ".ps1", ".command",  ".sh",  ".bash", ".py",  ".pl",  ".deb", ".rpm", ".lnk", ".url"})
    if (extension.size() == std::strlen(launcher) && StartsWithNoCase(extension, launcher)) return true;
  return false;
}

}  // namespace

// --- CActionTrigger ------------------------------------------------------------

// The rest of a firing, run later by the invoker; nothing once the trigger is gone.
class CActionTrigger::CLaterRun : public virtual Core::ICommand {
 public:
  // Holds the trigger weakly, so a posted run does not keep it alive. The generation is the
  // poster's plus one.
  CLaterRun(std::weak_ptr<CActionTrigger*> trigger, int generation)
      : trigger_(std::move(trigger)), generation_(generation) {}
  void Execute() override {
    std::shared_ptr<CActionTrigger*> const trigger = trigger_.lock();
    // The cell may have expired, or still be held by another run while the trigger's destructor
    // has already set it to null; both end the run here.
    if (trigger == nullptr || *trigger == nullptr) return;
    // Firings made during this run read asyncGeneration to number what they post. The outer value
    // is put back on both ways out, so later, unrelated firings on this thread do not inherit the
    // chain's count.
    int const outer = asyncGeneration;
    asyncGeneration = generation_;
    try {
      (*trigger)->DoExecute();
    } catch (...) {
      asyncGeneration = outer;
      throw;
    }
    asyncGeneration = outer;
  }

 private:
  std::weak_ptr<CActionTrigger*> trigger_;
  int generation_;
};

CActionTrigger::CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* capture,
                               Core::IMessageLog* log)
    : invoker_(invoker), capture_(capture), log_(log), self_(std::make_shared<CActionTrigger*>(this)) {}

CActionTrigger::~CActionTrigger() {
  *self_ = nullptr;
}

// Leaving the old event first means that connecting the same event twice still gives one
// subscription. The old event is called here, so it must still exist.
void CActionTrigger::ConnectEvent(Core::IEventProvider* event) {
  if (event_ != nullptr) event_->RemoveListener(*this);
  event_ = event;
  if (event_ != nullptr) event_->AddListener(*this);
}

void CActionTrigger::Disconnect() {
  ConnectEvent(nullptr);
  action_ = nullptr;
}

void CActionTrigger::Pause(bool pause) {
  if (pause == paused_) return;
  paused_ = pause;
  // Both flags change before Execute is called: with paused_ still set it would just mark the
  // firing pending again. Five events during a pause thus give one run on resuming.
  if (!paused_ && pending_) {
    pending_ = false;
    Execute();
  }
}

void CActionTrigger::Execute() {
  if (paused_) {
    pending_ = true;
    return;
  }
  // The two drop checks stand before BeginCapture, so a dropped firing leaves no gesture open.
  if (triggerNesting >= kMaxNesting) {
    if (!warned_ && log_ != nullptr)
      log_->LogMessage(Core::IMessageLog::kWarning,
                       "Action trigger: runs nested too deep (a trigger firing itself?), firing dropped.", 0);
    warned_ = true;
    return;
  }
  bool const later = async_ && invoker_ != nullptr;
  // A firing outside any posted run has generation 0 and posts generation 1. The run of generation
  // 32 may still execute, but what it fires asynchronously is dropped, so a chain has 32 runs. The
  // count belongs to the thread, so a ring of several triggers is bounded as well.
  if (later && asyncGeneration >= kMaxAsyncGenerations) {
    if (!warnedAsync_ && log_ != nullptr) {
      std::string const text = "Action trigger" + (name_.empty() ? std::string() : " " + name_) +
                               ": its asynchronous runs keep firing it again (" +
                               std::to_string(kMaxAsyncGenerations) +
                               " runs in a chain, a trigger firing itself?), firing dropped.";
      log_->LogMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
    }
    warnedAsync_ = true;
    return;
  }
  // The gesture begins at the firing, even when the run itself comes later. capturesBegun_
  // remembers that this trigger opened it, which tells DoExecute whether there is one to close.
  if (capture_ != nullptr && !capture_->IsCapturing()) {
    ++capturesBegun_;
    capture_->BeginCapture();
  }
  if (later) {
    // The command is handed over as owned by the invoker, so nothing here deletes it.
    invoker_->InvokeLater(*new CLaterRun(self_, asyncGeneration + 1), Core::kOwned);
    return;
  }
  DoExecute();
}

void CActionTrigger::DoExecute() {
  // Tested again because a pause can arrive between posting and running; the firing then waits for
  // Pause(false) like any other.
  if (paused_) {
    pending_ = true;
    return;
  }
  if (action_ != nullptr) {
    double const condition = condition_ != nullptr ? condition_->GetValue() : 1.0;
    // A NaN condition counts as 0.
    if (condition_ == nullptr || (condition != 0.0 && condition == condition)) {
      CNestingGuard const nesting;
      action_->Execute();
    }
  }
  // Reached also when there is no action or the condition is 0, since Execute has already opened
  // the gesture by then.
  if (capture_ != nullptr && capturesBegun_ > 0) {
    --capturesBegun_;
    capture_->EndCapture();
  }
}

// --- CAppEngineTimer -----------------------------------------------------------

CAppEngineTimer::~CAppEngineTimer() {
  Disarm();
}

void CAppEngineTimer::Execute() {
  // Without a share the timer has no limit and each tick goes through.
  if (share_ && share_->IsUsedUp()) {
    // The timer rests while the share is used up: it ticks again one slot of the share later, not
    // at its own period, so that a flood of timers costs little while it waits.
    if (!resting_ && refreshTime_ < kRestMs) {
      // Just timers with a period shorter than kRestMs are slowed down; a slower one keeps its own
      // period and loses its ticks. armed_ stays true, so Disarm also stops the resting timer.
      resting_ = true;
      timers_->KillTimer(this, false);
      timers_->SetTimer(kRestMs, this);
    }
    static std::string const text = "Error: Timer tick dropped: the skin's work took its share of " +
                                    std::to_string(Core::CCoreShare::kPercent) +
                                    " % of a core over the last second; ticks are dropped until it frees";
    share_->Refuse(text.c_str());
    return;
  }
  // The first tick after the share frees restores the timer's own period and is then delivered
  // normally.
  if (resting_) {
    resting_ = false;
    Arm();
  }
  // Has to live until the listeners have returned, so that their work falls within the charge.
  Core::CCoreShare::CCharge const charged(share_.get());
  elapsedEvent_.Notify();
}

// Disarms first, so the provider holds at most one registration when the period changes. With a
// period of 0 or less the timer stays enabled but unarmed, until SetRefreshTime gives it a
// positive one.
void CAppEngineTimer::Arm() {
  Disarm();
  resting_ = false;
  if (!enabled_ || refreshTime_ <= 0) return;
  timers_->SetTimer(refreshTime_, this);
  armed_ = true;
}

void CAppEngineTimer::Disarm() {
  if (!armed_) return;
  timers_->KillTimer(this, false);
  armed_ = false;
}

void CAppEngineTimer::SetRefreshTime(int milliseconds) {
  if (milliseconds == refreshTime_) return;
  refreshTime_ = milliseconds;
  if (enabled_) Arm();
}

void CAppEngineTimer::Enable(bool enable) {
  if (enable == enabled_) return;
  // Set before Arm, which tests it. Listeners are told last and find the timer already in its new
  // state; a call that changes nothing tells nobody.
  enabled_ = enable;
  if (enabled_)
    Arm();
  else
    Disarm();
  enableChangedEvent_.Notify();
}

// --- opening addresses and files -----------------------------------------------

bool IsOpenableTarget(char const* target) {
  if (target == nullptr || *target == '\0') return false;
  std::string const text(target);
  for (char const* scheme : {"http://", "https://", "mailto:"})
    if (StartsWithNoCase(text, scheme)) return text.size() > std::strlen(scheme);
  if (text.front() != '/') return false;
  struct stat status {};
  // stat follows links, so the kind and permission tests below apply to what a link points at.
  if (::stat(target, &status) != 0) return false;
  if (S_ISDIR(status.st_mode)) return true;
  if (!S_ISREG(status.st_mode)) return false;
  if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return false;
  if (HasLauncherExtension(text)) return false;
  // A link is judged by its target's name too: "notes.txt" pointing at "run.sh".
  std::error_code error;
  std::filesystem::path const real = std::filesystem::canonical(text, error);
  return !error && !HasLauncherExtension(real.string());
}

// Two sets of terms: with no access object or a trusted skin, IsOpenableTarget decides alone and
// the application is passed on. Otherwise a user gesture is required first, the application is
// ignored, and a file or folder must also be opened through the access object.
bool OpenForSkin(char const* target, char const* application, CSkinFileAccess const* access,
                 char const* element) {
  // A null target becomes empty text and is turned away silently.
  std::string const text = target != nullptr ? target : "";
  if (text.empty()) return false;
  if (access == nullptr || access->IsTrusted()) {
    if (!IsOpenableTarget(text.c_str())) {
      if (access != nullptr)
        access->SayRefused(element, text.c_str(), "it is no web address and no document or folder", nullptr,
                           "target");
      return false;
    }
    return System::Shell::OpenUrl(text.c_str(), application);
  }
  bool address = false;
  for (char const* scheme : {"http://", "https://", "mailto:"})
    address = address || StartsWithNoCase(text, scheme);
  if (!System::IsInUserGesture()) {
    access->SayRefused(element, text.c_str(),
                       "a skin the user installed opens documents and addresses only on a click or a key "
                       "in the editor",
                       nullptr, address ? "address" : "target");
    return false;
  }
  if (address) {
    if (!IsOpenableTarget(text.c_str())) return false;
    return System::Shell::OpenUrl(text.c_str(), nullptr);
  }
  if (text.find("://") != std::string::npos || text.front() != '/') {
    access->SayRefused(element, text.c_str(),
                       "only http, https and mailto addresses and absolute paths are opened", nullptr,
                       "target");
    return false;
  }
  // The file or folder is opened inside the skin's own folders and the documents folder; what is
  // handed on is the name of what was checked, links resolved.
  std::error_code error;
  bool const folder = std::filesystem::is_directory(text, error);
  // The descriptor stays open until the function returns, so the name read from it below is that
  // of the object that was opened.
  System::CFileDescriptor const fd = folder ? access->OpenFolder(text.c_str(), element, nullptr)
                                            : access->OpenToRead(text.c_str(), element, nullptr);
  if (!fd.IsOpen()) return false;
  std::string const resolved = System::DescriptorPath(fd.Get());
  std::string real(PATH_MAX, '\0');
  ssize_t const size = readlink(resolved.c_str(), real.data(), real.size());
  // readlink cuts a long name without an error, so a completely filled buffer may hold a partial
  // path and is refused.
  if (size <= 0 || static_cast<std::size_t>(size) >= real.size()) return false;
  real.resize(static_cast<std::size_t>(size));
  // Judges the resolved name, which can differ from the requested one when the path leads through
  // links.
  if (!IsOpenableTarget(real.c_str())) {
    access->SayRefused(element, text.c_str(), "it is a program or a launcher", nullptr, "target");
    return false;
  }
  return System::Shell::OpenUrl(real.c_str(), nullptr);
}

void COpenUrlFunctionWrapperCommand::Execute() {
  if (url_ == nullptr) return;
  OpenForSkin(url_->GetValue(), nullptr, access_.get(), element_.c_str());
}

// --- CGroupModelListener ------------------------------------------------------

CGroupModelListener::CGroupModelListener(IAppObjectsDictionary& dictionary, DataModel::IObjectsGroup& group,
                                         char const* pattern, char const* aliasPattern)
    : added_(*this, &CGroupModelListener::OnObjectAdded),
      removed_(*this, &CGroupModelListener::OnObjectWillBeRemoved),
      dictionary_(&dictionary),
      group_(&group),
      pattern_(pattern != nullptr ? pattern : ""),
      aliasPattern_(aliasPattern != nullptr ? aliasPattern : pattern_.GetChar()) {}

// Calling it again while listening returns true and adds nothing twice. After Disconnect the
// dictionary is forgotten, so the listener cannot be connected again and returns false.
bool CGroupModelListener::Connect() {
  if (dictionary_ == nullptr || listening_) return dictionary_ != nullptr;
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> objects(dictionary_->BuildIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> ids(dictionary_->BuildIdsConstIterator());
  // The two iterators advance in step, which pairs each object with its id as long as both walk
  // the dictionary in the same order.
  for (objects->First(), ids->First(); !objects->IsNull() && !ids->IsNull(); objects->Next(), ids->Next()) {
    Entry entry{ids->Item(), objects->Item()};
    OnObjectAdded(entry);
  }
  dictionary_->GetObjectAddedEvent().AddListener(added_);
  dictionary_->GetObjectWillBeRemovedEvent().AddListener(removed_);
  listening_ = true;
  return true;
}

// May be called repeatedly, and the destructor calls it too. While still listening it uses the
// dictionary, which therefore has to outlive the listener or be disconnected from first.
void CGroupModelListener::Disconnect() {
  if (listening_ && dictionary_ != nullptr) {
    dictionary_->GetObjectAddedEvent().RemoveListener(added_);
    dictionary_->GetObjectWillBeRemovedEvent().RemoveListener(removed_);
  }
  listening_ = false;
  dictionary_ = nullptr;
  group_ = nullptr;
}

// For example, pattern "osc*_gain" with alias pattern "gain*" turns the id "osc2_gain" into
// "gain2".
bool CGroupModelListener::AliasOf(char const* id, Core::CCharString& alias) const {
  if (id == nullptr || !CoreUtilities::CharUtils::WildCardMatch(id, pattern_.GetChar(), true)) return false;
  alias = CoreUtilities::CCharStringUtils::WildSeparatorReplace(id, pattern_, aliasPattern_, '*', false);
  return true;
}

void CGroupModelListener::OnObjectAdded(Entry& entry) {
  Core::CCharString alias;
  if (entry.object == nullptr || group_ == nullptr || !AliasOf(entry.id, alias)) return;
  group_->AddObject(alias.GetChar(), *entry.object);
}

// The alias is worked out again from the id rather than stored, so both patterns must stay as they
// were when the object joined.
void CGroupModelListener::OnObjectWillBeRemoved(Entry& entry) {
  Core::CCharString alias;
  if (group_ == nullptr || !AliasOf(entry.id, alias)) return;
  group_->RemoveObject(alias.GetChar());
}

}  // namespace Omber::AppEngine
