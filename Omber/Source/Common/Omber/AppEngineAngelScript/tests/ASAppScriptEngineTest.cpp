/*
 * Runs skin scripts against a small model in memory and checks the values in the model, the
 * script's own globals and the messages in the log. The usual path is to add objects to f.model,
 * call Connect with an optional module, Run some statements and then read the results back. Run
 * tells whether the statements could be compiled and started: an exception or an abort during the
 * run still gives true and shows only in the log. Each TEST_P runs twice, once per calling form of
 * the proxies.
 */
#include <Omber/AppEngineAngelScript/ASCollectionProxies.h>
#include <Omber/AppEngineAngelScript/tests/ScriptEngineFixture.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/tests/support/GestureCounter.h>

#include <angelscript.h>

#include <chrono>
#include <limits>

namespace Omber::AppEngineAngelScript::Testing {
namespace {

using namespace AngelScript;

using DataModel::Objects::CCaptureParam;

// The object tree becomes classes of the namespace Om, one per shape, and collections follow their
// item counts: the tree eq.freq, eq.gain, meter (read-only), voices with voices[i].level, published
// without sub-objects.
TEST_P(ScriptEngineTest, ModelTreeBecomesGeneratedClassesAndCollectionsGrow) {
  AppEngine::CSkinModelExposure exposure;
  // The list already names voices[2].level, an item that comes into being only when the collection
  // grows to 3 further down.
  for (char const* id :
       {"eq.freq", "eq.gain", "meter", "voices", "voices[0].level", "voices[1].level", "voices[2].level"})
    exposure.AddObjectToExpect(id);
  auto* freq = new CCaptureParam;
  auto* gain = new CCaptureParam;
  gain->GetWritableInfo().SetMax(1.0);
  // The objects are handed over as kOwned, so the test deletes none of them and keeps the raw
  // pointers just to read values later.
  ASSERT_TRUE(f.model.AddWrappedParam("eq.freq", *freq, &exposure, Core::kOwned));
  ASSERT_TRUE(f.model.AddWrappedParam("eq.gain", *gain, &exposure, Core::kOwned));
  auto* out = new CCaptureParam;
  // A parameter clamps to its range, so the maximum is raised before the 7 is set.
  out->GetWritableInfo().SetMax(10.0);
  out->SetValue(7.0);
  ASSERT_TRUE(f.model.AddConstParam("meter", *out, &exposure, Core::kOwned));
  CLevelsCollection& voices = AddCollection("voices", &exposure);
  voices.SetCount(2);

  ASSERT_TRUE(Connect()) << ::testing::PrintToString(Messages());
  asIScriptEngine* script = engine_->GetWrapper().GetEngine();
  // Gives the declared type of a script global with its namespace. For an unknown name the index
  // is negative, the lookup leaves typeId at 0 and the result is "void", so the comparison fails
  // instead of the test crashing.
  auto typeOf = [&](char const* name) -> std::string {
    int const index = script->GetGlobalPropertyIndexByName(name);
    int typeId = 0;
    script->GetGlobalPropertyByIndex(static_cast<asUINT>(index), nullptr, nullptr, &typeId);
    return script->GetTypeDeclaration(typeId, true);
  };
  // Object and collection classes share one counter, and the item class is numbered before its
  // collection: eq gets 1, the items of voices 2, voices itself 3. The meter uses the ready
  // ConstParam class and takes no number.
  EXPECT_EQ(typeOf("eq"), "Om::_ObjectClass1");
  EXPECT_EQ(typeOf("meter"), "Om::ConstParam");
  EXPECT_EQ(typeOf("voices"), "Om::_CollectionClass3");
  EXPECT_NE(script->GetTypeInfoByDecl("Om::_ObjectClass2"), nullptr);

  ASSERT_TRUE(Run("eq.gain = 0.25; voices[1].level = 0.5;"));
  EXPECT_EQ(gain->GetValue(), 0.25);
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("voices[1].level")->GetValue(), 0.5);

  // A handle kept across the growth still reaches the same object.
  ASSERT_TRUE(Run("Om::_ObjectClass2@ kept = voices[0]; kept.level = 0.125;"));
  unsigned char* itemZero = nullptr;
  {
    // The root block is read as an array of pointers to the top-level objects; slot 2 is voices,
    // after eq and meter.
    auto* collection = reinterpret_cast<CASCollectionProxy*>(
        reinterpret_cast<unsigned char**>(engine_->GetObjectsBuffer()->GetRootObject())[2]);
    itemZero = collection->GetBuffer(0)->GetRootObject();
  }
  voices.SetCount(3);
  auto* collection = reinterpret_cast<CASCollectionProxy*>(
      reinterpret_cast<unsigned char**>(engine_->GetObjectsBuffer()->GetRootObject())[2]);
  EXPECT_EQ(collection->GetItemsCount(), 3);
  // An unchanged address shows that growing kept the block of item 0 and did not rebuild it, which
  // is what lets script handles to it live on.
  EXPECT_EQ(collection->GetBuffer(0)->GetRootObject(), itemZero);
  ASSERT_TRUE(Run("voices[2].level = 0.5; voices[0].level += 0.25;"));
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("voices[2].level")->GetValue(), 0.5);
  // 0.125 from the kept handle plus 0.25 gives 0.375. These values are exact in binary, so
  // comparing doubles for equality holds.
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("voices[0].level")->GetValue(), 0.375);
  EXPECT_EQ(f.log.GetMessagesCount(CoreUtilities::CMemMessageLog::kError), 0)
      << ::testing::PrintToString(Messages());
}

// Operators of the value, collection and event classes, each case a statement list run on a
// fresh model: gain in [0, 1] at 0.5, count in [0, 5] at 4, text empty, voices with 3 items.
struct OperatorCase {
  char const* name;
  char const* code;
  char const* expect;  // "gain=<v>", "count=<v>", "text=<t>", "calls=<n>" or "error=<message>"
};

class ScriptOperatorsTest : public ScriptEngineTest {};

TEST_P(ScriptEngineTest, OperatorsOfTheProxyClasses) {
  // The clamped cases in numbers: 0.5 + 10 becomes 1, 4 with two increments stops at 5, and 0.5 /
  // 0.0 is infinity, which the range cuts to 1. In the callback cases two subscriptions less one
  // leave a single call, and selfRemoving counts the write of 0.1 but not that of 0.2.
  OperatorCase const cases[] = {
      {"true into a 0 to 1 parameter", "gain = true;", "gain=1"},
      {"false into a 0 to 1 parameter", "gain = false;", "gain=0"},
      {"+= 10 clamps to the maximum", "gain += 10;", "gain=1"},
      {"two postfix increments stop at the maximum", "count++; count++;", "count=5"},
      {"divide assignment by zero clamps", "gain /= 0.0;", "gain=1"},
      {"arithmetic reads the value", "gain = gain * 2 - 0.25;", "gain=0.75"},
      {"text added to an empty string", "text += \"x\";", "text=x"},
      {"string conversion and concatenation", "text = text + \"ab\" + \"c\";", "text=abc"},
      {"index past the items", "voices[3].level = 1;", "error=Index out of bounds"},
      {"one -= after two += of a callback",
       "gain.value_changed += cb; gain.value_changed += cb; "
       "gain.value_changed -= cb; gain = 0.1;",
       "calls=1"},
      {"a callback that unsubscribes itself runs in this delivery only",
       "gain.value_changed += selfRemoving; gain = 0.1; gain = 0.2;", "calls=1"},
  };
  for (OperatorCase const& c : cases) {
    SCOPED_TRACE(c.name);
    f.model.GetObjects().Clear();
    // Without this the error logged by the index case would count against the cases after it.
    f.log.Empty();
    AddParam("gain", 0.0, 1.0, 0.5);
    AddParam("count", 0.0, 5.0, 4.0);
    auto* text = new DataModel::Objects::CCaptureString;
    f.model.AddString("text", *text, nullptr, Core::kOwned);
    CLevelsCollection& voices = AddCollection("voices");
    voices.SetCount(3);
    ASSERT_TRUE(
        Connect("int calls = 0; void cb() { ++calls; }\n"
                "void selfRemoving() { ++calls; gain.value_changed -= selfRemoving; }"));
    // True for the error case too, since an index out of bounds shows up only while the statement
    // runs.
    ASSERT_TRUE(Run(c.code));
    std::string const expect = c.expect;
    // The part after the first "=", so "gain=0.75" leaves "0.75" and an error case leaves its
    // message.
    std::string const value = expect.substr(expect.find('=') + 1);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (expect.rfind("gain=", 0) == 0) {
      EXPECT_EQ(f.Find<DataModel::ICaptureParam>("gain")->GetValue(), std::stod(value));
    } else if (expect.rfind("count=", 0) == 0) {
      EXPECT_EQ(f.Find<DataModel::ICaptureParam>("count")->GetValue(), std::stod(value));
    } else if (expect.rfind("text=", 0) == 0) {
      EXPECT_STREQ(text->GetValue(), value.c_str());
    } else if (expect.rfind("calls=", 0) == 0) {
      // Starts at a value no script produces, so a query that delivers nothing fails the
      // comparison.
      int calls = -1;
      engine_->GetWrapper().ExecuteScriptWithResult("return calls;", &calls, asTYPEID_INT32, &f.log);
      EXPECT_EQ(calls, std::stoi(value));
    }
    // Kept apart from the chain above so that every case without an expected error also has to
    // leave the log free of errors.
    if (expect.rfind("error=", 0) == 0) {
      EXPECT_TRUE(LogContains("Exception: " + value)) << ::testing::PrintToString(Messages());
    } else {
      EXPECT_EQ(f.log.GetMessagesCount(CoreUtilities::CMemMessageLog::kError), 0)
          << ::testing::PrintToString(Messages());
    }
    // The engine goes first because its proxies hold pointers into the model objects that are
    // cleared next.
    engine_.reset();
    f.model.GetObjects().Clear();
    collections_.clear();
  }
}

// A callback that runs past the script's time budget stops the run that changed the value: the
// next callbacks and the statements after the change do not run.
TEST_P(ScriptEngineTest, ACallbackStoppedByTheTimeBudgetStopsTheRunAroundIt) {
  AddParam("gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(Connect("int after = 0; int calls = 0; void spin() { ++calls; while (true) {} }"));
  // Set after Connect, so the short limit applies to the run below and not to the building of the
  // module.
  engine_->SetTimeBudget(std::chrono::milliseconds(200));
  // The assignment of 0.1 calls spin from inside the run. The first call never returns by itself,
  // so the second subscription, the write of 0.2 and "after = 1" are the things that must not
  // happen.
  ASSERT_TRUE(
      Run("gain.value_changed += spin; gain.value_changed += spin; gain = 0.1; gain = 0.2; after = 1;"));
  int after = -1, calls = -1;
  // The reads below are script runs as well and get a generous limit, so that they do not fail on
  // the short one.
  engine_->SetTimeBudget(std::chrono::seconds(10));
  ASSERT_TRUE(engine_->GetWrapper().ExecuteScriptWithResult("return after;", &after, asTYPEID_INT32, &f.log));
  ASSERT_TRUE(engine_->GetWrapper().ExecuteScriptWithResult("return calls;", &calls, asTYPEID_INT32, &f.log));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(LogContains("time budget")) << ::testing::PrintToString(Messages());
}

// The successful "count--" afterwards, from 4 to 3, shows that a statement refused by the compiler
// leaves the engine usable.
TEST_P(ScriptEngineTest, PrefixIncrementOfAParameterDoesNotCompile) {
  AddParam("count", 0.0, 5.0, 4.0);
  ASSERT_TRUE(Connect());
  EXPECT_FALSE(Run("++count;"));
  EXPECT_TRUE(Run("count--;"));
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("count")->GetValue(), 3.0);
}

// The first addition moves 0.5 to 1 and fires once. The second asks for 11, is clamped to the 1
// already there and therefore counts as no change.
TEST_P(ScriptEngineTest, AddingBeyondTheMaximumAgainFiresNoChange) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(Connect("int changes = 0; void changed() { ++changes; }"));
  ASSERT_TRUE(Run("gain.value_changed += changed; gain += 10; gain += 10;"));
  EXPECT_EQ(gain.GetValue(), 1.0);
  int changes = -1;
  engine_->GetWrapper().ExecuteScriptWithResult("return changes;", &changes, asTYPEID_INT32, &f.log);
  EXPECT_EQ(changes, 1);
}

// A handle kept after the model went raises "Dead object access" and reads neutral values; a
// script can catch it.
TEST_P(ScriptEngineTest, HandleToARemovedItemIsDead) {
  CLevelsCollection& voices = AddCollection("voices");
  voices.SetCount(2);
  ASSERT_TRUE(Connect("Om::Param@ kept; double read = -1; string caught;"));
  // The "@" assigns the handle itself; without it the statement would be a value assignment
  // through the proxy.
  ASSERT_TRUE(Run("@kept = voices[1].level;"));
  // Removing voices[1] disconnects its proxies, but their memory stays because the kept handle
  // holds a reference to the buffer.
  voices.SetCount(1);
  // The three possible outcomes differ: -1 means nothing ran, 0 that the neutral value was stored,
  // and -2 that the catch block was reached.
  ASSERT_TRUE(Run("try { read = kept; } catch { caught = getExceptionInfo(); read = -2; }"));
  double read = 0;
  engine_->GetWrapper().ExecuteScriptWithResult("return read;", &read, asTYPEID_DOUBLE, &f.log);
  EXPECT_EQ(read, -2.0);
  char* caught = nullptr;
  engine_->GetWrapper().ExecuteScriptWithResult("return caught;", caught, &f.log);
  EXPECT_STREQ(caught, "Dead object access");
  // The text result arrives in an array that the caller has to free.
  delete[] caught;

  f.log.Empty();
  ASSERT_TRUE(Run("read = kept + 0.0;"));
  EXPECT_TRUE(LogContains("Exception: Dead object access"));
  // The C++ operator returns 0.0 for the dead proxy, but the exception ends the script before the
  // assignment, so read keeps the 5.
  ASSERT_TRUE(Run("read = 5; read = kept * 1.0;"));
  engine_->GetWrapper().ExecuteScriptWithResult("return read;", &read, asTYPEID_DOUBLE, &f.log);
  EXPECT_EQ(read, 5.0);
}

TEST_P(ScriptEngineTest, DisconnectKillsEveryHandleKeptByScripts) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(Connect("Om::Param@ kept;"));
  ASSERT_TRUE(Run("@kept = gain;"));
  engine_->Disconnect();
  // Compiled and executed by hand because the test needs the result of Execute: the statement
  // still compiles after the disconnect, and only its execution fails.
  std::unique_ptr<AngelScriptEngine::IASScript> write(
      engine_->GetWrapper().CompileScript("kept = 0.0;", &f.log));
  ASSERT_NE(write, nullptr);
  EXPECT_FALSE(write->Execute(&f.log));
  EXPECT_EQ(gain.GetValue(), 0.5);
  EXPECT_TRUE(LogContains("Exception: Dead object access"));
}

// A script write opens no gesture; the parameter's capture actions bracket one.
TEST_P(ScriptEngineTest, WritesOpenNoGestureButCaptureActionsDo) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  // Attached to the parameter before any script runs, so it would also count a gesture opened by
  // the plain write.
  DataModel::Testing::CGestureCounter gestures(gain);
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Run("gain = 0.25;"));
  EXPECT_EQ(gestures.begins, 0);
  EXPECT_EQ(gestures.ends, 0);
  ASSERT_TRUE(Run("gain.BeginCapture(); gain = 0.5; gain.EndCapture();"));
  EXPECT_EQ(gestures.begins, 1);
  EXPECT_EQ(gestures.ends, 1);
  EXPECT_EQ(gain.GetValue(), 0.5);
}

// The same call is refused under the default settings and accepted once systemAccess is set, so
// that setting alone decides whether scripts can use it.
TEST_P(ScriptEngineTest, UntrustedSkinsHaveNoSystemFunctions) {
  ASSERT_TRUE(Connect());
  EXPECT_FALSE(Run("system(\"true\");"));
  AppEngine::CScriptEngineSettings trusted;
  trusted.systemAccess = true;
  ASSERT_TRUE(Connect("", trusted));
  EXPECT_TRUE(Run("int r = system(\"true\");"));
}

TEST_P(ScriptEngineTest, EndlessActionIsAbortedAndTheNextOneRuns) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  AppEngine::CScriptEngineSettings settings;
  settings.timeBudget = std::chrono::seconds(1);
  // A worker's engine: its runs do not share one budget, so the next one starts at once.
  settings.guiAccess = false;
  ASSERT_TRUE(Connect("", settings));
  // Both commands are created before CompileScripts, which compiles them; the second one shows
  // that an abort does not spoil scripts compiled along with the aborted one.
  std::unique_ptr<Core::ICommand> endless(engine_->AddLocalScript("while(true){}", "", "endless_action", 0));
  std::unique_ptr<Core::ICommand> next(engine_->AddLocalScript("gain = 0.25;", "", "next_action", 0));
  ASSERT_TRUE(engine_->CompileScripts(&f.log));
  auto const start = std::chrono::steady_clock::now();
  endless->Execute();
  auto const elapsed = std::chrono::steady_clock::now() - start;
  // The lower bound makes sure that the budget ended the loop and not some earlier failure; the
  // upper bound catches a loop that is hardly stopped at all.
  EXPECT_GE(elapsed, settings.timeBudget) << "stopped before its budget was spent";
  EXPECT_LT(elapsed, kStoppedScriptHangLimit);
  ASSERT_EQ(f.log.GetMessagesCount(CoreUtilities::CMemMessageLog::kError), 1)
      << ::testing::PrintToString(Messages());
  EXPECT_TRUE(LogContains("in endless_action"));
  next->Execute();
  EXPECT_EQ(gain.GetValue(), 0.25);
}

TEST_P(ScriptEngineTest, RenderScriptsRunOnABudgetOfTheirOwn) {
  ASSERT_TRUE(Connect());
  std::unique_ptr<Core::ICommand> render(engine_->AddLocalScript("while(true){}", "", "render_script", 0));
  // The budget can be set only on a command that this engine made; the foreign command below is
  // refused with false.
  EXPECT_TRUE(engine_->SetLocalScriptTimeBudget(render.get(), CASAppScriptEngine::kRenderScriptTimeBudget));
  Core::Testing::CFunctionCommand foreign([] {});
  EXPECT_FALSE(engine_->SetLocalScriptTimeBudget(&foreign, CASAppScriptEngine::kRenderScriptTimeBudget));
  ASSERT_TRUE(engine_->CompileScripts(&f.log));
  auto const start = std::chrono::steady_clock::now();
  render->Execute();
  auto const elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, CASAppScriptEngine::kRenderScriptTimeBudget) << "stopped before its budget was spent";
  EXPECT_LT(elapsed, kStoppedScriptHangLimit);
  // The message carries both the limit and the script's name, so this also fixes
  // kRenderScriptTimeBudget at 200 ms.
  EXPECT_TRUE(LogContains("time budget of 200 ms in render_script")) << ::testing::PrintToString(Messages());
}

TEST_P(ScriptEngineTest, EndlessGlobalInitialisationIsAborted) {
  AppEngine::CScriptEngineSettings settings;
  settings.timeBudget = std::chrono::milliseconds(100);
  // The initialiser of x calls loop while the module is being set up, so the endless loop runs
  // inside Connect and makes it fail.
  EXPECT_FALSE(Connect("int loop() { while(true){} return 0; }\nint x = loop();", settings));
  EXPECT_TRUE(LogContains("Script aborted")) << ::testing::PrintToString(Messages());
}

// Needs no engine, as ReplaceThis is called on the class. A letter, digit or underscore next to
// "this" makes it part of another name and keeps it, an empty owner changes nothing, and string
// literals and comments are replaced like code.
TEST(ASAppScriptEngine, ThisIsReplacedAsAWholeWordByTheOwner) {
  struct Case {
    char const* code;
    char const* owner;
    char const* result;
  } const cases[] = {
      {"this", "a", "a"},
      {"this.x", "a", "a.x"},
      {"thisx x_this this2", "a", "thisx x_this this2"},
      {"my this", "a", "my a"},
      {"this.value=this_gain+athis;", "fx.mix", "fx.mix.value=this_gain+athis;"},
      {"this", "", "this"},
      {"\"this\" // this", "o", "\"o\" // o"},
  };
  for (Case const& c : cases) EXPECT_EQ(CASAppScriptEngine::ReplaceThis(c.code, c.owner), c.result) << c.code;
}

TEST_P(ScriptEngineTest, LocalScriptsReachTheirOwnerAsThis) {
  CCaptureParam& gain = AddParam("fx.gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(Connect());
  // The second argument is the owner, so the statement is compiled as "fx.gain = 0.25;".
  ASSERT_TRUE(Run("this = 0.25;", "fx.gain"));
  EXPECT_EQ(gain.GetValue(), 0.25);
}

TEST_P(ScriptEngineTest, ClassNamesOfTheSkinNameSubtreesOfOneShape) {
  AppEngine::CSkinModelExposure exposure;
  for (char const* id : {"a.x", "b.x", "c.y"}) exposure.AddObjectToExpect(id);
  for (char const* id : {"a.x", "b.x", "c.y"})
    f.model.AddWrappedParam(id, *new CCaptureParam, &exposure, Core::kOwned);
  // Built by hand instead of through Connect, because the class names have to be set before the
  // model is connected.
  engine_.reset(dynamic_cast<CASAppScriptEngine*>(factory_.BuildScriptEngine({})));
  ASSERT_NE(engine_, nullptr);
  EXPECT_TRUE(engine_->SetObjectClassName("a", "Pair"));
  // An object keeps the first class name it was given; a second, different one is refused.
  EXPECT_FALSE(engine_->SetObjectClassName("a", "Other"));
  EXPECT_TRUE(engine_->SetObjectClassName("b", "Pair"));
  // Accepted here although c has the member y and not x: the shapes are compared when the model is
  // connected, and the clash is then logged as a warning.
  EXPECT_TRUE(engine_->SetObjectClassName("c", "Pair"));
  engine_->ConnectPreCompiledModel(f.model.GetObjects(), &f.log);
  engine_->ConnectModel(f.model.GetObjects(), &f.log);
  ASSERT_TRUE(engine_->CompileScripts(&f.log));
  EXPECT_TRUE(
      LogContains("Warning|c is incompatible with previous definition of Pair:\n"
                  "Object{Om::Param y;}\nvs\nObject{Om::Param x;}"))
      << ::testing::PrintToString(Messages());
  // The handle p takes a and then b, which works only if both are of the one class Pair; c kept a
  // class of its own, so the last statement does not compile.
  EXPECT_TRUE(Run("Pair@ p = a; @p = b; p.x = 0;"));
  EXPECT_FALSE(Run("Pair@ p = c;"));
}

TEST_P(ScriptEngineTest, ModuleIsCompiledOnceAndLocalScriptsStayPendingAfterItFails) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  engine_.reset(dynamic_cast<CASAppScriptEngine*>(factory_.BuildScriptEngine({})));
  engine_->LoadScriptString("module", "void broken( {", &f.log, 0);
  engine_->ConnectPreCompiledModel(f.model.GetObjects(), &f.log);
  engine_->ConnectModel(f.model.GetObjects(), &f.log);
  std::unique_ptr<Core::ICommand> command(engine_->AddLocalScript("gain = 0.25;", "", "action", 0));
  // The syntax error in the module fails this call before the local script is compiled, so
  // executing the command leaves gain at 0.5.
  EXPECT_FALSE(engine_->CompileScripts(&f.log));
  command->Execute();
  EXPECT_EQ(gain.GetValue(), 0.5);
  // The broken module is not tried again, so this call succeeds and compiles the waiting command.
  // The third call has nothing left to do and succeeds too.
  EXPECT_TRUE(engine_->CompileScripts(&f.log));
  command->Execute();
  EXPECT_EQ(gain.GetValue(), 0.25);
  EXPECT_TRUE(engine_->CompileScripts(&f.log));
}

// An engine built while a skin's work is current on the thread charges its heap to that work's
// memory account, and compiles and runs nothing once the work's deadline has passed.
TEST_P(ScriptEngineTest, EngineBuiltForASkinChargesItsAccountAndKeepsItsDeadline) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  auto skin = std::make_shared<Core::CMemoryAccount>(4LL << 20);
  // An hour is far more than the test takes, so the work ends only through Stop below. The account
  // holds 4 << 20 bytes, which is 4 MiB.
  auto work = std::make_shared<Core::CWorkBudget>(std::chrono::hours(1), skin, "the skin's load");
  {
    // The work is current only while the engine is built. The later steps outside this scope are
    // still charged to it, since the engine keeps the account it was built with.
    Core::CWorkBudget::CScope const current(work.get());
    engine_.reset(dynamic_cast<CASAppScriptEngine*>(factory_.BuildScriptEngine({})));
  }
  ASSERT_NE(engine_, nullptr);
  EXPECT_GT(skin->GetHeld(), 0) << "the engine itself is charged to the skin";
  engine_->ConnectPreCompiledModel(f.model.GetObjects(), &f.log);
  engine_->ConnectModel(f.model.GetObjects(), &f.log);
  ASSERT_TRUE(engine_->CompileScripts(&f.log));
  // Two million ints of 4 bytes need 8,000,000 bytes, more than the 4,194,304 of the account. The
  // statement compiles and fails only when it runs, hence the true.
  EXPECT_TRUE(Run("array<int> a(2000000, 5);"));
  EXPECT_TRUE(LogContains("(within a shared limit of 4 MiB) is reached"))
      << ::testing::PrintToString(Messages());

  Core::CWorkBudget::CScope const current(work.get());
  EXPECT_TRUE(Run("gain = 0.25;"));
  EXPECT_EQ(gain.GetValue(), 0.25);
  std::unique_ptr<Core::ICommand> compiled(engine_->AddLocalScript("gain = 0.5;", "", "test", 0));
  // Compiled before Stop, so that the command's later refusal concerns running it and not
  // compiling it.
  ASSERT_TRUE(engine_->CompileScripts(&f.log));
  work->Stop();
  compiled->Execute();
  EXPECT_EQ(gain.GetValue(), 0.25) << "a run past the work's deadline is not started";
  EXPECT_TRUE(LogContains("Error: Script not run: the skin's load needs more than"))
      << ::testing::PrintToString(Messages());
  EXPECT_FALSE(Run("gain = 0.75;")) << "nor is a compile";
  EXPECT_EQ(gain.GetValue(), 0.25);
}

// A command kept after its engine is gone runs nothing: the engine took its script back.
TEST_P(ScriptEngineTest, CommandsOutlivingTheirEngineRunNothing) {
  AddParam("gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(Connect());
  std::unique_ptr<Core::ICommand> command(engine_->AddLocalScript("gain = 0.25;", "", "action", 0));
  ASSERT_TRUE(engine_->CompileScripts(&f.log));
  // The command is still owned by the test and is executed after the engine is gone, so it must
  // not reach for a script that no longer exists.
  engine_.reset();
  command->Execute();
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("gain")->GetValue(), 0.5);
}

// Connecting a second time without a new script engine cannot register the globals again: the
// first connection's objects stay, dead, so that no script reads freed memory.
TEST_P(ScriptEngineTest, SecondConnectionLeavesTheFirstGlobalsDeadNotDangling) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(Connect());
  // Calls ConnectModel directly on the same engine, where the name gain is already taken by the
  // first connection.
  engine_->ConnectModel(f.model.GetObjects(), &f.log);
  // The statement compiles against the first gain global, whose proxy is dead by now, so the write
  // raises the exception and the model keeps 0.5.
  ASSERT_TRUE(Run("gain = 0.25;"));
  EXPECT_EQ(gain.GetValue(), 0.5);
  EXPECT_TRUE(LogContains("Exception: Dead object access"));
}

// The bool selects the calling form, false for native and true for generic, and the generator puts
// that word into the test names.
INSTANTIATE_TEST_SUITE_P(CallingForms, ScriptEngineTest, ::testing::Values(false, true),
                         [](auto const& info) { return info.param ? "Generic" : "Native"; });

}  // namespace
}  // namespace Omber::AppEngineAngelScript::Testing
