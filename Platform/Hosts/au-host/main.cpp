// au-host: the stand-in Audio Unit host. Opens a component bundle through its
// factory entry point and renders audio files through it, lists and sets its
// parameters, saves and restores its state, lists and loads its factory
// presets, and validates it. Exits non-zero on any failure (the codes are in
// HostCommon/ScriptStatus.h and at the end of --help), with a code of its own
// when the unit's script did not run.

#include <Platform/HelperProcess.h>
#include <Platform/Hosts/Common/Args.h>
#include <Platform/Hosts/Common/AudioStream.h>
#include <Platform/Hosts/Common/EditorWindow.h>
#include <Platform/Hosts/Common/FileWrite.h>
#include <Platform/Hosts/Common/MidiEvents.h>
#include <Platform/Hosts/Common/ParamAssign.h>
#include <Platform/Hosts/Common/PluginUserFolders.h>
#include <Platform/Hosts/Common/Progress.h>
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/Hosts/Common/TransportScript.h>
#include <Platform/Hosts/au-host/AUEditor.h>
#include <Platform/Hosts/au-host/AUHost.h>
#include <Platform/Hosts/au-host/AUValidate.h>
#include <Platform/LinuxSpecifics.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

using namespace AUHost;
using HostCommon::CArgParser;

namespace {

// Prints the message and returns the exit code, so a step that fails can end the run with a single
// return Fail(...). It is for what goes wrong with files or the unit; a mistake in the command
// line goes through Usage, which gives a different code.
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
  // Builds the list that the refusal of an input with too many channels prints, so the user sees
  // which counts would have been accepted. Pairs {1, 1} and {-1, 2} give "1 in/1 out, any in/2
  // out".
  std::string text;
  for (const AUChannelInfo& pair : pairs) {
    if (!text.empty()) text += ", ";
    const auto count = [](SInt16 n) { return n < 0 ? std::string("any") : std::to_string(n); };
    text += count(pair.inChannels) + " in/" + count(pair.outChannels) + " out";
  }
  return text;
}

// Each parameter's value as -p takes it (its text, in its own units) and its position as -n
// takes it; a parameter of steps lists them, by number and text, either of which -p takes.
std::vector<double> ParseRates(const std::string& text, std::string& error) {
  // All or nothing: one bad entry drops the rates already read and returns an empty list, which
  // the caller takes as the sign of failure. "44100,500" therefore returns nothing, with an error
  // about 500.
  std::vector<double> rates;
  std::stringstream stream(text);
  std::string part;
  // getline yields no last empty part after a trailing comma, so "44100,48000," still reads as two
  // rates.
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

// The unit's outputs (meters) take no value: a parameter it does not let the
// host write, or one of this system's output parameters ("OUT:" names).
bool IsOutputParameter(const CParameter& parameter) {
  // rfind with position 0 can match only at the start of the name, so this is a prefix test:
  // "OUT:Level" is an output, "Level OUT:" is not. The writable flag is tested first, and either
  // sign is enough.
  return !(parameter.info.flags & kAudioUnitParameterFlag_IsWritable) || parameter.name.rfind("OUT:", 0) == 0;
}

// Turns a number into a text that reads back as the same double: 500 becomes "500", 0.1 becomes
// "0.10000000000000001". The longest result of this format is far below 64 characters, so nothing
// is cut off.
std::string NumberText(double value) {
  char text[64];
  // The unit reads texts in the C locale; "%.17g" keeps every digit.
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

// The leading number of a value text ("1200 Hz" reads 1200).
bool LeadingNumber(const std::string& text, double& value) {
  // The scan stops at the first character that cannot belong to a number, and only the part before
  // it is parsed: "-6.5 dB" gives "-6.5". Exponents count, so "1e3 Hz" gives 1000. A text that
  // starts with a letter such as O leaves an empty part to parse.
  size_t end = 0;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                               text[end] == '+' || text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
    ++end;
  return HostCommon::ParseDouble(text.substr(0, end), value);
}

// The unit's value for a setting in the parameter's own units (what its value
// texts show), through the unit's text conversion; a unit without one takes
// the number as its value. False with `error` when the unit refuses the text.
bool ValueFromText(CInstance& instance, const CParameter& parameter, const std::string& text,
                   AudioUnitParameterValue& value, std::string& error) {
  // The property works in both directions on this one struct: the text goes in through inString
  // and the converted value comes back in outValue. That is why a call that sets something up for
  // conversion is a get and not a set.
  AudioUnitParameterValueFromString request{parameter.id, nullptr, 0.0f};
  request.inString = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  UInt32 size = sizeof request;
  const OSStatus status = AudioUnitGetProperty(instance.Unit(), kAudioUnitProperty_ParameterValueFromString,
                                               kAudioUnitScope_Global, parameter.id, &request, &size);
  // The string comes from a Create function, so this code owns it. It is released before the
  // status is looked at, which covers the refused and the accepted text alike.
  CFRelease(request.inString);
  if (status != noErr) {
    error = "parameter '" + parameter.name + "' does not take the value '" + text + "'";
    return false;
  }
  value = request.outValue;
  return true;
}

// Picks how a plain number becomes the unit's value. Without value texts the number is the value:
// 0.25 stays 0.25. With them the number is written out and converted by the unit, so that 500 on a
// parameter shown in Hz but held as 0 to 1 becomes the matching position and not a value of 500.
bool ValueFromUnits(CInstance& instance, const CParameter& parameter, double number,
                    AudioUnitParameterValue& value, std::string& error) {
  if (!(parameter.info.flags & kAudioUnitParameterFlag_ValuesHaveStrings)) {
    value = static_cast<AudioUnitParameterValue>(number);
    return true;
  }
  return ValueFromText(instance, parameter, NumberText(number), value, error);
}

// Prints the values as they stand at the time of the call. Run calls it after the state, the
// preset, the settings for sample 0 and the editor, so the list shows what all of them left
// behind.
void ListParameters(CInstance& instance, FILE* out) {
  for (const CParameter& parameter : instance.GetParameters()) {
    const AudioUnitParameterInfo& info = parameter.info;
    const AudioUnitParameterValue value = instance.GetParameter(parameter.id);
    const double span = info.maxValue - info.minValue;
    // The position is the distance from the minimum over the width of the range: 5020 in a range
    // of 20 to 20020 gives 5000 / 20000 = 0.25. A range of no width would divide by zero, so it
    // reports 0.
    const double position = span != 0 ? (value - info.minValue) / span : 0.0;
    const AudioUnitParameterValue defaultValue = info.defaultValue;
    std::string range, lowText, highText;
    // For a parameter of steps lowText and highText stay empty. The search for an exact number
    // below uses them, and it is limited to parameters without steps for that reason.
    if (!parameter.steps.empty()) {
      range = "steps " + HostCommon::DescribeSteps(parameter.steps);
    } else {
      const AudioUnitParameterValue low = info.minValue, high = info.maxValue;
      lowText = instance.GetValueText(parameter.id, &low);
      highText = instance.GetValueText(parameter.id, &high);
      range = "range " + lowText + ".." + highText;
    }
    // A value text rounded by its format is followed by the number that -p reads as this value.
    std::string shown = instance.GetValueText(parameter.id, &value);
    if (parameter.steps.empty() && (info.flags & kAudioUnitParameterFlag_ValuesHaveStrings)) {
      // The callback reads each candidate text through ValueFromText, the same conversion that -p
      // uses, so a number printed as exact is judged by what the unit will make of it. A text the
      // unit refuses only counts as not read; its message is dropped.
      const std::string exact = HostCommon::ExactValueNumber(
          shown, lowText, highText, value, [&](const std::string& text, double& read) {
            AudioUnitParameterValue unitValue = 0;
            std::string ignored;
            if (!ValueFromText(instance, parameter, text, unitValue, ignored)) return false;
            read = unitValue;
            return true;
          });
      if (!exact.empty()) shown += " (exactly " + exact + ")";
    }
    // The read-only mark follows the writable flag alone, while IsOutputParameter also goes by the
    // "OUT:" prefix when it refuses a setting.
    std::fprintf(out, "%4u  %-24s value %s  position %.6g  %s  default %s%s\n", parameter.id,
                 parameter.name.c_str(), shown.c_str(), position, range.c_str(),
                 instance.GetValueText(parameter.id, &defaultValue).c_str(),
                 info.flags & kAudioUnitParameterFlag_IsWritable ? "" : "  read-only");
  }
}

}  // namespace

// Carries out one whole command line. Each step works on what the steps before it left: checks,
// loading, channel setup, state, preset, settings, editor, lists, render, saved state. Outputs are
// gathered in outputFiles and put in place by FinishRun near the end, so a return before that call
// leaves the earlier files alone. A new step that writes a file has to go through outputFiles and
// come before FinishRun.
static int Run(int argc, char** argv) {
  CArgParser args(
      "au-host", "BUNDLE [options]",
      "Opens an Audio Unit component bundle (NAME.component) through its entry point, as an Audio Unit\n"
      "host does, and renders an audio file through it (written in the format the output's name\n"
      "says: .wav 32-bit float WAV, .flac, .ogg, .aif/.aiff, .caf, .w64), lists its\n"
      "parameters, saves or restores its state, lists or loads factory presets, or validates it.\n"
      "-p values are in the parameter's own units, as --list-params shows its value (Cutoff=500 or\n"
      "Cutoff=500Hz is 500 Hz, Gain=-6dB); with -n (--normalized) they are positions 0 to 1 in the\n"
      "parameter's range. A value outside the range is clamped to it, with a warning. A parameter of\n"
      "steps (--list-params shows them: 'steps 0 Low-pass, 1 Band-pass, ...') takes a step's text or\n"
      "its number (Mode=High-pass or Mode=2); a number between steps is rounded to the nearest, with a\n"
      "warning. Output parameters (meters) and positions at or past the render's end are refused.\n"
      "Every output (--output, --midi-out, --snapshot, --save-state) is checked before anything\n"
      "runs: an empty name, a missing folder, a folder in its place, two outputs naming one file\n"
      "or an output naming one of the run's inputs are refused (exit 2). Outputs are written\n"
      "beside their place (a link's target) and renamed over it together when the run succeeds;\n"
      "a failed or interrupted run (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT: exit 130, 143, 129, 131)\n"
      "leaves every earlier file as it was. '-' is standard output; it, a pipe or a device is\n"
      "written in place (audio as a WAV that needs no seeking).\n"
      "Aliases: --in for --input, --out for --output, --set for --param, --blocks for --block.",
      HostCommon::DescribeExitCodes());
  args.AddOption("input", 'i', "FILE",
                 "audio file to render (any format libsndfile reads); 'test:SECONDS' for a generated sweep");
  args.AddOption("output", 'o', "FILE.wav",
                 "where the rendered audio goes (.wav, .w64, .aif, .aiff, .caf: 32-bit float; .flac: 24-bit; "
                 ".ogg, .oga: Vorbis)");
  args.AddOption("rate", 'r', "HZ",
                 "sample rate of the render, 8000 to 768000 (default: the input file's); the input is "
                 "converted");
  args.AddOption("block", 'b', "SCHEDULE",
                 "block sizes: 512, a list 32,100,4096 or random:MIN:MAX[:SEED] (default 512)");
  args.AddOption("param", 'p', "NAME=VALUE[@SAMPLE]",
                 "set a parameter by name or id to a value in its own units (its unit may follow the "
                 "number), optionally at a sample position",
                 true);
  args.AddFlag("normalized", 'n', "--param values are normalized positions 0 to 1 in the parameter's range");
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
  args.AddFlag("list-params", 'l',
               "list the parameters: each value as -p takes it, its position as -n takes it, and its range "
               "or steps");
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
  // Help is answered before the bundle argument is required, so --help works by itself.
  if (args.WantsHelp()) {
    args.PrintHelp(stdout);
    return 0;
  }
  if (args.GetPositionals().size() != 1) return Usage("give exactly one component bundle (see --help)");
  HostCommon::InstallInterruptCleanup("au-host");
  const bool allowScriptErrors = args.Has("allow-script-errors");
  const bool quiet = args.Has("quiet");
  // Applied while no unit exists yet, so the budget is in force before the unit's script can run.
  if (args.Has(HostCommon::kScriptTimeBudgetOption) &&
      !HostCommon::ApplyScriptTimeBudget(args.Get(HostCommon::kScriptTimeBudgetOption), error))
    return Usage(error);

  // Everything the command line asks for is checked before the unit loads:
  // the outputs, above all, so that no run works for nothing or writes a
  // file it should not.
  const std::string inputSpec = args.Get("input");
  const bool testSignal = inputSpec.rfind("test:", 0) == 0;
  const bool rendering = args.Has("input");
  // Rendering needs both ends: an input without an output, or the reverse, is refused. --midi-out
  // depends on an input too, because the events it writes are those collected from the instance
  // after a render. Lists, snapshots and saved states need no input.
  if (rendering && !args.Has("output")) return Usage("--output FILE.wav is needed to render");
  if (!rendering && args.Has("output")) return Usage("--output needs --input");
  if (!rendering && args.Has("midi-out")) return Usage("--midi-out needs --input");
  if (rendering && inputSpec.empty()) return Usage("--input: an empty file name");
  double testSeconds = 0;
  // Writing the test as !(testSeconds > 0) also refuses NaN, for which every comparison is false;
  // testSeconds <= 0 would let it through. The text after the five characters of "test:" is the
  // length, so "test:2.5" asks for 2.5 seconds.
  if (testSignal && (!HostCommon::ParseDouble(inputSpec.substr(5), testSeconds) || !(testSeconds > 0) ||
                     testSeconds > 3600))
    return Usage("--input test:SECONDS needs a length of more than 0 and at most 3600 seconds");
  // The run's files go in their places together at its end, once it has succeeded.
  HostCommon::COutputFiles outputFiles;
  // Every input has to be registered before the loop below plans the outputs, since planning is
  // where an output that names an input is refused. A generated signal has no file to protect, so
  // it is left out.
  if (!testSignal) outputFiles.AddInput("--input", inputSpec);
  outputFiles.AddInput("--load-state", args.Get("load-state"));
  // The state read once the unit runs is the file named now, whatever folder it moves to.
  HostCommon::PinInputPath(args.Get("load-state"));
  // The bundle is read whole: its executable, property list, scripts, skins and presets.
  outputFiles.AddInputFolder("the bundle", args.GetPositionals()[0]);
  // And so are the user's files the plug-in reads as it runs: skins, presets, preferences.
  for (const HostCommon::CPluginUserFolder& folder : HostCommon::GetPluginUserFolders(
           LinuxSpecifics::GetBundleExecutablePath(args.GetPositionals()[0].c_str())))
    outputFiles.AddInputFolder(folder.what, folder.path);
  outputFiles.AddInput("--midi", args.Get("midi"));
  outputFiles.AddInput("--midi-events", args.Get("midi-events"));
  // So are the files the run reads: the unit's code may change the working folder.
  const std::string inputOpened = testSignal ? inputSpec : HostCommon::PinInputPath(inputSpec);
  // The MIDI file is opened only after the unit has loaded, because its reading needs the final
  // rate. The pinned path is kept for that moment, and the name as typed is passed along beside
  // it.
  const std::string midiOpened = HostCommon::PinInputPath(args.Get("midi"));
  const std::string midiEventsOpened = HostCommon::PinInputPath(args.Get("midi-events"));
  // The options are planned one after another into the same set, which is how two outputs naming
  // one file are noticed. A new output option has to be added to this list to get the same checks.
  for (const char* option : {"output", "midi-out", "snapshot", "save-state"})
    if (args.Has(option) && !outputFiles.Plan(std::string("--") + option, args.Get(option), error))
      return Usage(error);
  if (args.Has("snapshot") && !HostCommon::CheckSnapshotName(args.Get("snapshot"), error))
    return Usage(error);
  if (args.Has("snapshot") && args.Has("editor")) return Usage(HostCommon::kEditorWithSnapshotRefusal);
  // Called for its refusal: an output name with an unsupported ending ends the run here and not
  // after the unit has loaded. The sink is given the name again when it opens.
  int format = 0;
  if (args.Has("output") && !HostCommon::AudioFileFormatFor(args.Get("output"), format, error))
    return Usage(error);

  CRenderOptions options;
  if (args.Has("block") &&
      !HostCommon::CBlockSchedule::Parse(args.Get("block"), options.schedule, error, 65536))
    return Usage(error);
  if (args.Has("midi-events")) {
    std::vector<HostCommon::CHostMidiEvent> events;
    if (!HostCommon::ReadMidiEventList(args.Get("midi-events"), events, error, midiEventsOpened))
      // A list on the command line is a usage error; a file of them one that does not read.
      return std::ifstream(midiEventsOpened) ? Fail(error) : Usage("--midi-events: " + error);
    // These events are already placed by sample, so they can be read before the rate is known.
    // Events from a MIDI file are appended behind them later, and one sort then merges the two.
    options.midi.insert(options.midi.end(), events.begin(), events.end());
  }
  if (args.Has("transport")) {
    if (!HostCommon::CTransportScript::Parse(args.Get("transport"), options.transport, error))
      return Usage("--transport: " + error);
    options.hasTransport = true;
  }
  double tail = 0;
  if (!args.GetDouble("tail", tail, error)) return Usage(error);
  if (tail < 0 || tail > 3600) return Usage("--tail must be from 0 to 3600 seconds");
  int presetNumber = -1;
  if (args.Has("preset") && !HostCommon::ParseInt(args.Get("preset"), presetNumber))
    return Usage("--preset needs a preset number");
  // Only the form of each setting is checked here; names, steps and ranges need the open unit and
  // are resolved later. The entries keep the order of the --param options, because the later loop
  // pairs assignments[i] with the i-th option text for its messages.
  std::vector<HostCommon::CParamAssignment> assignments;
  for (const std::string& text : args.GetAll("param")) {
    HostCommon::CParamAssignment assignment;
    if (!HostCommon::ParseParamAssignment(text, assignment, error)) return Usage(error);
    assignments.push_back(assignment);
  }
  // Zero stands for "not given" until the input is known.
  double rate = 0;
  if (!args.GetDouble("rate", rate, error)) return Usage(error);
  // The test asks whether the option was given and not whether the rate is above zero, so that a
  // typed --rate 0 is refused and not taken for the default.
  if (args.Has("rate") && (rate < HostCommon::kMinSampleRate || rate > HostCommon::kMaxSampleRate))
    return Usage("--rate must be from 8000 to 768000 Hz");

  // Snapshots are drawn off-screen, display or not.
  if (args.Has("snapshot")) HostCommon::UseOffscreenDrawing();

  // The run's planning (the unit's module, the state's and the preset's
  // hosted plug-ins) is one restore: the checks of the modules it loads
  // share one allowance of time.
  std::optional<LinuxSpecifics::CModuleTrialRestore> planning(std::in_place);
  CBundleInfo bundle;
  AudioComponent component = nullptr;
  // The bundle's description has to be read before the component can be loaded from it. Both calls
  // fill the same error text, and the second is skipped when the first fails.
  if (!ReadBundle(args.GetPositionals()[0], bundle, error) || !LoadComponent(bundle, component, error))
    return Fail(error);
  if (!quiet)
    std::fprintf(stderr, "au-host: %s (%s %s %s, version 0x%08x)\n", bundle.name.c_str(),
                 FourCC(bundle.description.componentType).c_str(),
                 FourCC(bundle.description.componentSubType).c_str(),
                 FourCC(bundle.description.componentManufacturer).c_str(), bundle.version);

  // Validation takes the place of all later steps: it returns from this block, so no audio is
  // rendered and no state is saved even when the command line asks for them. It comes before this
  // run opens an instance of its own, as the validator works on fresh ones made from the
  // component.
  if (args.Has("validate")) {
    CValidateOptions validateOptions;
    validateOptions.verbose = args.Has("verbose");
    // The assignment replaces the default rates, and the emptiness of the result is what tells a
    // failed parse.
    if (args.Has("validate-rates") &&
        (validateOptions.sampleRates = ParseRates(args.Get("validate-rates"), error)).empty())
      return Usage(error);
    if (args.Has("validate-blocks")) {
      // The default sizes are removed first; without this the sizes given would be added to them.
      validateOptions.blockSizes.clear();
      std::stringstream stream(args.Get("validate-blocks"));
      std::string part;
      while (std::getline(stream, part, ',')) {
        int size = 0;
        if (!HostCommon::ParseInt(part, size) || size < 1 || size > 65536)
          return Usage("block size '" + part + "' is not a whole number from 1 to 65536");
        validateOptions.blockSizes.push_back(size);
      }
    }
    const CValidateReport report = Validate(component, validateOptions, quiet ? nullptr : stderr);
    // The verdict and the list of failures go to standard output, while the progress passed to
    // Validate goes to standard error, so a script can read the result by itself. With --quiet
    // only the progress is silenced.
    std::fprintf(stdout, "validation %s: %d checks, %zu failed\n", report.Passed() ? "passed" : "FAILED",
                 report.checks, report.failures.size());
    for (const std::string& failure : report.failures) std::fprintf(stdout, "  %s\n", failure.c_str());
    return report.Passed() ? HostCommon::kExitSuccess : HostCommon::kExitFailure;
  }

  // The input decides the rate and channel count unless told otherwise. It
  // is streamed: read, converted and rendered block by block.
  HostCommon::CAudioFileSource file;
  // The stages form a chain: each is built on a reference to the one before, and input points to
  // the last. A file of 6 channels at 44100 Hz, rendered at 48000 Hz with --mix-down into a stereo
  // unit, passes through file, converter and mixer. These owners are declared outside the branches
  // because the render pulls from the whole chain much later.
  std::unique_ptr<HostCommon::CTestSignalSource> signal;
  std::unique_ptr<HostCommon::CResampleSource> converter;
  std::unique_ptr<HostCommon::CMixDownSource> mixer;
  HostCommon::IAudioSource* input = nullptr;
  if (testSignal) {
    // The sweep is made at the render's own rate, so it never needs the converter below.
    signal = std::make_unique<HostCommon::CTestSignalSource>(rate > 0 ? rate : 48000.0, 2, testSeconds);
    input = signal.get();
  } else if (rendering) {
    if (!file.Open(inputSpec, inputOpened, error)) return Fail(error);
    // The file's rate matters only when it becomes the render's rate. With --rate the file is
    // converted, so a rate outside the limits is not refused here.
    if (!args.Has("rate") && (file.GetSampleRate() < HostCommon::kMinSampleRate ||
                              file.GetSampleRate() > HostCommon::kMaxSampleRate))
      return Fail(inputSpec + ": a sample rate of " +
                  std::to_string(static_cast<long>(file.GetSampleRate())) +
                  " Hz is outside 8000 to 768000 Hz");
    input = &file;
  }
  // The order of choice is --rate, then the input's rate, then 48000 Hz when nothing is rendered.
  // From here on the rate is final.
  if (rate <= 0) rate = input != nullptr ? input->GetSampleRate() : 48000.0;
  // An exact comparison is right here: without --rate the two numbers are the same double, and any
  // real difference calls for conversion.
  if (input != nullptr && input->GetSampleRate() != rate) {
    converter = std::make_unique<HostCommon::CResampleSource>(*input, rate);
    // A constructor returns no status, so the converter keeps its failure as a text that has to be
    // checked before the first read.
    if (!converter->GetError().empty()) return Fail(inputSpec + ": " + converter->GetError());
    input = converter.get();
  }
  // The samples of a MIDI file's events depend on the render's rate: an event half a second in
  // falls on sample 24000 at 48000 Hz. So this has to wait until the rate is final.
  if (args.Has("midi") && !HostCommon::ReadMidiFile(args.Get("midi"), rate, options.midi, error, midiOpened))
    return Fail(error);
  // The sort must be stable: events on the same sample keep their order, which decides, for
  // instance, whether a note-off comes before or after a note-on of the same key. Where both
  // sources meet on one sample, those from --midi-events come first, as they were added first.
  std::stable_sort(options.midi.begin(), options.midi.end(),
                   [](const auto& a, const auto& b) { return a.sample < b.sample; });
  options.extraFrames = static_cast<std::int64_t>(tail * rate);
  // The render's length, when the input knows it.
  const std::int64_t expected = input != nullptr ? input->GetExpectedFrames() : -1;
  // An input of 48000 frames and a tail of 0.5 s at 48000 Hz gives 48000 + 24000 = 72000. When the
  // input does not know its length this stays -1, which turns off the position check of the
  // settings and gives the progress display a total of 0.
  const std::int64_t renderFrames = expected >= 0 ? expected + options.extraFrames : -1;

  CInstance instance;
  if (!instance.Open(component, error)) return Fail(error);
  int inputs = 2, outputs = 2;
  const std::vector<AUChannelInfo> pairs = instance.GetChannelInfo();
  if (input != nullptr && !pairs.empty()) {
    // Finds the largest input count among the pairs. A negative count means any number and becomes
    // 65536, more than a 16-bit count can hold, so no later pair lowers it. Pairs of 1 and 2
    // inputs give 2, and a 6-channel file is then refused or mixed down. A unit that offers no
    // pairs skips this check.
    int most = 0;
    for (const AUChannelInfo& pair : pairs)
      most = pair.inChannels < 0 ? 1 << 16 : std::max<int>(most, pair.inChannels);
    if (input->GetChannelCount() > most) {
      if (!args.Has("mix-down"))
        return Fail(inputSpec + ": " + std::to_string(input->GetChannelCount()) +
                    " channels, more than the unit takes (it offers " + DescribeChannelPairs(pairs) +
                    "); --mix-down mixes them down");
      // The mixer is put at the end of the chain, so from here on input reports the reduced count,
      // and the choice of channels below works from that.
      mixer = std::make_unique<HostCommon::CMixDownSource>(*input, most);
      input = mixer.get();
    }
  }
  // Without an input a stereo layout is asked for, so that lists, the editor and saved states also
  // work on a configured unit.
  instance.ChooseChannels(input != nullptr ? input->GetChannelCount() : 2, inputs, outputs);
  // The unit is set up for the largest block of the schedule: "32,100,4096" needs 4096. A host
  // must not ask an Audio Unit for more frames in one call than it announced.
  if (!instance.Configure(rate, inputs, outputs, options.schedule.GetMaxBlockSize(), error))
    return Fail(error);

  // The order decides who wins: the state is restored first, the preset is loaded over it, and the
  // --param settings come last and change single values of the result.
  if (args.Has("load-state")) {
    std::string text;
    if (!HostCommon::ReadWholeFile(args.Get("load-state"), HostCommon::PinInputPath(args.Get("load-state")),
                                   text, error))
      return Fail(error);
    if (!instance.RestoreState(std::move(text), error)) return Fail(args.Get("load-state") + ": " + error);
  }
  if (args.Has("preset") && !instance.LoadFactoryPreset(presetNumber, error)) return Fail(error);
  // Ends the shared time allowance once the module, the state and the preset are loaded; the
  // settings, the editor and the render lie outside it.
  planning.reset();
  // The two lists run in parallel: FindParam returns an index into the descriptors, and the same
  // index picks the parameter below. Both have to be taken from the instance in the same
  // condition, here after the state and the preset.
  const std::vector<CParameter> parameters = instance.GetParameters();
  const std::vector<HostCommon::CParamDescriptor> descriptors = instance.GetParameterDescriptors();
  const bool normalized = args.Has("normalized");
  for (size_t i = 0; i < assignments.size(); ++i) {
    const HostCommon::CParamAssignment& assignment = assignments[i];
    const std::string& text = args.GetAll("param")[i];
    const int index = HostCommon::FindParam(descriptors, assignment.key, error);
    if (index < 0) return Usage(error);
    const CParameter& parameter = parameters[static_cast<size_t>(index)];
    const AudioUnitParameterID id = parameter.id;
    const AudioUnitParameterInfo& info = parameter.info;
    if (IsOutputParameter(parameter))
      return Usage("parameter setting '" + text + "': " + parameter.name +
                   " is an output of the unit (a meter), which takes no value");
    // Frames count from 0, so in a render of 48000 frames sample 47999 is the last that can be
    // used. Sample 0 is let through even for an empty render, because such a setting is made at
    // once and needs no frame.
    if (renderFrames >= 0 && assignment.sample > 0 && assignment.sample >= renderFrames)
      return Usage("parameter setting '" + text + "': sample " + std::to_string(assignment.sample) +
                   " is at or past the render's end (" + std::to_string(renderFrames) + " frames)");
    AudioUnitParameterValue value = 0;
    // With --normalized a parameter of steps is skipped here and treated like any other, as a
    // position in its range.
    if (!normalized && !parameter.steps.empty()) {
      // A parameter of steps takes one of its texts or a step number.
      int step = 0;
      std::string warning;
      if (!HostCommon::ResolveStep(assignment, text, parameter.steps, step, warning, error))
        return Usage(error);
      if (!warning.empty()) std::fprintf(stderr, "au-host: warning: %s\n", warning.c_str());
      // The step is first turned into a position and then spread over the range: a position of 0.5
      // in a range of 0 to 2 gives the value 1. The step number itself is not the value, as the
      // range need not start at 0 or grow by 1 per step.
      const double position = HostCommon::StepPosition(step, static_cast<int>(parameter.steps.size()));
      value =
          static_cast<AudioUnitParameterValue>(info.minValue + position * (info.maxValue - info.minValue));
    } else if (!HostCommon::RequireNumber(assignment, text, error)) {
      return Usage(error);
    } else if (!HostCommon::CheckAssignmentUnit(assignment, text, instance.GetValueText(id, nullptr),
                                                normalized, error)) {
      // A unit with a prefix ("6 kHz", "2.5k"): the unit reads the text as written, as its editor's
      // fields do; what it does not read is refused with the reason above.
      std::string ignored;
      // The unit is asked only when the number is not a position and the parameter has value
      // texts. Its own message goes into ignored, so that error still holds the reason from
      // CheckAssignmentUnit when the setting is refused.
      if (normalized || !(info.flags & kAudioUnitParameterFlag_ValuesHaveStrings) ||
          !ValueFromText(instance, parameter, assignment.text, value, ignored))
        return Usage(error);
      value = std::clamp(value, info.minValue, info.maxValue);
      // The unit limits what it reads to the range without a word: say it, as for a plain number.
      const AudioUnitParameterValue low = info.minValue, high = info.maxValue;
      const std::string warning = HostCommon::DescribeClampedText(
          text, assignment.text, instance.GetValueText(id, &low), instance.GetValueText(id, &high),
          instance.GetValueText(id, &value));
      if (!warning.empty()) std::fprintf(stderr, "au-host: warning: %s\n", warning.c_str());
    } else if (normalized) {
      // A position of 1.5 becomes 1 with a warning, and one inside the range passes in silence.
      // Below, 0.25 in a range of 20 to 20020 gives 20 + 0.25 * 20000 = 5020.
      const double position = std::clamp(assignment.value, 0.0, 1.0);
      if (position != assignment.value)
        std::fprintf(stderr, "au-host: warning: %s: %g is outside 0..1; it is clamped to %g\n", text.c_str(),
                     assignment.value, position);
      value =
          static_cast<AudioUnitParameterValue>(info.minValue + position * (info.maxValue - info.minValue));
    } else {
      if (!ValueFromUnits(instance, parameter, assignment.value, value, error)) return Usage(error);
      // There are two ways to be out of range. A plain number past the end differs from its
      // clamped value. A unit that converts texts may already have clamped, so at either end the
      // text shown is compared with the number asked: 30000 on a range ending at "20000 Hz" reads
      // back as 20000 and warns, while 20000 does not. The small tolerance absorbs rounding.
      const AudioUnitParameterValue clamped = std::clamp(value, info.minValue, info.maxValue);
      const std::string clampedText = instance.GetValueText(id, &clamped);
      double shown = 0.0;
      // The unit clamps a value beyond its range to the range's end: say so.
      const bool outside =
          value != clamped ||
          ((clamped == info.minValue || clamped == info.maxValue) && LeadingNumber(clampedText, shown) &&
           std::abs(shown - assignment.value) > 1e-6 * std::max(1.0, std::abs(assignment.value)));
      if (outside)
        std::fprintf(stderr,
                     "au-host: warning: %s: %g is outside the parameter's range; it is clamped to %s\n",
                     text.c_str(), assignment.value, clampedText.c_str());
      value = clamped;
    }
    // A setting for sample 0 is made now, so the editor, the lists and a saved state see it even
    // without a render. Later ones are queued with their sample, and Render applies them on the
    // way.
    if (assignment.sample == 0) {
      if (!instance.SetParameter(id, value, error)) return Fail(error);
    } else {
      options.changes.push_back({id, value, assignment.sample});
    }
  }

  // Remembers that a snapshot was drawn, so that its outcome can be told after FinishRun, when it
  // is known whether the file reached its place.
  bool drawn = false;
  // A script that did not load is said before the editor shows anything, since what the editor
  // shows follows from it; the end of the run does not say it again.
  bool failureSaid = false;
  if (args.Has("snapshot") || args.Has("editor")) {
    failureSaid = HostCommon::ReportScriptFailure("au-host", instance.GetScriptStatus());
    // The view factory hands its view over autoreleased.
    void* pool = objc_autoreleasePoolPush();
    // The view has to come back with a reference of its own, since the pool is emptied right after
    // this call. That reference is given up by the release further down.
    objc_object* view = AUHost::CreateEditorView(instance.Unit(), error);
    objc_autoreleasePoolPop(pool);
    if (view == nullptr) {
      for (const std::string& box : HostCommon::TakeShownMessageBoxes())
        std::fprintf(stderr, "au-host: the editor showed: %s\n", box.c_str());
      return Fail(error);
    }
    // A failed snapshot or window does not return at once: shown carries the result past the
    // clean-up, so the view is taken down and the message boxes are printed in both cases.
    bool shown = true;
    if (args.Has("snapshot"))
      shown = drawn = HostCommon::WriteEditorSnapshot(view, args.Get("snapshot"), outputFiles, error);
    if (shown && args.Has("editor")) shown = HostCommon::RunEditorWindow(view, bundle.name, error);
    // The view goes before the unit does.
    objc::Send<void>(view, sel_registerName("removeFromSuperview"));
    objc::Send<void>(view, sel_registerName("release"));
    // Read after the view is gone, so boxes raised while it was closing are printed too, and ahead
    // of the error if the run fails here.
    for (const std::string& box : HostCommon::TakeShownMessageBoxes())
      std::fprintf(stderr, "au-host: the editor showed: %s\n", box.c_str());
    if (!shown) return Fail(error);
  }

  bool scriptFailed = false;
  if (args.Has("list-params")) ListParameters(instance, stdout);
  if (args.Has("list-presets")) {
    const std::vector<std::string> presets = instance.GetFactoryPresets();
    if (presets.empty()) std::fprintf(stdout, "no factory presets\n");
    for (size_t i = 0; i < presets.size(); ++i) std::fprintf(stdout, "%4zu  %s\n", i, presets[i].c_str());
  }

  // Filled by the render but printed only after FinishRun, which decides how the sentence ends. An
  // empty text means that nothing was rendered.
  std::string renderSummary;
  if (input != nullptr) {
    HostCommon::CProgress progress("rendering", renderFrames >= 0 ? renderFrames : 0, quiet);
    // The callback refers to the progress object of this block, so it may be called only while the
    // block lasts. The second argument, the total, is not used because progress already has it.
    options.progress = [&](std::int64_t done, std::int64_t) { progress.Update(done); };
    HostCommon::CAudioFileSink output;
    // The sink takes the output count that was configured, which need not equal the input's. It
    // writes through outputFiles, so an earlier file of that name is still there if the render
    // fails.
    if (!output.Open(args.Get("output"), rate, outputs, outputFiles, error)) return Fail(error);
    // A script that failed to load before the render is reported after it,
    // together with what the render did.
    const bool failedBefore = instance.GetScriptStatus().Failed();
    if (!instance.Render(*input, options, output, error)) return Fail(error);
    progress.Finish();
    // Closing can fail as well, for instance when the last data does not fit on the disk, so it is
    // checked before the render counts as done.
    if (!output.CloseInto(outputFiles)) return Fail(output.GetError());
    if (args.Has("midi-out")) {
      // One line per event. A unit that sent nothing still gets its file, which is then empty.
      std::string text;
      for (const auto& event : instance.GetMIDIOutput()) text += HostCommon::FormatMidiEvent(event) + "\n";
      if (!outputFiles.Write(args.Get("midi-out"), text.data(), text.size(), error)) return Fail(error);
    }
    char line[256];
    std::snprintf(line, sizeof(line), "rendered %lld frames (%d in, %d out channels) at %g Hz, %s, ",
                  static_cast<long long>(output.GetFramesWritten()), inputs, outputs, rate,
                  options.schedule.Describe().c_str());
    // The line ends in a comma on purpose: the outcome of the output file is added to it at the
    // end of the run.
    renderSummary = line;
    std::fprintf(stdout, "latency %g s, tail %g s, %zu MIDI events out\n", instance.GetLatency(),
                 instance.GetTailTime(), instance.GetMIDIOutput().size());
    // Three cases count as a script failure: one that was already reported and still holds, one
    // that is new and reported now, and one that held before the render but is over. The order of
    // the tests keeps the first from being printed twice. The third leaves nothing in the status
    // to report, so it gets a message of its own.
    const HostCommon::CScriptStatus status = instance.GetScriptStatus();
    if ((failureSaid && status.Failed()) || HostCommon::ReportScriptFailure("au-host", status) ||
        failedBefore) {
      if (!status.Failed())
        std::fprintf(stderr, "au-host: error: the script was not running when the render began\n");
      scriptFailed = true;
    }
  } else if (failureSaid || HostCommon::ReportScriptFailure("au-host", instance.GetScriptStatus())) {
    // Without a render the state of the script after loading and the editor decides, and a failure
    // already reported before the editor is not printed again.
    scriptFailed = true;
  }

  // Saved after the render, so the state includes the changes made on the way and the values left
  // in the editor. If saving fails, the run ends before FinishRun, and the rendered audio does not
  // replace an earlier file either.
  if (args.Has("save-state")) {
    std::string text;
    if (!instance.SaveState(text, error) ||
        !outputFiles.Write(args.Get("save-state"), text.data(), text.size(), error))
      return Fail(error);
  }
  // Takes the collected files and the script's result together and returns the exit code;
  // --allow-script-errors is handed over here and has no say earlier. The messages below need this
  // result, so they have to follow it.
  const int result = HostCommon::FinishRun("au-host", outputFiles, scriptFailed, allowScriptErrors);
  // What the run did, once its files are in their places (or are not).
  if (!renderSummary.empty())
    std::fprintf(stdout, "%s%s\n", renderSummary.c_str(),
                 HostCommon::DescribeOutcome(outputFiles, args.Get("output"), result).c_str());
  if (drawn && !quiet)
    std::fprintf(stderr, "au-host: editor drawn %s\n",
                 HostCommon::DescribeOutcome(outputFiles, args.Get("snapshot"), result).c_str());
  // Both texts are temporaries, and their c_str pointers stay valid until the fprintf call is
  // over, so the expression must not be split into a stored pointer and a later print.
  if (args.Has("save-state") && !quiet)
    std::fprintf(stderr, "au-host: state %s\n",
                 result == HostCommon::kExitSuccess
                     ? ("saved to " + args.Get("save-state")).c_str()
                     : HostCommon::DescribeOutcome(outputFiles, args.Get("save-state"), result).c_str());
  return result;
}

// The exit code passes through FinishStandardOutput after Run has returned. By then the instance,
// the sources and the output set are destroyed and everything has been printed, so nothing may
// write to standard output after this call.
int main(int argc, char** argv) {
  return HostCommon::FinishStandardOutput("au-host", Run(argc, argv));
}
