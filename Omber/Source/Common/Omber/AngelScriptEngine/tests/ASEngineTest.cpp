/*
 * Drives CASEngine through its public calls and checks return values, results and logged messages.
 * Code reaches the engine as module sections, which are added and then compiled, or as snippets,
 * which run at once or are kept as IASScript objects and see the module's globals. Calling
 * Initialize again starts a new engine, so settings such as system access are made just before it.
 * Add-on registrations and what a deferred interface's name has learned outlive a single engine:
 * tests put the former back to null and choose separate names for the latter.
 */
#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <angelscript.h>
#include <angelscript/scriptany.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "RecordingLog.h"

namespace Omber::AngelScriptEngine {
namespace {

using AngelScript::asTYPEID_BOOL;
using AngelScript::asTYPEID_DOUBLE;
using AngelScript::asTYPEID_INT32;
using Testing::CRecordingLog;

// Gives each test an initialized engine whose messages are recorded. Tests pass nullptr as the log
// argument, which sends messages to log_ through the default log.
class ASEngine : public ::testing::Test {
 protected:
  // The log is set before Initialize so that messages from the initialization itself are recorded
  // too. A failed assertion here keeps the test body from running.
  void SetUp() override {
    engine_.SetDefaultLog(&log_);
    ASSERT_TRUE(engine_.Initialize(nullptr));
  }

  // Runs a snippet that returns an int. A failed run is reported with the code and the log, but
  // the test goes on; value then keeps the -1 it started with unless the engine wrote to it.
  int RunInt(const char* code) {
    int value = -1;
    EXPECT_TRUE(engine_.ExecuteScriptWithResult(code, &value, asTYPEID_INT32, nullptr)) << code << "\n"
                                                                                        << log_.All();
    return value;
  }

  // Declared before engine_, so it is destroyed after it: the engine holds a pointer to this log
  // and may still use it while it is torn down.
  CRecordingLog log_;
  CASEngine engine_;
};

// Uses its own engine rather than the fixture, because the fixture's SetUp would initialize it.
// The log is set all the same, so the last check shows that the failures are silent, not merely
// unheard.
TEST(ASEngineEmpty, EveryOperationFailsQuietlyBeforeInitialize) {
  CRecordingLog log;
  CASEngine engine;
  engine.SetDefaultLog(&log);
  int value = 0;
  // A non-null marker that is not dereferenced. The failing text call below has to overwrite it
  // with null; a pointer that began as null could not show that.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_EQ(engine.GetEngine(), nullptr);
  EXPECT_FALSE(engine.CheckModule());
  EXPECT_FALSE(engine.NewModule("m", nullptr));
  EXPECT_FALSE(engine.RegisterGlobalProperty("int g", &value, nullptr));
  EXPECT_FALSE(engine.AddCodeSectionFromString("s", "int f() { return 1; }", nullptr));
  EXPECT_FALSE(engine.AddCodeSectionFromFile("/nonexistent.as", nullptr));
  EXPECT_FALSE(engine.CompileModule(nullptr));
  EXPECT_EQ(engine.CompileScript("print(\"x\");", nullptr), nullptr);
  EXPECT_EQ(engine.CompileScriptWithResult("return 1;", asTYPEID_INT32, nullptr), nullptr);
  EXPECT_FALSE(engine.ExecuteScript("print(\"x\");", nullptr));
  EXPECT_FALSE(engine.ExecuteScriptWithResult("return 1;", &value, asTYPEID_INT32, nullptr));
  EXPECT_FALSE(engine.ExecuteScriptWithResult("return \"x\";", text, nullptr));
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(engine.LoadAddOn("OpenGL"));
  // These two return nothing to check. The test is that they come back without an engine and, by
  // the last line, log nothing.
  engine.GarbageCollect();
  engine.ForceGarbageCollect();
  EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// Positions are (line:column), both counted from 1. In "int x = undefinedVar;" the unknown name
// starts at the ninth character, hence (1:9); the wrapping the engine needs to run a snippet must
// not shift these numbers.
TEST_F(ASEngine, CompileErrorsNameTheSnippetAndItsLine) {
  EXPECT_FALSE(engine_.ExecuteScript("int x = undefinedVar;", nullptr));
  EXPECT_TRUE(log_.Contains("Error|Error: No matching symbol 'undefinedVar' in _LocalScript_(1:9)"))
      << log_.All();

  log_.Clear();
  char* text = nullptr;
  // The error is in the second line of the snippet, after "return " with its seven characters,
  // which gives (2:8). The text pointer stays null, so there is nothing to free.
  EXPECT_FALSE(engine_.ExecuteScriptWithResult("int y = 1;\nreturn missing;", text, nullptr));
  EXPECT_EQ(text, nullptr);
  EXPECT_TRUE(log_.Contains("Error|Error: No matching symbol 'missing' in _LocalScript_(2:8)")) << log_.All();

  // A given section and line offset place the messages in the caller's file.
  log_.Clear();
  CRecordingLog own;
  EXPECT_EQ(engine_.CompileScript("int a = 1;\nint b = nothing;", &own, "skin.xml", 40), nullptr);
  EXPECT_TRUE(own.Contains("Error|Error: No matching symbol 'nothing' in skin.xml(42:9)")) << own.All();
  EXPECT_TRUE(log_.Lines().empty()) << "the given log replaces the default one";
}

TEST_F(ASEngine, TextResultIsANewCopy) {
  char* text = nullptr;
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("return \"abc\";", text, nullptr));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "abc");
  // The caller owns the text and must release it with delete[], since it is an array of char.
  delete[] text;
}

// An exception at run time makes the call return false, as a compile error does, but is logged
// with the word "Exception" in place of "Error" after the severity.
TEST_F(ASEngine, ExceptionsAreReportedAndFailTheRun) {
  EXPECT_FALSE(engine_.ExecuteScript("int zero = 0;\nint x = 1 / zero;", nullptr));
  ASSERT_EQ(log_.Lines().size(), 1u) << log_.All();
  // rfind with start position 0 can match only at the beginning, so comparing with 0 is a "starts
  // with" test. The line and column after the bracket are left open.
  EXPECT_EQ(log_.Lines()[0].rfind("Error|Exception: Divide by zero in _LocalScript_(", 0), 0u) << log_.All();

  log_.Clear();
  // Starts at 7 so that the check below can tell an untouched result from one set to 0 or to the
  // snippet's 1.
  int value = 7;
  EXPECT_FALSE(
      engine_.ExecuteScriptWithResult("throw(\"custom\"); return 1;", &value, asTYPEID_INT32, nullptr));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(log_.Lines()[0].rfind("Error|Exception: custom", 0), 0u) << log_.All();
}

TEST_F(ASEngine, CompiledSnippetsSeeTheModuleAndRunRepeatedly) {
  ASSERT_TRUE(engine_.AddCodeSectionFromString("main", "int counter = 0;\nint twice(int v) { return 2 * v; }",
                                               nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr));
  // Both scripts are locals, so they are released when the test body ends, before the fixture
  // destroys the engine they were compiled by.
  std::unique_ptr<IASScript> step(engine_.CompileScript("counter += 1;", nullptr));
  std::unique_ptr<IASScript> read(
      engine_.CompileScriptWithResult("return twice(counter);", asTYPEID_INT32, nullptr));
  ASSERT_TRUE(step && read) << log_.All();
  // The module's counter keeps its value between runs: five steps bring it to 5, and
  // twice(counter) then gives 10.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(step->Execute(nullptr));
  int value = 0;
  EXPECT_TRUE(read->ExecuteWithResult(&value, asTYPEID_INT32, nullptr));
  EXPECT_EQ(value, 10);

  // Asked for another type, the run is not a success and stores nothing.
  double other = -1.0;
  EXPECT_FALSE(read->ExecuteWithResult(&other, asTYPEID_DOUBLE, nullptr));
  EXPECT_EQ(other, -1.0);
  EXPECT_TRUE(log_.Lines().empty()) << log_.All();
}

// The module variable g carries its value from one RunInt to the next, so the order of these
// checks matters.
TEST_F(ASEngine, ScriptsCompileAndEvaluateCode) {
  ASSERT_TRUE(engine_.AddCodeSectionFromString("main", "int g = 0;", nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr));
  EXPECT_EQ(RunInt("exec(\"g = 5;\"); return g;"), 5);
  // g is 5 from the line before; compiled once and executed three times, the code gives 5 + 3 * 10
  // = 35.
  EXPECT_EQ(RunInt("bytecode@ b = compile(\"g += 10;\"); exec(b); exec(b); exec(b); return g;"), 35);
  // Code that does not compile gives a null handle instead of failing the snippet that called
  // compile.
  EXPECT_EQ(RunInt("return compile(\"not code\") is null ? 1 : 0;"), 1);
  EXPECT_EQ(RunInt("any@ v = eval(\"1+2;\"); int i = 0; v.retrieve(i); return i;"), 3);
  // Differs from the text evaluated above by its addition of one space after the semicolon, and is
  // expected to give null instead of a value.
  EXPECT_EQ(RunInt("return eval(\"1+2; \") is null ? 1 : 0;"), 1);
  EXPECT_EQ(RunInt("any@ v = eval(\"return any(g);\"); int i = 0; v.retrieve(i); return i;"), 35);
  // The compiled expression reads g anew at each evaluation: with g = 0, 1 and 2 it yields 0 + 2 +
  // 4 = 6. This leaves g at 2.
  EXPECT_EQ(RunInt("bytecode@ b = compileEval(\"g * 2\"); int sum = 0;"
                   "for (int k = 0; k < 3; k++) { g = k; int i; eval(b).retrieve(i); sum += i; }"
                   "return sum;"),
            6);
  // g - g is zero whatever g holds by now. The exception stays inside exec, which returns false,
  // while the outer snippet runs on to its return.
  EXPECT_EQ(RunInt("return exec(\"int x = 1 / (g - g);\") ? 1 : 0;"), 0);
}

// Anonymous functions that snippets make (a trigger's compiled script, exec,
// eval, compile) and that the script keeps outlive the snippet: each is
// called, let go while the module lives, kept again, and at the engine's end
// let go with the module, without the library's assertion ending the process.
// A text run again and again compiles once.
TEST_F(ASEngine, AnonymousFunctionsThatSnippetsMakeOutliveThem) {
  // callAll asks for the array's length on each pass, so a function that is appended during the
  // loop is still called in the same loop. The expected sums below depend on this.
  ASSERT_TRUE(engine_.AddCodeSectionFromString(
      "main",
      "funcdef void CB();\narray<CB@> kept;\nint calls = 0;\nbytecode@ stored;\n"
      "void callAll() { for (uint i = 0; i < kept.length(); i++) kept[i](); }\n"
      "void initialize() { exec(\"kept.insertLast(function() { calls += 1; });\"); }",
      nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  // Calling this function adds 10 and appends another that adds 100, so an anonymous function is
  // also made by one whose snippet is already gone.
  std::unique_ptr<IASScript> trigger(engine_.CompileScript(
      "kept.insertLast(function() { calls += 10; kept.insertLast(function() { calls += 100; }); });",
      nullptr));
  ASSERT_TRUE(trigger) << log_.All();
  EXPECT_TRUE(trigger->Execute(nullptr)) << log_.All();
  // The compiled script is released here, before anything it stored is called. The functions in
  // kept must not depend on it.
  trigger.reset();
  EXPECT_TRUE(engine_.ExecuteScript("initialize();", nullptr)) << log_.All();
  // The first callAll runs 10, 1 and the newly appended 100, giving 111. The second runs 10, 1,
  // the 100 from before and one more just appended, giving 211. Together that is 322.
  EXPECT_EQ(RunInt("callAll(); callAll(); return calls;"), 10 + 1 + 100 + 10 + 1 + 100 + 100);
  // Let go while the module lives, then made again.
  EXPECT_EQ(RunInt("kept.resize(0); callAll(); return calls;"), 322);
  EXPECT_TRUE(engine_.ExecuteScript("initialize(); kept.insertLast(function() { calls += 1000; });", nullptr))
      << log_.All();
  // After the array was emptied and refilled it holds the functions worth 1 and 1000; this adds
  // the one worth 10000, made by eval and handed over in an any, and an empty one made by compiled
  // code. The bytecode stays in the module variable stored, so it too lives until the engine ends.
  EXPECT_EQ(
      RunInt("any@ v = eval(\"CB@ f = function() { calls += 10000; }; return any(@f);\"); CB@ f; "
             "v.retrieve(@f); "
             "kept.insertLast(f); @stored = compile(\"kept.insertLast(function() {});\"); exec(stored); "
             "callAll(); return calls;"),
      322 + 1 + 1000 + 10000);
  // One compile for a text run again and again.
  const auto functions = engine_.GetModule()->GetFunctionCount();
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(engine_.ExecuteScript("CB@ f = function() { calls += 1; }; f();", nullptr)) << log_.All();
  // Two extra functions are allowed for the snippet and its anonymous function. If each of the 200
  // runs left a function behind, the count would be far above this.
  EXPECT_LE(engine_.GetModule()->GetFunctionCount(), functions + 2);
  EXPECT_TRUE(log_.Lines().empty()) << log_.All();
  // What the second compile says, the first said already: a warning once.
  EXPECT_TRUE(engine_.ExecuteScript("uint u = -1; CB@ f = function() {};", nullptr));
  // The log was empty two statements earlier, so this one line must come from the snippet that
  // assigns -1 to an unsigned variable.
  EXPECT_EQ(log_.Lines().size(), 1u) << log_.All();
  // Called while kept and stored still hold their functions, so that releasing them together with
  // the module is part of the test.
  engine_.Cleanup();
}

TEST_F(ASEngine, PrintGoesToTheLogOrStandardOutput) {
  EXPECT_TRUE(engine_.ExecuteScript("print(\"hello\");", nullptr));
  EXPECT_EQ(log_.All(), "Info|hello\n");

  // Without a default log, print writes to standard output. The captured text is exactly "out":
  // the empty print adds nothing and no newline follows.
  engine_.SetDefaultLog(nullptr);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(engine_.ExecuteScript("print(\"\"); print(\"out\");", nullptr));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out");
}

// The range is half open: 0 may occur, 1 may not.
TEST_F(ASEngine, RandLiesInItsRange) {
  double value = -1.0;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(engine_.ExecuteScriptWithResult("return rand();", &value, asTYPEID_DOUBLE, nullptr));
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 1.0);
  }
  // With equal bounds just one value is possible, so the random result can be compared exactly.
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("return rand(2, 2);", &value, asTYPEID_DOUBLE, nullptr));
  EXPECT_EQ(value, 2.0);
}

// One snippet per group of add-ons, mainly to show that their names are registered. The exact
// comparisons of cos(1) and exp(1) require double precision; a result that had passed through a
// float would differ.
TEST_F(ASEngine, AddOnsOfTheEngine) {
  double value = 0.0;
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("return cos(1);", &value, asTYPEID_DOUBLE, nullptr));
  EXPECT_EQ(value, 0.54030230586813977);
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("return exp(1);", &value, asTYPEID_DOUBLE, nullptr));
  EXPECT_EQ(value, 2.718281828459045);
  char* text = nullptr;
  // In "+0" with width 6 the zero asks for padding after the sign, so -42 becomes "-00042", six
  // characters. The two bytes C3 A9 encode one character, so utf8::length gives 1. The datetime
  // and the ref handle are not read; they have to compile and run.
  ASSERT_TRUE(engine_.ExecuteScriptWithResult(
      "string s; intToString(-42, s, \"+0\", 6); string t; floatToString(3.14159, t, \"\", 0, 2);"
      "XmlNode n; n.name = \"a\"; string x; XmlWrite(n, x);"
      "dictionary d; d[\"k\"] = 1; datetime now; ref@ h = d;"
      "return s + \" \" + t + \" \" + utf8::length(\"\xC3\xA9\") + \" \" + x + \" \" + ('a' == 97);",
      text, nullptr))
      << log_.All();
  EXPECT_STREQ(text, "-00042 3.14 1 <?xml version=\"1.0\" encoding=\"UTF-8\"?><a/> true");
  delete[] text;
}

TEST_F(ASEngine, GlobalPropertiesAreSharedWithTheApplication) {
  // The engine is given the address of this local, so scripts that read sampleRate may run only
  // while the test body is active.
  double sampleRate = 48000.0;
  ASSERT_TRUE(engine_.RegisterGlobalProperty("const double sampleRate", &sampleRate, nullptr));
  double value = 0.0;
  ASSERT_TRUE(engine_.ExecuteScriptWithResult("return sampleRate / 2;", &value, asTYPEID_DOUBLE, nullptr));
  EXPECT_EQ(value, 24000.0);
}

TEST_F(ASEngine, ModulesFromFilesAndNames) {
  // OMBER_FIXTURES_DIR has to be a string literal: the compiler joins it with the literal that
  // follows to form the path.
  ASSERT_TRUE(engine_.AddCodeSectionFromFile(OMBER_FIXTURES_DIR "/builder/main.as", nullptr)) << log_.All();
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  EXPECT_EQ(RunInt("return fromMain();"), 42);

  // The new module takes the place of the current one, so a function of the file's module can no
  // longer be found through GetModule.
  EXPECT_TRUE(engine_.NewModule("second", nullptr));
  EXPECT_EQ(engine_.GetModule()->GetFunctionByDecl("int fromMain()"), nullptr);

  log_.Clear();
  EXPECT_FALSE(engine_.AddCodeSectionFromFile(OMBER_FIXTURES_DIR "/missing.as", nullptr));
  EXPECT_FALSE(log_.Lines().empty());
  EXPECT_EQ(log_.Lines()[0].rfind("Error|Error: ", 0), 0u) << log_.All();
}

// Each pass makes a new module under the same name. The log is not cleared between passes, so the
// check for an empty log covers the passes before as well.
TEST_F(ASEngine, CodeThatDeclaresNothingBuildsAnEmptyModule) {
  for (const char* code : {"", "// only a comment\n", "/* a block\n comment */"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(engine_.NewModule("script", nullptr));
    ASSERT_TRUE(engine_.AddCodeSectionFromString("script", code, nullptr)) << log_.All();
    EXPECT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
    EXPECT_EQ(engine_.GetModule()->GetFunctionCount(), 0u);
    EXPECT_TRUE(log_.Lines().empty()) << log_.All();
    // A snippet is compiled against the current module, so this shows that a module without any
    // function is still usable for that.
    EXPECT_EQ(RunInt("return 3;"), 3) << "snippets still run beside the empty module";
  }
  // A real error is still one, reported once and in order.
  ASSERT_TRUE(engine_.NewModule("script", nullptr));
  ASSERT_TRUE(engine_.AddCodeSectionFromString("script", "// header\nint f() { return nope; }", nullptr));
  EXPECT_FALSE(engine_.CompileModule(nullptr));
  ASSERT_FALSE(log_.Lines().empty());
  EXPECT_TRUE(log_.Contains("Error|Error: No matching symbol 'nope' in script(2:18)")) << log_.All();
}

// Counts calls of the registration callbacks, which capture nothing and so need a global to write
// to. Two tests use it, and each sets it to 0 before counting.
int g_openGLRegistrations = 0;

TEST_F(ASEngine, AddOnsLoadOncePerEngine) {
  // A static call: the registration belongs to the class, not to engine_, and the second engine
  // below uses it as well. The last line of the test sets it back to null for the tests that
  // follow.
  CASEngine::SetAddOnRegistration(CASEngine::kOpenGLAddOn,
                                  [](AngelScript::asIScriptEngine*) { ++g_openGLRegistrations; });
  g_openGLRegistrations = 0;
  EXPECT_TRUE(engine_.LoadAddOn("OpenGL"));
  // Loading the add-on again succeeds without another registration, so callers need not keep track
  // of what is loaded.
  EXPECT_TRUE(engine_.LoadAddOn("OpenGL"));
  EXPECT_EQ(g_openGLRegistrations, 1);
  EXPECT_TRUE(engine_.LoadAddOn("Om::GUI"));
  EXPECT_TRUE(engine_.LoadAddOn("Om::Graphics"));
  // A name the engine does not know and a null name are both refused with false.
  EXPECT_FALSE(engine_.LoadAddOn("Om::Sound"));
  EXPECT_FALSE(engine_.LoadAddOn(nullptr));

  // A new engine registers it again, and nothing of the old one remains.
  ASSERT_TRUE(engine_.AddCodeSectionFromString("main", "int old() { return 1; }", nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr));
  // Initialize on an engine already in use starts over: the module with old() is gone, and the
  // add-on has to be loaded again, which brings the count to 2.
  ASSERT_TRUE(engine_.Initialize(nullptr));
  EXPECT_TRUE(engine_.LoadAddOn("OpenGL"));
  EXPECT_EQ(g_openGLRegistrations, 2);
  EXPECT_FALSE(engine_.ExecuteScript("old();", nullptr));
  CASEngine::SetAddOnRegistration(CASEngine::kOpenGLAddOn, nullptr);
}

// Without system access the names themselves are unknown to the compiler, so such a script fails
// before any of it runs. XmlParse stays available because it works on a string and touches no
// file.
TEST_F(ASEngine, SystemAndFilesOnlyWhenTheOwnerAllowsThem) {
  EXPECT_FALSE(engine_.ExecuteScript("system(\"true\");", nullptr));
  EXPECT_TRUE(log_.Contains("Error|Error: No matching symbol 'system' in _LocalScript_(1:1)")) << log_.All();
  EXPECT_FALSE(engine_.ExecuteScript("file f;", nullptr));
  EXPECT_FALSE(engine_.ExecuteScript("filesystem fs;", nullptr));
  EXPECT_FALSE(engine_.ExecuteScript("XmlParseFile(\"/etc/hostname\");", nullptr));
  EXPECT_FALSE(engine_.ExecuteScript("XmlWriteFile(XmlNode(), \"/tmp/x.xml\");", nullptr));
  EXPECT_TRUE(engine_.ExecuteScript("XmlParse(\"<a/>\");", nullptr)) << log_.All();

  // The flag is set first and Initialize follows, so the new engine is built with it.
  engine_.SetSystemAccess(true);
  ASSERT_TRUE(engine_.Initialize(nullptr));
  // Just a nonzero status is required, because the platform may encode an exit code of 3
  // differently in the returned number.
  EXPECT_NE(RunInt("return system(\"exit 3\");"), 0);
  char* text = nullptr;
  ASSERT_TRUE(engine_.ExecuteScriptWithResult(
      "string text; int status = system(\"printf hello\", text); return text + status;", text, nullptr))
      << log_.All();
  // The command's output "hello" is followed by its status 0, turned into text by the script.
  EXPECT_STREQ(text, "hello0");
  delete[] text;
  EXPECT_TRUE(engine_.ExecuteScript("file f; filesystem fs;", nullptr)) << log_.All();
  // A file that does not exist is no script error: the run succeeds with system access on.
  EXPECT_TRUE(engine_.ExecuteScript("XmlParseFile(\"/nonexistent/file.xml\");", nullptr)) << log_.All();
}

// A command a script starts has no signal blocked and SIGPIPE at its
// default, whatever the thread that runs the script blocks (a host takes its
// signals on a thread of its own) and the process ignores.
TEST_F(ASEngine, ACommandStartsWithNoSignalBlockedAndSIGPIPEAtItsDefault) {
  engine_.SetSystemAccess(true);
  ASSERT_TRUE(engine_.Initialize(nullptr));
  const std::string file = ::testing::TempDir() + "as-engine-command-signals";
  // /proc/self is the process that reads it, here grep, so the lines describe the started command
  // and not the test. This relies on Linux.
  const std::string status = "grep -E '^Sig(Blk|Ign)' /proc/self/status";
  sigset_t blocked, previousMask;
  sigemptyset(&blocked);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&blocked, signal);
  // Only the calling thread's mask changes, which is the thread that runs the script. The old mask
  // is kept to be put back below.
  pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
  struct sigaction ignore {
  }, previousPipe{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previousPipe);
  char* text = nullptr;
  // The outcome is stored and asserted later, since a failing ASSERT returns at once and would
  // leave the signals blocked and SIGPIPE ignored for the tests that follow. The script uses both
  // forms of system: one collects the output in a string, the other returns just the status, so
  // its output goes to a file.
  const bool ran =
      engine_.ExecuteScriptWithResult(("string text; system(\"" + status + "\", text); system(\"" + status +
                                       " > " + file + "\"); return text;")
                                          .c_str(),
                                      text, nullptr);
  sigaction(SIGPIPE, &previousPipe, nullptr);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  ASSERT_TRUE(ran) << log_.All();
  std::ifstream written(file);
  // Copies both outputs into strings, so the engine's text and the file can be released before any
  // check can leave the test.
  const std::string outputs[] = {text, std::string(std::istreambuf_iterator<char>(written), {})};
  delete[] text;
  std::remove(file.c_str());
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    // The mask is printed as 16 hexadecimal digits; all zeros means that no signal is blocked.
    EXPECT_NE(output.find("SigBlk:\t0000000000000000\n"), std::string::npos);
    const size_t ignored = output.find("SigIgn:\t");
    ASSERT_NE(ignored, std::string::npos);
    // "SigIgn:" and the tab are 8 characters, so the number starts there. Signal n is bit n - 1 of
    // the mask; with SIGPIPE as 13 this tests bit 12, 0x1000. Other ignored signals are accepted.
    EXPECT_EQ(std::strtoull(output.c_str() + ignored + 8, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u);
  }
}

// Without system access an include reads only files below the folders of the
// sections (a file's, or the one a section name names); with it, any file.
TEST_F(ASEngine, IncludesStayBelowTheSectionFoldersWithoutSystemAccess) {
  const std::string inner = OMBER_FIXTURES_DIR "/include/inner/";
  // One section to add: from the file named by section if file is set, else from code under that
  // name. system is the access given, added the expected outcome.
  struct Case {
    bool file;
    std::string section;
    const char* code;
    bool system;
    bool added;
  };
  // For "skin.xml#1" the folder of the name is inner/, so "../reached.as" leaves it and "lib.as"
  // does not. The plain name "script" names no folder, and an absolute path is refused there even
  // inside the fixtures.
  const Case cases[] = {
      {true, inner + "main.as", nullptr, false, false},
      {true, inner + "main.as", nullptr, true, true},
      {false, inner + "skin.xml#1", "#include \"../reached.as\"\n", false, false},
      {false, inner + "skin.xml#1", "#include \"../reached.as\"\n", true, true},
      {false, inner + "skin.xml#1", "#include \"lib.as\"\n", false, true},
      {false, "script", "#include \"" OMBER_FIXTURES_DIR "/include/reached.as\"\n", false, false},
      {false, inner + "skin.xml#1", "#include \"/etc/hostname\"\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + " " + (c.code ? c.code : "") + (c.system ? " with system access" : ""));
    log_.Clear();
    // Every case starts from a new engine, so neither sections nor the access of the case before
    // carry over.
    engine_.SetSystemAccess(c.system);
    ASSERT_TRUE(engine_.Initialize(nullptr));
    const bool added = c.file ? engine_.AddCodeSectionFromFile(c.section.c_str(), nullptr)
                              : engine_.AddCodeSectionFromString(c.section.c_str(), c.code, nullptr);
    EXPECT_EQ(added, c.added) << log_.All();
    if (!c.added) {
      EXPECT_NE(
          log_.All().find("is not read: a script without system access includes only files below its own "
                          "folder"),
          std::string::npos)
          << log_.All();
    }
  }
  // The last case ran without access, so it is switched on again before the file is added,
  // compiled and called.
  engine_.SetSystemAccess(true);
  ASSERT_TRUE(engine_.Initialize(nullptr));
  ASSERT_TRUE(engine_.AddCodeSectionFromFile((inner + "main.as").c_str(), nullptr)) << log_.All();
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  EXPECT_EQ(RunInt("return fromMain();"), 7);
}

// An include is opened once and read from that descriptor: a FIFO, a device, a hard link to a
// file elsewhere and a file past the text bound are refused at once and said, with or without
// system access (where it applies); a plain file of the folder is read.
TEST_F(ASEngine, AnIncludeThatIsNoPlainFileOfTheFolderIsRefusedAtOnce) {
  Omber::System::Testing::CTempFolder temp;
  const std::string folder = temp.Folder("script");
  const std::string outside = temp.File("outside.as", "int fromOutside() { return 1; }\n");
  temp.File("script/lib.as", "int fromLib() { return 3; }\n");
  // Opening a FIFO for reading normally waits for a writer, and none comes here. A plain open
  // would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder + "/fifo.as").c_str(), 0600), 0);
  // The link lies in the folder but its target does not, which is why the cases expect a different
  // message without system access than with it.
  ASSERT_EQ(::symlink("/dev/zero", (folder + "/zero.as").c_str()), 0);
  // The content is an ordinary file and its path lies in the folder; the number of links is what
  // gives it away.
  ASSERT_EQ(::link(outside.c_str(), (folder + "/hard.as").c_str()), 0);
  // 2 + 204800 + 1 = 204803 bytes, above the bound of 128 KiB = 131072. It is one long comment and
  // would be valid code, so its size is the reason left for refusing it.
  temp.File("script/big.as", "//" + std::string(200 * 1024, 'x') + "\n");
  struct Case {
    const char* include;
    bool system;
    const char* said;  // null: read
  };
  // fifo.as is not a regular file under either setting. zero.as is turned down for its place
  // without access and for its kind with it.
  const Case cases[] = {
      {"lib.as", false, nullptr},
      {"fifo.as", false, "is not read: it is not a regular file"},
      {"fifo.as", true, "is not read: it is not a regular file"},
      {"zero.as", false, "is not read: a script without system access includes only files below"},
      {"zero.as", true, "is not read: it is not a regular file"},
      {"/dev/zero", true, "is not read: it is not a regular file"},
      {"hard.as", false, "is not read: it has 1 other hard link(s)"},
      {"big.as", false, "128 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.include) + (c.system ? " with system access" : ""));
    log_.Clear();
    engine_.SetSystemAccess(c.system);
    ASSERT_TRUE(engine_.Initialize(nullptr));
    const std::string code = std::string("#include \"") + c.include + "\"\n";
    const bool added =
        engine_.AddCodeSectionFromString((folder + "/skin.xml#1").c_str(), code.c_str(), nullptr);
    // A null said stands for success, so the expected outcome is derived from it and needs no
    // field of its own.
    EXPECT_EQ(added, c.said == nullptr) << log_.All();
    if (c.said != nullptr) {
      EXPECT_NE(log_.All().find(c.said), std::string::npos) << log_.All();
    }
  }
}

// A clock that moves one millisecond each time it is read, so the budget is
// spent after a fixed number of reads whatever the machine's speed.
uint64_t g_fakeNow = 0;
// Counts in nanoseconds: each read adds 1000000, so a budget of 50 ms is spent after about 50
// reads. The counter is not set back between tests, so what counts is the difference between two
// reads.
uint64_t FakeClock() {
  return g_fakeNow += 1000000;
}

TEST_F(ASEngine, EndlessLoopsAreAbortedWithinTheTimeBudget) {
  engine_.SetTimeBudget(std::chrono::milliseconds(50), FakeClock);
  EXPECT_FALSE(engine_.ExecuteScript("while (true) {}", nullptr));
  EXPECT_TRUE(log_.Contains("Error|Error: Script aborted: it ran longer than its time budget of 50 ms"))
      << log_.All();

  // Nested runs share the outer run's budget.
  EXPECT_FALSE(engine_.ExecuteScript("exec(\"for (;;) {}\"); while (true) {}", nullptr));

  // Compiled snippets too, and the engine stays usable afterwards.
  std::unique_ptr<IASScript> loop(
      engine_.CompileScript("int i = 0; do { i++; } while (i >= 0 || true);", nullptr));
  ASSERT_TRUE(loop);
  // The loop's condition ends in "|| true", so it holds even after i has overflowed; nothing but
  // the budget ends it.
  EXPECT_FALSE(loop->Execute(nullptr));
  // 0 + 1 + ... + 99 = 4950. The run gets a budget of its own, and its 100 passes have to fit into
  // it, so the clock must not be read on every pass.
  EXPECT_EQ(RunInt("int s = 0; for (int i = 0; i < 100; i++) s += i; return s;"), 4950);

  // A budget of zero means no limit: the 100000 passes run to their end.
  engine_.SetTimeBudget(std::chrono::nanoseconds(0));
  EXPECT_EQ(RunInt("int s = 0; for (int i = 0; i < 100000; i++) s += 1; return s;"), 100000);
}

// The abort of one run is not carried into the next: a short run after an
// aborted one succeeds and reports nothing.
TEST_F(ASEngine, ARunAfterAnAbortedOneLogsNothing) {
  engine_.SetTimeBudget(std::chrono::milliseconds(50), FakeClock);
  EXPECT_FALSE(engine_.ExecuteScript("while (true) {}", nullptr));
  // The abort itself logs, so the count after it is the starting point. The next run must leave it
  // unchanged.
  const size_t linesAfterAbort = log_.Lines().size();
  EXPECT_TRUE(engine_.ExecuteScript("int s = 0; for (int i = 0; i < 10; i++) s += i;", nullptr));
  EXPECT_EQ(log_.Lines().size(), linesAfterAbort) << log_.All();
}

// A direct call has three steps: BeginCall gives a context prepared for the function, the caller
// sets the arguments on it, and EndCall runs it and stores the result.
TEST_F(ASEngine, ModuleFunctionsRunDirectlyWithArgumentsAndResults) {
  ASSERT_TRUE(engine_.AddCodeSectionFromString("m",
                                               "int twice(int v) { return 2 * v; }\n"
                                               "void spin() { while (true) {} }",
                                               nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  AngelScript::asIScriptFunction* twice = engine_.GetModule()->GetFunctionByDecl("int twice(int)");
  ASSERT_NE(twice, nullptr);
  AngelScript::asIScriptContext* context = engine_.BeginCall(twice);
  ASSERT_NE(context, nullptr);
  context->SetArgDWord(0, 21);
  int result = 0;
  EXPECT_TRUE(engine_.EndCall(&result, asTYPEID_INT32));
  EXPECT_EQ(result, 42);
  ASSERT_NE(engine_.BeginCall(twice), nullptr);
  // The function returns an int, so asking for a double fails. The argument was not set for this
  // call because its result is not looked at.
  EXPECT_FALSE(engine_.EndCall(&result, asTYPEID_DOUBLE)) << "another result type";
  EXPECT_EQ(engine_.BeginCall(nullptr), nullptr);

  // Direct calls run under the time budget too.
  engine_.SetTimeBudget(std::chrono::milliseconds(5));
  // The budget was set without a clock function, so this loop runs against the engine's default
  // clock and not the fake one.
  ASSERT_NE(engine_.BeginCall(engine_.GetModule()->GetFunctionByDecl("void spin()")), nullptr);
  EXPECT_FALSE(engine_.EndCall(nullptr, AngelScript::asTYPEID_VOID));
  EXPECT_TRUE(log_.Contains("Error|Error: Script aborted: it ran longer than its time budget of 5 ms"));
  ASSERT_NE(engine_.BeginCall(twice), nullptr);
  EXPECT_TRUE(engine_.EndCall(&result, asTYPEID_INT32)) << "no abort left over for the next run";
}

// Each pass links two nodes to each other. Reference counts alone cannot free such a pair, so it
// stays until the garbage collector finds it.
TEST_F(ASEngine, IncrementalCollectionKeepsPaceWithTheGarbageMade) {
  ASSERT_TRUE(engine_.AddCodeSectionFromString(
      "m",
      "class Node { Node@ next; } void make() { for (int i = 0; i < 50; i++) { Node a; Node b; "
      "@a.next = b; @b.next = a; } }",
      nullptr));
  ASSERT_TRUE(engine_.CompileModule(nullptr)) << log_.All();
  AngelScript::asIScriptFunction* make = engine_.GetModule()->GetFunctionByDecl("void make()");
  AngelScript::asUINT held = 0;
  for (int round = 0; round < 400; ++round) {
    ASSERT_NE(engine_.BeginCall(make), nullptr);
    ASSERT_TRUE(engine_.EndCall(nullptr, AngelScript::asTYPEID_VOID));
    // One step per round has to handle the 50 * 2 = 100 objects the round made; with slower
    // progress the backlog would grow over the rounds.
    engine_.CollectGarbageIncrementally();
  }
  // The first value is the number of objects the collector still holds. 400 rounds make 40000, and
  // fewer than 1000, ten rounds' worth, may be left.
  engine_.GetEngine()->GetGCStatistics(&held);
  EXPECT_LT(held, 1000u) << "40000 objects were made";
}

// An engine that defers its interface: the owner's part of it, with a name of
// each kind a text may reach it by.
bool RegisterDeferredPart(AngelScript::asIScriptEngine& engine) {
  // Static because the engine keeps the address for the scripts' use after this function has
  // returned.
  static int level = 7;
  // The plus sign turns the lambda into the plain function pointer that asFUNCTION needs. A
  // negative return code means failure; "&& ok" comes last in the lines below so that each
  // registration is still tried after one has failed.
  bool ok = engine.RegisterGlobalFunction("int ownerValue()", AngelScript::asFUNCTION(+[] { return 5; }),
                                          AngelScript::asCALL_CDECL) >= 0;
  ok = engine.RegisterGlobalProperty("int ownerLevel", &level) >= 0 && ok;
  // The get_ prefix lets a script read it as if it were a variable named ownerAccessor.
  ok = engine.RegisterGlobalFunction("int get_ownerAccessor()", AngelScript::asFUNCTION(+[] { return 9; }),
                                     AngelScript::asCALL_CDECL) >= 0 &&
       ok;
  ok = engine.RegisterEnum("EOwnerMode") >= 0 && ok;
  ok = engine.RegisterEnumValue("EOwnerMode", "kOwnerModeOn", 1) >= 0 && ok;
  // The namespace applies to whatever is registered next, so it has to be set back to the global
  // one before returning.
  ok = engine.SetDefaultNamespace("OwnerSpace") >= 0 && ok;
  ok = engine.RegisterGlobalFunction("int inner()", AngelScript::asFUNCTION(+[] { return 3; }),
                                     AngelScript::asCALL_CDECL) >= 0 &&
       ok;
  return engine.SetDefaultNamespace("") >= 0 && ok;
}

// Each test names its own interface: what the first engine of a name learns stays for the process.
struct CDeferredEngine {
  // Sets up the engine but leaves Initialize to the test. The callback holds this object's
  // address, so the object must stay where it was built; it counts its calls in completions.
  explicit CDeferredEngine(std::string const& name) {
    engine.SetDefaultLog(&log);
    engine.SetDeferredInterface(name, [this](AngelScript::asIScriptEngine& registered) {
      ++completions;
      return RegisterDeferredPart(registered);
    });
  }
  // Declared before engine so that it is still there while the engine is destroyed.
  CRecordingLog log;
  CASEngine engine;
  int completions = 0;
};

TEST(ASEngineDeferredInterface, ATextThatUsesNoneOfItBuildsAndRunsWithoutIt) {
  // The first engine of the name registers all of it for its first text, and learns its names.
  CDeferredEngine first("deferred plain");
  ASSERT_TRUE(first.engine.Initialize(nullptr));
  EXPECT_FALSE(first.engine.HasInterface());
  ASSERT_TRUE(first.engine.AddCodeSectionFromString("s", "int v = 1;", nullptr));
  EXPECT_TRUE(first.engine.HasInterface());
  EXPECT_EQ(first.completions, 1);

  // The same name as the first engine, so it can use what that one learned and tell that the text
  // below needs nothing of the interface. The words in the comment must not count as uses.
  CDeferredEngine next("deferred plain");
  ASSERT_TRUE(next.engine.Initialize(nullptr));
  ASSERT_TRUE(next.engine.AddCodeSectionFromString(
      "s", "// a comment naming nothing of it\nint v = 2;\nint twice(int x) { return x * 2; }", nullptr));
  ASSERT_TRUE(next.engine.CompileModule(nullptr)) << next.log.All();
  int value = 0;
  ASSERT_TRUE(next.engine.ExecuteScriptWithResult("return twice(v);", &value, asTYPEID_INT32, nullptr))
      << next.log.All();
  EXPECT_EQ(value, 4);
  double ratio = 0;
  // The e in 1.5e1 belongs to a number and must not be taken for a name. 15 / 2 = 7.5.
  ASSERT_TRUE(next.engine.ExecuteScriptWithResult("return 1.5e1 / v;", &ratio, asTYPEID_DOUBLE, nullptr));
  EXPECT_EQ(ratio, 7.5);
  EXPECT_FALSE(next.engine.HasInterface());
  EXPECT_EQ(next.completions, 0);
  // A text's errors are its own, as they would be with the interface.
  EXPECT_FALSE(next.engine.ExecuteScript("nothingOfThis();", nullptr));
  EXPECT_TRUE(next.log.Contains("Error|Error: No matching symbol 'nothingOfThis' in _LocalScript_(1:1)"))
      << next.log.All();
  EXPECT_FALSE(next.engine.HasInterface());

  // The engine itself asked for: all of it, once.
  ASSERT_NE(next.engine.GetEngine(), nullptr);
  EXPECT_TRUE(next.engine.HasInterface());
  // 5 from the owner's function and 2 from v: the module compiled before the registration is still
  // there and keeps its value.
  ASSERT_TRUE(
      next.engine.ExecuteScriptWithResult("return ownerValue() + v;", &value, asTYPEID_INT32, nullptr))
      << next.log.All();
  EXPECT_EQ(value, 7);
  EXPECT_EQ(next.completions, 1);

  // A new engine waits again.
  ASSERT_TRUE(next.engine.Initialize(nullptr));
  EXPECT_FALSE(next.engine.HasInterface());
}

TEST(ASEngineDeferredInterface, ATextGetsThePartsItMayReach) {
  {
    // Teaches the name its parts once. The engine is gone at the end of this block, and what it
    // learned still serves the engines below.
    CDeferredEngine learn("deferred needs");
    ASSERT_TRUE(learn.engine.Initialize(nullptr));
    ASSERT_TRUE(learn.engine.EnsureInterface());
  }
  struct SCase {
    const char* code;
    int expected;  // what f() gives
    CASEngine::EInterfacePart part;
    bool whole;  // all of it registered, or only the part and what it needs
  };
  using E = CASEngine;
  // Each code is the smallest text that reaches one part by one kind of syntax. Several name no
  // type at all: literals, brackets or a method call have to be enough to bring in the part.
  const SCase cases[] = {
      {"int f() { string s = \"abc\"; return s.length(); }", 3, E::kCorePart, false},  // an add-on's type
      {"int f() { return \"ab\" == \"ab\" ? 1 : 0; }", 1, E::kCorePart, false},        // a string literal
      {"int f() { return 'a' == 97 ? 1 : 0; }", 1, E::kCorePart, false},               // a character literal
      {"int f() { int[] a = {1, 2}; return a.length(); }", 2, E::kCorePart, false},    // an array's brackets
      {"int f() { return \"a,b\".split(\",\").length(); }", 2, E::kCorePart,
       false},                                                          // a method of another add-on
      {"int f() { return int(floor(2.5)); }", 2, E::kMathPart, false},  // a math function
      {"int f() { dictionary d; d.set(\"k\", 6); return int(d[\"k\"]); }", 6, E::kDictionaryPart, false},
      {"int f() { datetime d; return d.year > 2000 ? 1 : 0; }", 1, E::kDateTimePart, false},
      {"int f() { any a; a.store(8); int v = 0; a.retrieve(v); return v; }", 8, E::kAnyPart, false},
      {"class C {} int f() { C c; ref@ r = c; return r is null ? 0 : 1; }", 1, E::kHandlePart, false},
      {"int f() { try { throw(\"x\"); } catch { return getExceptionInfo() == \"x\" ? 1 : 0; } return 2; }", 1,
       E::kExceptionPart, false},
      {"int f() { return utf8::length(\"\xC3\xA9\"); }", 1, E::kUTF8Part, false},
      {"int f() { print(\"\"); return exec(\"int x = 1;\") ? 3 : 0; }", 3, E::kFunctionsPart, false},
      {"int f() { return ownerValue(); }", 5, E::kOwnerPart, true},         // the owner's function
      {"int f() { return ownerLevel; }", 7, E::kOwnerPart, true},           // the owner's variable
      {"int f() { return ownerAccessor; }", 9, E::kOwnerPart, true},        // a property accessor
      {"int f() { return kOwnerModeOn; }", 1, E::kOwnerPart, true},         // an enum value
      {"int f() { return OwnerSpace::inner(); }", 3, E::kOwnerPart, true},  // a namespace
      {"#if UNDEFINED\nint g() { return 0; }\n#endif\nint f() { return 4; }", 4, E::kOwnerPart,
       true},  // a directive
  };
  for (const SCase& one : cases) {
    // A new engine per case, because parts stay registered once added and would hide a missing one
    // in the next case.
    SCOPED_TRACE(one.code);
    CDeferredEngine engine("deferred needs");
    ASSERT_TRUE(engine.engine.Initialize(nullptr));
    ASSERT_TRUE(engine.engine.AddCodeSectionFromString("s", one.code, nullptr));
    // Checked before compiling: the part has to be there as soon as the section is added.
    EXPECT_TRUE(engine.engine.HasInterfacePart(one.part));
    EXPECT_EQ(engine.engine.HasInterface(), one.whole);
    ASSERT_TRUE(engine.engine.CompileModule(nullptr)) << engine.log.All();
    int value = 0;
    ASSERT_TRUE(engine.engine.ExecuteScriptWithResult("return f();", &value, asTYPEID_INT32, nullptr))
        << engine.log.All();
    EXPECT_EQ(value, one.expected);
    EXPECT_EQ(engine.engine.HasInterface(), one.whole) << "the snippet names nothing more";
    // Warnings are allowed, so the check looks for lines that begin with "Error" instead of an
    // empty log.
    for (const std::string& line : engine.log.Lines()) EXPECT_NE(line.rfind("Error", 0), 0u) << line;
  }
  // A part needs those it builds on: XML's nodes hold a dictionary.
  {
    CDeferredEngine xml("deferred needs");
    ASSERT_TRUE(xml.engine.Initialize(nullptr));
    int count = 0;
    // No section is added first: the snippet's own names have to bring in the parts it needs.
    ASSERT_TRUE(xml.engine.ExecuteScriptWithResult(
        "XmlNode n; n.attributes.set(\"a\", 1); return n.attributes.getSize();", &count, asTYPEID_INT32,
        nullptr))
        << xml.log.All();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(xml.engine.HasInterfacePart(CASEngine::kDictionaryPart));
    EXPECT_FALSE(xml.engine.HasInterfacePart(CASEngine::kMathPart));
  }
  // A snippet that may reach it, compiled after a module that did not.
  CDeferredEngine late("deferred needs");
  ASSERT_TRUE(late.engine.Initialize(nullptr));
  ASSERT_TRUE(late.engine.AddCodeSectionFromString("s", "int base = 40;", nullptr));
  ASSERT_TRUE(late.engine.CompileModule(nullptr));
  EXPECT_FALSE(late.engine.HasInterface());
  int value = 0;
  // 40 + 2 = 42. The string part arrives after the module was compiled, and base must survive
  // that.
  ASSERT_TRUE(late.engine.ExecuteScriptWithResult("string s = \"xy\"; return base + s.length();", &value,
                                                  asTYPEID_INT32, nullptr))
      << late.log.All();
  EXPECT_EQ(value, 42);
  // 40 + 2 + 5 = 47. The call of ownerValue brings in the owner's part, and with it all the
  // others.
  ASSERT_TRUE(late.engine.ExecuteScriptWithResult("return base + int(sqrt(4.0)) + ownerValue();", &value,
                                                  asTYPEID_INT32, nullptr))
      << late.log.All();
  EXPECT_EQ(value, 47);
  EXPECT_TRUE(late.engine.HasInterface());
  // A global the application registers, or a string result: all of it first.
  CDeferredEngine global("deferred needs");
  ASSERT_TRUE(global.engine.Initialize(nullptr));
  int shared = 11;
  ASSERT_TRUE(global.engine.RegisterGlobalProperty("int shared", &shared, nullptr));
  EXPECT_TRUE(global.engine.HasInterface());
  CDeferredEngine text("deferred needs");
  ASSERT_TRUE(text.engine.Initialize(nullptr));
  char* result = nullptr;
  ASSERT_TRUE(text.engine.ExecuteScriptWithResult("return 'a' == 97 ? \"yes\" : \"no\";", result, nullptr));
  EXPECT_STREQ(result, "yes");
  delete[] result;
}

// Until an engine of the name has registered all of it, no need can be told apart: the first need
// of the first engine, whatever it is, registers all of it, and the next engines only their parts.
TEST(ASEngineDeferredInterface, TheFirstNeedOfANameRegistersAllOfIt) {
  CDeferredEngine first("deferred first need");
  ASSERT_TRUE(first.engine.Initialize(nullptr));
  // The argument is a set of parts with one bit for each, so several could be combined with |.
  ASSERT_NE(first.engine.GetEngineWith(1u << CASEngine::kMathPart), nullptr);
  EXPECT_TRUE(first.engine.HasInterface());
  CDeferredEngine next("deferred first need");
  ASSERT_TRUE(next.engine.Initialize(nullptr));
  ASSERT_NE(next.engine.GetEngineWith(1u << CASEngine::kMathPart), nullptr);
  EXPECT_TRUE(next.engine.HasInterfacePart(CASEngine::kMathPart));
  // The math part builds on no core part, so asking for it must not bring that one in.
  EXPECT_FALSE(next.engine.HasInterfacePart(CASEngine::kCorePart));
  // The owner's part comes with all the others unless the owner says what it builds on.
  ASSERT_NE(next.engine.GetEngineWith(1u << CASEngine::kOwnerPart), nullptr);
  EXPECT_TRUE(next.engine.HasInterface());
  EXPECT_EQ(next.completions, 1);
}

TEST(ASEngineDeferredInterface, AnAddOnAskedForBeforeItIsRegisteredWithIt) {
  CASEngine::SetAddOnRegistration(CASEngine::kOpenGLAddOn,
                                  [](AngelScript::asIScriptEngine*) { ++g_openGLRegistrations; });
  g_openGLRegistrations = 0;
  CDeferredEngine engine("deferred add-on");
  ASSERT_TRUE(engine.engine.Initialize(nullptr));
  EXPECT_TRUE(engine.engine.LoadAddOn("OpenGL"));
  EXPECT_FALSE(engine.engine.LoadAddOn("Om::Sound"));
  // LoadAddOn has answered true but merely noted the request; the registration waits for the
  // interface.
  EXPECT_EQ(g_openGLRegistrations, 0);
  ASSERT_TRUE(engine.engine.EnsureInterface());
  EXPECT_EQ(g_openGLRegistrations, 1);
  EXPECT_EQ(engine.completions, 1);
  // After the interface is complete, the add-on counts as loaded and is not registered a second
  // time.
  EXPECT_TRUE(engine.engine.LoadAddOn("OpenGL"));
  EXPECT_EQ(g_openGLRegistrations, 1);
  CASEngine::SetAddOnRegistration(CASEngine::kOpenGLAddOn, nullptr);
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
