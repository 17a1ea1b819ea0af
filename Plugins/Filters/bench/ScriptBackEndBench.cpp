// Nanoseconds per stereo frame of a gain and a biquad script run through the
// AngelScript back-end (per sample and per block, with and without its time
// budget) and the native back-end, beside the same DSP in plain C++ called
// through a function pointer and the same AngelScript script run on a bare
// engine, all in one run so that their ratios can be compared:
//
//   AngelScript back-end per block / raw engine per block   (goal <= 1.05)
//   AngelScript back-end per sample / raw engine per sample (goal <= 1.0)
//   AngelScript with its time budget / without              (goal <= 1.05)
//   native back-end / plain C++                             (goal <= 1.1)
//
// Each benchmark reports "frame", the time per stereo frame.

#include <Plugins/Filters/ASImpl.h>
#include <Plugins/Filters/ASScriptTypes.h>
#include <Plugins/Filters/NativeImpl.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptstdstring.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../tests/ScriptTestSupport.h"
#include "native/BenchScripts.h"

namespace PluginsFilters::QuillonFilter {
namespace {

using AngelScript::asIScriptContext;
using AngelScript::asIScriptEngine;
using AngelScript::asIScriptFunction;
using AngelScript::CScriptArray;
using Testing::CTestBlock;

// Times two small DSP scripts, each in a per-block and a per-sample form, through four routes that
// share test signal, state size and gain of 0.5. Both back-end benchmarks load a script by the
// name that the script and mode select, then meet in one timing loop, while the plain C++ and
// bare-engine routes carry their own loops with explicit float and double conversions. All four
// pass their iteration count to one reporting helper, so the "frame" counters compare directly.
// Set-up and loading happen before each timed loop.
enum EScript { kGain, kBiquad };
// kPerBlock hands over the whole block in one script call, kPerSample makes one call per stereo
// frame in the plain C++ and bare-engine loops.
enum EMode { kPerBlock, kPerSample };

const char* ScriptName(EScript script, EMode mode) {
  // Rows follow EScript and columns EMode, so names[1][0] is "BiquadBlock"; reordering either enum
  // breaks the lookup. The same strings name the .cxx scripts and the .bin native files.
  static const char* const names[2][2] = {{"GainBlock", "GainSample"}, {"BiquadBlock", "BiquadSample"}};
  return names[script][mode];
}

// Builds a repeatable test signal instead of silence or noise, so that every route processes the
// same input.
std::unique_ptr<CTestBlock> StereoBlock(int samples) {
  std::vector<float> left(samples);
  std::vector<float> right(samples);
  for (int k = 0; k < samples; ++k) {
    // k % 97 runs from 0 to 96, which gives -48/64 = -0.75 up to 0.75; the right channel spans
    // -0.6875 to 0.6875. Division by 64 keeps each value exact in float, and the different periods
    // keep the channels from being equal.
    left[k] = static_cast<float>((k % 97) - 48) / 64;
    right[k] = static_cast<float>((k % 89) - 44) / 64;
  }
  return std::make_unique<CTestBlock>(std::vector<std::vector<float>>{left, right}, 2);
}

void Report(benchmark::State& state, int samples) {
  // kIsRate with kInvert yields time divided by frames: 1000 iterations of 64 samples are 64000
  // frames, so 640 microseconds gives 10 ns per frame. Call it after the loop, when the iteration
  // count is final.
  state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * samples,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Drives a back-end the way the filter does: a block, or the block's frames
// (a block without parameter changes).
void RunBackEnd(benchmark::State& state, IDSPScriptImpl& impl, EMode mode) {
  const int samples = static_cast<int>(state.range(0));
  std::unique_ptr<CTestBlock> block = StereoBlock(samples);
  const Omber::Audio::DSP::FilterProcessData& data = block->data;
  const float* inputs[2] = {data.inputs->Item(0).GetSamples(), data.inputs->Item(1).GetSamples()};
  float* outputs[2] = {data.outputs->Item(0).GetSamples(), data.outputs->Item(1).GetSamples()};
  // Steps of 1 walk planar channels, where neighbouring floats are consecutive samples of one
  // channel.
  int steps[2] = {1, 1};
  int inPositions[2] = {0, 0};
  int outPositions[2] = {0, 0};
  // The frame is given the position arrays themselves, so later writes to them are what rewinds
  // it.
  ProcessSampleData frame{inputs, 2, steps, inPositions, outputs, 2, steps, outPositions};
  for (auto _ : state) {
    if (mode == kPerBlock) {
      impl.DoProcessBlock(data);
    } else {
      // Each iteration starts again at sample 0 of both inputs and outputs, so repeated runs stay
      // on the same block.
      inPositions[0] = inPositions[1] = outPositions[0] = outPositions[1] = 0;
      impl.DoPrepareProcessSample();
      impl.DoProcessSamples(frame, samples);
    }
    // Makes the last output sample count as used. The index needs at least one sample; the
    // registered sizes are 64 and 512.
    benchmark::DoNotOptimize(outputs[0][samples - 1]);
  }
  Report(state, samples);
}

void AngelScriptBackEnd(benchmark::State& state, EScript script, EMode mode, bool budget) {
  FilterData data;
  // Two channels match StereoBlock, and 512 equals the largest size registered at the end of the
  // file.
  Testing::SetUpFilterData(data, 2, 512);
  Testing::CLinesLog log;
  CASImpl impl(data);
  const std::string path = std::string(BENCH_SCRIPTS_DIR) + "/" + ScriptName(script, mode) + ".cxx";
  // A script that fails to initialize is reported as an error with the log's text, and nothing is
  // timed.
  if (!impl.Initialize(path.c_str(), &log)) {
    state.SkipWithError(log.All().c_str());
    return;
  }
  // A zero duration stands for the run without a budget; otherwise the back-end keeps the setting
  // it already has.
  if (!budget) impl.SetTimeBudget(std::chrono::nanoseconds(0));
  RunBackEnd(state, impl, mode);
}

void NativeBackEnd(benchmark::State& state, EScript script, EMode mode) {
  FilterData data;
  Testing::SetUpFilterData(data, 2, 512);
  Testing::CLinesLog log;
  CNativeImpl impl(data);
  // Differs from the AngelScript path only in directory and extension, so both back-ends run the
  // script of the same name.
  const std::string path = std::string(BENCH_NATIVE_DIR) + "/" + ScriptName(script, mode) + ".bin";
  if (!impl.Initialize(path.c_str(), &log)) {
    state.SkipWithError(log.All().c_str());
    return;
  }
  RunBackEnd(state, impl, mode);
}

// The same DSP in plain C++, called through function pointers that the
// compiler cannot see through, with the same conversions of the samples.
using TBlockFunction = void (*)(BenchState*, double**, uint32_t, uint32_t);
using TSampleFunction = void (*)(BenchState*, double*);

void PlainCpp(benchmark::State& state, EScript script, EMode mode) {
  const int samples = static_cast<int>(state.range(0));
  std::unique_ptr<CTestBlock> block = StereoBlock(samples);
  const float* in[2] = {block->data.inputs->Item(0).GetSamples(), block->data.inputs->Item(1).GetSamples()};
  float* out[2] = {block->data.outputs->Item(0).GetSamples(), block->data.outputs->Item(1).GetSamples()};
  // Gain 0.5 and cleared filter memory, as in the native script. The state is set once, so the
  // biquad's memory runs on from one iteration to the next.
  BenchState dsp{0.5, {0, 0}, {0, 0}};
  // The pointer itself is volatile, so it is reloaded for each call; otherwise the static inline
  // functions could be inlined and the baseline would lose its call cost.
  TBlockFunction volatile processBlock = script == kGain ? BenchGainBlock : BenchBiquadBlock;
  TSampleFunction volatile processSample = script == kGain ? BenchGainSample : BenchBiquadSample;
  std::vector<double> left(samples);
  std::vector<double> right(samples);
  double* channels[2] = {left.data(), right.data()};
  for (auto _ : state) {
    if (mode == kPerBlock) {
      // The DSP works in place, so the doubles are refilled every iteration. Without that a gain
      // of 0.5 would halve them each time, and 0.75 would become subnormal after 1022 iterations,
      // which can change the speed measured.
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < samples; ++k) channels[c][k] = in[c][k];
      processBlock(&dsp, channels, 2, static_cast<uint32_t>(samples));
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < samples; ++k) out[c][k] = static_cast<float>(channels[c][k]);
    } else {
      double frame[2];
      for (int k = 0; k < samples; ++k) {
        frame[0] = in[0][k];
        frame[1] = in[1][k];
        processSample(&dsp, frame);
        out[0][k] = static_cast<float>(frame[0]);
        out[1][k] = static_cast<float>(frame[1]);
      }
    }
    benchmark::DoNotOptimize(out[0][samples - 1]);
  }
  Report(state, samples);
}

// The script on a bare engine with the engine settings of the wrapper, run
// with Prepare, SetArgAddress and Execute and the plainest copies of the
// samples in and out.
void RawEngine(benchmark::State& state, EScript script, EMode mode) {
  const int samples = static_cast<int>(state.range(0));
  asIScriptEngine* engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
  // With automatic collection off, the garbage collector does not start by itself inside the timed
  // loop.
  engine->SetEngineProperty(AngelScript::asEP_AUTO_GARBAGE_COLLECT, false);
  engine->SetEngineProperty(AngelScript::asEP_ALLOW_UNSAFE_REFERENCES, true);
  engine->SetEngineProperty(AngelScript::asEP_BUILD_WITHOUT_LINE_CUES, true);
  engine->SetEngineProperty(AngelScript::asEP_OPTIMIZE_BYTECODE, true);
  // Types are registered before Build, which resolves the names used in the script against them.
  AngelScript::RegisterStdString(engine);
  AngelScript::RegisterScriptArray(engine, true);
  ASMIDIEvent::RegisterType(engine);
  ASMIDIQueue::RegisterType(engine);
  ASBlockData::RegisterType(engine);
  std::ifstream file(std::string(BENCH_SCRIPTS_DIR) + "/" + ScriptName(script, mode) + ".cxx");
  std::stringstream source;
  source << file.rdbuf();
  AngelScript::asIScriptModule* module = engine->GetModule("bench", AngelScript::asGM_ALWAYS_CREATE);
  module->AddScriptSection("bench", source.str().c_str());
  if (module->Build() < 0) {
    state.SkipWithError("the script does not build");
    // No context exists yet at this point, so the engine is all there is to release.
    engine->ShutDownAndRelease();
    return;
  }
  // One context serves every call, which keeps its creation out of the measured time.
  asIScriptContext* context = engine->CreateContext();
  std::unique_ptr<CTestBlock> block = StereoBlock(samples);
  const float* in[2] = {block->data.inputs->Item(0).GetSamples(), block->data.inputs->Item(1).GetSamples()};
  float* out[2] = {block->data.outputs->Item(0).GetSamples(), block->data.outputs->Item(1).GetSamples()};
  {
    // The inner braces destroy record, with its script arrays, before the context and the engine
    // go away below.
    ASBlockData record(engine, 2, 512);
    // Element 0 must exist before it is written; it carries the gain of 0.5 for the block script.
    record.ownBeginParamValues->Resize(1);
    *static_cast<double*>(record.ownBeginParamValues->At(0)) = 0.5;
    // Create returns a reference owned here, given back by Release after the loop. One array is
    // reused for every frame.
    CScriptArray* frame = CScriptArray::Create(engine->GetTypeInfoByDecl("array<double>"), 2);
    asIScriptFunction* function = module->GetFunctionByDecl(
        mode == kPerBlock ? "void processBlock(BlockData&)" : "void processSample(array<double>&)");
    for (auto _ : state) {
      if (mode == kPerBlock) {
        record.samplesToProcess = static_cast<uint32_t>(samples);
        for (int c = 0; c < 2; ++c) {
          CScriptArray* channel = static_cast<CScriptArray*>(record.ownSamples->At(c));
          // Resize may move the storage, so the buffer is fetched only afterwards.
          channel->Resize(static_cast<AngelScript::asUINT>(samples));
          double* values = static_cast<double*>(channel->GetBuffer());
          for (int k = 0; k < samples; ++k) values[k] = in[c][k];
        }
        // Prepare is needed before every Execute, and the argument must follow it because Prepare
        // resets the arguments.
        context->Prepare(function);
        context->SetArgAddress(0, &record);
        context->Execute();
        for (int c = 0; c < 2; ++c) {
          // Fetches the buffer again after the script has run, since a script that resized the
          // array could have moved it.
          const double* values =
              static_cast<double*>(static_cast<CScriptArray*>(record.ownSamples->At(c))->GetBuffer());
          for (int k = 0; k < samples; ++k) out[c][k] = static_cast<float>(values[k]);
        }
      } else {
        for (int k = 0; k < samples; ++k) {
          // This pointer is also read after Execute, so the script must leave the array at its
          // size of two.
          double* values = static_cast<double*>(frame->GetBuffer());
          values[0] = in[0][k];
          values[1] = in[1][k];
          context->Prepare(function);
          context->SetArgAddress(0, frame);
          context->Execute();
          out[0][k] = static_cast<float>(values[0]);
          out[1][k] = static_cast<float>(values[1]);
        }
      }
      benchmark::DoNotOptimize(out[0][samples - 1]);
    }
    frame->Release();
  }
  // The context belongs to the engine, so it is released first.
  context->Release();
  engine->ShutDownAndRelease();
  Report(state, samples);
}

// The first variadic argument is the label and the rest follow state in the call:
// AngelScriptBackEnd, GainBlock, kGain, kPerBlock, true runs as AngelScriptBackEnd/GainBlock/64
// and /512.
#define OMBER_SCRIPT_BENCH(name, ...) \
  BENCHMARK_CAPTURE(name, __VA_ARGS__)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond)

OMBER_SCRIPT_BENCH(PlainCpp, GainBlock, kGain, kPerBlock);
OMBER_SCRIPT_BENCH(NativeBackEnd, GainBlock, kGain, kPerBlock);
OMBER_SCRIPT_BENCH(RawEngine, GainBlock, kGain, kPerBlock);
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, GainBlock, kGain, kPerBlock, true);
// Only the label and the last argument differ from the line above; the script file is the same.
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, GainBlockNoBudget, kGain, kPerBlock, false);
OMBER_SCRIPT_BENCH(PlainCpp, GainSample, kGain, kPerSample);
OMBER_SCRIPT_BENCH(NativeBackEnd, GainSample, kGain, kPerSample);
OMBER_SCRIPT_BENCH(RawEngine, GainSample, kGain, kPerSample);
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, GainSample, kGain, kPerSample, true);
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, GainSampleNoBudget, kGain, kPerSample, false);
OMBER_SCRIPT_BENCH(PlainCpp, BiquadBlock, kBiquad, kPerBlock);
OMBER_SCRIPT_BENCH(NativeBackEnd, BiquadBlock, kBiquad, kPerBlock);
OMBER_SCRIPT_BENCH(RawEngine, BiquadBlock, kBiquad, kPerBlock);
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, BiquadBlock, kBiquad, kPerBlock, true);
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, BiquadBlockNoBudget, kBiquad, kPerBlock, false);
OMBER_SCRIPT_BENCH(PlainCpp, BiquadSample, kBiquad, kPerSample);
OMBER_SCRIPT_BENCH(NativeBackEnd, BiquadSample, kBiquad, kPerSample);
OMBER_SCRIPT_BENCH(RawEngine, BiquadSample, kBiquad, kPerSample);
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, BiquadSample, kBiquad, kPerSample, true);
OMBER_SCRIPT_BENCH(AngelScriptBackEnd, BiquadSampleNoBudget, kBiquad, kPerSample, false);

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
