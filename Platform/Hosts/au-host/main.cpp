// au-host: the stand-in Audio Unit host. Opens a component bundle through its
// factory entry point and renders audio files through it, lists and sets its
// parameters, saves and restores its state, lists and loads its factory
// presets, and validates it. Exits non-zero on any failure (the codes are in
// HostCommon/ScriptStatus.h and at the end of --help), with a code of its own
// when the unit's script did not run.

#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/AudioStream.h>
#include <Platform/Hosts/Common/EditorWindow.h>
#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/Hosts/Common/Progress.h>
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/Hosts/au-host/AUEditor.h>
#include <Platform/Hosts/au-host/AUHost.h>
#include <Platform/Hosts/au-host/AUValidate.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

using namespace AUHost;
using HostCommon::CArgParser;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "au-host: error: %s\n", message.c_str());
  return HostCommon::kExitFailure;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "au-host: error: %s\n", message.c_str());
  return HostCommon::kExitUsage;
}

// "2 in/2 out, 1 in/1 out" (-1: any count).
std::string DescribeChannelPairs(const std::vector<AUChannelInfo>& pairs) {
  std::string text;
  for (const AUChannelInfo& pair : pairs) {
    if (!text.empty()) text += ", ";
    const auto count = [](SInt16 n) { return n < 0 ? std::string("any") : std::to_string(n); };
    text += count(pair.inChannels) + " in/" + count(pair.outChannels) + " out";
  }
  return text;
}

bool ReadText(const std::string& path, std::string& text, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open the file";
    return false;
  }
  std::ostringstream stream;
  stream << file.rdbuf();
  text = stream.str();
  return true;
}

void ListParameters(CInstance& instance, FILE* out) {
  for (const CParameter& parameter : instance.GetParameters()) {
    const AudioUnitParameterValue value = instance.GetParameter(parameter.id);
    std::fprintf(out, "%4u  %-24s value %.6g (%s)  range %g..%g  default %g%s\n", parameter.id,
                 parameter.name.c_str(), value, instance.GetValueText(parameter.id, &value).c_str(),
                 parameter.info.minValue, parameter.info.maxValue, parameter.info.defaultValue,
                 parameter.info.flags & kAudioUnitParameterFlag_IsWritable ? "" : "  read-only");
  }
}

std::vector<double> ParseRates(const std::string& text, std::string& error) {
  std::vector<double> rates;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ',')) {
    double rate = 0;
    if (!HostCommon::ParseDouble(part, rate) || rate < HostCommon::kMinSampleRate ||
        rate > HostCommon::kMaxSampleRate) {
      error = "sample rate '" + part + "' is not a number from 8000 to 768000";
      return {};
    }
    rates.push_back(rate);
  }
  return rates;
}

}  // namespace

int main(int argc, char** argv) {
  CArgParser args(
      "au-host", "BUNDLE [options]",
      "Opens an Audio Unit component bundle (NAME.component) through its entry point, as an Audio Unit\n"
      "host does, and renders an audio file through it (written as 32-bit float WAV), lists its\n"
      "parameters, saves or restores its state, lists or loads factory presets, or validates it.\n"
      "Parameter values are the unit's own (normalised positions 0 to 1 for this system's plug-ins);\n"
      "values outside a parameter's range are clamped to it, with a warning.\n"
      "Aliases: --in for --input, --out for --output, --set for --param, --blocks for --block.",
      HostCommon::DescribeExitCodes());
  args.AddOption("input", 'i', "FILE",
                 "audio file to render (any format libsndfile reads); 'test:SECONDS' for a generated sweep");
  args.AddOption("output", 'o', "FILE.wav", "where the rendered audio goes");
  args.AddOption("rate", 'r', "HZ",
                 "sample rate of the render, 8000 to 768000 (default: the input file's); the input is "
                 "converted");
  args.AddOption("block", 'b', "SCHEDULE",
                 "block sizes: 512, a list 32,100,4096 or random:MIN:MAX[:SEED] (default 512)");
  args.AddOption("param", 'p', "NAME=VALUE[@SAMPLE]",
                 "set a parameter by name or id, optionally at a sample position", true);
  args.AddOption("midi", 'm', "FILE.mid", "MIDI input from a standard MIDI file");
  args.AddOption("midi-events", 0, "LIST|FILE",
                 "MIDI input as events SAMPLE:90 3c 64,... (or a file of them)");
  args.AddOption("midi-out", 0, "FILE", "write the MIDI the unit sends as an event list");
  args.AddOption("transport", 't', "SCRIPT",
                 "host transport: tempo=120,sig=4/4,play=1,loop=0:8,pos=0;@96000:tempo=90");
  args.AddOption("tail", 0, "SECONDS", "render this much longer than the input (default 0)");
  args.AddOption("save-state", 0, "FILE",
                 "write the unit's ClassInfo (an XML property list) after the other steps");
  args.AddOption("load-state", 0, "FILE", "restore a ClassInfo before rendering");
  args.AddOption("preset", 0, "NUMBER", "load a factory preset before rendering");
  args.AddFlag("editor", 0,
               "show the unit's editor in a window (a display is needed) until it is closed; a render "
               "then uses the values left");
  args.AddOption("snapshot", 0, "FILE.png", "draw the unit's editor off-screen into a PNG file");
  args.AddFlag("list-params", 'l', "list the parameters with their values and texts");
  args.AddFlag("list-presets", 0, "list the factory presets");
  args.AddFlag("validate", 0, "validate the component (see --validate-rates, --validate-blocks)");
  args.AddOption("validate-rates", 0, "LIST", "sample rates to validate at (default 44100,48000,96000)");
  args.AddOption("validate-blocks", 0, "LIST", "block sizes to validate with (default 32,64,...,4096)");
  args.AddFlag("allow-script-errors", 0,
               "exit 0 even when the unit's script did not run (its errors are still printed)");
  args.AddFlag("mix-down", 0,
               "mix an input with more channels than the unit takes down to its channel count "
               "(otherwise such an input is refused)");
  args.AddOption(HostCommon::kScriptTimeBudgetOption, 0, "MS", HostCommon::DescribeScriptTimeBudgetOption());
  args.AddFlag("verbose", 'v', "print every check");
  args.AddFlag("quiet", 'q', "no progress output");
  std::string error;
  args.AddAlias("in", "input");
  args.AddAlias("out", "output");
  args.AddAlias("set", "param");
  args.AddAlias("blocks", "block");
  if (!args.Parse(argc, argv, error)) return Usage(error);
  if (args.WantsHelp()) {
    args.PrintHelp(stdout);
    return 0;
  }
  if (args.GetPositionals().size() != 1) return Usage("give exactly one component bundle (see --help)");
  const bool allowScriptErrors = args.Has("allow-script-errors");
  const bool quiet = args.Has("quiet");
  if (args.Has(HostCommon::kScriptTimeBudgetOption) &&
      !HostCommon::ApplyScriptTimeBudget(args.Get(HostCommon::kScriptTimeBudgetOption), error))
    return Usage(error);

  // Snapshots are drawn off-screen, display or not.
  if (args.Has("snapshot")) HostCommon::UseOffscreenDrawing();

  CBundleInfo bundle;
  AudioComponent component = nullptr;
  if (!ReadBundle(args.GetPositionals()[0], bundle, error) || !LoadComponent(bundle, component, error))
    return Fail(error);
  if (!quiet)
    std::fprintf(stderr, "au-host: %s (%s %s %s, version 0x%08x)\n", bundle.name.c_str(),
                 FourCC(bundle.description.componentType).c_str(),
                 FourCC(bundle.description.componentSubType).c_str(),
                 FourCC(bundle.description.componentManufacturer).c_str(), bundle.version);

  if (args.Has("validate")) {
    CValidateOptions options;
    options.verbose = args.Has("verbose");
    if (args.Has("validate-rates") &&
        (options.sampleRates = ParseRates(args.Get("validate-rates"), error)).empty())
      return Usage(error);
    if (args.Has("validate-blocks")) {
      options.blockSizes.clear();
      std::stringstream stream(args.Get("validate-blocks"));
      std::string part;
      while (std::getline(stream, part, ',')) {
        int size = 0;
        if (!HostCommon::ParseInt(part, size) || size < 1 || size > 65536)
          return Usage("block size '" + part + "' is not a whole number from 1 to 65536");
        options.blockSizes.push_back(size);
      }
    }
    const CValidateReport report = Validate(component, options, quiet ? nullptr : stderr);
    std::fprintf(stdout, "validation %s: %d checks, %zu failed\n", report.Passed() ? "passed" : "FAILED",
                 report.checks, report.failures.size());
    for (const std::string& failure : report.failures) std::fprintf(stdout, "  %s\n", failure.c_str());
    return report.Passed() ? HostCommon::kExitSuccess : HostCommon::kExitFailure;
  }

  // The input decides the rate and channel count unless told otherwise. It
  // is streamed: read, converted and rendered block by block.
  HostCommon::CAudioFileSource file;
  std::unique_ptr<HostCommon::CTestSignalSource> signal;
  std::unique_ptr<HostCommon::CResampleSource> converter;
  std::unique_ptr<HostCommon::CMixDownSource> mixer;
  HostCommon::IAudioSource* input = nullptr;
  const std::string inputSpec = args.Get("input");
  double rate = 0;
  if (!args.GetDouble("rate", rate, error)) return Usage(error);
  if (args.Has("rate") && (rate < HostCommon::kMinSampleRate || rate > HostCommon::kMaxSampleRate))
    return Usage("--rate must be from 8000 to 768000 Hz");
  if (inputSpec.rfind("test:", 0) == 0) {
    double seconds = 0;
    if (!HostCommon::ParseDouble(inputSpec.substr(5), seconds) || seconds <= 0 || seconds > 3600)
      return Usage("--input test:SECONDS needs a length from 0 to 3600 seconds");
    signal = std::make_unique<HostCommon::CTestSignalSource>(rate > 0 ? rate : 48000.0, 2, seconds);
    input = signal.get();
  } else if (!inputSpec.empty()) {
    if (!file.Open(inputSpec, error)) return Fail(error);
    if (!args.Has("rate") && (file.GetSampleRate() < HostCommon::kMinSampleRate ||
                              file.GetSampleRate() > HostCommon::kMaxSampleRate))
      return Fail(inputSpec + ": a sample rate of " +
                  std::to_string(static_cast<long>(file.GetSampleRate())) +
                  " Hz is outside 8000 to 768000 Hz");
    input = &file;
  }
  if (rate <= 0) rate = input != nullptr ? input->GetSampleRate() : 48000.0;
  if (input != nullptr && input->GetSampleRate() != rate) {
    converter = std::make_unique<HostCommon::CResampleSource>(*input, rate);
    if (!converter->GetError().empty()) return Fail(inputSpec + ": " + converter->GetError());
    input = converter.get();
  }

  CRenderOptions options;
  if (args.Has("block") &&
      !HostCommon::CBlockSchedule::Parse(args.Get("block"), options.schedule, error, 65536))
    return Usage(error);

  CInstance instance;
  if (!instance.Open(component, error)) return Fail(error);
  int inputs = 2, outputs = 2;
  const std::vector<AUChannelInfo> pairs = instance.GetChannelInfo();
  if (input != nullptr && !pairs.empty()) {
    int most = 0;
    for (const AUChannelInfo& pair : pairs)
      most = pair.inChannels < 0 ? 1 << 16 : std::max<int>(most, pair.inChannels);
    if (input->GetChannelCount() > most) {
      if (!args.Has("mix-down"))
        return Fail(inputSpec + ": " + std::to_string(input->GetChannelCount()) +
                    " channels, more than the unit takes (it offers " + DescribeChannelPairs(pairs) +
                    "); --mix-down mixes them down");
      mixer = std::make_unique<HostCommon::CMixDownSource>(*input, most);
      input = mixer.get();
    }
  }
  instance.ChooseChannels(input != nullptr ? input->GetChannelCount() : 2, inputs, outputs);
  if (!instance.Configure(rate, inputs, outputs, options.schedule.GetMaxBlockSize(), error))
    return Fail(error);

  if (args.Has("load-state")) {
    std::string text;
    if (!ReadText(args.Get("load-state"), text, error) || !instance.RestoreState(text, error))
      return Fail(args.Get("load-state") + ": " + error);
  }
  if (args.Has("preset")) {
    int number = -1;
    if (!HostCommon::ParseInt(args.Get("preset"), number)) return Usage("--preset needs a preset number");
    if (!instance.LoadFactoryPreset(number, error)) return Fail(error);
  }
  const std::vector<CParameter> parameters = instance.GetParameters();
  const std::vector<HostCommon::CParamDescriptor> descriptors = instance.GetParameterDescriptors();
  for (const std::string& text : args.GetAll("param")) {
    HostCommon::CParamAssignment assignment;
    if (!HostCommon::ParseParamAssignment(text, assignment, error)) return Usage(error);
    const int index = HostCommon::FindParam(descriptors, assignment.key, error);
    if (index < 0) return Usage(error);
    const AudioUnitParameterID id = descriptors[static_cast<size_t>(index)].id;
    const AudioUnitParameterInfo& info = parameters[static_cast<size_t>(index)].info;
    if (assignment.value < info.minValue || assignment.value > info.maxValue) {
      const double clamped = std::clamp<double>(assignment.value, info.minValue, info.maxValue);
      std::fprintf(stderr, "au-host: warning: %s: %g is outside %g..%g; the unit clamps it to %g\n",
                   text.c_str(), assignment.value, info.minValue, info.maxValue, clamped);
    }
    if (assignment.sample == 0) {
      if (!instance.SetParameter(id, static_cast<AudioUnitParameterValue>(assignment.value), error))
        return Fail(error);
    } else {
      options.changes.push_back(
          {id, static_cast<AudioUnitParameterValue>(assignment.value), assignment.sample});
    }
  }

  // The run's files go in their places together at its end, once it has succeeded.
  HostCommon::COutputFiles outputFiles;
  if (args.Has("snapshot") || args.Has("editor")) {
    // The view factory hands its view over autoreleased.
    void* pool = objc_autoreleasePoolPush();
    objc_object* view = AUHost::CreateEditorView(instance.Unit(), error);
    objc_autoreleasePoolPop(pool);
    if (view == nullptr) {
      for (const std::string& box : HostCommon::TakeShownMessageBoxes())
        std::fprintf(stderr, "au-host: the editor showed: %s\n", box.c_str());
      return Fail(error);
    }
    bool shown = true;
    if (args.Has("snapshot"))
      shown = HostCommon::WriteEditorSnapshot(view, args.Get("snapshot"), outputFiles, error);
    if (shown && args.Has("editor")) shown = HostCommon::RunEditorWindow(view, bundle.name, error);
    // The view goes before the unit does.
    objc::Send<void>(view, sel_registerName("removeFromSuperview"));
    objc::Send<void>(view, sel_registerName("release"));
    for (const std::string& box : HostCommon::TakeShownMessageBoxes())
      std::fprintf(stderr, "au-host: the editor showed: %s\n", box.c_str());
    if (!shown) return Fail(error);
    if (args.Has("snapshot") && !quiet)
      std::fprintf(stderr, "au-host: editor drawn into %s\n", args.Get("snapshot").c_str());
  }

  bool scriptFailed = false;
  if (args.Has("list-params")) ListParameters(instance, stdout);
  if (args.Has("list-presets")) {
    const std::vector<std::string> presets = instance.GetFactoryPresets();
    if (presets.empty()) std::fprintf(stdout, "no factory presets\n");
    for (size_t i = 0; i < presets.size(); ++i) std::fprintf(stdout, "%4zu  %s\n", i, presets[i].c_str());
  }

  if (input != nullptr) {
    if (!args.Has("output")) return Usage("--output FILE.wav is needed to render");
    if (args.Has("midi") && !HostCommon::ReadMidiFile(args.Get("midi"), rate, options.midi, error))
      return Fail(error);
    if (args.Has("midi-events")) {
      std::vector<HostCommon::CHostMidiEvent> events;
      if (!HostCommon::ReadMidiEventList(args.Get("midi-events"), events, error)) return Fail(error);
      options.midi.insert(options.midi.end(), events.begin(), events.end());
      std::stable_sort(options.midi.begin(), options.midi.end(),
                       [](const auto& a, const auto& b) { return a.sample < b.sample; });
    }
    if (args.Has("transport")) {
      if (!HostCommon::CTransportScript::Parse(args.Get("transport"), options.transport, error))
        return Fail(error);
      options.hasTransport = true;
    }
    double tail = 0;
    if (!args.GetDouble("tail", tail, error)) return Fail(error);
    if (tail < 0 || tail > 3600) return Usage("--tail must be from 0 to 3600 seconds");
    options.extraFrames = static_cast<std::int64_t>(tail * rate);
    const std::int64_t expected = input->GetExpectedFrames();
    HostCommon::CProgress progress("rendering", expected >= 0 ? expected + options.extraFrames : 0, quiet);
    options.progress = [&](std::int64_t done, std::int64_t) { progress.Update(done); };
    HostCommon::CWavFileSink output;
    if (!output.Open(args.Get("output"), rate, outputs, error)) return Fail(error);
    // A script that failed to load before the render is reported after it,
    // together with what the render did.
    const bool failedBefore = instance.GetScriptStatus().Failed();
    if (!instance.Render(*input, options, output, error)) return Fail(error);
    progress.Finish();
    if (!output.CloseInto(outputFiles)) return Fail(output.GetError());
    if (args.Has("midi-out")) {
      std::string text;
      for (const auto& event : instance.GetMIDIOutput()) text += HostCommon::FormatMidiEvent(event) + "\n";
      if (!outputFiles.Write(args.Get("midi-out"), text.data(), text.size(), error)) return Fail(error);
    }
    std::fprintf(stdout, "rendered %lld frames (%d in, %d out channels) at %g Hz, %s, into %s\n",
                 static_cast<long long>(output.GetFramesWritten()), inputs, outputs, rate,
                 options.schedule.Describe().c_str(), args.Get("output").c_str());
    std::fprintf(stdout, "latency %g s, tail %g s, %zu MIDI events out\n", instance.GetLatency(),
                 instance.GetTailTime(), instance.GetMIDIOutput().size());
    const HostCommon::CScriptStatus status = instance.GetScriptStatus();
    if (HostCommon::ReportScriptFailure("au-host", status) || failedBefore) {
      if (!status.Failed())
        std::fprintf(stderr, "au-host: error: the script was not running when the render began\n");
      scriptFailed = true;
    }
  } else if (args.Has("output")) {
    return Usage("--output needs --input");
  } else if (HostCommon::ReportScriptFailure("au-host", instance.GetScriptStatus())) {
    scriptFailed = true;
  }

  if (args.Has("save-state")) {
    std::string text;
    if (!instance.SaveState(text, error) ||
        !outputFiles.Write(args.Get("save-state"), text.data(), text.size(), error))
      return Fail(error);
  }
  const int result = HostCommon::FinishRun("au-host", outputFiles, scriptFailed, allowScriptErrors);
  if (result == HostCommon::kExitSuccess && args.Has("save-state") && !quiet)
    std::fprintf(stderr, "au-host: state saved to %s\n", args.Get("save-state").c_str());
  return result;
}
