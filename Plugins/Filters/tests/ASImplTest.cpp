/*
 * Drives CASImpl directly, with no filter or host around it. The fixture turns a script's text
 * into a file, loads it into a new CASImpl and keeps the filter data and the log that every load
 * of one test shares. Tests then run callbacks on CTestBlock buffers and read the results from
 * output parameters, output strings, the MIDI target or the log lines. Two parameterised fixtures
 * run the same steps over script lists kept in the engine's own test support.
 */
#include <Omber/AngelScriptEngine/tests/support/CatchingScripts.h>
#include <Omber/AngelScriptEngine/tests/support/HostileScripts.h>
#include <Omber/System/tests/support/EndsWithin.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Filters/ASImpl.h>

#include <gtest/gtest.h>

#include <angelscript.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScriptTestSupport.h"

namespace PluginsFilters::QuillonFilter {
namespace {

using Testing::CLinesLog;
using Testing::CTestBlock;

// Loads a script given as text (written to a file of its own).
class ASImpl : public ::testing::Test {
 protected:
  // The tests lean on the values filled in here: an input count of 2 (main plus auxiliary), 48000
  // Hz, blocks of up to 64 samples and a first parameter named "C 0".
  ASImpl() { Testing::SetUpFilterData(data_); }

  // Each call writes a new file and replaces impl_, so a test may load again after a failure.
  // impl_ is set even when the load fails, which lets tests ask a refused instance what it bound.
  // data_ and log_ carry over from one load to the next: a test that looks for a message of one
  // particular load clears log_.lines first.
  bool Load(const std::string& script) {
    const std::string path = temp_.File("script" + std::to_string(++loads_) + ".cxx", script);
    impl_ = std::make_unique<CASImpl>(data_);
    return impl_->Initialize(path.c_str(), &log_);
  }
  // Starts from a value that no test expects, so a call that returns without writing shows up in
  // the caller's comparison as well as here.
  double Output(int index) const {
    double value = -12345;
    EXPECT_TRUE(impl_->GetOutputParamValue(index, value)) << index;
    return value;
  }

  // Members are destroyed in reverse order: impl_ goes first, while the data it was built on, the
  // log and the folder with its script file still exist.
  Omber::System::Testing::CTempFolder temp_;
  // Incremented before use, so the files are script1.cxx, script2.cxx and so on, and no load
  // overwrites the file of an earlier one.
  int loads_ = 0;
  FilterData data_;
  CLinesLog log_;
  std::unique_ptr<CASImpl> impl_;
};

// A callback whose declaration differs is left unbound, and the load still succeeds. An array
// taken by handle (@) instead of by reference (&) is no sample callback, and a getTailSize() that
// returns double is no tail callback.
TEST_F(ASImpl, CallbacksAreBoundByTheirExactDeclarations) {
  struct Case {
    const char* script;
    bool sample, block, tail;
  };
  // The flags are the expected answers of the three Has... queries. In the first row both
  // callbacks are declared correctly, yet the sample one alone is reported: it takes precedence
  // over the block callback.
  const Case cases[] = {
      {"void processSample(array<double>& f) {} void processBlock(BlockData& d) {}", true, false, false},
      {"void processSample(array<double>@ f) {} void processBlock(BlockData& d) {}", false, true, false},
      {"double getTailSize() { return 1; } int getLatency() { return 2; }", false, false, false},
      {"int getTailSize() { return 1; }", false, false, true},
      // A script with no code at all loads, with no entry points.
      {"// nothing here yet\n", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Stops the test at a script that does not load, since the flags below would then say nothing
    // about binding.
    ASSERT_TRUE(Load(c.script)) << log_.All();
    EXPECT_EQ(impl_->HasProcessSampleScript(), c.sample);
    EXPECT_EQ(impl_->HasProcessBlockScript(), c.block);
    EXPECT_EQ(impl_->HasGetTailSizeScript(), c.tail);
  }
}

TEST_F(ASImpl, ACompileErrorFailsTheLoadAndLeavesDefaultDeclarations) {
  // A name left as if by an earlier script, so that finding "C 0" afterwards proves that the
  // failed load put the default back.
  data_.inputParams[0].name = "old";
  // The parameter array is declared correctly and the error comes after it, yet the input count
  // below is 0: a script that fails to compile contributes none of its declarations.
  EXPECT_FALSE(Load("array<double> inputParameters(1);\nvoid processBlock(BlockData& d) { undefined(); }"));
  bool reported = false;
  // rfind with position 0 can match at the start of the line and nowhere else, so this is a prefix
  // test. The part before the bar is the severity that the log was called with.
  for (const std::string& line : log_.lines) reported = reported || line.rfind("Error|Error: ", 0) == 0;
  EXPECT_TRUE(reported) << log_.All();
  EXPECT_STREQ(data_.inputParams[0].name.GetChar(), "C 0");
  EXPECT_FALSE(impl_->HasProcessBlockScript());
  EXPECT_EQ(impl_->GetInputParamsCount(), 0);
}

// A DSP script nested past the compiler's bounds (its stack would overflow) or
// too costly to compile fails its load with the bound named, and the next
// script loads.
TEST_F(ASImpl, AScriptPastTheCompilersBoundsFailsItsLoad) {
  // 5000 separate declarations in one function, far above the bound of 256 that the message names.
  std::string locals;
  for (int i = 0; i < 5000; ++i) locals += "double a" + std::to_string(i) + " = 1;\n";
  const struct {
    const char* name;
    std::string script;
    const char* reason;
  } cases[] = {
      {"nested", "double x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + ";",
       "deeper than 128 levels"},
      {"locals", "void processBlock(BlockData& data) {\n" + locals + "}", "declares more than 256 variables"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by all loads of the test; without this, the second case could find text
    // that the first one left.
    log_.lines.clear();
    EXPECT_FALSE(Load(c.script));
    EXPECT_NE(log_.All().find(c.reason), std::string::npos) << log_.All();
  }
  // Each load has a CASImpl of its own, so this asks whether the refusals harmed anything that
  // instances share.
  EXPECT_TRUE(Load("void processBlock(BlockData& data) {}")) << log_.All();
}

// A script file is read once, as a regular file within the script text bound: a FIFO without a
// writer, a link to an endless device and a file past the bound fail the load (and the compile) at
// once, said with the file and the reason, and the next script loads.
TEST_F(ASImpl, AScriptFileThatIsNoRegularFileOrPastTheTextBoundIsRefusedAtOnce) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // plain open would hang.
  const std::string fifo = temp_ / "fifo.cxx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = temp_ / "zero.cxx";
  // The path itself looks like an ordinary script, but a read that follows the link would never
  // reach an end of file.
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string large = temp_.File("large.cxx");
  // 128 * 1024 + 1 is 131073 bytes, one more than the bound, so the refusal is tested right at its
  // edge.
  std::filesystem::resize_file(large, 128 * 1024 + 1);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {fifo, "not a regular file"},
      {zero, "not a regular file"},
      {large, "larger than the limit of 128 KiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The whole message is compared, path included, so a reason given for the wrong file would not
    // pass.
    const std::string said = "Error: the script file " + c.path + " cannot be read: " + c.reason;
    // Compile and Initialize are separate ways to the same file, and both have to refuse it with
    // the same words.
    for (const bool compile : {false, true}) {
      log_.lines.clear();
      // Starts as true, so the check below fails unless the call really ran and returned false.
      bool done = true;
      // Twenty seconds is a bound for a read that hangs, not a measure of speed: a refusal needs
      // no waiting at all.
      Omber::System::Testing::EndsWithin(std::chrono::seconds(20), "the script read", [&] {
        // Built here rather than through Load, which writes a script file of its own and cannot
        // call Compile.
        CASImpl impl(data_);
        done = compile ? impl.Compile(c.path.c_str(), &log_) : impl.Initialize(c.path.c_str(), &log_);
      });
      EXPECT_FALSE(done);
      EXPECT_NE(log_.All().find(said), std::string::npos) << log_.All();
    }
  }
  EXPECT_TRUE(Load("void processBlock(BlockData& data) {}")) << log_.All();
}

// A DSP script whose compile would crash, stall or swell the library fails
// its load with the reason, and the next script loads.
class ASImplHostileScript
    : public ASImpl,
      public ::testing::WithParamInterface<Omber::AngelScriptEngine::Testing::SHostileScript> {};

TEST_P(ASImplHostileScript, FailsItsLoadAndTheNextScriptLoads) {
  EXPECT_FALSE(Load(GetParam().text));
  EXPECT_NE(log_.All().find("Error: Script not compiled: "), std::string::npos) << log_.All();
  // Leaves the lines of the second load alone in the log, so that a failure below prints what
  // belongs to it.
  log_.lines.clear();
  EXPECT_TRUE(Load("void processBlock(BlockData& data) {}")) << log_.All();
}

INSTANTIATE_TEST_SUITE_P(Texts, ASImplHostileScript,
                         ::testing::ValuesIn(Omber::AngelScriptEngine::Testing::HostileScripts()),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and wants each one unique within the suite, so the name goes
                           // through TestName first.
                           return Omber::AngelScriptEngine::Testing::TestName(info.param.name);
                         });

// A DSP script that catches thousands of exceptions raised in the functions
// it calls, in each block, processes its blocks and publishes its count.
class ASImplCatchingScript
    : public ASImpl,
      public ::testing::WithParamInterface<Omber::AngelScriptEngine::Testing::SCatchingScript> {};

TEST_P(ASImplCatchingScript, ProcessesEachBlock) {
  // The script under test supplies catches(); the lines appended here publish its result, so the
  // number of caught exceptions can be read back as output 0.
  ASSERT_TRUE(Load(GetParam().text +
                   "\narray<double> outputParameters(1);\n"
                   "void processBlock(BlockData& data) { outputParameters[0] = catches(); }"))
      << log_.All();
  // Ten seconds leave room for thousands of exceptions on a slow build, so the count and not the
  // time budget decides the result.
  impl_->SetTimeBudget(std::chrono::seconds(10));
  // The second block shows that the exceptions caught in the first leave nothing behind that stops
  // or miscounts a later call.
  for (int block = 0; block < 2; ++block) {
    CTestBlock each({{1, 2, 3, 4}}, 1);
    ASSERT_TRUE(impl_->DoProcessBlock(each.data)) << log_.All();
    ASSERT_TRUE(impl_->DoComputeOutputData());
    EXPECT_EQ(Output(0), GetParam().caught);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ASImplCatchingScript,
                         ::testing::ValuesIn(Omber::AngelScriptEngine::Testing::CatchingScripts()),
                         [](const auto& info) {
                           return Omber::AngelScriptEngine::Testing::TestName(info.param.name);
                         });

TEST_F(ASImpl, AScriptStuckInALoopIsAbortedAndTheEngineStaysUsable) {
  ASSERT_TRUE(Load(R"(
    array<double> inputParameters(1);
    void processBlock(BlockData& data) {
      if (inputParameters[0] > 0.5)
        while (true) {}
      array<double>@ channel = data.samples[0];
      for (uint k = 0; k < data.samplesToProcess; k++)
        channel[k] *= 2;
    })"))
      << log_.All();
  // Checked before the budget is changed: a script loaded with no setting of its own runs under
  // the default.
  EXPECT_EQ(impl_->GetTimeBudget(), CASImpl::kDefaultTimeBudget);
  impl_->SetTimeBudget(std::chrono::milliseconds(20));
  double value[1] = {1};
  // The filter data borrows this local array. Writing value[0] alone does not reach the script;
  // each change needs DoPushInputPropertiesToScript, which is how the test turns the endless loop
  // on and later off.
  data_.inputParamsValues = value;
  ASSERT_TRUE(impl_->DoPushInputPropertiesToScript());

  CTestBlock stuck({{1, 2, 3, 4}}, 1);
  EXPECT_FALSE(impl_->DoProcessBlock(stuck.data));
  // Exactly one line: the abort is reported once, and the failed call adds no second message of
  // its own.
  ASSERT_EQ(log_.lines.size(), 1u) << log_.All();
  EXPECT_EQ(log_.lines[0], "Error|Error: Script aborted: it ran longer than its time budget of 20 ms");
  // -7 is neither the input sample 1 nor its double, so the aborted call copied nothing into the
  // output buffer.
  EXPECT_EQ(stuck.Output(0)[0], -7.0f) << "the outputs stay the filter's to pass through";

  // The same instance goes on without being loaded again; the loop is now skipped and the samples
  // are doubled, so the last one, 4, comes out as 8.
  value[0] = 0;
  ASSERT_TRUE(impl_->DoPushInputPropertiesToScript());
  CTestBlock next({{1, 2, 3, 4}}, 1);
  EXPECT_TRUE(impl_->DoProcessBlock(next.data)) << log_.All();
  EXPECT_EQ(next.Output(0)[3], 8.0f);
}

// Sets an environment variable for one scope and removes it after.
class CScopedEnvironment {
 public:
  // The pointer is kept and not the text, so the name has to outlive the object; string literals
  // do. A value the variable had before is overwritten and is not put back at the end.
  CScopedEnvironment(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~CScopedEnvironment() { unsetenv(name_); }
  // The destructor of a copy would remove the variable while the first object still relies on it.
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

 private:
  const char* name_;
};

TEST_F(ASImpl, TheEnvironmentsBudgetLimitsTheLoadAndEveryLaterCall) {
  {
    // Has to be in place before Load, because the script's initialize() runs inside the load. The
    // same 40 ms then apply to the load and to later calls, as the two getters show.
    CScopedEnvironment budget("OMBER_SCRIPT_TIME_BUDGET_MS", "40");
    EXPECT_FALSE(Load("void initialize() { while (true) {} }"));
    EXPECT_EQ(impl_->GetLoadTimeBudget(), std::chrono::milliseconds(40));
    EXPECT_EQ(impl_->GetTimeBudget(), std::chrono::milliseconds(40));
    ASSERT_FALSE(log_.lines.empty());
    EXPECT_EQ(log_.lines[0], "Error|Error: Script aborted: it ran longer than its time budget of 40 ms");
  }
  // Values that are not whole milliseconds from 1 to 600000 leave the defaults.
  for (const char* value : {"", "0", "-5", "+5", " 5", "5ms", "1.5", "600001", "99999999999999999999"}) {
    // "+5" and " 5" would pass strtol, so the parser is stricter than that. 600001 is one past the
    // upper bound, and the last value does not fit into 64 bits.
    SCOPED_TRACE(value);
    CScopedEnvironment budget("OMBER_SCRIPT_TIME_BUDGET_MS", value);
    // Zero is the answer for "no usable value", and the load below then keeps its two built-in
    // budgets.
    EXPECT_EQ(GetEnvironmentScriptTimeBudget(), std::chrono::milliseconds(0));
    ASSERT_TRUE(Load("void initialize() {}")) << log_.All();
    EXPECT_EQ(impl_->GetLoadTimeBudget(), CASImpl::kLoadTimeBudget);
    EXPECT_EQ(impl_->GetTimeBudget(), CASImpl::kDefaultTimeBudget);
  }
  // The upper bound itself is still accepted.
  CScopedEnvironment largest("OMBER_SCRIPT_TIME_BUDGET_MS", "600000");
  EXPECT_EQ(GetEnvironmentScriptTimeBudget(), CASImpl::kMaxEnvironmentTimeBudget);
}

// Two nodes that point at each other keep their reference counts above zero after the function
// returns, so the garbage collector alone can free them.
TEST_F(ASImpl, MemoryStaysFlatForAScriptThatMakesCyclicGarbage) {
  ASSERT_TRUE(Load(R"(
    class Node { Node@ next; }
    void processBlock(BlockData& data) {
      for (int i = 0; i < 8; i++) {
        Node a;
        Node b;
        @a.next = b;
        @b.next = a;
      }
    })"))
      << log_.All();
  CTestBlock block({{0, 0, 0, 0}}, 1);
  AngelScript::asIScriptEngine* engine = impl_->GetEngine().GetEngine();
  // The first figure of GetGCStatistics is the number of objects that the collector holds at the
  // moment.
  auto held = [&] {
    AngelScript::asUINT size = 0;
    engine->GetGCStatistics(&size);
    return size;
  };
  // The first 2000 blocks make 32000 nodes and let the collector reach its steady state before the
  // reference count of objects is taken.
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(impl_->DoProcessBlock(block.data));
  const AngelScript::asUINT early = held();
  for (int i = 0; i < 8000; ++i) ASSERT_TRUE(impl_->DoProcessBlock(block.data));
  // 16 objects a block: 160000 over the run without collection.
  EXPECT_LT(held(), 2000u);
  // The margin of 200 allows for the point in its cycle at which the collector happens to be; four
  // times as many blocks must add no more than that.
  EXPECT_LE(held(), early + 200) << "no growth with the run's length";
}

// The script keeps handles to an event and to the transport past the end of the block, and also
// sets handles of the block record to null. The host side has to survive both.
TEST_F(ASImpl, HandlesAScriptKeepsAcrossBlocksStaySafe) {
  ASSERT_TRUE(Load(R"(
    array<double> outputParameters(3);
    const MidiEvent@ kept;
    const TransportInfo@ keptTransport;
    void processBlock(BlockData& data) {
      if (kept !is null)
        outputParameters[0] = kept.byte1;
      if (data.inputMidiEvents.length > 0)
        @kept = data.inputMidiEvents[0];
      @keptTransport = data.transport;
      @data.samples = null;
      @data.outputMidiEvents = null;
    }
    void computeOutputData() {
      outputParameters[1] = keptTransport is null ? -1.0 : keptTransport.bpm;
    })"))
      << log_.All();
  Testing::CTestTransport transport;
  CTestBlock first({{1, 1, 1, 1}}, 1);
  first.AddMidi(0x90, 60, 100, 0);
  first.data.transportInfo = &transport;
  ASSERT_TRUE(impl_->DoProcessBlock(first.data)) << log_.All();
  ASSERT_TRUE(impl_->DoComputeOutputData());
  // The script would give -1 for a null handle, so 0 means that the handle is still held and its
  // contents were cleared when the block ended.
  EXPECT_EQ(Output(1), 0) << "a transport kept past its block reads as zeros";

  CTestBlock second({{2, 2, 2, 2}}, 1);
  // The script reads the kept event before it takes the new one, so this block publishes the note
  // of the first block, 60; 64 would mean that event objects are reused under the script.
  second.AddMidi(0x90, 64, 100, 0);
  ASSERT_TRUE(impl_->DoProcessBlock(second.data)) << log_.All();
  EXPECT_EQ(Output(0), 60) << "the kept event is not rewritten by the next block";
  // The first block ended with data.samples set to null; sample 2 coming through now shows that
  // the handle was restored.
  EXPECT_EQ(second.Output(0)[0], 2.0f) << "the block record's handles are put back";
}

TEST_F(ASImpl, QueuesAndEventsBehaveAsScriptsExpect) {
  ASSERT_TRUE(Load(R"(
    array<double> outputParameters(6);
    array<string> outputStrings(1);
    void processBlock(BlockData& data) {
      MidiEvent fresh;
      outputParameters[0] = fresh.byte0 + fresh.byte1 + fresh.byte2 + fresh.byte3 + fresh.timeStamp;
      fresh.byte0 = 0xB0;
      fresh.timeStamp = 5;
      MidiEvent copy(fresh);
      outputParameters[1] = copy.byte0 + copy.timeStamp;
      data.outputMidiEvents = data.inputMidiEvents;
      outputParameters[2] = data.outputMidiEvents.length;
      data.outputMidiEvents.length = 1;
      data.outputMidiEvents.length = 3;
      outputParameters[3] = data.outputMidiEvents[2].byte1 + data.outputMidiEvents[1].byte1;
      try {
        outputParameters[4] = data.outputMidiEvents[3].byte0;
      } catch {
        outputStrings[0] = getExceptionInfo();
      }
      data.outputMidiEvents.push(copy);
      outputParameters[5] = data.inputMidiEvents.length;
    })"))
      << log_.All();
  CTestBlock block({{0, 0, 0, 0}}, 1);
  block.AddMidi(0x90, 60, 100, 1);
  block.AddMidi(0x90, 62, 100, 2);
  ASSERT_TRUE(impl_->DoProcessBlock(block.data)) << log_.All();
  EXPECT_EQ(Output(0), 0);
  // Copying an event takes its bytes and its time stamp along: 176 + 5 = 181.
  EXPECT_EQ(Output(1), 0xB0 + 5);
  EXPECT_EQ(Output(2), 2) << "assigning a queue copies its events";
  // The queue shrank from 2 to 1 and grew to 3. Had slot 1 kept its old event, its note 62 would
  // appear in this sum.
  EXPECT_EQ(Output(3), 0) << "slots coming back into use are new events";
  const char* text = nullptr;
  ASSERT_TRUE(impl_->GetOutputStringValue(0, text));
  // The queue had three events at that point, so index 3 is the first one past the end; the script
  // catches the exception and the rest of the block still runs.
  EXPECT_STREQ(text, "Index out of bounds");
  EXPECT_EQ(Output(5), 2) << "the input queue is unchanged";

  // What is sent is the queue as the script left it: the copied event with note 60, two blank
  // events and the pushed copy, four in all.
  const auto& sent = block.midiOut.GetMIDIEvents();
  ASSERT_EQ(sent.GetCount(), 4);
  EXPECT_EQ(sent.Item(0).GetData()[1], 60);
  EXPECT_EQ(sent.Item(1).GetData()[0], 0);
  EXPECT_EQ(sent.Item(3).GetData()[0], 0xB0);
  EXPECT_EQ(sent.Item(3).GetTimeStamp(), 5);
}

TEST_F(ASImpl, HostGlobalsAndTextsReachTheScript) {
  // Set before the load because the script declares an author but no name: a declared text
  // replaces the value, an undeclared name keeps it.
  data_.name = "file name";
  ASSERT_TRUE(Load(R"(
    array<double> outputParameters(3);
    array<string> outputStrings(1);
    string author = "me";
    void initialize() {
      outputParameters[0] = audioInputsCount + auxAudioInputsCount;
      outputParameters[1] = sampleRate;
      outputParameters[2] = maxBlockSize;
      outputStrings[0] = scriptFilePath + "|" + scriptDataPath + "|" + userDocumentsPath;
    })"))
      << log_.All();
  // The globals are read in initialize(), so they have to be set before that function runs within
  // the load.
  EXPECT_EQ(Output(0), 2);
  EXPECT_EQ(Output(1), 48000);
  EXPECT_EQ(Output(2), 64);
  const char* text = nullptr;
  ASSERT_TRUE(impl_->GetOutputStringValue(0, text));
  // The bars keep the three paths apart, so an empty or swapped one would show.
  EXPECT_STREQ(text, "/scripts/test.cxx|/scripts/test-data|/home/user/Documents/");
  EXPECT_STREQ(data_.name.GetChar(), "file name") << "kept without a declared name";
  EXPECT_STREQ(data_.author.GetChar(), "me");
  EXPECT_STREQ(data_.description.GetChar(), "");
}

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
