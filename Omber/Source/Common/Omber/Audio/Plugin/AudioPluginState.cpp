// The state of one instance: the data object "Preset" (version 4) that host
// states, preset files and the undo history are made of.
//
// Keys, in the order they are written: "version", "progName",
// "currentPresetFilePath", "currentPresetFileRoot" (not in the "Preset"
// context), "MIDIInputDefault", "MIDIInputSettings" (when not default),
// "MIDIOutputDefault", "MIDIOutputSettings" (when not default),
// "MIDIProgramChangeChannel", "MIDINextPresetSetting",
// "MIDIPrevPresetSetting" (not in the "Preset" context), "inputParams",
// "inputStrings", "inputCurves", "inputSurfaces", "inputCustomProperties"
// (each when the instance has such objects), "internalDSPState" (when the
// filter keeps a persistent state), "model", "GUI" (with an editor).
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/ModelValueSerializer.h>
#include <Omber/Serialization/EmptyDataObject.h>
#include <Omber/Serialization/TypeDeSerializerTester.h>
#include <Omber/Serialization/TypeSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Module.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace Omber::Audio::Plugin {

namespace {

// Written into every state and compared on reading. A whole state below 3 resets strings, curves,
// surfaces and custom properties instead of reading them, and one below 4 has its
// "internalDSPState" ignored. A state without the attribute counts as version 0. Differences skip
// both tests.
constexpr int kStateVersion = 4;

// The context comes from the stream's metadata, not from the name of the root element, which is
// "Preset" for a full host state too. Null means that no context was given.
const char* ContextOf(const Containers::IConstNamedAttributes* metadata) {
  return metadata != nullptr ? metadata->GetAttribute("ApplicativeContext") : nullptr;
}

// A null context matches no name, so a stream without metadata is handled as a full state, with
// preset name, path and program change settings.
bool Is(const char* context, const char* name) {
  return context != nullptr && std::strcmp(context, name) == 0;
}

// Builds the indexed names inside a list, so Key("p", 3) gives "p3". The index is the object's
// position in the instance, which makes that position part of the stored format: reordering
// parameters would give old values to the wrong ones.
std::string Key(const char* prefix, int index) {
  return prefix + std::to_string(index);
}

// Writers and readers pass this same policy to their metadata checks, so both sides decide by the
// same rules which values are persistent.
const DataModel::IDataModelPersistencyPolicy* DefaultPolicy() {
  return &DataModel::CDataModelPersistencyPolicy::GetDefault();
}

// The host-side input parameters: "count", then "p<i>" with its optional
// ".meta" object. The reader walks the instance's own parameters, so that a
// state with fewer values (a parameter added since) leaves the others alone
// and sets the new ones to their defaults.
// Sets a value read from a state or a preset file: a value outside the
// parameter's range is limited to it and a NaN refused (the parameter keeps
// its value), each said on the diagnostic log, so that what a stored file
// holds never reaches the script out of range and never silently.
void SetStoredValue(CAudioPluginInternalsBase::HostParam& param, double value) {
  const DataModel::Objects::IConstParamInfo& info = param.GetInfo();
  double limited = value;
  // A refusal returns before SetValue, so the parameter is left untouched. Otherwise `limited`
  // holds the value to use: with a range of 0 to 1, a stored 1.5 becomes 1, is logged because it
  // differs from the stored value, and is then set.
  if (!AudioPluginUtils::LimitToParamRange(info, limited)) {
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                 "Parameter '%s': the stored value is not a number; the parameter keeps %g",
                                 info.GetName(), param.GetValue());
    return;
  }
  if (limited != value)
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                 "Parameter '%s': the stored value %g is outside its range %g..%g; it is "
                                 "clamped to %g",
                                 info.GetName(), value, info.GetMin(), info.GetMax(), limited);
  param.SetValue(limited);
}

class CInputParamsSerializer : public virtual Serialization::ISerializable {
 public:
  explicit CInputParamsSerializer(CAudioPluginInternalsBase::HostParams& params) : params_(params) {}

  // An instance without parameters writes nothing, not even "count", and still reports success. A
  // parameter that the metadata check turns down is skipped but keeps its index, so "p0" can be
  // followed by "p2".
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const int count = params_.GetCount();
    if (count < 1) return true;
    bool result = stream.WriteAttribute("count", count);
    for (int i = 0; i < count; ++i) {
      const std::string key = Key("p", i);
      const auto& param = params_.Item(i);
      if (DataModel::DataModelUtils::WriteAndCheckObjectMetadata(stream, key.c_str(), &param.GetInfo(),
                                                                 DefaultPolicy()))
        result = stream.WriteAttribute(key.c_str(), param.GetValue()) && result;
    }
    return result;
  }

  // Each parameter has three outcomes: a stored value is limited and set, a value missing from a
  // whole state becomes the default, and a value missing from a difference changes nothing. With
  // five parameters and a whole state holding p0 to p2, p3 and p4 get their defaults.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const int count = params_.GetCount();
    if (count < 1) return true;
    int stored = 0;
    // Only the presence of "count" matters, as a sign that a real list was read. The number itself
    // does not bound the loop, which runs over the instance's own parameters.
    const bool counted = stream.ReadAttribute("count", stored);
    for (int i = 0; i < count; ++i) {
      const std::string key = Key("p", i);
      auto& param = params_.Item(i);
      // A parameter excluded by the metadata rules is passed over before the default is
      // considered, so even a whole state leaves its current value in place.
      if (!DataModel::DataModelUtils::ReadAndCheckObjectMetadata(stream, key.c_str(), &param.GetInfo(),
                                                                 DefaultPolicy()))
        continue;
      double value = 0.0;
      if (stream.ReadAttribute(key.c_str(), value))
        SetStoredValue(param, value);
      else if (!stream.IsIncremental())
        param.SetValue(param.GetInfo().GetDefault());
    }
    // A difference may leave out "count" when it did not change, so its absence counts as failure
    // only in a whole state.
    return counted || stream.IsIncremental();
  }

 private:
  CAudioPluginInternalsBase::HostParams& params_;
};

// The input strings: "count", then "s<i>" with its optional ".meta" object.
class CInputStringsSerializer : public virtual Serialization::ISerializable {
 public:
  explicit CInputStringsSerializer(CInputStringFactories& strings) : strings_(strings) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const int count = strings_.GetCount();
    if (count < 1) return true;
    bool result = stream.WriteAttribute("count", count);
    for (int i = 0; i < count; ++i) {
      const std::string key = Key("s", i);
      auto& factory = strings_.Factory(i);
      if (!DataModel::DataModelUtils::WriteAndCheckObjectMetadata(stream, key.c_str(), &factory.GetInfo(),
                                                                  DefaultPolicy()))
        continue;
      // BuildValue hands over a newly allocated array, which is released here once the attribute
      // has been written.
      std::unique_ptr<char[]> text(factory.BuildValue());
      result = stream.WriteAttribute(key.c_str(), text.get()) && result;
    }
    return result;
  }

  // Follows the same rules as the parameter list: stored text is taken, text missing from a whole
  // state becomes the default, and text missing from a difference stays as it is.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const int count = strings_.GetCount();
    if (count < 1) return true;
    int stored = 0;
    const bool counted = stream.ReadAttribute("count", stored);
    for (int i = 0; i < count; ++i) {
      const std::string key = Key("s", i);
      auto& factory = strings_.Factory(i);
      if (!DataModel::DataModelUtils::ReadAndCheckObjectMetadata(stream, key.c_str(), &factory.GetInfo(),
                                                                 DefaultPolicy()))
        continue;
      // The stream allocates the text and the factory takes the array over without copying, so it
      // must not be deleted here. A null text is replaced by an allocated empty string, which
      // gives the factory an array to own in that case too.
      char* text = nullptr;
      if (stream.ReadAttribute(key.c_str(), text))
        factory.SetValueNoCopy(text != nullptr ? text : new char[1]{0});
      else if (!stream.IsIncremental())
        factory.SetValue(factory.GetInfo().GetDefault());
    }
    return counted || stream.IsIncremental();
  }

 private:
  CInputStringFactories& strings_;
};

// Curves, surfaces and custom properties: "count", then "obj<i>", each a
// typed object ("type", "isNull", content) with its optional ".meta" object.
// `init` (optional) prepares every value that reading builds.
template <class Factories>
class TInputObjectsSerializer : public virtual Serialization::ISerializable {
  using Factory = std::remove_reference_t<decltype(std::declval<Factories&>().Factory(0))>;
  using Value = std::remove_pointer_t<typename Factory::Built>;

 public:
  // Both arguments are kept by address and must outlive the serializer. `init` matters only for
  // reading custom properties; writing passes null because it prepares no values.
  TInputObjectsSerializer(Factories& factories, DataModel::Objects::ICustomPropertyInit* init)
      : factories_(factories), init_(init) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const int count = factories_.GetCount();
    if (count < 1) return true;
    bool result = stream.WriteAttribute("count", count);
    for (int i = 0; i < count; ++i) {
      const std::string key = Key("obj", i);
      auto& factory = factories_.Factory(i);
      if (!DataModel::DataModelUtils::WriteAndCheckObjectMetadata(stream, key.c_str(), &factory.GetInfo(),
                                                                  DefaultPolicy()))
        continue;
      // The built value is a temporary owned by this loop. The type serializer only borrows it, so
      // it has to stay alive until WriteAttribute returns.
      std::unique_ptr<Value> value(factory.BuildValue());
      result = stream.WriteAttribute(key.c_str(), Serialization::CTypeSerializer(value.get())) && result;
    }
    return result;
  }

  // Reads each object in two passes: the tester first finds out whether a type is stored, then the
  // real reader builds or updates the value. Until SetValueNoCopy passes the result to the
  // factory, the objects made on the way belong to this method.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const int count = factories_.GetCount();
    if (count < 1) return true;
    int stored = 0;
    const bool counted = stream.ReadAttribute("count", stored);
    const bool incremental = stream.IsIncremental();
    for (int i = 0; i < count; ++i) {
      const std::string key = Key("obj", i);
      auto& factory = factories_.Factory(i);
      const auto& info = factory.GetInfo();
      if (!DataModel::DataModelUtils::ReadAndCheckObjectMetadata(stream, key.c_str(), &info, DefaultPolicy()))
        continue;
      Serialization::CTypeDeSerializerTester tester;
      stream.ReadAttribute(key.c_str(), tester);
      // A difference that changes only the content reads into a copy of the
      // current value; so does a value marked as a reference.
      Value* start = nullptr;
      // Without a stored type the reader could not know what to create, so it gets a copy of the
      // current value to fill in. Working on a copy keeps the factory's own value unchanged if the
      // read fails. In other cases `start` stays null and the reader creates the object from its
      // stored type.
      if ((incremental && !tester.HasType()) || DataModel::DataModelUtils::IsReference(info))
        start = factory.BuildValue();
      Value* value = start;
      bool read = false;
      // Only custom properties need preparing. The init object is connected to this property's
      // info before the reader runs, because the adapter passes it the values that the reader
      // builds.
      if constexpr (std::is_same_v<Value, DataModel::Objects::IDynamicPropertyValue>) {
        if (init_ != nullptr) init_->ConnectTo(info);
        std::unique_ptr<DataModel::ModelValueDetail::CInitCommandAdapter> adapter;
        if (init_ != nullptr)
          adapter = std::make_unique<DataModel::ModelValueDetail::CInitCommandAdapter>(*init_);
        Serialization::TRuntimeDeSerializer<Value> reader(&value, adapter.get());
        read = stream.ReadAttribute(key.c_str(), reader);
      } else {
        Serialization::TRuntimeDeSerializer<Value> reader(&value);
        read = stream.ReadAttribute(key.c_str(), reader);
      }
      if (!read) {
        // Nothing usable was stored: the default in a whole state, the
        // current value in a difference.
        if (value != start) delete value;
        value = nullptr;
        if (!incremental) {
          // This default is cloned directly and does not pass through the reader, so the init step
          // that the adapter would have run has to be run by hand.
          value = info.GetDefault().Clone();
          if constexpr (std::is_same_v<Value, DataModel::Objects::IDynamicPropertyValue>) {
            if (init_ != nullptr) init_->Execute(value);
          }
        }
      }
      // Frees the copy when it is not the final value, either because the reader put another
      // object in its place or because the read failed. When the reader filled the copy itself,
      // both pointers are equal and the copy goes on to the factory.
      if (start != nullptr && value != start) delete start;
      // A null value, as after a failed read in a difference, leaves the factory's present value
      // alone. Any other value now belongs to the factory.
      if (value != nullptr) factory.SetValueNoCopy(value);
    }
    return counted || incremental;
  }

 private:
  Factories& factories_;
  DataModel::Objects::ICustomPropertyInit* init_;
};

// A MIDI settings list: "settingCount", then "setting<i>". The reader reads
// into the instance's own settings, as many as it has.
template <class Setting>
class TSettingsSerializer : public virtual Serialization::ISerializable {
 public:
  // `item` is a plain function pointer, so one template serves both input and output settings.
  // `count` must not exceed the number of settings the controller has of that kind, since each
  // index below it is accessed without a further check.
  TSettingsSerializer(int count, Setting& (*item)(CMIDIController&, int), CMIDIController& controller)
      : count_(count), item_(item), controller_(controller) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool result = stream.WriteAttribute("settingCount", count_);
    for (int i = 0; i < count_; ++i)
      result = stream.WriteAttribute(Key("setting", i).c_str(), item_(controller_, i)) && result;
    return result;
  }

  // The stored "settingCount" is not consulted. Results of the single reads are ignored and the
  // list reports success, so a state with fewer settings than the instance is not an error.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    for (int i = 0; i < count_; ++i) stream.ReadAttribute(Key("setting", i).c_str(), item_(controller_, i));
    return true;
  }

 private:
  int count_;
  Setting& (*item_)(CMIDIController&, int);
  CMIDIController& controller_;
};

// This function and the next give the controller's member calls the plain signature that
// TSettingsSerializer takes.
CInputMIDICCSetting& InputSettingAt(CMIDIController& controller, int index) {
  return controller.InputSetting(index);
}

CMIDICCSetting& OutputSettingAt(CMIDIController& controller, int index) {
  return controller.OutputSetting(index);
}

// The plug-in model's part: it keeps no state of its own yet.
// Checks that the stored values of a nested list read as doubles.
class CDoublesCheck : public virtual Serialization::IDeSerialize {
 public:
  // The prefix is kept as a pointer and not copied, so it must outlive the check; a string literal
  // does.
  CDoublesCheck(const char* prefix, int count) : prefix_(prefix), count_(count) {}
  // A trial read that changes nothing in the instance: values go into a local variable and are
  // dropped. The result is true even when damage is found, so callers must look at `damaged`
  // instead. Streams that are not XML are passed without a check.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const auto* xml = dynamic_cast<const Serialization::CXmlBaseDataObject*>(&stream);
    if (xml == nullptr) return true;
    for (int i = 0; i < count_; ++i) {
      const std::string key = Key(prefix_, i);
      double value = 0.0;
      // A missing key is acceptable, since reading then falls back to a default. Only a key that
      // is present and does not convert counts, so p1="abc" is reported while an absent p1 is not.
      if (xml->HasAttribute(key.c_str()) && !stream.ReadAttribute(key.c_str(), value)) {
        damaged = key;
        return true;
      }
    }
    return true;
  }
  // The key of the first value that did not read, such as "p1", or empty if none was found. The
  // search stops at the first hit.
  std::string damaged;

 private:
  const char* prefix_;
  int count_;
};

}  // namespace

namespace {
// Loads and saves run on the host's main thread and on the message-loop
// thread: each thread keeps the reason of its own last failure.
thread_local std::string lastError;
}  // namespace

// Joins up to three parts into one message; `a` must not be null. The other parts must not point
// into text returned by GetLastError, because assigning `a` overwrites that buffer before they are
// appended.
void CAudioPluginInternalsBase::SetLastError(const char* a, const char* b, const char* c) {
  lastError = a;
  if (b != nullptr) lastError += b;
  if (c != nullptr) lastError += c;
}

// The pointer stays valid only until the same thread sets its next error. A call from another
// thread returns that thread's own text, so the reason must be fetched on the thread where the
// load or save failed.
const char* CAudioPluginInternalsBase::GetLastError() const {
  return lastError.c_str();
}

// The order, factory folder first and user folder second, belongs to the stored format:
// "currentPresetFileRoot" refers to an entry of this list. Swapping the two would make existing
// states resolve their preset path against the wrong folder.
void CAudioPluginInternalsBase::BuildPresetRoots(System::CRootFilePathList& roots) const {
  const IAudioPluginDataPath& paths = settings_.GetPaths();
  std::string list = paths.GetFactoryPresetsPath();
  list += '\n';
  list += paths.GetUserPresetsPath();
  roots.InitWithString(list.c_str(), '\n');
}

// Writing ----------------------------------------------------------------------

bool CAudioPluginInternalsBase::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // The serializers take mutable references because the same classes also read. Writing needs that
  // access, and the locks, but sets no value through it.
  auto& self = const_cast<CAudioPluginInternalsBase&>(*this);
  const char* context = ContextOf(stream.GetWriteMetadata());
  const bool preset = Is(context, "Preset");
  // In the lines below the write stands before `&& result`, so one failed attribute does not stop
  // the following ones from being written; the failure still shows in the final result.
  bool result = stream.WriteAttribute("version", kStateVersion);

  if (!preset) {
    Core::CCharString name;
    System::CFilePath path;
    {
      // Name and path are copied together under the lock so that they belong to the same preset.
      // The path work and the writing then run without holding it.
      Core::CLockGuard guard(self.presetLock_);
      name = currentProgramName_;
      path = currentPresetPath_.GetChar();
    }
    System::CRootFilePathList roots;
    BuildPresetRoots(roots);
    // Relativize shortens the path in place and returns the number of the root it lies under.
    // Storing that pair instead of a full path lets the state find the preset where the folders
    // are located elsewhere. An empty path is stored with root -1.
    const int root = path.IsEmpty() ? -1 : roots.Relativize(path);
    path.ConvertToUnixStyle();
    result = stream.WriteAttribute("progName", name.GetChar()) && result;
    result = stream.WriteAttribute("currentPresetFilePath", path.GetChar()) && result;
    result = stream.WriteAttribute("currentPresetFileRoot", root) && result;
  }

  // With the default flag set the settings themselves are left out, and ReadMIDISettings fetches
  // the defaults in force at loading time. Such a state therefore follows later changes to the
  // defaults.
  const bool defaultInput = useDefaultMIDIInput_.GetValue();
  result = stream.WriteAttribute("MIDIInputDefault", defaultInput) && result;
  if (!defaultInput)
    result = stream.WriteAttribute("MIDIInputSettings",
                                   TSettingsSerializer<CInputMIDICCSetting>(
                                       inputParamsInfo_.GetCount(), &InputSettingAt, self.midiController_)) &&
             result;
  const bool defaultOutput = useDefaultMIDIOutput_.GetValue();
  result = stream.WriteAttribute("MIDIOutputDefault", defaultOutput) && result;
  if (!defaultOutput)
    result = stream.WriteAttribute("MIDIOutputSettings", TSettingsSerializer<CMIDICCSetting>(
                                                             outputParamsInfo_->GetCount(), &OutputSettingAt,
                                                             self.midiController_)) &&
             result;

  if (!preset) {
    result = stream.WriteAttribute("MIDIProgramChangeChannel", programChangeChannel_.GetValue()) && result;
    result =
        stream.WriteAttribute("MIDINextPresetSetting", self.midiController_.NextPresetSetting()) && result;
    result = stream.WriteAttribute("MIDIPrevPresetSetting", self.midiController_.PreviousPresetSetting()) &&
             result;
  }

  if (hostInputs_ != nullptr && hostInputs_->GetCount() > 0)
    result = stream.WriteAttribute("inputParams", CInputParamsSerializer(*hostInputs_)) && result;
  if (inputStrings_.GetCount() > 0)
    result = stream.WriteAttribute("inputStrings", CInputStringsSerializer(self.inputStrings_)) && result;
  if (inputCurves_.GetCount() > 0)
    result = stream.WriteAttribute(
                 "inputCurves", TInputObjectsSerializer<CInputCurveFactories>(self.inputCurves_, nullptr)) &&
             result;
  if (inputSurfaces_.GetCount() > 0)
    result = stream.WriteAttribute("inputSurfaces", TInputObjectsSerializer<CInputSurfaceFactories>(
                                                        self.inputSurfaces_, nullptr)) &&
             result;
  if (inputCustomProperties_.GetCount() > 0)
    result =
        stream.WriteAttribute("inputCustomProperties", TInputObjectsSerializer<CInputCustomPropertyFactories>(
                                                           self.inputCustomProperties_, nullptr)) &&
        result;

  if (hasFilterState_ && filter_ != nullptr) {
    // The lock is held until the state has been written, not just fetched, because the object
    // belongs to the filter and is read during the write. A filter that returns null simply has no
    // entry.
    Core::CLockGuard guard(self.filterStateLock_);
    if (const Serialization::ISerializable* state = filter_->GetPersistentState())
      result = stream.WriteAttribute("internalDSPState", *state) && result;
  }

  result = stream.WriteAttribute("model", *model_) && result;
  if (editor_ != nullptr) result = stream.WriteAttribute("GUI", *editor_) && result;
  return result;
}

// Reading ----------------------------------------------------------------------

void CAudioPluginInternalsBase::ForEachInputGesture(bool begin) {
  auto each = [begin](auto& factories) {
    for (int i = 0; i < factories.GetCount(); ++i) {
      if (begin)
        factories.Factory(i).BeginCapture();
      else
        factories.Factory(i).EndCapture();
    }
  };
  const int params = hostInputs_ != nullptr ? hostInputs_->GetCount() : 0;
  if (begin)
    for (int i = 0; i < params; ++i) hostInputs_->Item(i).BeginCapture();
  each(inputStrings_);
  each(inputCurves_);
  each(inputSurfaces_);
  each(inputCustomProperties_);
  if (!begin)
    for (int i = 0; i < params; ++i) hostInputs_->Item(i).EndCapture();
}

// Updates the current preset's name and path under presetLock_ and records what changed; the
// reactions follow after the lock is released. A missing name is left as it was, even in a whole
// state.
void CAudioPluginInternalsBase::ReadPresetName(const Serialization::IReadDataStream& stream) {
  const bool incremental = stream.IsIncremental();
  bool nameChanged = false;
  bool pathChanged = false;
  {
    Core::CLockGuard guard(presetLock_);
    char* name = nullptr;
    if (stream.ReadAttribute("progName", name)) {
      const char* read = name != nullptr ? name : "";
      nameChanged = std::strcmp(read, currentProgramName_.GetChar()) != 0;
      currentProgramName_ = read;
      delete[] name;
    }
    char* stored = nullptr;
    const bool hasPath = stream.ReadAttribute("currentPresetFilePath", stored);
    System::CFilePath path(stored);
    delete[] stored;
    // A whole state without a path means that no preset file is current, so the old path is
    // cleared. A difference without one takes the other branch and keeps it.
    if (!incremental && path.IsEmpty()) {
      pathChanged = !currentPresetPath_.IsEmpty();
      currentPresetPath_ = "";
    } else {
      System::CRootFilePathList roots;
      BuildPresetRoots(roots);
      System::CFilePath old(currentPresetPath_.GetChar());
      // Starts from the current preset's root, because a difference may hold only the path or only
      // the root. The missing half is then supplied by the current preset: the root from here, the
      // path from `old`.
      int root = old.IsEmpty() ? -1 : roots.Relativize(old);
      stream.ReadAttribute("currentPresetFileRoot", root);
      if (!hasPath) path = old;
      path.CleanSeparators();
      if (!path.IsEmpty()) {
        System::CFilePath absolute(path);
        roots.Absolutize(absolute, false, root);
        // With this mode on, a preset that is not at its stored place is also looked for under
        // "Factory Presets". For a stored "Bass/Deep" that is "Factory Presets/Bass/Deep" within
        // the factory folder. Only a result of 0, the index of the single root in that list,
        // replaces the path; otherwise the first resolved path is kept although no file is there.
        if (features_.factoryPresetsSubfolderMode != 0 &&
            !System::FileUtils::FileExists(absolute.GetChar())) {
          System::CFilePath sub(settings_.GetPaths().GetFactoryPresetsPath());
          sub.Down("Factory Presets");
          System::CRootFilePathList subRoot;
          subRoot.InitWithString(sub.GetChar(), '\n');
          System::CFilePath found(path);
          if (subRoot.Absolutize(found, true, 0) == 0) absolute = found;
        }
        path = absolute;
      }
      pathChanged = std::strcmp(path.GetChar(), currentPresetPath_.GetChar()) != 0;
      currentPresetPath_ = path;
    }
  }
  // Runs outside the lock, so the refresh and the listeners do not execute with presetLock_ held
  // by this method. A changed path takes precedence, and the event is raised here only when the
  // name alone changed.
  if (pathChanged)
    RefreshCurrentPresetIndexFromPath();
  else if (nameChanged)
    presetChangedEvent_.Notify();
}

// Each flag starts from its current value, so a state without the key keeps the present mode. The
// flag is settled first because it decides whether the controller is filled from the defaults or
// from the stored list.
void CAudioPluginInternalsBase::ReadMIDISettings(const Serialization::IReadDataStream& stream,
                                                 const char* context) {
  const bool incremental = stream.IsIncremental();
  CAudioPluginDefaultSettings& defaults = settings_.GetDefaultSettings();
  bool flag = useDefaultMIDIInput_.GetValue();
  stream.ReadAttribute("MIDIInputDefault", flag);
  useDefaultMIDIInput_.SetValue(flag);
  if (flag)
    defaults.GetInputCCSettings(midiController_.GetInputCCSettings());
  else {
    TSettingsSerializer<CInputMIDICCSetting> settings(inputParamsInfo_.GetCount(), &InputSettingAt,
                                                      midiController_);
    stream.ReadAttribute("MIDIInputSettings", settings);
  }
  flag = useDefaultMIDIOutput_.GetValue();
  stream.ReadAttribute("MIDIOutputDefault", flag);
  useDefaultMIDIOutput_.SetValue(flag);
  if (flag)
    defaults.GetOutputCCSettings(midiController_.GetOutputCCSettings());
  else {
    TSettingsSerializer<CMIDICCSetting> settings(outputParamsInfo_->GetCount(), &OutputSettingAt,
                                                 midiController_);
    stream.ReadAttribute("MIDIOutputSettings", settings);
  }

  // A preset does not carry the program change channel or the next and previous triggers, so
  // loading one must leave them as the user set them.
  if (Is(context, "Preset")) return;
  int channel = programChangeChannel_.GetValue();
  // A whole state without a channel takes the configured default, except in the "SelfBuiltin"
  // format, where the current channel stays. A difference without one also keeps it.
  if (!stream.ReadAttribute("MIDIProgramChangeChannel", channel) && !incremental &&
      std::strcmp(connections_.GetPluginFormat(), "SelfBuiltin") != 0)
    channel = defaults.GetDefaultMIDIProgramChangeChannel();
  programChangeChannel_.SetValue(channel);
  for (auto [key, setting] : {std::pair{"MIDINextPresetSetting", &midiController_.NextPresetSetting()},
                              std::pair{"MIDIPrevPresetSetting", &midiController_.PreviousPresetSetting()}}) {
    // A trigger that cannot be read from a whole state goes back to a newly constructed setting,
    // so that none is carried over from the state before.
    if (!stream.ReadAttribute(key, *setting) && !incremental) *setting = CMIDIActionTriggerSetting();
  }
}

void CAudioPluginInternalsBase::ReadInputs(const Serialization::IReadDataStream& stream, int version) {
  const bool incremental = stream.IsIncremental();
  Serialization::CEmptyDataObject fallback(incremental, stream.GetReadMetadata());
  // A list missing from a whole state reads the fallback: every value to
  // its default (subject to the persistency rules).
  auto read = [&](const char* key, Serialization::IDeSerialize& object) {
    // The tester shows whether the list exists at all, apart from whether reading it succeeds. A
    // list that is present is read once and its result ignored; only an absent one in a whole
    // state is read from the fallback.
    Serialization::CTypeDeSerializerTester present;
    stream.ReadAttribute(key, present);
    if (present.HasRun())
      stream.ReadAttribute(key, object);
    else if (!incremental)
      object.DeSerializeFrom(fallback);
  };
  if (hostInputs_ != nullptr && hostInputs_->GetCount() > 0) {
    CInputParamsSerializer params(*hostInputs_);
    read("inputParams", params);
  }
  // Parameters have already been read at this point, since they are taken from every version. For
  // a whole version 2 state the remaining inputs are reset and any such lists in it are ignored.
  // Differences go on, as they may omit the version and would otherwise look like version 0.
  if (version < 3 && !incremental) {
    ResetNonParamInputPropertiesToDefault();
    return;
  }
  if (inputStrings_.GetCount() > 0) {
    CInputStringsSerializer strings(inputStrings_);
    read("inputStrings", strings);
  }
  if (inputCurves_.GetCount() > 0) {
    TInputObjectsSerializer<CInputCurveFactories> curves(inputCurves_, nullptr);
    read("inputCurves", curves);
  }
  if (inputSurfaces_.GetCount() > 0) {
    TInputObjectsSerializer<CInputSurfaceFactories> surfaces(inputSurfaces_, nullptr);
    read("inputSurfaces", surfaces);
  }
  if (inputCustomProperties_.GetCount() > 0) {
    // Declared before the serializer because that keeps a pointer to it and uses it during the
    // read.
    CAudioPluginCustomPropertyInit init(*this);
    TInputObjectsSerializer<CInputCustomPropertyFactories> properties(inputCustomProperties_, &init);
    read("inputCustomProperties", properties);
  }
}

// Returns true only if the filter's state was really read, which DeSerializeFrom uses to decide
// whether to announce a change that is not a parameter change. The caller already holds
// inputLock_, so the order of locking is inputLock_, then filterStateLock_.
bool CAudioPluginInternalsBase::ReadFilterState(const Serialization::IReadDataStream& stream, int version) {
  if (!hasFilterState_ || filter_ == nullptr || (version < 4 && !stream.IsIncremental())) return false;
  Core::CLockGuard guard(filterStateLock_);
  Serialization::ISerializable* state = filter_->GetPersistentState();
  return state != nullptr && stream.ReadAttribute("internalDSPState", *state);
}

// Applies a state without validating it first; LoadFrom is the entry that checks. The result is
// true whatever was found, because missing parts are defaulted or kept instead of reported.
bool CAudioPluginInternalsBase::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  // The hosted plug-ins that the state's slots load share one allowance for
  // the checks of their modules.
  const System::Module::CRestoreScope restore;
  // Stays raised through the whole load, including the closing gestures and the change notice, and
  // is lowered only at the end.
  deserializing_.store(true);
  // -1 is not a MIDI controller value, so no output value can match the remembered one after a
  // load.
  for (int i = 0; i < outputParamsInfo_->GetCount(); ++i) lastSentMIDIValues_[i] = -1;
  if (editor_ != nullptr) editor_->BeginDeSerialization();

  int version = 0;
  stream.ReadAttribute("version", version);
  const char* context = ContextOf(stream.GetReadMetadata());
  const bool incremental = stream.IsIncremental();
  ForEachInputGesture(true);

  // "Preset" and "Init" data leave the name and path of the current preset alone. This runs before
  // inputLock_ is taken, so presetLock_ and inputLock_ are not held together here.
  if (!Is(context, "Preset") && !Is(context, "Init")) ReadPresetName(stream);

  bool filterStateRead = false;
  {
    // One lock spans MIDI settings, inputs and filter state, so other code that takes inputLock_
    // sees them either all before or all after this step. The model and the editor are read after
    // it is released.
    Core::CLockGuard guard(inputLock_);
    ReadMIDISettings(stream, context);
    ReadInputs(stream, version);
    filterStateRead = ReadFilterState(stream, version);
  }

  Serialization::CEmptyDataObject fallback(incremental, stream.GetReadMetadata());
  // Here the result of the read decides, so in a whole state an entry that is present but fails to
  // read also gets the fallback, unlike the lists in ReadInputs.
  if (!stream.ReadAttribute("model", *model_) && !incremental) model_->DeSerializeFrom(fallback);
  if (editor_ != nullptr && !stream.ReadAttribute("GUI", *editor_) && !incremental)
    editor_->DeSerializeFrom(fallback);
  if (editor_ != nullptr) editor_->EndDeSerialization();

  ForEachInputGesture(false);
  // Executed once, after all gestures are closed, and only when a filter state was read; changes
  // to the inputs alone do not trigger it.
  if (nonParameterChange_ != nullptr && filterStateRead) nonParameterChange_->Execute();
  deserializing_.store(false);
  return true;
}

// Checked entries ------------------------------------------------------------------

bool CAudioPluginInternalsBase::CheckStateStream(const Serialization::IReadDataStream& stream) {
  const auto* xml = dynamic_cast<const Serialization::CXmlBaseDataObject*>(&stream);
  if (xml == nullptr) return true;
  const char* root = xml->GetName();
  if (root == nullptr) {
    SetLastError("the state holds no element");
    return false;
  }
  if (std::strcmp(root, "Preset") != 0) {
    SetLastError("the state is not a plug-in state: its root element is \"", root, "\", not \"Preset\"");
    return false;
  }
  // Values that are there but do not read as their type are damage, never
  // a reason to reset what the user set.
  int number = 0;
  bool flag = false;
  for (const char* key : {"version", "currentPresetFileRoot", "MIDIProgramChangeChannel"}) {
    // Presence and conversion are tested separately: version="abc" is refused, while a state
    // without "version" passes and is later treated as version 0.
    if (xml->HasAttribute(key) && !stream.ReadAttribute(key, number)) {
      SetLastError("the state is damaged: the value of \"", key, "\" is not a whole number");
      return false;
    }
  }
  for (const char* key : {"MIDIInputDefault", "MIDIOutputDefault"}) {
    if (xml->HasAttribute(key) && !stream.ReadAttribute(key, flag)) {
      SetLastError("the state is damaged: the value of \"", key, "\" is not a truth value");
      return false;
    }
  }
  if (hostInputs_ != nullptr) {
    CDoublesCheck check("p", hostInputs_->GetCount());
    // The result is not needed: if the list is absent the check does not run, `damaged` stays
    // empty and the state passes.
    stream.ReadAttribute("inputParams", check);
    if (!check.damaged.empty()) {
      SetLastError("the state is damaged: the parameter value \"", check.damaged.c_str(),
                   "\" is not a number");
      return false;
    }
  }
  return true;
}

bool CAudioPluginInternalsBase::LoadFrom(const Serialization::IReadDataStream& stream) {
  if (!CheckStateStream(stream)) return false;
  // Cleared only after the check has passed, so a refusal keeps its reason and a successful load
  // does not leave an older message behind.
  SetLastError("");
  return DeSerializeFrom(stream);
}

// On failure `text` keeps its previous content, because it is assigned only after SaveTo has
// succeeded.
bool CAudioPluginInternalsBase::SaveStateText(std::string& text) const {
  // The element name must remain "Preset", since CheckStateStream refuses any other root when the
  // text is loaded again.
  Serialization::CXmlDataObject state("Preset", Serialization::CXmlBaseDataObject::kXmlAttributes);
  if (!SaveTo(state)) return false;
  char* saved = nullptr;
  // SaveToString allocates the buffer and leaves it to the caller, so it is copied and then
  // deleted. A null buffer gives an empty text.
  state.SaveToString(saved);
  text = saved != nullptr ? saved : "";
  delete[] saved;
  return true;
}

bool CAudioPluginInternalsBase::LoadStateText(std::string_view text) {
  Serialization::CXmlDataObject state("Preset", Serialization::CXmlBaseDataObject::kXmlAttributes);
  // The length is passed along because a string_view need not end with a null character. Parse
  // failures and refusals by LoadFrom both set the error text and fall through to the shared log
  // line; only a completed load returns early.
  if (!state.LoadFromString(text.data(), static_cast<unsigned long>(text.size())))
    SetLastError("the state does not parse: ", state.GetLoadError());
  else if (LoadFrom(state))
    return true;
  // Refused whole: said, so that the host's refusal has its reason.
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning, "State not restored: %s", GetLastError());
  return false;
}

}  // namespace Omber::Audio::Plugin
