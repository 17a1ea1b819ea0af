#pragma once
// CASImpl: the script back-end for DSP scripts in AngelScript source.
//
// Initialize compiles the script file in an engine of its own (the engine
// wrapper with its add-ons and standard functions), with nine read-only host
// globals bound to FilterData fields ("audioInputsCount", ..., "sampleRate",
// "scriptFilePath", "scriptDataPath", "userDocumentsPath") and the audio
// types of ASScriptTypes.h, runs the script's `initialize`, looks up its
// callbacks by their exact declarations and reads its metadata arrays into
// FilterData. The operations then call the callbacks directly (no wrapping
// snippet): `processSample(array<double>&)` with one element per channel,
// `processBlock(BlockData&)` with the block record, and so on.
//
// Time budget: every call runs under the engine wrapper's watchdog. Calls
// after the load are limited to GetTimeBudget() (250 ms unless set); the
// load's `initialize` and the final `shutdown` to GetLoadTimeBudget() (10 s).
// The environment variable OMBER_SCRIPT_TIME_BUDGET_MS (whole milliseconds,
// 1 to 600000; the stand-in hosts' --script-time-budget sets it) replaces
// both at construction, so that a test can end a looping script quickly.
// A script that runs past its budget is aborted: the call returns false, the
// engine logs one error line, and the filter disables the script until the
// next load.
//
// Garbage: after each block (DoProcessBlock, DoPrepareProcessSample) the
// engine runs a bounded number of incremental collector steps, so memory
// stays flat for a script that makes garbage.
//
// Threads: RequiresSingleThread answers true; see IDSPScriptImpl.
// Compile errors, warnings and script exceptions go to the log given to
// Initialize, which must outlive the back-end.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Plugins/Filters/ASScriptTypes.h>
#include <Plugins/Filters/DSPScriptImpl.h>

#include <chrono>

namespace PluginsFilters::QuillonFilter {

// The budget OMBER_SCRIPT_TIME_BUDGET_MS gives every call into a script, or
// zero when it is unset or not a whole number of milliseconds from 1 to
// CASImpl::kMaxEnvironmentTimeBudget.
std::chrono::milliseconds GetEnvironmentScriptTimeBudget();

class CASImpl : public virtual IDSPScriptImpl {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeBudget{250};
  static constexpr std::chrono::seconds kLoadTimeBudget{10};
  static constexpr std::chrono::milliseconds kMaxEnvironmentTimeBudget{600000};

  explicit CASImpl(FilterData& data);
  ~CASImpl() override;
  CASImpl(const CASImpl&) = delete;
  CASImpl& operator=(const CASImpl&) = delete;

  // The limit of each call after the load; zero disables it. Script thread.
  void SetTimeBudget(std::chrono::nanoseconds budget);
  std::chrono::nanoseconds GetTimeBudget() const { return timeBudget_; }
  std::chrono::nanoseconds GetLoadTimeBudget() const { return loadTimeBudget_; }
  // The engine (tests, statistics).
  Omber::AngelScriptEngine::CASEngine& GetEngine() { return engine_; }

  bool Initialize(const char* path, Omber::Core::IMessageLog* log) override;
  // Ends a load without running the script (it was refused before: the
  // filter says why): the filter's declarations are the defaults, as after
  // a failed Initialize. False.
  bool InitializeRefused(const char* path, Omber::Core::IMessageLog* log);
  // Compiles the script at `path` as Initialize does (the same host globals
  // and types, the load's time budget) and runs none of its functions, not
  // `initialize` either; global variables are initialised only where the
  // engine wrapper does it under the budget, never inside the library's own
  // build. False with the compiler's messages in `log`, also for a blank
  // file. For tools that check a script without playing it: the back-end
  // processes nothing afterwards. Instead of Initialize, once.
  bool Compile(const char* path, Omber::Core::IMessageLog* log);
  bool RequiresSingleThread() const override { return true; }

  bool HasProcessBlockScript() const override { return processBlock_ != nullptr; }
  bool HasProcessSampleScript() const override { return processSample_ != nullptr; }
  bool HasComputeOutputDataScript() const override { return computeOutputData_ != nullptr; }
  bool HasUpdateInputParamsScript() const override { return updateInputParametersForBlock_ != nullptr; }
  bool HasUpdateInputParamsBlockScript() const override { return updateInputParametersForBlock_ != nullptr; }
  bool HasResetScript() const override { return reset_ != nullptr; }
  bool HasGetTailSizeScript() const override { return getTailSize_ != nullptr; }
  bool HasGetLatencyScript() const override { return getLatency_ != nullptr; }
  bool HasWantMIDIScript() const override { return wantSilence_ != nullptr; }

  int GetInputParamsCount() const override;
  int GetInputStringsCount() const override;
  int GetOutputParamsCount() const override;
  int GetOutputStringsCount() const override;
  bool HasOutputParams() const override { return outputParameters_ != nullptr; }
  bool GetOutputParamValue(int index, double& value) const override;
  bool HasOutputStrings() const override { return outputStrings_ != nullptr; }
  bool GetOutputStringValue(int index, const char*& text) const override;
  bool GetOutputStringMaxLength(int index, int& length) const override;

  bool DoResetState() override;
  bool DoPushInputPropertiesToScript() override;
  bool DoComputeParams() override;
  bool DoCacheInputParamsCount() override;
  bool DoGetTailSize(int& samples) const override;
  bool DoGetLatency(int& samples) const override;
  bool DoWantMIDI(bool& answer) const override;
  bool DoComputeOutputData() override;
  bool DoUpdateInputParamsForBlock() override;
  bool DoProcessBlock(const Omber::Audio::DSP::FilterProcessData& data) override;
  bool DoPrepareProcessSample() override;
  bool DoProcessSample(ProcessSampleData& data) override;
  // The frames in one loop here, without a call through the interface per frame.
  bool DoProcessSamples(ProcessSampleData& data, int count) override;

 private:
  bool Load(const char* path, Omber::Core::IMessageLog* log);
  // A new engine with the host globals and types, and the script's file as its code section. The
  // file is read once, as a regular file within the script text bound (through its checked
  // descriptor when the caller opened it, see System::COpenedFileName); a refusal is said in `log`
  // with the file and the reason.
  bool Prepare(const char* path, Omber::Core::IMessageLog* log);
  bool RegisterHostGlobals();
  bool BindAudioCallback();
  bool RunInitialize();
  // Initialize's work, with or without the load.
  bool Finish(const char* path, Omber::Core::IMessageLog* log, bool load);
  void BindCallbacks();
  void ReadTexts();
  void ReadDeclarations();
  void ForgetCallbacks();
  AngelScript::asIScriptFunction* Function(const char* declaration) const;
  void* Global(const char* declaration) const;

  // Runs a void callback with an optional reference or handle argument.
  bool Call(AngelScript::asIScriptFunction* function, const void* argument) const;
  // Runs a callback without argument returning a value of that type id.
  bool CallWithResult(AngelScript::asIScriptFunction* function, void* result, int typeId) const;
  void FillBeginEndValues(const Omber::Audio::DSP::FilterProcessData& data);

  FilterData& data_;
  mutable Omber::AngelScriptEngine::CASEngine engine_;
  std::chrono::nanoseconds timeBudget_{kDefaultTimeBudget};
  std::chrono::nanoseconds loadTimeBudget_{kLoadTimeBudget};
  bool loaded_ = false;
  // Whether the text Prepare read holds nothing but white space.
  bool blank_ = false;

  AngelScript::asIScriptFunction* processSample_ = nullptr;
  AngelScript::asIScriptFunction* processBlock_ = nullptr;
  AngelScript::asIScriptFunction* reset_ = nullptr;
  AngelScript::asIScriptFunction* updateInputParameters_ = nullptr;
  AngelScript::asIScriptFunction* updateInputParametersForBlock_ = nullptr;
  AngelScript::asIScriptFunction* computeOutputData_ = nullptr;
  AngelScript::asIScriptFunction* getTailSize_ = nullptr;
  AngelScript::asIScriptFunction* getLatency_ = nullptr;
  AngelScript::asIScriptFunction* wantSilence_ = nullptr;
  AngelScript::asIScriptFunction* shutdown_ = nullptr;

  // The script's globals; they live as long as the module.
  AngelScript::CScriptArray* inputParameters_ = nullptr;
  AngelScript::CScriptArray* inputStrings_ = nullptr;
  AngelScript::CScriptArray* outputParameters_ = nullptr;
  AngelScript::CScriptArray* outputStrings_ = nullptr;
  AngelScript::CScriptArray* outputStringsMaxLengths_ = nullptr;

  // One element per channel, for processSample.
  AngelScript::CScriptArray* sampleArray_ = nullptr;
  double* frame_ = nullptr;
  int frameSize_ = 0;
  // For processBlock.
  ASBlockData* block_ = nullptr;
  CTransportProxy blockTransport_;
  CTransportProxy updateTransport_;
};

}  // namespace PluginsFilters::QuillonFilter
