#pragma once

// The syntax of the formula language: one parse of a formula text into its
// syntax tree, and read access to the tree's nodes.
//
// The lexer and parser are generated from Formula.g and run on the ANTLR 3 C
// runtime; this header keeps the runtime out of its users. The tree shapes:
// a binary operator node holds its left and right operands; NEGATE and NOT
// hold one operand; a parameter is a PARAM node holding the identifier leaf; a
// call is an identifier node holding its arguments in order; literals are
// leaves carrying their text exactly as written.
//
// Every lexical and syntax error is reported to the diagnostic log
// (CoreUtilities/DiagnosticLog.h), naming the formula text (its first 200
// bytes when it is longer); only the first error of a parse is reported. The
// lexer drops what it cannot read and goes on, so that a tree may come back
// from a text that has lexical errors; the parser stops at its first syntax
// error (it skips the remaining tokens), so that later errors cost nothing. A parse counts as valid only
// without errors of either kind: a character that the lexer cannot read is dropped by the runtime, and
// building from what remains would give a wrong value as if the text were sound ("1 | 2" would read as 1).
//
// Limits: a formula's text is checked before it is parsed, so that no text
// can exhaust a thread's stack in the parser or in the recursive users of its
// tree (the walk that builds function objects, their evaluation and their
// destruction), and so that a parse costs time in proportion to the text's
// length. A text over a limit is refused without a parse: it counts one
// syntax error, GetLimitError names the limit, and the same message goes to
// the diagnostic log. The limits, which no real formula comes near:
//   - length: at most 65536 bytes;
//   - nesting: at most 256 levels of parentheses, calls and prefix
//     operators open at once ("-(-(1))" is 4 levels; a run of prefix
//     operators counts one level each, "---1" is 3);
//   - depth: a tree of at most 1024 levels, counted as an upper bound from the
//     tokens: a literal is one level, a name two, a call or a prefix operator
//     one more than its deepest operand, and each binary operator of an
//     operand list at most one more (a chain of 1023 binary operators is 1024
//     levels: "1+1+...+1" with 1024 operators is refused).
// How deep a built function stores is no limit of the text: the stored data
// that holds it refuses, when it is written, a value nested deeper than it
// can read back (Serialization::kMaxStoredValueDepth).
// Lexing and parsing cost time in proportion to the text's length.
//
// Deadline: every token the lexer reads, the limit check scans and the
// parser consumes is a step of the calling thread's current work
// (Core::CWorkBudget::CheckCurrentDeadline). Once that work is past its
// deadline the parse stops at its next step: it is not valid, IsStopped
// tells why, and nothing is reported (the work's owner reports its deadline).
//
// Thread safety: each parse has its own input stream, lexer, token stream and
// parser; parses on different threads do not interact. A parse and its nodes
// are used by one thread at a time. Not real-time safe (allocates).

#include <string>

struct ANTLR3_BASE_TREE_struct;

namespace Omber::AppEngine {

// Token kinds of tree nodes.
enum class EFormulaToken {
  kOther,  // a node of no kind below (the runtime's error nodes)
  kParam,
  kNegate,
  kString,
  kOr,
  kAnd,
  kEquals,
  kNotEquals,
  kLowerThan,
  kLowerThanEqual,
  kGreaterThan,
  kGreaterThanEqual,
  kPlus,
  kMinus,
  kMult,
  kDiv,
  kMod,
  kPow,
  kNot,
  kInteger,
  kFloat,
  kDateTime,
  kBoolean,
  kIdent,
};

// A node of a parsed syntax tree; valid while the parse that made it lives.
class CFormulaNode {
 public:
  explicit CFormulaNode(ANTLR3_BASE_TREE_struct* tree) : tree_(tree) {}

  EFormulaToken GetToken() const;
  // The token text as written ("PARAM" and "NEGATE" for the imaginary nodes);
  // never null.
  const char* GetText() const;
  int GetChildCount() const;
  // Null node (IsNull) when the index is out of range.
  CFormulaNode GetChild(int index) const;
  bool IsNull() const { return tree_ == nullptr; }

  // The tree as text: a leaf is its text, a node with children
  // "(text child child ...)".
  std::string ToStringTree() const;

 private:
  ANTLR3_BASE_TREE_struct* tree_;
};

// One parse of a formula text. The text is read in place and must stay valid
// while the parse lives.
class CFormulaSyntax {
 public:
  // Parses the text; a null text gives a parse without tree that is not valid.
  explicit CFormulaSyntax(const char* formula);
  ~CFormulaSyntax();
  CFormulaSyntax(const CFormulaSyntax&) = delete;
  CFormulaSyntax& operator=(const CFormulaSyntax&) = delete;

  // True when a tree came back and neither the lexer nor the parser counted an error.
  bool IsValid() const;
  // True when the parse stopped because the calling thread's current work
  // passed its deadline (the parse is then not valid).
  bool IsStopped() const;
  // The limit the text is over, as a message naming it; empty when the text
  // is within the limits (or null).
  const std::string& GetLimitError() const;
  // The limit check alone, without a parse and without any report: the
  // message GetLimitError would give.
  static std::string CheckLimits(const char* formula);
  // Errors counted by the lexer (characters it could not read and dropped).
  int GetLexicalErrorCount() const;
  // Errors counted by the parser.
  int GetSyntaxErrorCount() const;
  // The tree's root; a null node when the parse gave no tree.
  CFormulaNode GetTree() const;

 private:
  struct SParse;
  SParse* parse_ = nullptr;
};

}  // namespace Omber::AppEngine
