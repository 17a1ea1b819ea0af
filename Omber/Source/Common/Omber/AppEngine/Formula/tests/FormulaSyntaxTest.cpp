/*
 * Tests the parse of one formula through CFormulaSyntax, which does its work in the constructor
 * and is then asked for validity, error counts, limit error and tree. The tables pair a formula
 * with its expected outcome, and the loops add the formula to the failure message so that a
 * failing row can be told from its neighbours. Lexical errors, syntax errors and limit refusals
 * are checked apart, because any one of them makes a formula invalid. The limit and log tests at
 * the end generate their long inputs with Repeated, Nested and Chain, whose sizes are chosen to
 * land exactly on or just past a limit.
 */
#include <Omber/AppEngine/Formula/FormulaSyntax.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/CoreUtilities/MemMessageLog.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Omber::AppEngine::CFormulaNode;
using Omber::AppEngine::CFormulaSyntax;
using Omber::AppEngine::EFormulaToken;

namespace {

// One row: the formula and the text that ToStringTree must give. An operator or function with
// children is printed as "(name child child)", a leaf as its bare text.
struct SParsed {
  const char* formula;
  const char* tree;
};

// Valid formulas and the trees they give: precedence, associativity, the
// prefix operators, calls, parameters and literal texts as written.
const SParsed kParsed[] = {
    {"1 + 2 * 3", "(+ 1 (* 2 3))"},
    {"1 - 2 - 3", "(- (- 1 2) 3)"},
    {"2^3^2", "(^ (^ 2 3) 2)"},
    {"-2^2", "(^ (NEGATE 2) 2)"},
    {"2^-1", "(^ 2 (NEGATE 1))"},
    {"-(-a)", "(NEGATE (NEGATE (PARAM a)))"},
    {"!(!a)", "(! (! (PARAM a)))"},
    {"not a and b", "(and (not (PARAM a)) (PARAM b))"},
    {"not a = b", "(= (not (PARAM a)) (PARAM b))"},
    {"a < b < c", "(< (< (PARAM a) (PARAM b)) (PARAM c))"},
    {"a || b && c", "(|| (PARAM a) (&& (PARAM b) (PARAM c)))"},
    {"a or b or c", "(or (or (PARAM a) (PARAM b)) (PARAM c))"},
    {"a or(b)", "(or (PARAM a) (PARAM b))"},
    {"a = b == c", "(== (= (PARAM a) (PARAM b)) (PARAM c))"},
    {"a<>b != c", "(!= (<> (PARAM a) (PARAM b)) (PARAM c))"},
    {"1 <= 2 >= 3 > 4", "(> (>= (<= 1 2) 3) 4)"},
    {"1 + 2 < 3 * 4 = 1", "(= (< (+ 1 2) (* 3 4)) 1)"},
    {"7 % 3 / 2 * 1", "(* (/ (% 7 3) 2) 1)"},
    {"(1 + 2) * 3", "(* (+ 1 2) 3)"},
    {"((a))", "(PARAM a)"},
    {"f()", "f"},
    {"f(a, b + 1, g(c))", "(f (PARAM a) (+ (PARAM b) 1) (g (PARAM c)))"},
    {"x.y[2] + $gain", "(+ (PARAM x.y[2]) (PARAM $gain))"},
    {"band[1].freq", "(PARAM band[1].freq)"},
    {"order + note", "(+ (PARAM order) (PARAM note))"},
    {"android * nothing", "(* (PARAM android) (PARAM nothing))"},
    {"true1 + false.x", "(+ (PARAM true1) (PARAM false.x))"},
    {"OR + True + NOT", "(+ (+ (PARAM OR) (PARAM True)) (PARAM NOT))"},
    {"007 + .5 + 1.25", "(+ (+ 007 .5) 1.25)"},
    {"true and false", "(and true false)"},
    {"'it\\'s'", "'it\\'s'"},
    {"'a\\\\b\\n\\r\\t\\u00e9'", "'a\\\\b\\n\\r\\t\\u00e9'"},
    {"'caf\xC3\xA9'", "'caf\xC3\xA9'"},
    {"#2021-05-04#", "#2021-05-04#"},
    {"#a\tb\xC3\xA9#", "#a\tb\xC3\xA9#"},
    {" \t\r\n\f1\n+\n2 ", "(+ 1 2)"},
};

// The expected trees fix some choices that are easy to get wrong. Power groups to the left, so
// 2^3^2 means (2^3)^2 = 64 and not 2^9 = 512. A prefix operator binds tighter than power, so -2^2
// means (-2)^2 = 4. Keywords are matched in lower case only: OR, True and NOT come out as
// parameters.
TEST(FormulaSyntax, BuildsTreesWithThePrecedenceAndAssociativityOfTheLanguage) {
  for (const SParsed& c : kParsed) {
    CFormulaSyntax syntax(c.formula);
    EXPECT_TRUE(syntax.IsValid()) << c.formula;
    EXPECT_EQ(syntax.GetTree().ToStringTree(), c.tree) << c.formula;
  }
}

// One row: the token kinds expected at the root of the tree and at its first child.
struct SKind {
  const char* formula;
  EFormulaToken root;
  EFormulaToken firstChild;
};

// Different spellings of an operator must share one kind: "or" and "||" both give kOr, "=" and
// "==" both give kEquals. The tree text keeps the spelling, so code that evaluates a tree should
// compare kinds and not texts.
TEST(FormulaSyntax, GivesEachNodeItsTokenKind) {
  // A leaf has no first child; GetChild(0) then gives a null node, whose kind reads as kOther. The
  // row for 's' relies on this.
  const EFormulaToken none = EFormulaToken::kOther;
  const SKind kinds[] = {
      {"a", EFormulaToken::kParam, EFormulaToken::kIdent},
      {"-a", EFormulaToken::kNegate, EFormulaToken::kParam},
      {"'s'", EFormulaToken::kString, none},
      {"a or b", EFormulaToken::kOr, EFormulaToken::kParam},
      {"a || b", EFormulaToken::kOr, EFormulaToken::kParam},
      {"a and b", EFormulaToken::kAnd, EFormulaToken::kParam},
      {"a && b", EFormulaToken::kAnd, EFormulaToken::kParam},
      {"a=b", EFormulaToken::kEquals, EFormulaToken::kParam},
      {"a==b", EFormulaToken::kEquals, EFormulaToken::kParam},
      {"a<>b", EFormulaToken::kNotEquals, EFormulaToken::kParam},
      {"a!=b", EFormulaToken::kNotEquals, EFormulaToken::kParam},
      {"1<2", EFormulaToken::kLowerThan, EFormulaToken::kInteger},
      {"1<=2", EFormulaToken::kLowerThanEqual, EFormulaToken::kInteger},
      {"1>2", EFormulaToken::kGreaterThan, EFormulaToken::kInteger},
      {"1>=2", EFormulaToken::kGreaterThanEqual, EFormulaToken::kInteger},
      {"1+2", EFormulaToken::kPlus, EFormulaToken::kInteger},
      {"1-2", EFormulaToken::kMinus, EFormulaToken::kInteger},
      {"1*2", EFormulaToken::kMult, EFormulaToken::kInteger},
      {"1/2", EFormulaToken::kDiv, EFormulaToken::kInteger},
      {"1%2", EFormulaToken::kMod, EFormulaToken::kInteger},
      {"1^2", EFormulaToken::kPow, EFormulaToken::kInteger},
      {"!1", EFormulaToken::kNot, EFormulaToken::kInteger},
      {"not .5", EFormulaToken::kNot, EFormulaToken::kFloat},
      {"-#1#", EFormulaToken::kNegate, EFormulaToken::kDateTime},
      {"-true", EFormulaToken::kNegate, EFormulaToken::kBoolean},
      {"TRUE", EFormulaToken::kParam, EFormulaToken::kIdent},
      {"true_value", EFormulaToken::kParam, EFormulaToken::kIdent},
      {"f(1)", EFormulaToken::kIdent, EFormulaToken::kInteger},
  };
  for (const SKind& c : kinds) {
    CFormulaSyntax syntax(c.formula);
    // An assertion and not an expectation, because the checks below read the tree, which means
    // little for a formula that failed to parse. It ends the whole test at that row.
    ASSERT_TRUE(syntax.IsValid()) << c.formula;
    const CFormulaNode root = syntax.GetTree();
    EXPECT_EQ(root.GetToken(), c.root) << c.formula;
    EXPECT_EQ(root.GetChild(0).GetToken(), c.firstChild) << c.formula;
  }
}

// The tree of "-x" is NEGATE, then PARAM, then x. NEGATE and PARAM are not words of the formula,
// yet they must still have a text, since ToStringTree output shows it.
TEST(FormulaSyntax, ImaginaryNodesCarryTheirNames) {
  CFormulaSyntax syntax("-x");
  const CFormulaNode root = syntax.GetTree();
  EXPECT_STREQ(root.GetText(), "NEGATE");
  EXPECT_STREQ(root.GetChild(0).GetText(), "PARAM");
  EXPECT_STREQ(root.GetChild(0).GetChild(0).GetText(), "x");
  EXPECT_EQ(root.GetChild(0).GetChild(0).GetChildCount(), 0);
  // The root has one child, at index 0. An index past the end and a negative one both give a null
  // node, so a caller can probe for children without asking for the count first.
  EXPECT_TRUE(root.GetChild(1).IsNull());
  EXPECT_TRUE(root.GetChild(-1).IsNull());
}

// Texts the lexer cannot read. The runtime drops the characters and goes on,
// so the parse is invalid even where the remaining tokens would parse.
const char* const kLexicalErrors[] = {
    "1 ; + 2",  // the remaining tokens read 1 + 2
    "1 | 2",   "1 & 2", "5.+3",  "1.",      ".", "a @ b", "\"a\"",  "a\x0B+ b",     "'a\tb'",
    "'a\x01'", "'abc",  "'\\q'", "'\\u12'", "#", "#2021", "1 + 2;", "\xC3\xA9 + 1",
};

// Only "more than zero" is required of the count, as one bad text may be reported as several
// errors.
TEST(FormulaSyntax, LexicalErrorsMakeTheParseInvalid) {
  for (const char* formula : kLexicalErrors) {
    CFormulaSyntax syntax(formula);
    EXPECT_GT(syntax.GetLexicalErrorCount(), 0) << formula;
    EXPECT_FALSE(syntax.IsValid()) << formula;
  }
}

// The lexer drops the ';', so the parser sees 1 + 2, finds nothing wrong and builds a full tree.
// The presence of a tree, or a syntax error count of 0, is therefore no proof of a valid formula;
// IsValid has to take the lexical count into account too.
TEST(FormulaSyntax, LexicalErrorsAreNotCountedByTheParser) {
  CFormulaSyntax syntax("1 ; + 2");
  EXPECT_EQ(syntax.GetSyntaxErrorCount(), 0);
  EXPECT_EQ(syntax.GetTree().ToStringTree(), "(+ 1 2)");
}

// Token sequences that the grammar rejects.
const char* const kSyntaxErrors[] = {
    "",       " \t\n",  "1e5",     "2x",  "!!a",   "--a",     "- not a", "f(a,)", "f(,a)",   "'a' 'b'",
    "(1 + 2", "1 + 2)", "1 +",     "1 2", "a b",   "a not b", "* 2",     "()",    "or",      "a or",
    "f(a b)", "-",      "1 + + 2", "(",   "f(1))", "a ^ * b", "not",     "a.b(",  "a < > b", "true false",
};

// The counterpart of the lexical test: these texts split into tokens without complaint, and only
// their order is wrong. Note that "--a", "!!a" and "- not a" are rejected, while "-(-a)" and
// "!(!a)" parse: a prefix operator needs parentheses before it can apply to another one. Likewise
// "a < > b" fails where "a<>b" is one operator.
TEST(FormulaSyntax, SyntaxErrorsAreCountedByTheParser) {
  for (const char* formula : kSyntaxErrors) {
    CFormulaSyntax syntax(formula);
    EXPECT_GT(syntax.GetSyntaxErrorCount(), 0) << formula;
    EXPECT_EQ(syntax.GetLexicalErrorCount(), 0) << formula;
    EXPECT_FALSE(syntax.IsValid()) << formula;
  }
}

// A null pointer is accepted as input and ends as an invalid formula. GetTree may still be called,
// and its null node prints as an empty string.
TEST(FormulaSyntax, NullFormulaGivesNoTree) {
  CFormulaSyntax syntax(nullptr);
  EXPECT_FALSE(syntax.IsValid());
  EXPECT_TRUE(syntax.GetTree().IsNull());
  EXPECT_EQ(syntax.GetTree().ToStringTree(), "");
}

// Runs 4 threads of 200 parses, with a different formula in each, so that state shared between
// parsers would show up as a wrong tree. For t = 1 and i = 7 the formula is "f(1, a7) * -2^3" and
// the tree "(* (f 1 (PARAM a7)) (^ (NEGATE 2) 3))".
TEST(FormulaSyntax, ParsesOnSeveralThreadsIndependently) {
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized. Each thread writes only its own slot, so no
  // lock is needed.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value, because the loop goes on changing t while the thread
    // runs.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        const std::string formula = "f(" + std::to_string(t) + ", a" + std::to_string(i) + ") * -2^3";
        const std::string expected =
            "(* (f " + std::to_string(t) + " (PARAM a" + std::to_string(i) + ")) (^ (NEGATE 2) 3))";
        CFormulaSyntax syntax(formula.c_str());
        if (!syntax.IsValid() || syntax.GetTree().ToStringTree() != expected) ++failures[t];
      }
    });
  }
  // The counts may be read only after the joins, and a std::thread destroyed while still joinable
  // would end the program.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace

namespace {

std::string Repeated(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// Gives 2 * depth + 1 bytes. Parentheses leave no node in the tree, so this reaches the nesting
// limit while the tree stays one level deep.
std::string Nested(int depth) {
  return std::string(depth, '(') + "1" + std::string(depth, ')');
}

// Gives 2 * operators + 1 bytes. As + groups to the left, the tree has operators + 1 levels:
// Chain(1023) is exactly 1024 levels deep, with no nesting at all.
std::string Chain(int operators) {
  return "1" + Repeated("+1", operators);
}

// A row with valid false and a null limit is an ordinary syntax error: the formula passed the
// limits and the parser refused it.
struct SLimitCase {
  std::string formula;
  bool valid;
  const char* limit;  // the start of the limit error, or null when within the limits
};

// Formulas at and over the limits of length (65536 bytes), nesting (256
// levels of parentheses, calls and prefix operators) and tree depth (1024
// levels), checked before the parse.
TEST(FormulaSyntax, RefusesFormulasOverTheLimitsBeforeTheParse) {
  // Only the start of the message, since the byte count that follows differs from row to row.
  const char* kLength = "formula of ";
  const char* kNesting = "formula nested over the limit of 256 levels";
  const char* kDepth = "formula over the limit of 1024 levels";
  // Each round wraps two copies in "(", "+" and ")", so the size goes 1, 5, 13, 29 and ends at
  // 65533 bytes, just within the length limit. That takes 14 rounds, so the nesting is only 14
  // levels: a long formula must pass when it is shallow.
  std::string balanced = "1";
  while (2 * balanced.size() + 3 <= 65536) balanced = "(" + balanced + "+" + balanced + ")";
  // The rows also fix how the limits are counted. Length comes first: 200000 minus signs are
  // reported as too long, not as too nested. Prefix operators and parentheses add up, so 128 times
  // "-(" makes 256 levels. For depth, a call adds one level to its deepest argument and not to
  // their sum: f(Chain(500), Chain(1022)) is 1 + 1023 = 1024 levels and passes.
  const SLimitCase cases[] = {
      // length
      {"1" + std::string(65535, ' '), true, nullptr},
      {"1" + std::string(65536, ' '), false, kLength},
      {balanced, true, nullptr},
      {Chain(100000), false, kLength},
      // runs of minus signs: a syntax error within the limits, refused beyond them
      {std::string(256, '-') + "1", false, nullptr},
      {std::string(257, '-') + "1", false, kNesting},
      {std::string(64000, '-') + "1", false, kNesting},
      {std::string(200000, '-') + "1", false, kLength},
      {"1" + Repeated("+--1", 10000), false, kDepth},
      // nesting of parentheses, calls and prefix operators
      {Nested(256), true, nullptr},
      {Nested(257), false, kNesting},
      {Nested(20000), false, kNesting},
      {Repeated("-(", 128) + "1" + std::string(128, ')'), true, nullptr},
      {Repeated("-(", 129) + "1" + std::string(129, ')'), false, kNesting},
      {Repeated("f(1,", 256) + "1" + std::string(256, ')'), true, nullptr},
      {Repeated("f(1,", 257) + "1" + std::string(257, ')'), false, kNesting},
      {Repeated("not ", 257) + "1", false, kNesting},
      {std::string(300, '('), false, kNesting},  // never closed
      // the groups' ends count: each group here is one level
      {Repeated("(1)+", 1000) + "1", true, nullptr},
      {Repeated("f(1)*", 1000) + "1", true, nullptr},
      // depth of operator chains
      {Chain(1023), true, nullptr},
      {Chain(1024), false, kDepth},
      {Chain(30000), false, kDepth},
      {"-1" + Repeated("+-1", 1022), true, nullptr},
      {"-1" + Repeated("+-1", 1023), false, kDepth},
      {"(" + Chain(1022) + ")*2", true, nullptr},
      {"(" + Chain(1023) + ")*2", false, kDepth},
      {"f(" + Chain(1022) + ", 2)", true, nullptr},
      {"f(" + Chain(1023) + ", 2)", false, kDepth},
      {"f(" + Chain(500) + ", " + Chain(1022) + ")", true, nullptr},
  };
  for (const SLimitCase& c : cases) {
    // Only the first 40 characters and the size are shown, as some of these formulas exceed 200000
    // bytes.
    SCOPED_TRACE(c.formula.substr(0, 40) + " (" + std::to_string(c.formula.size()) + " bytes)");
    CFormulaSyntax syntax(c.formula.c_str());
    EXPECT_EQ(syntax.IsValid(), c.valid);
    // The static check, usable without a parse, must give the same text as the constructor.
    EXPECT_EQ(CFormulaSyntax::CheckLimits(c.formula.c_str()), syntax.GetLimitError());
    if (c.limit == nullptr) {
      EXPECT_EQ(syntax.GetLimitError(), "");
      continue;
    }
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(syntax.GetLimitError().rfind(c.limit, 0), 0u) << syntax.GetLimitError();
    // A refusal also counts as a syntax error, so callers that look only at the counts still see
    // the formula fail.
    EXPECT_GT(syntax.GetSyntaxErrorCount(), 0);
    EXPECT_TRUE(syntax.GetTree().IsNull());
  }
  EXPECT_EQ(CFormulaSyntax::CheckLimits((std::string(70000, '1')).c_str()),
            "formula of 70000 bytes is over the limit of 65536 bytes");
  // Null breaks no limit, so the result is empty, although parsing null is invalid.
  EXPECT_EQ(CFormulaSyntax::CheckLimits(nullptr), "");
}

// Lexical, syntax and limit errors reach the diagnostic log, naming the
// formula; one message a parse, however many errors the parser meets, and a
// long formula is quoted by its start.
TEST(FormulaSyntax, ErrorsGoToTheDiagnosticLog) {
  Omber::CoreUtilities::CMemMessageLog log;
  Omber::CoreUtilities::SetDiagnosticLog(&log);
  // The size is 300 + 1 + 300 = 601 bytes, which the expected log text quotes.
  const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  // Holds 10001 faulty arguments in 5 + 4 * 10000 + 1 = 40006 bytes, which is within the limits,
  // so the errors come from the parser.
  const std::string errors = "f(--1" + Repeated(",--1", 10000) + ")";
  // The logged text must begin with start followed directly by reason. Offsets count from 0: the
  // '|' of "1 | 2" is at offset 2.
  struct SReported {
    std::string formula;
    std::string start;
    const char* reason;
  };
  const SReported cases[] = {
      {"1 | 2", "1 | 2 : ", "formula error at offset 2"},
      {"1 +", "1 + : ", "formula error at offset"},
      {"f(--1,--1,--1)", "f(--1,--1,--1) : ", "formula error at offset 2"},
      {deep, std::string(200, '(') + "... (601 bytes) : ", "formula nested over the limit of 256 levels"},
      {errors, errors.substr(0, 200) + "... (40006 bytes) : ", "formula error at offset 2"},
  };
  for (const SReported& c : cases) {
    SCOPED_TRACE(c.formula.substr(0, 40));
    // Emptied for each row, so that the count below belongs to one parse.
    log.Empty();
    EXPECT_FALSE(CFormulaSyntax(c.formula.c_str()).IsValid());
    ASSERT_EQ(log.GetMessagesCount(), 1);
    EXPECT_EQ(log.GetMessages()[0].type, Omber::Core::IMessageLog::kError);
    const std::string text = log.GetMessages()[0].text.GetChar();
    EXPECT_EQ(text.rfind(c.start + c.reason, 0), 0u) << text.substr(0, 300);
  }
  // The parser stops at its first syntax error.
  EXPECT_EQ(CFormulaSyntax(errors.c_str()).GetSyntaxErrorCount(), 1);
  // The parse just above has logged its own error, so the log is emptied before checking that
  // CheckLimits reports through its result alone and logs nothing.
  log.Empty();
  EXPECT_EQ(CFormulaSyntax::CheckLimits(deep.c_str()).rfind("formula nested", 0), 0u);
  EXPECT_EQ(log.GetMessagesCount(), 0);
  Omber::CoreUtilities::SetDiagnosticLog(nullptr);
}

}  // namespace
