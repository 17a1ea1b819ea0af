/*
 * Links a skin model to an XML file: the constructor loads the file into the model and then
 * listens for the model's dirty event, and a change leads, by way of a timer, to a save. Two flags
 * steer this: dirty_ marks a change since the last save attempt, timerSet_ a save that is already
 * due. The destructor runs the same save without waiting for the timer. Failures go to the log
 * only, and the model keeps its values in memory.
 */
#include <Omber/Audio/PluginModel/GlobalModelData.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/FileUtils.h>

#include <memory>
#include <string>

namespace Omber::Audio::Plugin {

namespace {

constexpr const char* kRoot = "Global";

bool IsKeptCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// A name the XML data object can store a nested object under.
bool IsXmlName(const char* name) {
  auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // The first character is held to a narrower set than the rest: "a.b-1" passes, "9a" and "-a" do
  // not. An empty name fails here too, as its first character is the terminating zero.
  if (name == nullptr || !start(*name)) return false;
  for (const char* c = name + 1; *c != 0; ++c)
    if (!IsKeptCharacter(*c)) return false;
  return true;
}

}  // namespace

Core::CCharString CGlobalModelAutoLoadSaveUtility::BuildDataFileName(const char* identifier,
                                                                     const char* modelFileName) {
  std::string name;
  if (identifier != nullptr && *identifier != 0) {
    // Replaced byte by byte, so the result holds no path separator: "../x" becomes ".._x" and the
    // file ".._x.xml". The fallback name below is taken unchanged.
    for (const char* c = identifier; *c != 0; ++c) name += IsKeptCharacter(*c) ? *c : '_';
  } else {
    name = modelFileName != nullptr ? modelFileName : "";
  }
  name += ".xml";
  return Core::CCharString(name.c_str());
}

CGlobalModelAutoLoadSaveUtility::CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel& model,
                                                                 const char* filePath,
                                                                 System::ITimerProvider& timers,
                                                                 Core::IMessageLog* log)
    : model_(model), timers_(timers), log_(log), filePath_(filePath) {
  const char* identifier = model.GetIdentifier();
  if (identifier != nullptr && *identifier != 0) {
    // An identifier that no XML element can be named after ("../x") keeps
    // its values under "model"; the file holds nothing else.
    attributeName_ = IsXmlName(identifier) ? identifier : "model";
  } else {
    std::unique_ptr<char[]> name(System::CFilePath(filePath).BuildFileNoExtension());
    attributeName_ = name.get();
  }
  if (System::FileUtils::FileExists(filePath_)) {
    Serialization::CXmlDataObject file(kRoot, Serialization::CXmlBaseDataObject::kXmlAttributes);
    if (!file.LoadFile(filePath_))
      Report("the file cannot be read; the model keeps its own values");
    else if (!file.ReadAttribute(attributeName_, model_))
      Report("the file holds no readable values for the model; the model keeps its own values");
  }
  // Added only after the load, so that values read from the file do not count as changes and get
  // written straight back.
  model_.GetDirtyEvent().AddListener(dirtyCommand_);
}

CGlobalModelAutoLoadSaveUtility::~CGlobalModelAutoLoadSaveUtility() {
  // The listener goes first so that no new timer can start, then the timer, whose command is a
  // member of this object. The save comes last and does nothing unless dirty_ is set.
  model_.GetDirtyEvent().RemoveListener(dirtyCommand_);
  if (timerSet_) timers_.KillTimer(&saveTimerCommand_, false);
  timerSet_ = false;
  SaveModel();
}

void CGlobalModelAutoLoadSaveUtility::OnDirty() {
  dirty_ = true;
  if (timerSet_) return;
  // The first change of a quiet period waits too, so that a burst of
  // changes (a knob turned) costs one write.
  timerSet_ = true;
  // With changes at 0, 50 and 150 ms, the first starts the timer and one write at about 200 ms
  // holds all three. A change at 250 ms starts a new wait.
  timers_.SetTimer(kSaveIntervalMs, &saveTimerCommand_);
}

void CGlobalModelAutoLoadSaveUtility::OnSaveTimer() {
  timers_.KillTimer(&saveTimerCommand_, false);
  timerSet_ = false;
  SaveModel();
}

bool CGlobalModelAutoLoadSaveUtility::SaveModel() {
  if (!dirty_) return true;
  dirty_ = false;
  Serialization::CXmlDataObject file(kRoot, Serialization::CXmlBaseDataObject::kXmlAttributes);
  if (!file.WriteAttribute(attributeName_, model_)) {
    Report("the model's values could not be written");
    return false;
  }
  // ReplaceFileAtomically chooses the temporary file's name and passes it to this command, which
  // writes the complete XML there.
  struct CWriter : Core::TIArgReturnCommand<bool, const char*> {
    explicit CWriter(const Serialization::CXmlDataObject& data) : data_(data) {}
    bool Execute(const char* temporary) override { return data_.SaveFile(temporary); }
    const Serialization::CXmlDataObject& data_;
  } writer(file);
  if (!System::FileUtils::ReplaceFileAtomically(filePath_, writer)) {
    Report("the file cannot be written; the previous file is kept");
    return false;
  }
  return true;
}

void CGlobalModelAutoLoadSaveUtility::Report(const char* reason) const {
  if (log_ == nullptr) return;
  const std::string text = std::string("Global model data \"") + filePath_.GetChar() + "\": " + reason + ".";
  log_->LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

}  // namespace Omber::Audio::Plugin
