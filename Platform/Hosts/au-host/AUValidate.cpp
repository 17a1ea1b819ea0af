/*
 * Puts an audio unit component through a series of checks for each pairing of sample rate and
 * block size, and returns a report of how many checks ran and which failed. A pairing opens fresh
 * instances: the first has its properties checked before and after initialisation, takes random
 * parameter values, saves its state and renders. That state then goes into further instances,
 * whose output has to match sample for sample. One checker gathers the results and one random
 * generator runs on through the pairings. A failure to open, to initialise or in the first render
 * skips the rest of its pairing; other failures are recorded and the run goes on.
 */
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/Hosts/au-host/AUValidate.h>

#include <cmath>
#include <cstring>

namespace AUHost {

namespace {

// Counts the checks and keeps the failed ones in the caller's report, each text prefixed with the
// current context. The report is held by reference, so it has to outlive the checker.
class CChecker {
 public:
  CChecker(CValidateReport& report, FILE* log, bool verbose)
      : report_(report), log_(log), verbose_(verbose) {}
  // Hands `ok` back, so that a caller can test a step and skip what depends on it in one
  // expression. A failure reaches the report even without a log; a pass is printed only in verbose
  // mode.
  bool Check(bool ok, const std::string& what) {
    ++report_.checks;
    if (!ok) {
      report_.failures.push_back(context_ + what);
      if (log_) std::fprintf(log_, "FAIL %s%s\n", context_.c_str(), what.c_str());
    } else if (verbose_ && log_) {
      std::fprintf(log_, "ok   %s%s\n", context_.c_str(), what.c_str());
    }
    return ok;
  }
  // The separator is stored with the context: "44100 Hz, blocks of 64" becomes "44100 Hz, blocks
  // of 64: ", while an empty context leaves messages without a prefix.
  void SetContext(const std::string& context) { context_ = context.empty() ? std::string() : context + ": "; }

 private:
  CValidateReport& report_;
  // May be null, in which case results go to the report alone.
  FILE* log_;
  bool verbose_;
  std::string context_;
};

// True when no sample is NaN or infinite. Data without samples also passes, so this says nothing
// about whether a render produced output.
bool AllFinite(const HostCommon::CAudioData& data) {
  for (const auto& channel : data.channels)
    for (float sample : channel)
      if (!std::isfinite(sample)) return false;
  return true;
}

// A small deterministic generator for parameter values.
struct CRandom {
  std::uint64_t state;
  float Next() {
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^64 by definition, so a
    // given state leads to the same sequence on any machine.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Takes the top 24 bits, since the low bits of such a generator repeat after short periods. A
    // float holds 24 bits exactly, and dividing by the largest value makes both ends reachable:
    // all bits clear give 0.0, all bits set give 1.0.
    return static_cast<float>((state >> 40) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
  }
};

// Needs an open unit and works before as well as after initialisation; `initialised` only decides
// whether element names are asked for. `size` is set again ahead of the property reads for a new
// type because the call uses it both as the buffer's capacity and as its result.
void CheckProperties(CInstance& instance, CChecker& check, bool initialised) {
  const AudioUnit unit = instance.Unit();
  const std::vector<CParameter> parameters = instance.GetParameters();
  UInt32 size = 0;
  Boolean writable = false;
  // Compares the unit's own list with what GetParameters could describe: with 4-byte ids, a list
  // of 12 bytes has to match 3 described parameters.
  check.Check(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                       &size, &writable) == noErr &&
                  size == parameters.size() * sizeof(AudioUnitParameterID),
              "every listed parameter has its info");
  for (const CParameter& parameter : parameters) {
    const std::string name = "parameter " + std::to_string(parameter.id) + " (" + parameter.name + ")";
    check.Check(!parameter.name.empty(), name + " has a name");
    check.Check(parameter.info.minValue <= parameter.info.defaultValue &&
                    parameter.info.defaultValue <= parameter.info.maxValue,
                name + " default within its range");
    const AudioUnitParameterValue value = instance.GetParameter(parameter.id);
    check.Check(value >= parameter.info.minValue && value <= parameter.info.maxValue,
                name + " value within its range");
    if (parameter.info.flags & kAudioUnitParameterFlag_ValuesHaveStrings) {
      const std::string text = instance.GetValueText(parameter.id, nullptr);
      AudioUnitParameterValueFromString request{parameter.id, nullptr, 0.0f};
      if (!text.empty()) {
        // Created here and therefore owned here. The request carries only the pointer, so the
        // string has to live until the call returns and is released straight after it.
        request.inString = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
        UInt32 requestSize = sizeof request;
        AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global,
                             parameter.id, &request, &requestSize);
        CFRelease(request.inString);
      }
    }
  }
  AudioUnitParameterInfo info{};
  size = sizeof info;
  // For this property the element is the parameter id. With 12 parameters the id asked for is
  // 1012, which presumes that the unit has no id so far above its count. Only the
  // invalid-parameter code passes, not just any error.
  check.Check(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                   static_cast<AudioUnitElement>(parameters.size() + 1000), &info,
                                   &size) == kAudioUnitErr_InvalidParameter,
              "an unknown parameter id is refused");
  // Starting at -1 makes a unit fail that answers noErr without writing a value.
  Float64 latency = -1, tail = -1;
  size = sizeof latency;
  check.Check(AudioUnitGetProperty(unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &latency,
                                   &size) == noErr &&
                  latency >= 0.0,
              "latency is reported");
  size = sizeof tail;
  check.Check(AudioUnitGetProperty(unit, kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &tail,
                                   &size) == noErr &&
                  tail >= 0.0,
              "tail time is reported");
  // Elements are named from the matched configuration at initialisation.
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
    if (!initialised) break;
    CFStringRef name = nullptr;
    size = sizeof name;
    const bool named =
        AudioUnitGetProperty(unit, kAudioUnitProperty_ElementName, scope, 0, &name, &size) == noErr && name;
    // The returned name belongs to the caller. `named` already holds the result, so the string can
    // go before the check is recorded.
    if (name) CFRelease(name);
    check.Check(named,
                std::string(scope == kAudioUnitScope_Input ? "input" : "output") + " element 0 is named");
  }
  CFArrayRef names = nullptr;
  size = sizeof names;
  // Optional: a unit that does not answer this property is not checked. One that does has to name
  // at least one output, and the array is the caller's to release.
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_MIDIOutputCallbackInfo, kAudioUnitScope_Global, 0, &names,
                           &size) == noErr) {
    check.Check(names && CFArrayGetCount(names) >= 1, "MIDI outputs are named");
    if (names) CFRelease(names);
  }
  // Bypass through the property follows into the unit and back.
  UInt32 bypass = 1;
  // A unit that refuses the property skips this part. `read` starts at 0, so a failed first read
  // cannot pass as switched on. Bypass has to end switched off, since the same instance is
  // rendered later.
  if (AudioUnitSetProperty(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &bypass,
                           sizeof bypass) == noErr) {
    UInt32 read = 0;
    size = sizeof read;
    AudioUnitGetProperty(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &read, &size);
    check.Check(read == 1, "bypass switches on");
    bypass = 0;
    AudioUnitSetProperty(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &bypass,
                         sizeof bypass);
    AudioUnitGetProperty(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &read, &size);
    check.Check(read == 0, "bypass switches off");
  }
  UInt32 frames = 0;
  // Unlike the unknown parameter above, any error code counts as a refusal here.
  check.Check(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                   &frames, sizeof frames) != noErr,
              "zero frames per slice is refused");
}

}  // namespace

// Works through the rates and, within each, the block sizes: 2 rates and 3 sizes make 6 rounds.
// `continue` in the body gives up the current round only, and the instances of that round are
// destroyed with it.
CValidateReport Validate(AudioComponent component, const CValidateOptions& options, FILE* log) {
  CValidateReport report;
  CChecker check(report, log, options.verbose);
  // Created once outside the loops, so successive rounds draw different values, while the same
  // options and parameter list give the same ones on the next run.
  CRandom random{options.seed * 2654435761u + 1};
  std::string error;
  for (double rate : options.sampleRates) {
    const HostCommon::CAudioData signal = HostCommon::MakeTestSignal(rate, 2, options.seconds);
    for (int blockSize : options.blockSizes) {
      check.SetContext(std::to_string(static_cast<int>(rate)) + " Hz, blocks of " +
                       std::to_string(blockSize));
      if (log)
        std::fprintf(log, "validating at %d Hz with blocks of %d\n", static_cast<int>(rate), blockSize);
      CInstance instance;
      if (!check.Check(instance.Open(component, error), "an instance opens (" + error + ")")) continue;
      int inputs = 2, outputs = 2;
      // The chosen pair is used for the later instances of the round too; outputs could not be
      // compared across different channel counts.
      instance.ChooseChannels(2, inputs, outputs);
      CheckProperties(instance, check, false);
      if (!check.Check(instance.Configure(rate, inputs, outputs, blockSize, error),
                       "initialises (" + error + ")"))
        continue;
      CheckProperties(instance, check, true);
      const HostCommon::CScriptStatus status = instance.GetScriptStatus();
      if (status.Failed() && log) HostCommon::ReportScriptFailure("au-host", status, log);
      check.Check(!status.Failed(),
                  "the script loads" + (status.Failed() ? " (" + status.message + ")" : ""));

      // Random parameter values (the bypass, id 0, left off), then the state.
      std::vector<CParameter> parameters = instance.GetParameters();
      for (const CParameter& parameter : parameters) {
        if (parameter.id == 0 || !(parameter.info.flags & kAudioUnitParameterFlag_IsWritable)) continue;
        // Compares the first four characters only: "OUT:Level" is left alone, "Output" is set.
        if (std::strncmp(parameter.name.c_str(), "OUT:", 4) == 0) continue;
        // Maps 0..1 onto the parameter's range: for -60 to 0, a draw of 0.5 gives -30.
        instance.SetParameter(
            parameter.id,
            parameter.info.minValue + random.Next() * (parameter.info.maxValue - parameter.info.minValue),
            error);
      }
      CRenderOptions fixed;
      fixed.schedule = HostCommon::CBlockSchedule(blockSize);
      HostCommon::CAudioData first, second, varying, restored;
      std::string state;
      // Saved before the first render, so that the state describes what that render starts from;
      // the instances restored below begin at the same point.
      check.Check(instance.SaveState(state, error), "the state is saved (" + error + ")");
      if (!check.Check(instance.Render(signal, fixed, first, error), "renders (" + error + ")")) continue;
      check.Check(AllFinite(first), "the output is finite");
      check.Check(!instance.GetScriptStatus().Failed(), "the script runs through the render");

      // The same state in a new instance renders the same samples.
      CInstance copy;
      if (copy.Open(component, error) && copy.Configure(rate, inputs, outputs, blockSize, error) &&
          check.Check(copy.RestoreState(state, error),
                      "the state restores into a new instance (" + error + ")")) {
        CRenderOptions again;
        again.schedule = HostCommon::CBlockSchedule(blockSize);
        check.Check(copy.Render(signal, again, restored, error),
                    "the restored instance renders (" + error + ")");
        // Exact comparison without tolerance: a different channel count or length fails, and so
        // does a NaN on either side, because NaN does not equal itself.
        check.Check(restored.channels == first.channels, "a restored state renders identical output");
      } else {
        check.Check(false, "a second instance initialises (" + error + ")");
      }

      // Varying block sizes render the samples of the fixed size. Parameter
      // changes ramp over the block they arrive in, so both instances first
      // settle on the restored values, then reset their audio state.
      const auto settled = [&](CInstance& unit, const std::string& schedule, HostCommon::CAudioData& output) {
        CRenderOptions settle, render;
        HostCommon::CAudioData ignored;
        return HostCommon::CBlockSchedule::Parse(schedule, settle.schedule, error) &&
               HostCommon::CBlockSchedule::Parse(schedule, render.schedule, error) &&
               unit.Render(signal, settle, ignored, error) &&
               AudioUnitReset(unit.Unit(), kAudioUnitScope_Global, 0) == noErr &&
               unit.Render(signal, render, output, error);
      };
      // Both units take the settling path, and the varying output is compared with `settledFixed`,
      // not with `first`, which may still contain the ramps of its opening block.
      CInstance fixedUnit, varyingUnit;
      HostCommon::CAudioData settledFixed;
      if (fixedUnit.Open(component, error) && fixedUnit.Configure(rate, inputs, outputs, blockSize, error) &&
          fixedUnit.RestoreState(state, error) && varyingUnit.Open(component, error) &&
          varyingUnit.Configure(rate, inputs, outputs, blockSize, error) &&
          varyingUnit.RestoreState(state, error)) {
        check.Check(settled(fixedUnit, std::to_string(blockSize), settledFixed),
                    "renders settled (" + error + ")");
        // With blocks of 512 and seed 7 the schedule reads "random:1:512:7". The upper bound
        // equals the maximum frames given to Configure, and the seed makes a failing sequence
        // repeatable.
        check.Check(
            settled(varyingUnit, "random:1:" + std::to_string(blockSize) + ":" + std::to_string(options.seed),
                    varying),
            "renders with varying blocks (" + error + ")");
        check.Check(varying.channels == settledFixed.channels,
                    "varying block sizes render the output of a fixed size");
      } else {
        check.Check(false, "instances for the block-size comparison initialise (" + error + ")");
      }

      // A second render of the same instance after a reset starts over.
      AudioUnitReset(instance.Unit(), kAudioUnitScope_Global, 0);
      CRenderOptions repeat;
      repeat.schedule = HostCommon::CBlockSchedule(blockSize);
      // Checked for success and finite samples only; it is not compared with the first output.
      check.Check(instance.Render(signal, repeat, second, error) && AllFinite(second),
                  "renders again after a reset");

      // Factory presets load by number; one past the last is refused.
      const std::vector<std::string> presets = instance.GetFactoryPresets();
      // Comes last in the round because loading a preset replaces the values set earlier on this
      // instance, and nothing renders with it afterwards.
      for (size_t i = 0; i < presets.size(); ++i)
        check.Check(instance.LoadFactoryPreset(static_cast<int>(i), error),
                    "factory preset " + presets[i] + " loads");
      // With 3 presets, 0 to 2 load and 3 has to be refused; with none, 0 is tried. The final
      // `true` passes the number on to the unit; otherwise the host would refuse it by itself and
      // the check would pass without the unit being asked.
      check.Check(!instance.LoadFactoryPreset(static_cast<int>(presets.size()), error, true),
                  "a preset number past the last is refused");
    }
  }
  check.SetContext("");
  return report;
}

}  // namespace AUHost
