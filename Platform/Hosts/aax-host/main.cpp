// aax-host: the stand-in AAX host. Opens a plug-in module built on our AAX
// library stand-in and describes it, lists and sets its parameters, renders
// audio files through it at fixed or varying block sizes, saves and restores
// its state chunk, and validates it. Exit codes: HostCommon/ScriptStatus.h
// (listed at the end of --help).

#include <Platform/HelperProcess.h>
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/Hosts/Common/AudioStream.h>
#include <Platform/Hosts/Common/BlockSchedule.h>
#include <Platform/Hosts/Common/EditorWindow.h>
#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/Hosts/Common/MidiEvents.h>
#include <Platform/Hosts/Common/ParamAssign.h>
#include <Platform/Hosts/Common/PluginUserFolders.h>
#include <Platform/Hosts/Common/Progress.h>
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/Hosts/Common/TransportScript.h>
#include <Platform/Hosts/aax-host/AAXEditor.h>
#include <Platform/Hosts/aax-host/AAXHost.h>
#include <Platform/Hosts/aax-host/AAXValidate.h>
#include <Platform/LinuxSpecifics.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using AAXHost::CAAXInstance;
using AAXHost::CAAXModule;

int Fail(const std::string& message) {
  std::fprintf(stderr, "aax-host: error: %s\n", message.c_str());
  return HostCommon::kExitFailure;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "aax-host: error: %s\n", message.c_str());
  return HostCommon::kExitUsage;
}

std::vector<HostCommon::CParamDescriptor> Descriptors(
    const std::vector<CAAXInstance::CParameter>& parameters) {
  std::vector<HostCommon::CParamDescriptor> list;
  for (size_t i = 0; i < parameters.size(); ++i)
    list.push_back({static_cast<std::uint32_t>(i), parameters[i].id});
  return list;
}

std::string NumberText(double value) {
  char text[64];
  // The plug-in reads texts in the C locale; "%.17g" keeps every digit.
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

// A parameter setting, already turned into a normalized value.
struct CSetting {
  std::string id;
  double normalized = 0.0;
  std::int64_t sample = 0;
};

// The leading number of a value text ("1200 Hz" reads 1200).
bool LeadingNumber(const std::string& text, double& value) {
  size_t end = 0;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                               text[end] == '+' || text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
    ++end;
  return HostCommon::ParseDouble(text.substr(0, end), value);
}

// The value texts of a discrete parameter of a few steps, one per step; empty for a continuous
// parameter or one of too many steps to list.
std::vector<std::string> StepTexts(const CAAXInstance& instance, const CAAXInstance::CParameter& parameter) {
  constexpr int kMostListed = 256;
  std::vector<std::string> texts;
  if (parameter.type == AAX_eParameterType_Continuous || parameter.steps < 2 || parameter.steps > kMostListed)
    return texts;
  for (int i = 0; i < parameter.steps; ++i)
    texts.push_back(instance.NormalizedToText(parameter.id, HostCommon::StepPosition(i, parameter.steps)));
  return texts;
}

bool ParseSettings(const HostCommon::CArgParser& args, CAAXInstance& instance,
                   std::vector<CSetting>& settings, std::string& error, std::int64_t renderFrames = -1) {
  const auto parameters = instance.ListParameters();
  const auto descriptors = Descriptors(parameters);
  const bool normalized = args.Has("normalized");
  for (const std::string& text : args.GetAll("param")) {
    HostCommon::CParamAssignment assignment;
    if (!HostCommon::ParseParamAssignment(text, assignment, error)) return false;
    const int index = HostCommon::FindParam(descriptors, assignment.key, error);
    if (index < 0) return false;
    const std::string& id = parameters[static_cast<size_t>(index)].id;
    // This system's output parameters (meters, "OUT:" names) take no value.
    if (parameters[static_cast<size_t>(index)].name.rfind("OUT:", 0) == 0) {
      error = "parameter setting '" + text + "': " + parameters[static_cast<size_t>(index)].name +
              " is an output of the plug-in (a meter), which takes no value";
      return false;
    }
    if (renderFrames >= 0 && assignment.sample > 0 && assignment.sample >= renderFrames) {
      error = "parameter setting '" + text + "': sample " + std::to_string(assignment.sample) +
              " is at or past the render's end (" + std::to_string(renderFrames) + " frames)";
      return false;
    }
    const std::vector<std::string> steps = StepTexts(instance, parameters[static_cast<size_t>(index)]);
    if (!normalized && !steps.empty()) {
      // A parameter of steps takes one of its texts or a step number.
      int step = 0;
      std::string warning;
      if (!HostCommon::ResolveStep(assignment, text, steps, step, warning, error)) return false;
      if (!warning.empty()) std::fprintf(stderr, "aax-host: warning: %s\n", warning.c_str());
      settings.push_back(
          {id, HostCommon::StepPosition(step, static_cast<int>(steps.size())), assignment.sample});
      continue;
    }
    if (!HostCommon::RequireNumber(assignment, text, error)) return false;
    if (!HostCommon::CheckAssignmentUnit(assignment, text, parameters[static_cast<size_t>(index)].text,
                                         normalized, error)) {
      // A unit with a prefix ("6 kHz", "2.5k"): the plug-in reads the text as written, as its
      // editor's fields do; what it does not read is refused with the reason above.
      double position = 0.0;
      std::string ignored;
      if (normalized || !instance.TextToNormalized(id, assignment.text, position, ignored)) return false;
      error.clear();
      position = std::clamp(position, 0.0, 1.0);
      // The plug-in limits what it reads to the range without a word: say it, as for a plain number.
      const std::string warning = HostCommon::DescribeClampedText(
          text, assignment.text, instance.NormalizedToText(id, 0.0), instance.NormalizedToText(id, 1.0),
          instance.NormalizedToText(id, position));
      if (!warning.empty()) std::fprintf(stderr, "aax-host: warning: %s\n", warning.c_str());
      settings.push_back({id, position, assignment.sample});
      continue;
    }
    double value = assignment.value;
    if (!normalized && !instance.TextToNormalized(id, NumberText(assignment.value), value, error))
      return false;
    // Values outside the range are clamped by the plug-in; say so.
    const double clamped = std::clamp(value, 0.0, 1.0);
    double shown = 0.0;
    const std::string clampedText = instance.NormalizedToText(id, clamped);
    const bool outside =
        normalized
            ? value != clamped
            : value != clamped ||
                  ((clamped == 0.0 || clamped == 1.0) && LeadingNumber(clampedText, shown) &&
                   std::abs(shown - assignment.value) > 1e-6 * std::max(1.0, std::abs(assignment.value)));
    if (outside)
      std::fprintf(
          stderr, "aax-host: warning: %s: %g is outside the parameter's range; it is clamped to %s\n",
          text.c_str(), assignment.value,
          normalized ? (std::to_string(clamped) + " (" + clampedText + ")").c_str() : clampedText.c_str());
    settings.push_back({id, value, assignment.sample});
  }
  std::stable_sort(settings.begin(), settings.end(),
                   [](const CSetting& a, const CSetting& b) { return a.sample < b.sample; });
  return true;
}

bool ApplySetting(CAAXInstance& instance, const CSetting& setting, std::string& error) {
  return instance.SetParameterNormalized(setting.id, setting.normalized, error);
}

int StemChannels(const AAX_SComponentRecord& component, AAX_EProperty property) {
  return AAX_STEM_FORMAT_CHANNEL_COUNT(static_cast<AAX_EStemFormat>(component.Property(property, 0)));
}

// "2 in/2 out, 1 in/1 out": the main channel counts of the effect's components.
std::string DescribeComponents(const AAX_SEffectRecord& effect) {
  std::string text;
  for (const AAX_SComponentRecord& component : effect.components) {
    if (!text.empty()) text += ", ";
    text += std::to_string(StemChannels(component, AAX_eProperty_InputStemFormat)) + " in/" +
            std::to_string(StemChannels(component, AAX_eProperty_OutputStemFormat)) + " out";
  }
  return text;
}

int MostInputChannels(const AAX_SEffectRecord& effect) {
  int most = 0;
  for (const AAX_SComponentRecord& component : effect.components)
    most = std::max(most, StemChannels(component, AAX_eProperty_InputStemFormat));
  return most;
}

void PrintParameters(CAAXInstance& instance) {
  const auto parameters = instance.ListParameters();
  for (size_t i = 0; i < parameters.size(); ++i) {
    const auto& p = parameters[i];
    const std::vector<std::string> steps = StepTexts(instance, p);
    // A value text rounded by its format is followed by the number that -p reads as this value.
    std::string shown = p.text;
    if (steps.empty()) {
      const std::string exact = HostCommon::ExactValueNumber(
          shown, instance.NormalizedToText(p.id, 0.0), instance.NormalizedToText(p.id, 1.0), p.normalized,
          [&](const std::string& text, double& read) {
            std::string ignored;
            return instance.TextToNormalized(p.id, text, read, ignored);
          });
      if (!exact.empty()) shown += " (exactly " + exact + ")";
    }
    std::printf("%zu\t%s\tname \"%s\"\tvalue %s\tnormalized %.6f\tdefault %.6f\tsteps %d\t%s%s\n", i,
                p.id.c_str(), p.name.c_str(), shown.c_str(), p.normalized, p.defaultNormalized, p.steps,
                p.type == AAX_eParameterType_Continuous ? "continuous" : "discrete",
                steps.empty() ? "" : ("\tvalues " + HostCommon::DescribeSteps(steps)).c_str());
  }
}

bool RestoreFromFile(CAAXInstance& instance, const std::string& path, std::string& error) {
  std::string text;
  if (!HostCommon::ReadWholeFile(path, HostCommon::PinInputPath(path), text, error)) return false;
  const std::vector<char> bytes(text.begin(), text.end());
  // Not held beside its copy while the plug-in restores it.
  std::string().swap(text);
  if (!instance.RestoreState(bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// Draws the editor into the --snapshot file, or shows it in a window (--editor) until it is closed;
// false, said, when it could not. `drawn` tells whether the snapshot was drawn. A script that did
// not load is said first, since what the editor shows follows from it: `failureSaid` tells so.
bool ShowEditor(const HostCommon::CArgParser& args, CAAXModule& module, CAAXInstance& instance,
                HostCommon::COutputFiles& outputFiles, bool& drawn, bool& failureSaid) {
  const AAX_SEffectRecord& effect = module.Description().effects[0];
  failureSaid =
      HostCommon::ReportScriptFailure("aax-host", HostCommon::ParseStatusReport(instance.GetStatusReport()));
  std::string error;
  AAXHost::CEditorContainer container;
  bool shown = container.Open(instance.EditorObject(), error);
  if (!shown) error = module.GetPath() + ": " + error;
  if (shown && args.Has("snapshot"))
    shown = drawn =
        HostCommon::WriteEditorSnapshot(container.GetView(), args.Get("snapshot"), outputFiles, error);
  // The values the editor sets wait in the host's queue until the main thread applies them, as a
  // host does while the editor runs: with no block between (params), the queue would fill and
  // the listing would show the values from before the editor.
  if (shown && args.Has("editor"))
    shown =
        HostCommon::RunEditorWindow(container.GetView(), effect.names.empty() ? "aax-host" : effect.names[0],
                                    error, [&] { instance.ApplyAutomationRequests(); });
  container.Close();
  for (const std::string& box : HostCommon::TakeShownMessageBoxes())
    std::fprintf(stderr, "aax-host: the editor showed: %s\n", box.c_str());
  instance.ApplyAutomationRequests();
  if (!shown) Fail(error);
  return shown;
}

// Renders into `outputFiles`, whose outputs were planned and checked before the module loaded.
// `planning` is the run's restore, ended once the state is restored.
int Render(const HostCommon::CArgParser& args, CAAXModule& module, double rate, bool quiet,
           HostCommon::COutputFiles& outputFiles,
           std::optional<LinuxSpecifics::CModuleTrialRestore>& planning) {
  std::string error;
  const std::string outPath = args.Get("output");
  // The input is streamed: read, converted and rendered block by block.
  HostCommon::CAudioFileSource file;
  std::unique_ptr<HostCommon::CTestSignalSource> signal;
  std::unique_ptr<HostCommon::CResampleSource> converter;
  std::unique_ptr<HostCommon::CMixDownSource> mixer;
  HostCommon::IAudioSource* input = nullptr;
  if (args.Has("input")) {
    if (!file.Open(args.Get("input"), HostCommon::PinInputPath(args.Get("input")), error)) return Fail(error);
    if (!args.Has("rate")) {
      rate = file.GetSampleRate();
      if (rate < HostCommon::kMinSampleRate || rate > HostCommon::kMaxSampleRate)
        return Fail(args.Get("input") + ": a sample rate of " + std::to_string(static_cast<long>(rate)) +
                    " Hz is outside 8000 to 768000 Hz");
    }
    input = &file;
    if (file.GetSampleRate() != rate) {
      converter = std::make_unique<HostCommon::CResampleSource>(file, rate);
      if (!converter->GetError().empty()) return Fail(args.Get("input") + ": " + converter->GetError());
      input = converter.get();
    }
  } else {
    double seconds = 0.0;
    if (!args.GetDouble("signal", seconds, error)) return Usage(error);
    signal = std::make_unique<HostCommon::CTestSignalSource>(rate, 2, seconds);
    input = signal.get();
  }
  HostCommon::CBlockSchedule schedule;
  if (args.Has("block") && !HostCommon::CBlockSchedule::Parse(args.Get("block"), schedule, error, 65536))
    return Usage("--block: " + error);
  HostCommon::CTransportScript transport;
  if (args.Has("transport") && !HostCommon::CTransportScript::Parse(args.Get("transport"), transport, error))
    return Usage("--transport: " + error);
  std::vector<HostCommon::CHostMidiEvent> events;
  const std::string midiOpened = HostCommon::PinInputPath(args.Get("midi"));
  const std::string eventsOpened = HostCommon::PinInputPath(args.Get("events"));
  if (args.Has("midi") && !HostCommon::ReadMidiFile(args.Get("midi"), rate, events, error, midiOpened))
    return Fail(error);
  if (args.Has("events") && !HostCommon::ReadMidiEventList(args.Get("events"), events, error, eventsOpened))
    // A list on the command line is a usage error; a file of them one that does not read.
    return std::ifstream(eventsOpened) ? Fail(error) : Usage("--events: " + error);
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.sample < b.sample; });

  const AAX_SEffectRecord& effect = module.Description().effects[0];
  int component = -1;
  int channels = input->GetChannelCount();
  if (args.Has("channels")) {
    if (!args.GetInt("channels", channels, error)) return Usage(error);
    if (channels < 1 || (AAXHost::FindComponent(effect, -1, channels) < 0 &&
                         AAXHost::FindComponent(effect, channels, -1) < 0))
      return Usage("--channels " + std::to_string(channels) + ": the plug-in offers " +
                   DescribeComponents(effect));
  } else if (channels > MostInputChannels(effect)) {
    if (!args.Has("mix-down"))
      return Fail(args.Get("input") + ": " + std::to_string(channels) +
                  " channels, more than the plug-in takes (it offers " + DescribeComponents(effect) +
                  "); --mix-down mixes them down");
    channels = MostInputChannels(effect);
    mixer = std::make_unique<HostCommon::CMixDownSource>(*input, channels);
    input = mixer.get();
  }
  component = AAXHost::FindComponent(effect, channels, channels);
  if (component < 0) component = AAXHost::FindComponent(effect, -1, channels);
  if (component < 0) component = 0;
  CAAXInstance instance(effect, component, rate);
  if (!instance.Create(error)) return Fail(module.GetPath() + ": " + error);
  if (args.Has("state-in") && !RestoreFromFile(instance, args.Get("state-in"), error)) return Fail(error);
  planning.reset();
  std::vector<CSetting> settings;
  const std::int64_t expected = input->GetExpectedFrames();
  if (!ParseSettings(args, instance, settings, error, expected)) return Usage("--param: " + error);
  bool drawn = false;
  // A script that did not load is said before the editor (ShowEditor); the end of the run does
  // not say it again.
  bool failureSaid = false;
  if ((args.Has("editor") || args.Has("snapshot")) &&
      !ShowEditor(args, module, instance, outputFiles, drawn, failureSaid))
    return HostCommon::kExitFailure;
  size_t nextSetting = 0;
  const bool failedBefore = HostCommon::ParseStatusReport(instance.GetStatusReport()).Failed();

  // The input's channels are matched to the component's (extra ones repeat
  // the last, surplus ones are dropped); the output goes to the file block by
  // block.
  const int maxBlock = schedule.GetMaxBlockSize();
  HostCommon::CInputFeed feed(*input, instance.GetInputChannels(), maxBlock, 0);
  const int outputs = instance.GetOutputChannels() + instance.GetAuxOutputChannels();
  HostCommon::CAudioFileSink output;
  if (!output.Open(outPath, rate, outputs, outputFiles, error)) return Fail(error);
  std::vector<std::vector<float>> outBlock(static_cast<size_t>(std::max(outputs, 1)),
                                           std::vector<float>(static_cast<size_t>(maxBlock)));
  std::vector<float*> in(static_cast<size_t>(std::max(instance.GetInputChannels(), 1)));
  std::vector<float*> out(static_cast<size_t>(std::max(outputs, 1)));
  for (int c = 0; c < outputs; ++c) out[static_cast<size_t>(c)] = outBlock[static_cast<size_t>(c)].data();
  HostCommon::CMidiEventCursor cursor(events);
  HostCommon::CProgress progress("rendering", std::max<std::int64_t>(input->GetExpectedFrames(), 0), quiet);
  std::vector<AAX_CMidiPacket> packets;
  std::int64_t at = 0;
  for (;;) {
    const std::int64_t remaining = feed.Remaining();
    if (remaining < 0) return Fail(feed.GetError());
    if (remaining == 0) break;
    while (nextSetting < settings.size() && settings[nextSetting].sample <= at)
      if (!ApplySetting(instance, settings[nextSetting++], error)) return Fail(error);
    std::int64_t count = schedule.Next(remaining);
    // A setting inside the block starts a block of its own.
    if (nextSetting < settings.size()) count = std::min(count, settings[nextSetting].sample - at);
    const int block = static_cast<int>(std::max<std::int64_t>(count, 1));
    for (int c = 0; c < instance.GetInputChannels(); ++c) in[static_cast<size_t>(c)] = feed.MutableChannel(c);
    packets.clear();
    cursor.ForBlock(at, block, [&packets](int offset, const HostCommon::CHostMidiEvent& event) {
      AAX_CMidiPacket packet;
      packet.mTimestamp = static_cast<std::uint32_t>(offset);
      packet.mLength = static_cast<std::uint32_t>(event.size);
      std::copy(event.bytes, event.bytes + 3, packet.mData);
      packets.push_back(packet);
    });
    const HostCommon::CTransportState state = transport.Advance(at, block, rate);
    AAXHost::CHostTransportState host;
    host.tempo = state.tempo;
    host.numerator = state.numerator;
    host.denominator = state.denominator;
    host.playing = state.playing;
    host.looping = state.looping;
    host.loopStart = state.loopStart;
    host.loopEnd = state.loopEnd;
    host.samplePosition = state.samplePosition;
    host.beat = state.beat;
    host.measureDownbeat = state.measureDownbeat;
    instance.Process(in.data(), out.data(), block, packets, host, at);
    if (!output.Write(out.data(), outputs, block)) return Fail(output.GetError());
    feed.Consume(block);
    at += block;
    progress.Update(at);
  }
  // A refused render leaves the file the user had: the sink, destroyed
  // unclosed, removes what it wrote.
  if (const std::uint64_t refused = instance.GetRefusedAutomationRequests(); refused > 0)
    return Fail(module.GetPath() +
                ": the plug-in posted more automation requests between two blocks than the " +
                "host holds; " + std::to_string(refused) + " were refused");
  if (!output.CloseInto(outputFiles)) return Fail(output.GetError());
  const std::int64_t frames = at;
  if (args.Has("midi-out")) {
    std::string text;
    for (const auto& sent : instance.MidiOutput()) {
      HostCommon::CHostMidiEvent event;
      event.sample = sent.sample;
      event.size = static_cast<int>(std::min<std::uint32_t>(sent.packet.mLength, 3));
      std::copy(sent.packet.mData, sent.packet.mData + 3, event.bytes);
      text += HostCommon::FormatMidiEvent(event) + "\n";
    }
    if (!outputFiles.Write(args.Get("midi-out"), text.data(), text.size(), error)) return Fail(error);
  }
  std::size_t stateBytes = 0;
  if (args.Has("state-out")) {
    std::vector<char> bytes;
    if (!instance.SaveState(bytes, error) ||
        !outputFiles.Write(args.Get("state-out"), bytes.data(), bytes.size(), error))
      return Fail(error);
    stateBytes = bytes.size();
  }
  progress.Finish();
  const HostCommon::CScriptStatus status = HostCommon::ParseStatusReport(instance.GetStatusReport());
  bool scriptFailed = false;
  if ((failureSaid && status.Failed()) || HostCommon::ReportScriptFailure("aax-host", status) ||
      failedBefore) {
    if (!status.Failed())
      std::fprintf(stderr, "aax-host: error: the script was not running when the render began\n");
    scriptFailed = true;
  }
  const int result =
      HostCommon::FinishRun("aax-host", outputFiles, scriptFailed, args.Has("allow-script-errors"));
  // What the run did, once its files are in their places (or are not).
  if (!quiet) {
    std::fprintf(stderr, "aax-host: rendered %lld frames, %d channels, component %d, latency %d, %s\n",
                 static_cast<long long>(frames), outputs, component, instance.GetLatency(),
                 HostCommon::DescribeOutcome(outputFiles, outPath, result).c_str());
    if (drawn)
      std::fprintf(stderr, "aax-host: editor drawn %s\n",
                   HostCommon::DescribeOutcome(outputFiles, args.Get("snapshot"), result).c_str());
    if (args.Has("state-out"))
      std::fprintf(stderr, "aax-host: state of %zu bytes %s\n", stateBytes,
                   result == HostCommon::kExitSuccess
                       ? ("saved to " + args.Get("state-out")).c_str()
                       : HostCommon::DescribeOutcome(outputFiles, args.Get("state-out"), result).c_str());
  }
  return result;
}

}  // namespace

static int Run(int argc, char** argv) {
  HostCommon::CArgParser args(
      "aax-host", "MODULE COMMAND [options]",
      "The stand-in AAX host. MODULE is an AAX plug-in module or its bundle folder.\n"
      "Commands:\n"
      "  describe       print the plug-in's description (names, category, components, properties)\n"
      "  params         list the parameters (after --state-in and --param)\n"
      "  render         render --input FILE (or --signal SECONDS of a test signal) to --output FILE\n"
      "  save-state     write the state chunk to --output FILE (after --state-in and --param)\n"
      "  restore-state  restore the state chunk from --input FILE and list the parameters\n"
      "  validate       check the plug-in; exits non-zero on any failure\n"
      "--param values are in the parameter's own units, as params shows its value (Cutoff=500 or\n"
      "Cutoff=500Hz is 500 Hz, Gain=-6dB); with -n (--normalized) they are positions 0 to 1 in the\n"
      "parameter's range. A value outside the range is clamped to it, with a warning. A discrete\n"
      "parameter (params shows its values: 'values 0 Low-pass, 1 Band-pass, ...') takes a value's text\n"
      "or its number (Mode=High-pass or Mode=2); a number between them is rounded to the nearest, with\n"
      "a warning. Positions at or past the render's end are refused.\n"
      "Every output (--output, --midi-out, --state-out, --snapshot) is checked before anything\n"
      "runs: an empty name, a missing folder, a folder in its place, two outputs naming one file\n"
      "or an output naming one of the run's inputs are refused (exit 2). Outputs are written\n"
      "beside their place (a link's target) and renamed over it together when the run succeeds;\n"
      "a failed or interrupted run (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT: exit 130, 143, 129, 131)\n"
      "leaves every earlier file as it was. '-' is standard output; it, a pipe or a device is\n"
      "written in place (audio as a WAV that needs no seeking).\n"
      "Aliases: --in for --input, --out for --output, --set and -s for --param, --blocks for --block,\n"
      "--midi-events for --events.",
      HostCommon::DescribeExitCodes());
  args.AddOption("input", 'i', "FILE", "input audio file (render) or state chunk (restore-state)");
  args.AddOption(
      "output", 'o', "FILE",
      "output audio file (render: .wav, .w64, .aif, .aiff, .caf 32-bit float; .flac 24-bit; .ogg, .oga "
      "Vorbis) or state chunk (save-state)");
  args.AddOption("signal", 0, "SECONDS",
                 "render a generated test signal of that length (more than 0, at most 3600)");
  args.AddOption("rate", 'r', "HZ", "sample rate, 8000 to 768000 (default: the input file's, else 48000)");
  args.AddOption("channels", 'c', "N", "main channel count of the component to use (default: the input's)");
  args.AddOption("block", 'b', "SCHEDULE", "block sizes: 512, a list 32,100,4096 or random:MIN:MAX[:SEED]");
  args.AddOption("param", 'p', "ID=VALUE[@SAMPLE]",
                 "set a parameter (by identifier or index) before or during "
                 "the render to a value in its own units (its unit may follow the number)",
                 true);
  args.AddFlag("normalized", 'n', "--param values are normalized positions 0 to 1 in the parameter's range");
  args.AddFlag("allow-script-errors", 0,
               "exit 0 even when the plug-in's script did not run (its errors are still printed)");
  args.AddFlag("mix-down", 0,
               "mix an input with more channels than the plug-in takes down to its channel count "
               "(otherwise such an input is refused)");
  args.AddOption(HostCommon::kScriptTimeBudgetOption, 0, "MS", HostCommon::DescribeScriptTimeBudgetOption());
  args.AddOption("midi", 'm', "FILE", "standard MIDI file to play into the plug-in");
  args.AddOption("events", 'e', "LIST", "MIDI events (SAMPLE:90 3c 64, ...) or a file of them");
  args.AddOption("midi-out", 0, "FILE", "write the MIDI the plug-in sends as an event list");
  args.AddOption("transport", 't', "SCRIPT", "host transport, e.g. tempo=120,sig=4/4,play=1;@96000:tempo=90");
  args.AddOption("state-in", 0, "FILE", "restore this state chunk before anything else");
  args.AddOption("state-out", 0, "FILE", "save the state chunk after the render");
  args.AddFlag("editor", 0,
               "render, params: show the plug-in's editor in a window (a display is needed) until it is "
               "closed; the render or the listing then uses the values left");
  args.AddOption("snapshot", 0, "FILE.png", "render: draw the plug-in's editor off-screen into a PNG file");
  args.AddFlag("quiet", 'q', "no progress or summary");
  args.AddAlias("in", "input");
  args.AddAlias("out", "output");
  args.AddAlias("set", "param");
  args.AddShortAlias('s', "param");
  args.AddAlias("midi-events", "events");
  args.AddAlias("blocks", "block");
  std::string error;
  if (!args.Parse(argc, argv, error)) return Usage(error);
  if (args.WantsHelp()) {
    args.PrintHelp(stdout);
    return 0;
  }
  const auto& positionals = args.GetPositionals();
  if (positionals.size() != 2) {
    return Usage("give MODULE and COMMAND (see --help)");
  }
  const std::string& command = positionals[1];
  double rate = 48000.0;
  if (!args.GetDouble("rate", rate, error)) return Usage(error);
  if (rate < HostCommon::kMinSampleRate || rate > HostCommon::kMaxSampleRate)
    return Usage("--rate must be from 8000 to 768000 Hz");
  const bool quiet = args.Has("quiet");
  if (args.Has(HostCommon::kScriptTimeBudgetOption) &&
      !HostCommon::ApplyScriptTimeBudget(args.Get(HostCommon::kScriptTimeBudgetOption), error))
    return Usage(error);

  HostCommon::InstallInterruptCleanup("aax-host");
  static const char* const kCommands[] = {"describe", "validate",   "render",
                                          "params",   "save-state", "restore-state"};
  if (std::find_if(std::begin(kCommands), std::end(kCommands),
                   [&command](const char* known) { return command == known; }) == std::end(kCommands))
    return Usage("unknown command '" + command + "' (see --help)");

  // The editor is shown for a render and for the parameters' listing; a snapshot is drawn
  // off-screen, so it cannot go with a window on the display.
  if (args.Has("editor") && command != "render" && command != "params")
    return Usage("--editor shows the editor before render or params, not " + command);
  if (args.Has("snapshot") && command != "render")
    return Usage("--snapshot draws the editor before a render, not " + command);
  if (args.Has("editor") && args.Has("snapshot")) return Usage(HostCommon::kEditorWithSnapshotRefusal);

  // Everything the command line asks for is checked before the plug-in
  // loads: the outputs, above all, so that no run works for nothing or
  // writes a file it should not.
  // The run's files go in their places together at its end, once it has succeeded.
  HostCommon::COutputFiles outputFiles;
  // The module is read whole: a bundle folder, or a module file with the bundle that holds it
  // (NAME.aaxplugin/Contents/MacOS/NAME: its data folder, scripts and skins are in the bundle).
  outputFiles.AddInput("the module", positionals[0]);
  outputFiles.AddInputFolder("the module", positionals[0]);
  {
    const std::filesystem::path module = std::filesystem::absolute(positionals[0]).lexically_normal();
    const std::filesystem::path contents = module.parent_path().parent_path();
    if (contents.filename() == "Contents")
      outputFiles.AddInputFolder("the module's bundle", contents.parent_path().string());
  }
  // A module outside a bundle (as the build makes it: NAME.so beside "NAME data") reads its
  // data folder as a bundle's module does. And so are the user's files the plug-in reads as it
  // runs: skins, presets, preferences.
  {
    std::error_code code;
    const std::string module = std::filesystem::is_directory(positionals[0], code)
                                   ? LinuxSpecifics::GetBundleExecutablePath(positionals[0].c_str())
                                   : positionals[0];
    outputFiles.AddInputFolder("the module's data folder", HostCommon::GetModuleDataFolder(module));
    for (const HostCommon::CPluginUserFolder& folder : HostCommon::GetPluginUserFolders(module))
      outputFiles.AddInputFolder(folder.what, folder.path);
  }
  outputFiles.AddInput("--state-in", args.Get("state-in"));
  // The states read once the module runs are the files named now, whatever folder it moves to.
  HostCommon::PinInputPath(args.Get("state-in"));
  // So are the files a render reads.
  for (const char* option : {"input", "midi", "events"}) HostCommon::PinInputPath(args.Get(option));
  if (command == "render") {
    if (!args.Has("input") && !args.Has("signal"))
      return Usage("render needs --input FILE or --signal SECONDS (see --help)");
    if (args.Has("input") && args.Has("signal")) return Usage("render takes --input or --signal, not both");
    if (args.Has("input") && args.Get("input").empty()) return Usage("--input: an empty file name");
    if (!args.Has("output")) return Usage("render needs --output FILE");
    double seconds = 0.0;
    if (!args.GetDouble("signal", seconds, error)) return Usage(error);
    if (args.Has("signal") && (!(seconds > 0.0) || seconds > 3600.0))
      return Usage("--signal needs a length of more than 0 and at most 3600 seconds");
    outputFiles.AddInput("--input", args.Get("input"));
    outputFiles.AddInput("--midi", args.Get("midi"));
    outputFiles.AddInput("--events", args.Get("events"));
    for (const char* option : {"output", "midi-out", "snapshot", "state-out"})
      if (args.Has(option) && !outputFiles.Plan(std::string("--") + option, args.Get(option), error))
        return Usage(error);
    if (args.Has("snapshot") && !HostCommon::CheckSnapshotName(args.Get("snapshot"), error))
      return Usage(error);
    int format = 0;
    if (!HostCommon::AudioFileFormatFor(args.Get("output"), format, error)) return Usage(error);
  } else if (command == "save-state") {
    if (!args.Has("output")) return Usage("save-state needs --output FILE");
    if (!outputFiles.Plan("--output", args.Get("output"), error)) return Usage(error);
  } else if (command == "restore-state" && !args.Has("input")) {
    return Usage("restore-state needs --input FILE");
  }

  // Snapshots are drawn off-screen, display or not.
  if (args.Has("snapshot")) HostCommon::UseOffscreenDrawing();

  // A bare name is a module in the current folder, not one the loader searches for.
  std::string modulePath = positionals[0];
  if (modulePath.find('/') == std::string::npos) {
    struct stat status {};
    if (::stat(modulePath.c_str(), &status) != 0)
      return Fail(modulePath + ": no such module file or bundle folder in the current folder (" +
                  std::strerror(errno) + ")");
    modulePath = "./" + modulePath;
  }
  // The run's planning (the plug-in's module and the state's hosted
  // plug-ins) is one restore: the checks of the modules it loads share one
  // allowance of time. It ends before the render and the editor.
  std::optional<LinuxSpecifics::CModuleTrialRestore> planning(std::in_place);
  CAAXModule module;
  if (!module.Load(modulePath, error)) return Fail(error);
  const AAX_SEffectRecord& effect = module.Description().effects[0];

  if (command == "describe") {
    std::fputs(AAXHost::DescribeCollection(module.Description()).c_str(), stdout);
    return 0;
  }
  if (command == "validate") {
    const int failures = AAXHost::Validate(module, rate, stdout, quiet);
    if (failures > 0) std::fprintf(stderr, "aax-host: %d check(s) failed\n", failures);
    return failures > 0 ? HostCommon::kExitFailure : HostCommon::kExitSuccess;
  }
  if (command == "render") return Render(args, module, rate, quiet, outputFiles, planning);

  int component = AAXHost::FindComponent(effect, 2, 2);
  CAAXInstance instance(effect, component < 0 ? 0 : component, rate);
  if (!instance.Create(error)) return Fail(module.GetPath() + ": " + error);
  if (command == "restore-state") {
    if (!RestoreFromFile(instance, args.Get("input"), error)) return Fail(error);
    PrintParameters(instance);
    return 0;
  }
  if (args.Has("state-in") && !RestoreFromFile(instance, args.Get("state-in"), error)) return Fail(error);
  planning.reset();
  std::vector<CSetting> settings;
  if (!ParseSettings(args, instance, settings, error)) return Usage("--param: " + error);
  for (const CSetting& setting : settings)
    if (!ApplySetting(instance, setting, error)) return Fail(error);
  if (command == "params") {
    // The values listed are those the editor left.
    bool drawn = false;
    bool failureSaid = false;
    if (args.Has("editor") && !ShowEditor(args, module, instance, outputFiles, drawn, failureSaid))
      return HostCommon::kExitFailure;
    PrintParameters(instance);
    return 0;
  }
  std::vector<char> bytes;
  if (!instance.SaveState(bytes, error) ||
      !outputFiles.Write(args.Get("output"), bytes.data(), bytes.size(), error) || !outputFiles.Commit(error))
    return Fail(error);
  for (const std::string& note : outputFiles.GetNotes())
    std::fprintf(stderr, "aax-host: note: %s\n", note.c_str());
  if (!quiet)
    std::fprintf(stderr, "aax-host: wrote %zu bytes of state to %s\n", bytes.size(),
                 args.Get("output").c_str());
  return 0;
}

int main(int argc, char** argv) {
  return HostCommon::FinishStandardOutput("aax-host", Run(argc, argv));
}
