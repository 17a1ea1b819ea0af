#pragma once
// IDSPScriptImpl: what the scripted filter asks of a script back-end (an
// AngelScript source compiled at load, CASImpl, or a native library, CNativeImpl).
//
// Life cycle: construction with the filter's FilterData; Initialize once;
// then queries and Do operations for as long as the script stays loaded;
// destruction runs the script's `shutdown` (only after a successful load)
// and releases the script. A reload builds a new back-end. After a failed
// Initialize the back-end stays installed: its queries keep answering (counts
// of whatever arrays exist, false otherwise) and no callback of the script is
// called again, so every Do operation returns true without running anything.
//
// Results: every Do operation returns true on success and when the script has
// no such callback; the filter ANDs the results, with Initialize's, into its
// script-enabled flag and stops calling the script's processing once it is
// false, until the next load. A query about a missing item returns false or 0
// and leaves its out-argument untouched.
//
// Threads: the filter builds, initialises and destroys a back-end on its
// script thread. When RequiresSingleThread answers true, every Do operation
// runs on that thread too (the filter waits for it); otherwise on the calling
// thread (the host's audio thread for blocks). Queries are called on
// whichever thread needs them and never block.
//
// Real-time safety: Initialize and destruction allocate and load. The Do
// operations allocate nothing for blocks of at most FilterData::blockCapacity
// samples, at most 2048 MIDI events each way and input strings of at most 512
// characters, unless the script itself allocates (an AngelScript script that
// creates objects does). A script call is bounded by the back-end's time
// budget where the back-end has one (CASImpl): a script that runs past it is
// aborted, the call returns false and one error line is logged.

#include <Plugins/Filters/FilterData.h>

namespace Omber::Core {
class IMessageLog;
}

namespace PluginsFilters::QuillonFilter {

class IDSPScriptImpl {
 public:
  // Loads the script at `path`, publishes the FilterData fields the script
  // sees and fills the declarations (parameters, strings, description, name,
  // author), whatever the outcome; reports problems to `log` (may be null).
  // False when the script cannot run.
  virtual bool Initialize(const char* path, Omber::Core::IMessageLog* log) = 0;
  virtual bool RequiresSingleThread() const = 0;

  virtual bool HasProcessBlockScript() const = 0;
  // Takes precedence over processBlock.
  virtual bool HasProcessSampleScript() const = 0;
  virtual bool HasComputeOutputDataScript() const = 0;
  // Both answer for `updateInputParametersForBlock`.
  virtual bool HasUpdateInputParamsScript() const = 0;
  virtual bool HasUpdateInputParamsBlockScript() const = 0;
  virtual bool HasResetScript() const = 0;
  virtual bool HasGetTailSizeScript() const = 0;
  virtual bool HasGetLatencyScript() const = 0;
  // The script defines `wantSilence`.
  virtual bool HasWantMIDIScript() const = 0;

  // Current lengths of the script's arrays; 0 without one.
  virtual int GetInputParamsCount() const = 0;
  virtual int GetInputStringsCount() const = 0;
  virtual int GetOutputParamsCount() const = 0;
  virtual int GetOutputStringsCount() const = 0;
  virtual bool HasOutputParams() const = 0;
  virtual bool GetOutputParamValue(int index, double& value) const = 0;
  virtual bool HasOutputStrings() const = 0;
  // The script's own text, valid until the script runs again.
  virtual bool GetOutputStringValue(int index, const char*& text) const = 0;
  virtual bool GetOutputStringMaxLength(int index, int& length) const = 0;

  // Runs `reset`.
  virtual bool DoResetState() = 0;
  // Copies the input strings into the script, then DoCacheInputParamsCount,
  // DoComputeParams (its result unused) and DoUpdateInputParamsForBlock,
  // whose result it returns.
  virtual bool DoPushInputPropertiesToScript() = 0;
  // Copies inputParamsValues[0 .. inputParamsCount - 1] into the script's
  // input parameters and runs `updateInputParameters`.
  virtual bool DoComputeParams() = 0;
  // inputParamsCount := min(script input parameter count, inputParams count).
  virtual bool DoCacheInputParamsCount() = 0;
  virtual bool DoGetTailSize(int& samples) const = 0;
  virtual bool DoGetLatency(int& samples) const = 0;
  // Runs `wantSilence`.
  virtual bool DoWantMIDI(bool& answer) const = 0;
  virtual bool DoComputeOutputData() = 0;
  // Runs `updateInputParametersForBlock` with the cached transport.
  virtual bool DoUpdateInputParamsForBlock() = 0;
  // One block through `processBlock`: audio, MIDI, parameter begin and end
  // values and transport in, audio and MIDI out.
  virtual bool DoProcessBlock(const Omber::Audio::DSP::FilterProcessData& data) = 0;
  // Zeroes the sample frame before the frames of a block.
  virtual bool DoPrepareProcessSample() = 0;
  // One frame through `processSample`; the filter moves the positions.
  virtual bool DoProcessSample(ProcessSampleData& data) = 0;
  // `count` frames, as many DoProcessSample calls each followed by moving
  // every input and output position by its step, for the blocks in which no
  // parameter changes between samples. Every frame is processed whatever
  // fails; true when all succeeded. A back-end may run the loop without a
  // call through this interface per frame.
  virtual bool DoProcessSamples(ProcessSampleData& data, int count) {
    bool ok = true;
    for (int k = 0; k < count; ++k) {
      ok = DoProcessSample(data) && ok;
      AdvanceFrame(data);
    }
    return ok;
  }

  virtual ~IDSPScriptImpl() = default;

 protected:
  // Moves every position of the frame by its step.
  static void AdvanceFrame(ProcessSampleData& data) {
    for (int c = 0; c < data.inputsCount; ++c) data.inputPositions[c] += data.inputSteps[c];
    for (int c = 0; c < data.outputsCount; ++c) data.outputPositions[c] += data.outputSteps[c];
  }
};

}  // namespace PluginsFilters::QuillonFilter
