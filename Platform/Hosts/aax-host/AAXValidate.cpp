/*
 * Runs a loaded plug-in module through a series of checks and counts those that fail. Validate
 * reads the module's description, opens an instance on each component, then picks one component
 * for the parameter and state checks and for three renders of one second. Render drives a fresh
 * instance block by block and hands back its audio, which AllFinite then examines. Results go
 * through one CReport, whose failure count becomes the return value. Instances live in inner
 * scopes because the unload check at the end needs them destroyed first.
 */
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/Hosts/aax-host/AAXValidate.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace AAXHost {

namespace {

// Prints and counts check results. A failed check doesn't stop the run, so a caller must itself
// guard later steps that depend on it.
class CReport {
 public:
  CReport(FILE* out, bool quiet) : out_(out), quiet_(quiet) {}
  void Check(bool ok, const std::string& what) {
    if (!ok) ++failures_;
    // Quiet mode drops the "ok" lines, while failures are still printed.
    if (!ok || !quiet_) std::fprintf(out_, "%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  }
  int Failures() const { return failures_; }

 private:
  FILE* out_;
  bool quiet_;
  int failures_ = 0;
};

// Renders `frames` samples of a fixed test signal through a new instance,
// blocks sized by `next`; false when the instance cannot be made.
template <class NextBlock>
bool Render(const AAX_SEffectRecord& effect, int component, double sampleRate, std::int64_t frames,
            NextBlock next, std::vector<std::vector<float>>& output, std::string& error) {
  CAAXInstance instance(effect, component, sampleRate);
  // On this early return `output` is left as the caller passed it, so the result must be tested
  // before the audio is looked at.
  if (!instance.Create(error)) return false;
  const int inputs = instance.GetInputChannels();
  const int outputs = instance.GetOutputChannels() + instance.GetAuxOutputChannels();
  std::vector<std::vector<float>> in(static_cast<size_t>(inputs),
                                     std::vector<float>(static_cast<size_t>(frames)));
  // Each channel gets a sine at its own multiple of the base frequency, with a stretch of silence
  // after the first third. For 48000 frames, samples 16001 to 23999 are zero, so the effect also
  // meets a signal that stops and starts again.
  for (int c = 0; c < inputs; ++c)
    for (std::int64_t i = 0; i < frames; ++i)
      in[c][static_cast<size_t>(i)] = i > frames / 3 && i < frames / 2
                                          ? 0.0f
                                          : 0.5f * static_cast<float>(std::sin(0.01 * (i + 1) * (c + 1)));
  output.assign(static_cast<size_t>(outputs), std::vector<float>(static_cast<size_t>(frames), 0.0f));
  CHostTransportState transport;
  std::vector<float*> inPointers(static_cast<size_t>(inputs));
  std::vector<float*> outPointers(static_cast<size_t>(outputs));
  // `next` must return at least 1, or the loop would not advance. The last block is cut to what
  // remains: 48000 frames in blocks of 512 make 93 full blocks and one of 384.
  for (std::int64_t at = 0; at < frames;) {
    const int count = static_cast<int>(std::min<std::int64_t>(next(), frames - at));
    for (int c = 0; c < inputs; ++c) inPointers[static_cast<size_t>(c)] = in[c].data() + at;
    // The instance writes straight into the full-length output at the block's offset, so no copy
    // is needed afterwards.
    for (int c = 0; c < outputs; ++c) outPointers[static_cast<size_t>(c)] = output[c].data() + at;
    transport.samplePosition = at;
    // The beat follows from the sample position: at sample 24000, 48000 Hz and a tempo of 120, it
    // is 0.5 * 120 / 60 = 1.
    transport.beat = static_cast<double>(at) / sampleRate * transport.tempo / 60.0;
    instance.Process(inPointers.data(), outPointers.data(), count, {}, transport, at);
    at += count;
  }
  // The status is read after the last block, so a script reported as failed by then fails the
  // render even though audio was produced.
  const HostCommon::CScriptStatus status = HostCommon::ParseStatusReport(instance.GetStatusReport());
  if (status.Failed()) {
    error = "the script did not run: " + status.message;
    return false;
  }
  return true;
}

// True for an empty list too, which is why callers test Render's result first.
bool AllFinite(const std::vector<std::vector<float>>& channels) {
  for (const auto& channel : channels)
    for (float sample : channel)
      if (!std::isfinite(sample)) return false;
  return true;
}

}  // namespace

int Validate(CAAXModule& module, double sampleRate, FILE* out, bool quiet) {
  CReport report(out, quiet);
  const AAX_SCollectionRecord& record = module.Description();
  report.Check(!record.effects.empty(), "the module describes an effect");
  // The code below takes effects[0], so an empty list ends the run here.
  if (record.effects.empty()) return report.Failures();
  const AAX_SEffectRecord& effect = record.effects[0];
  report.Check(!effect.effectID.empty(), "the effect has an id (" + effect.effectID + ")");
  report.Check(!effect.names.empty() && !effect.names[0].empty(), "the effect has a name");
  bool namesFit = true;
  const size_t limits[] = {31, 16, 12, 8, 4};
  // Names are matched to limits by position. An effect with fewer than five names is checked on
  // those it has, and names past the fifth are not measured.
  for (size_t i = 0; i < effect.names.size() && i < 5; ++i)
    namesFit = namesFit && effect.names[i].size() <= limits[i];
  report.Check(namesFit, "each name fits its length (31, 16, 12, 8, 4)");
  report.Check(effect.createParameters != nullptr && effect.createGUI != nullptr,
               "both creation procedures are registered");
  report.Check(!effect.components.empty(), "the effect has components");
  for (size_t c = 0; c < effect.components.size(); ++c) {
    const AAX_SComponentRecord& component = effect.components[c];
    bool fields = component.process != nullptr;
    for (AAX_CFieldIndex field = 0; field <= 6; ++field)
      fields = fields && component.FindField(field) != nullptr;
    report.Check(fields, "component " + std::to_string(c) + " has its process procedure and fields 0 to 6");
    // This instance is destroyed at the end of each pass, so two components are never open
    // together here.
    CAAXInstance instance(effect, static_cast<int>(c), sampleRate);
    std::string error;
    report.Check(instance.Create(error), "an instance opens on component " + std::to_string(c) +
                                             (error.empty() ? "" : " (" + error + ")"));
  }
  if (effect.components.empty()) return report.Failures();

  // Prefers a stereo component. FindComponent gives -1 when there is none, which becomes component
  // 0; that one exists because an empty list has already returned.
  const int component = std::max(FindComponent(effect, 2, 2), 0);
  {
    CAAXInstance instance(effect, component, sampleRate);
    std::string error;
    if (instance.Create(error)) {
      const HostCommon::CScriptStatus status = HostCommon::ParseStatusReport(instance.GetStatusReport());
      HostCommon::ReportScriptFailure("aax-host", status);
      report.Check(!status.Failed(),
                   "the script loads" + (status.Failed() ? " (" + status.message + ")" : ""));
      const auto parameters = instance.ListParameters();
      std::set<std::string> ids;
      bool unique = true;
      bool ranges = true;
      bool texts = true;
      for (const auto& parameter : parameters) {
        // insert(...).second is false when the identifier is already in the set, which exposes a
        // duplicate.
        unique = unique && !parameter.id.empty() && ids.insert(parameter.id).second;
        ranges = ranges && parameter.normalized >= 0.0 && parameter.normalized <= 1.0 &&
                 parameter.defaultNormalized >= 0.0 && parameter.defaultNormalized <= 1.0;
        // Starts outside 0 to 1, so a conversion that reports success without writing a value
        // misses the tolerance for any value in range.
        double back = -1.0;
        if (!parameter.text.empty() &&
            instance.Effect().GetParameterValueFromString(parameter.id.c_str(), &back,
                                                          AAX_CString(parameter.text.c_str())) == AAX_SUCCESS)
          texts = texts && std::fabs(back - parameter.normalized) < 0.05;
      }
      report.Check(!parameters.empty() && parameters[0].id == "MasterBypassID",
                   "the master bypass is published as MasterBypassID");
      report.Check(unique, "parameter identifiers are unique and not empty");
      report.Check(ranges, "normalized values and defaults lie in 0 to 1");
      report.Check(texts, "value texts read back as their values");

      std::vector<char> saved;
      report.Check(instance.SaveState(saved, error),
                   "the state chunk is written" + (error.empty() ? "" : " (" + error + ")"));
      // A chunk too short to hold a header and some text skips the checks that look inside it.
      if (saved.size() >= kAAX_ChunkHeaderSize + 3) {
        const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(saved.data());
        const size_t text = std::strlen(chunk->fData);
        // The size field and the byte count must both agree with the text: 100 characters need 159
        // in each.
        report.Check(static_cast<size_t>(chunk->fSize) == text + 59 && saved.size() == text + 59,
                     "the chunk's size is its text length + 59");
        report.Check(
            std::strncmp(reinterpret_cast<const char*>(chunk->fName), "Velmora Audio Plugin State", 32) == 0,
            "the chunk is named \"Velmora Audio Plugin State\"");
        report.Check(instance.CompareState(saved),
                     "the saved chunk compares equal to the unchanged instance");
        report.Check(instance.RestoreState(saved, error), "the saved chunk restores");
        std::vector<char> again;
        instance.SaveState(again, error);
        report.Check(again == saved, "a restored state saves the same chunk");

        // Four kinds of damage follow. Here the size field is corrected to the shorter length, so
        // a comparison of size and byte count cannot catch it and the content has to give it away.
        // The oversized and tiny chunks also carry matching sizes; the lying one keeps the
        // original size over fewer bytes. From 159 bytes: truncated is 149 claiming 149, oversized
        // 223 claiming 223, lying 149 claiming 159.
        std::vector<char> truncated(saved.begin(), saved.end() - 10);
        reinterpret_cast<AAX_SPlugInChunk*>(truncated.data())->fSize =
            static_cast<std::int32_t>(truncated.size());
        std::vector<char> oversized(saved);
        oversized.resize(saved.size() + 64, 0);
        reinterpret_cast<AAX_SPlugInChunk*>(oversized.data())->fSize =
            static_cast<std::int32_t>(oversized.size());
        std::vector<char> tiny(saved.begin(), saved.begin() + 58);
        reinterpret_cast<AAX_SPlugInChunk*>(tiny.data())->fSize = 58;
        std::vector<char> lying(saved.begin(), saved.end() - 10);
        bool refused = true;
        for (const std::vector<char>* bad : {&truncated, &oversized, &tiny, &lying})
          refused = !instance.RestoreState(*bad, error) && refused;
        std::vector<char> after;
        instance.SaveState(after, error);
        // Saving again shows whether a refused restore altered part of the state before giving up.
        report.Check(refused && after == saved,
                     "truncated, oversized and short chunks are refused with nothing changed");
      }
    } else {
      report.Check(false, "an instance opens for the parameter and state checks (" + error + ")");
    }
  }

  // One second of audio at the given rate.
  const std::int64_t frames = static_cast<std::int64_t>(sampleRate);
  std::vector<std::vector<float>> fixed;
  std::vector<std::vector<float>> varying;
  std::vector<std::vector<float>> large;
  std::string error;
  const bool fixedOk = Render(
      effect, component, sampleRate, frames, [] { return 512; }, fixed, error);
  report.Check(fixedOk && AllFinite(fixed),
               "blocks of 512 samples render finite audio" + (error.empty() ? "" : " (" + error + ")"));
  // A fixed seed makes the block sizes the same on every run, so a failure can be repeated. The
  // lambda holds the seed by reference, and each call moves it on.
  std::uint32_t seed = 12345;
  const bool varyingOk = Render(
      effect, component, sampleRate, frames,
      [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are shifted out before the
        // remainder is taken. The first call yields a block of 2333 samples.
        return 1 + static_cast<int>((seed >> 8) % 4096);
      },
      varying, error);
  report.Check(varyingOk && AllFinite(varying),
               "blocks of 1 to 4096 samples render finite audio" + (error.empty() ? "" : " (" + error + ")"));
  const bool largeOk = Render(
      effect, component, sampleRate, frames, [] { return 3000; }, large, error);
  report.Check(largeOk && AllFinite(large), "blocks of 3000 samples (longer than 1024) render finite audio" +
                                                (error.empty() ? "" : " (" + error + ")"));
  // Must stay after the last Render: a live instance would make the module answer that it cannot
  // unload.
  report.Check(module.CanUnloadNow(), "the module can unload once its instances are gone");
  return report.Failures();
}

}  // namespace AAXHost
