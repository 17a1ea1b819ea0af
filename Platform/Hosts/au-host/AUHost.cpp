/*
 * Loads an Audio Unit bundle and drives one unit the way a host does. The path runs from
 * ReadBundle through LoadComponent and CInstance::Open to Configure, and then Render. While a
 * block renders, the unit calls back into static functions that find the instance through their
 * user pointer and serve input from feed_ and the transport. Other threads see the transport as a
 * copy under a lock, and the unit's MIDI output crosses threads through the midiPosted_ queue.
 * Fallible steps return false and leave a text in `error`.
 */
#include <Platform/AudioToolbox/MIDIServices.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFBundle.h>
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Platform/CoreFoundation/CFNumber.h>
#include <Platform/CoreFoundation/CFPropertyList.h>
#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/Hosts/au-host/AUHost.h>
#include <Platform/LinuxSpecifics.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace AUHost {

namespace {

// Reserves the worst-case UTF-8 length plus a terminator, then cuts the text to what was written.
// A null string and a failed conversion both give an empty text.
std::string ToString(CFStringRef string) {
  if (string == nullptr) return std::string();
  const CFIndex size =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string text(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(string, text.data(), size, kCFStringEncodingUTF8)) return std::string();
  text.resize(std::strlen(text.c_str()));
  return text;
}

// stat follows symbolic links, so a link to a regular file counts as a file, while a folder, a
// FIFO or a missing path does not.
bool IsFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The value is borrowed: it stays valid only as long as the dictionary and must not be released.
// Keys compare by content, so a temporary string finds the entry. A missing key gives null.
const void* Get(CFDictionaryRef dict, const char* key) {
  CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  const void* value = CFDictionaryGetValue(dict, name);
  CFRelease(name);
  return value;
}

// A missing key and a value of another type both read as empty, so ReadBundle treats them alike.
std::string GetString(CFDictionaryRef dict, const char* key) {
  const void* value = Get(dict, key);
  return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID()
             ? ToString(static_cast<CFStringRef>(value))
             : std::string();
}

// The first character lands in the highest byte: "aufx" becomes 0x61756678. The cast to unsigned
// char keeps a byte above 0x7F from being sign-extended over the characters already packed. A text
// of another length leaves `code` untouched.
bool ParseFourCC(const std::string& text, OSType& code) {
  if (text.size() != 4) return false;
  code = 0;
  for (char c : text) code = (code << 8) | static_cast<unsigned char>(c);
  return true;
}

std::string Status(OSStatus status) {
  return "status " + std::to_string(status);
}

}  // namespace

// The reverse of ParseFourCC: 0x61756678 gives "aufx". The result has four bytes whatever the
// code, including zero or unprintable ones.
std::string FourCC(OSType code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

// Checks the bundle from the outside in and stops at the first problem. `info` stays as it was
// until a component dictionary is found; a failure after that leaves it partly filled, so it is to
// be used only when the result is true. Of several AudioComponents entries, only the first is
// read.
bool ReadBundle(const std::string& bundlePath, CBundleInfo& info, std::string& error) {
  std::string path = bundlePath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!IsFolder(path)) {
    error = path + ": no such bundle folder";
    return false;
  }
  const std::string plistPath = path + "/Contents/Info.plist";
  std::ifstream file(plistPath, std::ios::binary);
  if (!file) {
    error = plistPath + ": cannot read the bundle's Info.plist";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const std::string bytes = text.str();
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
  CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
  CFRelease(data);
  // A null list and a list with another root type share one message, but only the latter holds a
  // reference to give back.
  if (plist == nullptr || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
    if (plist) CFRelease(plist);
    error = plistPath + ": not a property list with a dictionary";
    return false;
  }
  // The values read below are borrowed from this dictionary. They are copied into strings and
  // numbers before the single release at the end, which is why the later failures set `error` and
  // fall through instead of returning.
  const auto root = static_cast<CFDictionaryRef>(plist);
  const std::string executable = GetString(root, "CFBundleExecutable");
  const void* components = Get(root, "AudioComponents");
  bool ok = false;
  if (executable.empty()) {
    error = plistPath + ": no CFBundleExecutable";
  } else if (components == nullptr || CFGetTypeID(components) != CFArrayGetTypeID() ||
             CFArrayGetCount(static_cast<CFArrayRef>(components)) == 0) {
    error = plistPath + ": no AudioComponents entry (not an Audio Unit bundle)";
  } else {
    const void* entry = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(components), 0);
    if (CFGetTypeID(entry) != CFDictionaryGetTypeID()) {
      error = plistPath + ": the AudioComponents entry is not a dictionary";
    } else {
      const auto component = static_cast<CFDictionaryRef>(entry);
      info = CBundleInfo();
      info.bundlePath = path;
      info.executablePath = path + "/Contents/MacOS/" + executable;
      info.factoryFunction = GetString(component, "factoryFunction");
      info.name = GetString(component, "name");
      const void* version = Get(component, "version");
      // Read as 64 bits and then narrowed, so that the full unsigned 32-bit range fits: 4294967295
      // would not fit a signed 32-bit read. A missing version, or one that is not a number, counts
      // as 0.
      SInt64 wide = 0;
      if (version && CFGetTypeID(version) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt64Type, &wide);
      info.version = static_cast<UInt32>(wide);
      if (!ParseFourCC(GetString(component, "type"), info.description.componentType) ||
          !ParseFourCC(GetString(component, "subtype"), info.description.componentSubType) ||
          !ParseFourCC(GetString(component, "manufacturer"), info.description.componentManufacturer)) {
        error = plistPath + ": type, subtype and manufacturer must be four characters each";
      } else if (info.factoryFunction.empty()) {
        error = plistPath + ": no factoryFunction";
      } else if (!IsFile(info.executablePath)) {
        // Something other than a file there (a FIFO, a folder) is named as
        // the module check names it.
        const std::string kind = LinuxSpecifics::DescribeModuleFileDamage(info.executablePath.c_str());
        error = info.executablePath + ": " +
                (kind.empty() ? "the bundle's executable is missing" : kind + "; it was not loaded");
      } else {
        ok = true;
      }
    }
  }
  CFRelease(plist);
  return ok;
}

// Expects an `info` that ReadBundle accepted. Loads the executable, finds the factory function by
// name and registers it under the type, subtype and manufacturer from the property list.
// `component` is not written before the registration, so the earlier failures leave it as it was.
bool LoadComponent(const CBundleInfo& info, AudioComponent& component, std::string& error) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(info.bundlePath.c_str()),
      static_cast<CFIndex>(info.bundlePath.size()), true);
  CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
  if (url) CFRelease(url);
  if (bundle == nullptr) {
    error = info.bundlePath + ": not a bundle";
    return false;
  }
  // The loader's reason for refusing the file, when there is one, is put into the message;
  // otherwise a general text stands in.
  if (!CFBundleLoadExecutable(bundle)) {
    const std::string damage = LinuxSpecifics::TakeLastModuleFileRefusal();
    error = info.executablePath + ": " +
            (damage.empty() ? "cannot load the executable" : damage + "; it was not loaded");
    return false;
  }
  CFStringRef name = CFStringCreateWithCString(nullptr, info.factoryFunction.c_str(), kCFStringEncodingUTF8);
  // The entry point is looked up under the name the property list gave, so a misspelt
  // factoryFunction shows up here and not in ReadBundle, which only checks that the name is not
  // empty.
  auto factory =
      reinterpret_cast<AudioComponentFactoryFunction>(CFBundleGetFunctionPointerForName(bundle, name));
  CFRelease(name);
  // The bundle stays loaded for the life of the process, as in a host.
  if (factory == nullptr) {
    error = info.executablePath + ": no entry point " + info.factoryFunction;
    return false;
  }
  CFStringRef componentName = CFStringCreateWithCString(nullptr, info.name.c_str(), kCFStringEncodingUTF8);
  component = AudioComponentRegister(&info.description, componentName, info.version, factory);
  CFRelease(componentName);
  if (component == nullptr) {
    error = info.bundlePath + ": the component could not be registered";
    return false;
  }
  return true;
}

// The unit is uninitialised before it is disposed of. An instance that never opened has a null
// unit and nothing to undo.
CInstance::~CInstance() {
  if (unit_ != nullptr) {
    AudioUnitUninitialize(unit_);
    AudioComponentInstanceDispose(unit_);
  }
}

bool CInstance::Open(AudioComponent component, std::string& error) {
  const OSStatus status = AudioComponentInstanceNew(component, &unit_);
  if (status != noErr) {
    // Reset because the failed call may have written to it; the destructor would otherwise dispose
    // of a unit that was never opened.
    unit_ = nullptr;
    error = "the component refused to open an instance (" + Status(status) +
            "; its reason, if it gave one, is above)";
    return false;
  }
  return true;
}

// An empty result means that the unit does not list its channel pairs or that the list could not
// be read; ChooseChannels then goes by the stream formats.
std::vector<AUChannelInfo> CInstance::GetChannelInfo() const {
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                               &size, &writable) != noErr ||
      size == 0)
    return {};
  // The property size is in bytes: with pairs of two 16-bit counts, 8 bytes make two pairs.
  std::vector<AUChannelInfo> info(size / sizeof(AUChannelInfo));
  if (AudioUnitGetProperty(unit_, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                           info.data(), &size) != noErr)
    return {};
  return info;
}

// Prefers the unit's listed pairs and falls back to its current stream formats. With the pairs 1-1
// and 2-2, two wanted inputs give 2 in and 2 out, while six match nothing and give the first pair,
// 1 in and 1 out. Where several pairs share the wanted input count, the first listed one wins.
void CInstance::ChooseChannels(int wantedInputs, int& inputs, int& outputs) const {
  const std::vector<AUChannelInfo> pairs = GetChannelInfo();
  // Stereo stays in place for each direction whose format cannot be read.
  inputs = outputs = 2;
  if (pairs.empty()) {
    AudioStreamBasicDescription format{};
    UInt32 size = sizeof format;
    if (AudioUnitGetProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format,
                             &size) == noErr)
      inputs = static_cast<int>(format.mChannelsPerFrame);
    // The property call takes the size in and writes it back, so it is set again before the second
    // query.
    size = sizeof format;
    if (AudioUnitGetProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format,
                             &size) == noErr)
      outputs = static_cast<int>(format.mChannelsPerFrame);
    return;
  }
  // The pair whose input count is the file's, else the first pair.
  inputs = pairs[0].inChannels;
  outputs = pairs[0].outChannels;
  for (const AUChannelInfo& pair : pairs)
    if (pair.inChannels == wantedInputs) {
      inputs = pair.inChannels;
      outputs = pair.outChannels;
      break;
    }
}

// Can be called again to change the format: the unit is uninitialised first, because units refuse
// new stream formats and slice sizes while initialised. The properties are set next and the unit
// is initialised last. A failure leaves it uninitialised with `error` set, and Render needs a
// successful call first.
bool CInstance::Configure(double sampleRate, int inputChannels, int outputChannels, int maxFrames,
                          std::string& error) {
  AudioUnitUninitialize(unit_);
  // Stored before the unit is asked for anything, because the callbacks read these values and may
  // run as early as the initialisation. Render later sizes its buffers by them.
  sampleRate_ = sampleRate;
  inputChannels_ = inputChannels;
  outputChannels_ = outputChannels;
  maxFrames_ = maxFrames;
  // Samples are 32-bit floats with one buffer per channel, so the byte counts describe a single
  // channel: a frame is 4 bytes for a stereo stream as well as for a mono one.
  const auto format = [&](int channels) {
    AudioStreamBasicDescription description{};
    description.mSampleRate = sampleRate;
    description.mFormatID = kAudioFormatLinearPCM;
    description.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    description.mBytesPerPacket = description.mBytesPerFrame = 4;
    description.mFramesPerPacket = 1;
    description.mChannelsPerFrame = static_cast<UInt32>(channels);
    description.mBitsPerChannel = 32;
    return description;
  };
  const auto set = [&](AudioUnitPropertyID id, AudioUnitScope scope, const void* data, UInt32 size,
                       const char* what) {
    const OSStatus status = AudioUnitSetProperty(unit_, id, scope, 0, data, size);
    if (status != noErr) error = std::string("the unit refused ") + what + " (" + Status(status) + ")";
    return status == noErr;
  };
  const AudioStreamBasicDescription in = format(inputChannels), out = format(outputChannels);
  const UInt32 frames = static_cast<UInt32>(maxFrames);
  // The unit keeps this object's address as the user pointer of the callbacks, so the instance
  // must stay at the same place in memory for as long as the unit may call.
  AURenderCallbackStruct callback{&CInstance::InputCallback, this};
  HostCallbackInfo host{this, &CInstance::BeatAndTempo, &CInstance::MusicalTime, &CInstance::TransportState,
                        nullptr};
  AUMIDIOutputCallbackStruct midi{&CInstance::MIDIOutput, this};
  // Without inputs, both the input format and the input callback further down are left out, since
  // a unit that only generates sound may have no input element to set them on.
  if (inputChannels > 0 && !set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, &in, sizeof in,
                                ("an input of " + std::to_string(inputChannels) + " channels").c_str()))
    return false;
  if (!set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, &out, sizeof out,
           ("an output of " + std::to_string(outputChannels) + " channels").c_str()) ||
      !set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, &frames, sizeof frames,
           "the maximum frames per slice") ||
      !set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, &host, sizeof host,
           "the host callbacks"))
    return false;
  if (inputChannels > 0 && !set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, &callback,
                                sizeof callback, "the input callback"))
    return false;
  // Units without MIDI output refuse the callback: not an error.
  AudioUnitSetProperty(unit_, kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &midi,
                       sizeof midi);
  const OSStatus status = AudioUnitInitialize(unit_);
  if (status != noErr) {
    error = "the unit failed to initialise with " + std::to_string(inputChannels) + " in, " +
            std::to_string(outputChannels) + " out at " + std::to_string(static_cast<int>(sampleRate)) +
            " Hz (" + Status(status) + ")";
    return false;
  }
  return true;
}

// Follows the unit's own order. A parameter whose info cannot be read is left out, so the result
// may be shorter than the unit's list; an unreadable list gives an empty result.
std::vector<CParameter> CInstance::GetParameters() const {
  std::vector<CParameter> result;
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                               &writable) != noErr)
    return result;
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  if (!ids.empty() && AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                           ids.data(), &size) != noErr)
    return result;
  for (AudioUnitParameterID id : ids) {
    CParameter parameter;
    parameter.id = id;
    UInt32 infoSize = sizeof parameter.info;
    if (AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id,
                             &parameter.info, &infoSize) != noErr)
      continue;
    // The CF name is preferred over the fixed character array. It is released only when the flag
    // says that the reference was handed over, and the pointer is cleared in either case, so that
    // the stored copy of the info does not refer to a string that may be gone.
    if (parameter.info.cfNameString != nullptr) {
      parameter.name = ToString(parameter.info.cfNameString);
      if (parameter.info.flags & kAudioUnitParameterFlag_CFNameRelease)
        CFRelease(parameter.info.cfNameString);
      parameter.info.cfNameString = nullptr;
    } else {
      // The array may be filled to its end without a terminator, so the length is bounded by its
      // size.
      parameter.name =
          std::string(parameter.info.name, strnlen(parameter.info.name, sizeof parameter.info.name));
    }
    // Units give value strings only for some parameters; for the others `steps` stays empty. The
    // names are copied before the array is released.
    CFArrayRef steps = nullptr;
    UInt32 stepsSize = sizeof steps;
    if (AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id,
                             &steps, &stepsSize) == noErr &&
        steps != nullptr) {
      for (CFIndex i = 0; i < CFArrayGetCount(steps); ++i)
        parameter.steps.push_back(ToString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(steps, i))));
      CFRelease(steps);
    }
    result.push_back(parameter);
  }
  return result;
}

// Queries the unit for the complete parameter list on each call, so a caller in a loop should keep
// the result.
std::vector<HostCommon::CParamDescriptor> CInstance::GetParameterDescriptors() const {
  std::vector<HostCommon::CParamDescriptor> result;
  for (const CParameter& parameter : GetParameters()) result.push_back({parameter.id, parameter.name});
  return result;
}

// The value goes to the global scope with a frame offset of 0, so it holds from the start of the
// next block. Render relies on this and starts a block at the sample of each change.
bool CInstance::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value, std::string& error) {
  const OSStatus status = AudioUnitSetParameter(unit_, id, kAudioUnitScope_Global, 0, value, 0);
  if (status != noErr)
    error = "the unit refused parameter " + std::to_string(id) + " (" + Status(status) + ")";
  return status == noErr;
}

// The status is not looked at: a parameter that cannot be read gives 0, which a caller cannot tell
// from a real value of 0.
AudioUnitParameterValue CInstance::GetParameter(AudioUnitParameterID id) const {
  AudioUnitParameterValue value = 0;
  AudioUnitGetParameter(unit_, id, kAudioUnitScope_Global, 0, &value);
  return value;
}

// A null `value` asks for the text of the parameter's current value. The unit hands over a
// reference to the string, released here after copying. Empty when the unit has no text of its
// own, so the caller can format the number.
std::string CInstance::GetValueText(AudioUnitParameterID id, const AudioUnitParameterValue* value) const {
  AudioUnitParameterStringFromValue request{id, value, nullptr};
  UInt32 size = sizeof request;
  if (AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, id,
                           &request, &size) != noErr ||
      request.outString == nullptr)
    return std::string();
  std::string text = ToString(request.outString);
  CFRelease(request.outString);
  return text;
}

// Runs inside AudioUnitRender when the unit pulls its input. Each buffer is filled from the feed's
// channel of the same index; a buffer beyond the configured channels, a request above the maximum
// block or a call outside Render gets zeros instead.
OSStatus CInstance::InputCallback(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                                  UInt32, UInt32 frames, AudioBufferList* data) {
  auto& self = *static_cast<CInstance*>(refCon);
  bool silent = true;
  for (UInt32 b = 0; b < data->mNumberBuffers; ++b) {
    auto* samples = static_cast<float*>(data->mBuffers[b].mData);
    if (samples == nullptr) continue;
    // The feed holds the current block (at most the maximum frames per slice).
    const float* channel = self.feed_ != nullptr && b < static_cast<UInt32>(self.inputChannels_) &&
                                   frames <= static_cast<UInt32>(self.maxFrames_)
                               ? self.feed_->Channel(static_cast<int>(b))
                               : nullptr;
    for (UInt32 i = 0; i < frames; ++i) {
      samples[i] = channel != nullptr ? channel[i] : 0.0f;
      // One sample other than zero clears this for the whole call, so the silence flag is raised
      // only for input that is zero throughout.
      silent = silent && samples[i] == 0.0f;
    }
  }
  if (flags && silent) *flags |= kAudioUnitRenderAction_OutputIsSilence;
  return noErr;
}

// On the render thread the live fields are read without a lock, since that thread is the one that
// writes them. Other threads get the last published copy. Relaxed order is enough for the
// comparison: a thread only has to recognise its own id, which it stored itself.
CInstance::CTransportView CInstance::ReadTransport() const {
  if (std::this_thread::get_id() == renderThread_.load(std::memory_order_relaxed))
    return {hasTransport_, transport_};
  std::lock_guard<std::mutex> guard(publishedLock_);
  return published_;
}

void CInstance::PublishTransport() {
  // Never waits: a reader holding the lock gets this block's state later.
  std::unique_lock<std::mutex> guard(publishedLock_, std::try_to_lock);
  if (!guard.owns_lock()) return;
  // Render calls this once for each block. If a reader holds the lock at block 3, other threads go
  // on seeing block 2 until a later block gets through.
  published_ = {hasTransport_, transport_};
}

// Returns -1 when the render has no transport, so the unit can tell that from a beat of 0. The
// unit may pass null for values it does not want; this holds for the other two transport callbacks
// as well.
OSStatus CInstance::BeatAndTempo(void* user, Float64* beat, Float64* tempo) {
  const CTransportView view = static_cast<CInstance*>(user)->ReadTransport();
  if (!view.has) return -1;
  if (beat) *beat = view.state.beat;
  if (tempo) *tempo = view.state.tempo;
  return noErr;
}

OSStatus CInstance::MusicalTime(void* user, UInt32* toNextBeat, Float32* numerator, UInt32* denominator,
                                Float64* downbeat) {
  const auto& self = *static_cast<CInstance*>(user);
  const CTransportView view = self.ReadTransport();
  if (!view.has) return -1;
  const HostCommon::CTransportState& t = view.state;
  if (toNextBeat) {
    // The distance to the next beat in samples. At beat 2.25, tempo 120 and 48000 Hz, 0.75 beats
    // remain: 0.75 * 60 / 120 * 48000 = 18000. Exactly on a beat the answer is 0, not a whole
    // beat.
    const double fraction = t.beat - static_cast<double>(static_cast<std::int64_t>(t.beat));
    *toNextBeat =
        fraction == 0.0 ? 0 : static_cast<UInt32>((1.0 - fraction) * 60.0 / t.tempo * self.sampleRate_);
  }
  if (numerator) *numerator = static_cast<Float32>(t.numerator);
  if (denominator) *denominator = static_cast<UInt32>(t.denominator);
  if (downbeat) *downbeat = t.measureDownbeat;
  return noErr;
}

// Hands over the state of the current block as the transport computed it; the sample position
// becomes a floating-point number because the callback's type asks for one.
OSStatus CInstance::TransportState(void* user, Boolean* playing, Boolean* changed, Float64* sample,
                                   Boolean* cycling, Float64* cycleStart, Float64* cycleEnd) {
  const CTransportView view = static_cast<CInstance*>(user)->ReadTransport();
  if (!view.has) return -1;
  const HostCommon::CTransportState& t = view.state;
  if (playing) *playing = t.playing;
  if (changed) *changed = t.changed;
  if (sample) *sample = static_cast<Float64>(t.samplePosition);
  if (cycling) *cycling = t.looping;
  if (cycleStart) *cycleStart = t.loopStart;
  if (cycleEnd) *cycleEnd = t.loopEnd;
  return noErr;
}

// The unit may call this from a thread other than the render thread, so events go into the queue
// and not straight into midiOutput_. TakeMIDIOutput and TakeAllPostedMIDI move them on.
OSStatus CInstance::MIDIOutput(void* user, const AudioTimeStamp* time, UInt32, const MIDIPacketList* list) {
  auto& self = *static_cast<CInstance*>(user);
  if (list == nullptr) return paramErr;
  const std::int64_t at = time != nullptr ? static_cast<std::int64_t>(time->mSampleTime) : 0;
  bool taken = true;
  const MIDIPacket* packet = &list->packet[0];
  for (UInt32 i = 0; i < list->numPackets; ++i) {
    HostCommon::CHostMidiEvent event;
    // A packet's time stamp is an offset from the time of the call: a block at 96000 with a stamp
    // of 128 gives sample 96128. Without a time the offset stands alone.
    event.sample = at + static_cast<std::int64_t>(packet->timeStamp);
    // An event holds up to three bytes, enough for a channel message; the copy below is bounded by
    // the same number.
    event.size = std::min<int>(packet->length, 3);
    std::memcpy(event.bytes, packet->data, static_cast<size_t>(event.size));
    // Post comes first in the condition so that one refused event does not keep the rest of the
    // list from being posted.
    taken = self.midiPosted_.Post(event) && taken;
    // Packets vary in length, so the next one is found from the current one and cannot be reached
    // by index.
    packet = MIDIPacketNext(packet);
  }
  // Tells the unit that at least one event was refused. Render finds the same refusals through the
  // queue's counter and fails.
  return taken ? noErr : kAudioUnitErr_CannotDoInCurrentContext;
}

// Takes no more than were waiting on entry, so a thread that posts without pause cannot hold up
// the render loop. It also stops at a place whose event is not ready yet and leaves that one for a
// later call.
void CInstance::TakeMIDIOutput() {
  HostCommon::CHostMidiEvent event;
  for (std::size_t waiting = midiPosted_.GetWaiting(); waiting > 0 && midiPosted_.Take(event); --waiting)
    midiOutput_.push_back(event);
}

// Unlike TakeMIDIOutput, this waits for posts under way, so that each event waiting on entry is
// taken. With a null `into` the events are dropped and only counted. Posts that arrive during the
// loop are not waited for, so it ends.
std::uint64_t CInstance::TakeAllPostedMIDI(std::vector<HostCommon::CHostMidiEvent>* into) {
  // A post that has claimed its place only copies its event in: it ends at
  // once unless its thread is preempted.
  std::uint64_t taken = 0;
  HostCommon::CHostMidiEvent event;
  for (std::size_t waiting = midiPosted_.GetWaiting(); waiting > 0;) {
    if (!midiPosted_.Take(event)) {
      std::this_thread::yield();
      continue;
    }
    if (into != nullptr) into->push_back(event);
    ++taken;
    --waiting;
  }
  return taken;
}

// Renders from memory to memory through the streaming version below. `output` is emptied first, so
// a failed render leaves only what was written before the failure.
bool CInstance::Render(const HostCommon::CAudioData& input, CRenderOptions& options,
                       HostCommon::CAudioData& output, std::string& error) {
  HostCommon::CMemorySource source(input);
  output = HostCommon::CAudioData();
  output.sampleRate = sampleRate_;
  HostCommon::CMemorySink sink(output);
  return Render(source, options, sink, error);
}

// Pulls the whole input, plus the extra frames asked for, through the unit block by block. Each
// block applies due parameter changes, picks its length, updates the transport, sends MIDI,
// renders and writes. A failure returns at once, and blocks already written stay in the sink.
bool CInstance::Render(HostCommon::IAudioSource& input, CRenderOptions& options,
                       HostCommon::IAudioSink& output, std::string& error) {
  // The feed lives on this stack frame, while InputCallback reaches it through feed_, so the
  // pointer may be set only during this call.
  HostCommon::CInputFeed feed(input, inputChannels_, maxFrames_, options.extraFrames);
  feed_ = &feed;
  // Clears feed_ on each way out, early returns included. It is declared after the feed and is
  // therefore destroyed before it, so a later input call finds null and gets zeros.
  struct CDetach {
    CInstance& self;
    ~CDetach() { self.feed_ = nullptr; }
  } detach{*this};
  position_ = 0;
  midiOutput_.clear();
  // Events posted since the last render belong to no sample of this one; they are counted and left
  // out of midiOutput_.
  midiOutsideRenders_ += TakeAllPostedMIDI(nullptr);
  renderThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  hasTransport_ = options.hasTransport;
  // The queue's counter runs on over the instance's life, so the refusals of this render are the
  // difference at the end.
  const std::uint64_t refusedBefore = midiPosted_.GetRefused();
  // The schedule and the transport carry a position of their own. Starting both again lets the
  // same options be used for a second render.
  options.schedule.Reset();
  options.transport.Reset();
  // A source of unknown length reports a negative count, which becomes 0 here; the progress call
  // makes up for that.
  const std::int64_t expected =
      input.GetExpectedFrames() >= 0 ? input.GetExpectedFrames() + options.extraFrames : 0;
  std::vector<std::vector<float>> block(static_cast<size_t>(outputChannels_),
                                        std::vector<float>(static_cast<size_t>(maxFrames_)));
  // The list's type declares a single buffer, so room for more is allocated behind it. Using
  // AudioBuffer elements gives the right alignment, and the extra one covers the header: two
  // channels take three elements. The minimum of one keeps the declared buffer backed when there
  // are no outputs.
  std::vector<AudioBuffer> listMemory(static_cast<size_t>(std::max(outputChannels_, 1)) + 1);
  auto* list = reinterpret_cast<AudioBufferList*>(listMemory.data());
  std::vector<const float*> rendered(static_cast<size_t>(outputChannels_));
  HostCommon::CMidiEventCursor midi(options.midi);
  // Sorted in a copy, so the caller's list keeps its order. The sort is stable: of two changes to
  // one parameter at the same sample, the later in the list is applied last and wins.
  std::vector<CRenderOptions::Change> changes = options.changes;
  std::stable_sort(changes.begin(), changes.end(),
                   [](const auto& a, const auto& b) { return a.sample < b.sample; });
  size_t nextChange = 0;
  for (;;) {
    // Negative means that the source failed, 0 that the input and the extra frames are used up.
    const std::int64_t remaining = feed.Remaining();
    if (remaining < 0) {
      error = feed.GetError();
      return false;
    }
    if (remaining == 0) break;
    // Applies each change that is due at or before the block's first sample, so several at one
    // sample all take effect before it is rendered.
    for (; nextChange < changes.size() && changes[nextChange].sample <= position_; ++nextChange)
      if (!SetParameter(changes[nextChange].id, changes[nextChange].value, error)) return false;
    // The length may still be cut below. At position 1000 with 512 frames and a change at 1200,
    // the block gets 200 frames and the next one begins at 1200 with the change applied. The cut
    // never gives 0, because changes up to the current position are already done.
    int frames = options.schedule.Next(remaining);
    // The output buffers hold maxFrames_ samples and the unit was configured for no more, so a
    // longer block is refused and not shortened.
    if (frames > maxFrames_) {
      error =
          "block of " + std::to_string(frames) + " frames above the maximum " + std::to_string(maxFrames_);
      return false;
    }
    // A change inside the block starts a block of its own.
    if (nextChange < changes.size() && changes[nextChange].sample < position_ + frames)
      frames = static_cast<int>(changes[nextChange].sample - position_);
    // Advanced by the final length, after any cut, and before MIDI and rendering, because the unit
    // asks for the transport from within those calls.
    if (options.hasTransport) transport_ = options.transport.Advance(position_, frames, sampleRate_);
    PublishTransport();
    OSStatus status = noErr;
    // After the first refused event the rest are skipped, so the status reported is that of the
    // event that failed.
    midi.ForBlock(position_, frames, [&](int offset, const HostCommon::CHostMidiEvent& event) {
      if (status == noErr)
        status = MusicDeviceMIDIEvent(unit_, event.bytes[0], event.size > 1 ? event.bytes[1] : 0,
                                      event.size > 2 ? event.bytes[2] : 0, static_cast<UInt32>(offset));
    });
    // badComponentSelector is the answer of a unit without MIDI input; its events are dropped and
    // the render goes on.
    if (status != noErr && status != badComponentSelector) {
      error =
          "the unit refused MIDI input at sample " + std::to_string(position_) + " (" + Status(status) + ")";
      return false;
    }
    // Filled again for each block, because the unit may put its own buffers in place of these and
    // the length can change.
    list->mNumberBuffers = static_cast<UInt32>(outputChannels_);
    for (int c = 0; c < outputChannels_; ++c) {
      list->mBuffers[c].mNumberChannels = 1;
      list->mBuffers[c].mDataByteSize = static_cast<UInt32>(frames) * sizeof(float);
      list->mBuffers[c].mData = block[static_cast<size_t>(c)].data();
    }
    AudioTimeStamp time{};
    // Sample time runs on without gaps from 0 at the start of each render, so units that compare
    // it with the previous block see continuous time.
    time.mSampleTime = static_cast<Float64>(position_);
    time.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    status = AudioUnitRender(unit_, &flags, &time, 0, static_cast<UInt32>(frames), list);
    // Comes before the status check, so that the events of a failing block are kept too; emptying
    // the queue after each block also makes room for the next one.
    TakeMIDIOutput();
    if (status != noErr) {
      error = "render failed at sample " + std::to_string(position_) + " (" + Status(status) + ")";
      return false;
    }
    // The pointers are read back from the list because the unit may have answered with buffers of
    // its own; the samples in `block` would then be stale.
    for (int c = 0; c < outputChannels_; ++c)
      rendered[static_cast<size_t>(c)] = static_cast<const float*>(list->mBuffers[c].mData);
    if (!output.Write(rendered.data(), outputChannels_, frames)) {
      error = output.GetError();
      return false;
    }
    // The feed and the position move on together, and only after the block was rendered and
    // written.
    feed.Consume(frames);
    position_ += frames;
    // The total never falls below the frames done. With an unknown length, 4096 frames are
    // reported as 4096 of 4096.
    if (options.progress) options.progress(position_, std::max(expected, position_));
  }
  // Collects the events that TakeMIDIOutput left behind because their posts were not finished.
  TakeAllPostedMIDI(&midiOutput_);
  // The audio is complete by now, but the MIDI output lacks events, so the render counts as
  // failed.
  if (const std::uint64_t refused = midiPosted_.GetRefused() - refusedBefore; refused > 0) {
    error = "the unit sent more MIDI between two blocks than the host holds; " + std::to_string(refused) +
            " events were refused";
    return false;
  }
  return true;
}

// Asks for the unit's class info, a property list, and writes it as XML, the form RestoreState can
// read back. The unit hands over a reference to the state, released as soon as the bytes exist.
// `text` changes only on success.
bool CInstance::SaveState(std::string& text, std::string& error) const {
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  const OSStatus status =
      AudioUnitGetProperty(unit_, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
  if (status != noErr || state == nullptr) {
    error = "the unit gave no state (" + Status(status) + ")";
    return false;
  }
  CFDataRef data = CFPropertyListCreateData(nullptr, state, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  CFRelease(state);
  if (data == nullptr) {
    error = "the unit's state is not a property list";
    return false;
  }
  text.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
              static_cast<size_t>(CFDataGetLength(data)));
  CFRelease(data);
  return true;
}

// Takes the text by value, so a caller can move a large state in without a second copy.
bool CInstance::RestoreState(std::string text, std::string& error) {
  // The text is parsed where it lies and freed once the property list holds
  // what it says, so that the file's bytes are not held beside the unit's
  // restore.
  CFDataRef data = CFDataCreateWithBytesNoCopy(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                               static_cast<CFIndex>(text.size()), kCFAllocatorNull);
  CFPropertyListRef state = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
  // The data object only points at the text's bytes, so it has to go before they are freed.
  CFRelease(data);
  // Swapping with an empty string gives the memory back, whereas clear() may keep it.
  std::string().swap(text);
  if (state == nullptr) {
    error = "not a property list";
    return false;
  }
  const OSStatus status = AudioUnitSetProperty(unit_, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                               &state, sizeof state);
  CFRelease(state);
  if (status != noErr) {
    error = "the unit refused the state (" + Status(status) + ")";
    return false;
  }
  return true;
}

// Gives the names in list order. LoadFactoryPreset compares with the preset's own number, which
// need not equal the index here. A unit without presets gives an empty list.
std::vector<std::string> CInstance::GetFactoryPresets() const {
  std::vector<std::string> names;
  CFArrayRef presets = nullptr;
  UInt32 size = sizeof presets;
  if (AudioUnitGetProperty(unit_, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets,
                           &size) != noErr ||
      presets == nullptr)
    return names;
  // The array's elements are plain AUPreset structures and not CF objects, so they are cast
  // directly and live only as long as the array.
  for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i)
    names.push_back(ToString(static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i))->presetName));
  CFRelease(presets);
  return names;
}

// With `askUnit` the list is skipped and the number goes straight to the unit. The same happens
// when the list cannot be read, so that a unit without this property still gets to answer.
bool CInstance::LoadFactoryPreset(int number, std::string& error, bool askUnit) {
  // A number the unit does not list is said as such, not as the unit's status.
  CFArrayRef presets = nullptr;
  UInt32 size = sizeof presets;
  if (!askUnit && AudioUnitGetProperty(unit_, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                                       &presets, &size) == noErr) {
    bool listed = false;
    const CFIndex count = presets != nullptr ? CFArrayGetCount(presets) : 0;
    for (CFIndex i = 0; i < count && !listed; ++i)
      listed = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i))->presetNumber == number;
    if (presets != nullptr) CFRelease(presets);
    if (!listed) {
      error = "the unit has no factory preset " + std::to_string(number) +
              (count == 0 ? std::string(" (it has no factory presets)")
                          : " (it has " + std::to_string(count) + "; --list-presets lists them)");
      return false;
    }
  }
  // The preset is chosen by number alone; the name stays null.
  AUPreset preset{number, nullptr};
  const OSStatus status = AudioUnitSetProperty(unit_, kAudioUnitProperty_PresentPreset,
                                               kAudioUnitScope_Global, 0, &preset, sizeof preset);
  if (status != noErr)
    error = "the unit refused factory preset " + std::to_string(number) + " (" + Status(status) + ")";
  return status == noErr;
}

// In seconds, as the property defines it. A unit that does not report a latency leaves the value
// at 0.
double CInstance::GetLatency() const {
  Float64 value = 0;
  UInt32 size = sizeof value;
  AudioUnitGetProperty(unit_, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &value, &size);
  return value;
}

// Also in seconds, and 0 when the unit reports no tail.
double CInstance::GetTailTime() const {
  Float64 value = 0;
  UInt32 size = sizeof value;
  AudioUnitGetProperty(unit_, kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &value, &size);
  return value;
}

// A unit that does not know the property gives a default status, so it is not mistaken for one
// whose script failed. The report is copied into a string and released before it is parsed.
HostCommon::CScriptStatus CInstance::GetScriptStatus() const {
  CFStringRef report = nullptr;
  UInt32 size = sizeof report;
  if (AudioUnitGetProperty(unit_, kHostStatusReportProperty, kAudioUnitScope_Global, 0, &report, &size) !=
          noErr ||
      report == nullptr)
    return HostCommon::CScriptStatus();
  const std::string text = ToString(report);
  CFRelease(report);
  return HostCommon::ParseStatusReport(text);
}

}  // namespace AUHost
