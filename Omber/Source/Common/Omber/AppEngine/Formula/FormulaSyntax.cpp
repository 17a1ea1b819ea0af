#include <Omber/AppEngine/Formula/FormulaSyntax.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The generated headers define every token kind as a bare macro (OR, NOT,
// STRING, ...), so they come last and stay inside this file.
#include "FormulaLexer.h"
#include "FormulaParser.h"

namespace Omber::AppEngine {

namespace {

// Size hint of the common token stream's buffer.
constexpr ANTLR3_UINT32 kTokenStreamSizeHint = 1025;

// The limits a formula's text must meet before it is parsed. The parser
// descends about ten rules per parenthesis, and every user of a tree (the walk
// that builds function objects, their evaluation and their destruction)
// recurses once per level; real formulas stay far below these limits.
constexpr std::size_t kMaxFormulaLength = 65536;
constexpr int kMaxNesting = 256;
constexpr int kMaxTreeDepth = 1024;

// Diagnostics quote at most this many bytes of a formula.
constexpr std::size_t kMaxQuotedLength = 200;

// The formula as a diagnostic quotes it: whole when short, else its start (cut
// at a character boundary) and its length.
std::string Quote(const char* formula) {
  const std::size_t length = std::strlen(formula);
  if (length <= kMaxQuotedLength) return formula;
  std::size_t cut = kMaxQuotedLength;
  while (cut > 0 && (static_cast<unsigned char>(formula[cut]) & 0xC0) == 0x80) --cut;
  return std::string(formula, cut) + "... (" + std::to_string(length) + " bytes)";
}

// A group of the formula's tokens: the whole formula, a pair of parentheses
// or the argument list of a call.
struct SGroup {
  bool call = false;
  int operators = 0;        // binary operators of the current argument
  int deepestOperand = 0;   // levels of its deepest operand, prefix operators included
  int deepestArgument = 0;  // levels of the deepest argument before it
  int prefixes = 0;         // prefix operators waiting for their operand

  void EndArgument() {
    deepestArgument = std::max(deepestArgument, operators + deepestOperand);
    operators = 0;
    deepestOperand = 0;
  }
  // Levels of the tree the group can make: each binary operator of an
  // argument adds at most one level above its deepest operand, and a call
  // adds its own node above its arguments.
  int Depth() const { return deepestArgument + (call ? 1 : 0); }
};

// How deep the tree of a token sequence and the parser's descent into it can
// get, measured on the tokens as the parser will read them.
//
// Nesting counts the parentheses and calls open at once and the prefix
// operators waiting for their operand. The depth is an upper bound of the
// tree's levels: a literal is one level, a name two (PARAM above the name),
// a prefix operator or a call adds one, and every binary operator of an
// argument at most one. Both are exact for the usual shapes (a chain of n
// binary operators is n + 1 levels deep).
class CDepthScan {
 public:
  // Reads the next token of the default channel; `next` is the type of the
  // token after it.
  void Read(ANTLR3_UINT32 type, ANTLR3_UINT32 next) {
    SGroup& group = groups_.back();
    switch (type) {
      case LPAREN:
        groups_.emplace_back();
        groups_.back().call = callPending_;
        callPending_ = false;
        Nest(1);
        afterOperand_ = false;
        return;
      case RPAREN:
        if (groups_.size() > 1) Operand(Close());
        return;
      case COMMA:
        Nest(-group.prefixes);
        group.prefixes = 0;
        group.EndArgument();
        afterOperand_ = false;
        return;
      case NOT:
        Prefix(group);
        return;
      case MINUS:
        if (afterOperand_) break;
        Prefix(group);
        return;
      case IDENT:
        // A name before a parenthesis is a call, whose levels count when it closes.
        if (next == LPAREN) {
          callPending_ = true;
          afterOperand_ = false;
        } else {
          Operand(2);
        }
        return;
      case INTEGER:
      case FLOAT:
      case DATETIME:
      case BOOLEAN:
      case STRING:
        Operand(1);
        return;
      default:
        break;
    }
    // Every other token is a binary operator.
    ++group.operators;
    afterOperand_ = false;
  }

  int DeepestNesting() const { return deepestNesting_; }

  // The bound of the tree's levels once every token was read: groups left
  // open close at the end.
  int Depth() {
    while (groups_.size() > 1) Operand(Close());
    groups_.back().EndArgument();
    return groups_.back().Depth();
  }

 private:
  void Nest(int levels) {
    nesting_ += levels;
    deepestNesting_ = std::max(deepestNesting_, nesting_);
  }

  void Prefix(SGroup& group) {
    ++group.prefixes;
    Nest(1);
    afterOperand_ = false;
  }

  void Operand(int levels) {
    SGroup& group = groups_.back();
    group.deepestOperand = std::max(group.deepestOperand, levels + group.prefixes);
    Nest(-group.prefixes);
    group.prefixes = 0;
    afterOperand_ = true;
  }

  // Closes the innermost group; returns its levels.
  int Close() {
    SGroup& group = groups_.back();
    Nest(-group.prefixes - 1);
    group.EndArgument();
    const int levels = group.Depth();
    groups_.pop_back();
    return levels;
  }

  std::vector<SGroup> groups_{SGroup{}};
  int nesting_ = 0;
  int deepestNesting_ = 0;
  bool callPending_ = false;
  bool afterOperand_ = false;
};

// The parse running on this thread, for the error reports.
struct SReport {
  const char* formula = nullptr;
  bool quiet = false;     // a check of the limits only: nothing is reported
  bool reported = false;  // the first error was reported
  bool stopped = false;   // the current work passed its deadline: the parse stopped, reporting nothing
};
thread_local SReport* currentReport = nullptr;

void Report(SReport& report, const std::string& text) {
  if (report.quiet) return;
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kError, "%s : %s", Quote(report.formula).c_str(),
                               text.c_str());
}

// Replaces the runtime's report of a lexical or syntax error (the runtime
// counts the error before it reports it): the first error of a parse, with
// the formula, the place and the runtime's description, goes to the
// diagnostic log. The runtime goes on after an error and may meet one at
// every other token; the parse is refused at the first one anyway.
void ReportRecognitionError(ANTLR3_BASE_RECOGNIZER_struct* recognizer, pANTLR3_UINT8* /*tokenNames*/) {
  const pANTLR3_EXCEPTION exception = recognizer->state->exception;
  if (exception == nullptr || currentReport == nullptr || currentReport->reported || currentReport->stopped)
    return;
  currentReport->reported = true;
  const char* message = static_cast<const char*>(exception->message);
  if (message == nullptr || message[0] == '\0') message = static_cast<const char*>(exception->name);
  Report(*currentReport, "formula error at offset " + std::to_string(exception->charPositionInLine) + ": " +
                             (message != nullptr ? message : ""));
}

// After its first syntax error a parse is refused anyway, but the runtime
// would resynchronise at every later error, each time combining the follow
// sets of every rule on its stack: a cost of the length times the nesting.
// Instead the parser's first recovery skips every token up to the end, and
// a later mismatch ends its rule at once, so that each open rule returns
// after one more step.
void SkipToEnd(ANTLR3_BASE_RECOGNIZER_struct* recognizer) {
  pANTLR3_INT_STREAM stream = static_cast<pANTLR3_PARSER>(recognizer->super)->tstream->istream;
  while (stream->_LA(stream, 1) != ANTLR3_TOKEN_EOF) stream->consume(stream);
  recognizer->state->error = ANTLR3_FALSE;
  recognizer->state->failed = ANTLR3_FALSE;
}

// The runtime's recovery from a mismatched token or set, kept for the first
// error of a parse.
thread_local void* (*runtimeRecoverFromMismatchedToken)(ANTLR3_BASE_RECOGNIZER_struct*, ANTLR3_UINT32,
                                                        pANTLR3_BITSET_LIST) = nullptr;
thread_local void* (*runtimeRecoverFromMismatchedSet)(ANTLR3_BASE_RECOGNIZER_struct*,
                                                      pANTLR3_BITSET_LIST) = nullptr;

void* FailAfterFirstError(ANTLR3_BASE_RECOGNIZER_struct* recognizer) {
  if (recognizer->state->exception == nullptr) recognizer->exConstruct(recognizer);
  recognizer->state->error = ANTLR3_TRUE;
  return nullptr;
}

void* RecoverFromMismatchedToken(ANTLR3_BASE_RECOGNIZER_struct* recognizer, ANTLR3_UINT32 type,
                                 pANTLR3_BITSET_LIST follow) {
  if (recognizer->state->errorCount > 0) return FailAfterFirstError(recognizer);
  return runtimeRecoverFromMismatchedToken(recognizer, type, follow);
}

void* RecoverFromMismatchedSet(ANTLR3_BASE_RECOGNIZER_struct* recognizer, pANTLR3_BITSET_LIST follow) {
  if (recognizer->state->errorCount > 0) return FailAfterFirstError(recognizer);
  return runtimeRecoverFromMismatchedSet(recognizer, follow);
}

// Each token the lexer reads and each the parser consumes is a step of the calling thread's current
// work (Core::CWorkBudget): once that work is past its deadline, the lexer reads no further (its
// input is skipped to the end, so that the token stream ends there) and the parser skips every
// token left, as after its first syntax error; the parse is then refused, reporting nothing. The
// runtime's own functions, kept for the parse under way on this thread:
thread_local pANTLR3_COMMON_TOKEN (*runtimeNextToken)(pANTLR3_TOKEN_SOURCE) = nullptr;
thread_local void (*runtimeConsume)(pANTLR3_INT_STREAM) = nullptr;

// Marks the parse under way as stopped at the deadline: no error of it is reported from now on.
void StopAtDeadline() {
  if (currentReport != nullptr) currentReport->stopped = true;
}

pANTLR3_COMMON_TOKEN NextTokenWithinDeadline(pANTLR3_TOKEN_SOURCE source) {
  if (!Core::CWorkBudget::CheckCurrentDeadline()) {
    StopAtDeadline();
    pANTLR3_INT_STREAM characters = static_cast<pANTLR3_LEXER>(source->super)->input->istream;
    while (characters->_LA(characters, 1) != ANTLR3_CHARSTREAM_EOF) characters->consume(characters);
  }
  return runtimeNextToken(source);
}

void ConsumeWithinDeadline(pANTLR3_INT_STREAM stream) {
  runtimeConsume(stream);
  if (Core::CWorkBudget::CheckCurrentDeadline()) return;
  StopAtDeadline();
  while (stream->_LA(stream, 1) != ANTLR3_TOKEN_EOF) runtimeConsume(stream);
}

}  // namespace

struct CFormulaSyntax::SParse {
  pANTLR3_INPUT_STREAM input = nullptr;
  pFormulaLexer lexer = nullptr;
  pANTLR3_COMMON_TOKEN_STREAM tokens = nullptr;
  pFormulaParser parser = nullptr;
  pANTLR3_BASE_TREE tree = nullptr;
  int lexicalErrors = 0;
  int syntaxErrors = 0;
  bool complete = false;
  bool stopped = false;
  std::string limitError;
  SReport report;

  ~SParse() {
    // The parser first: its tree adaptor and the token stream's tokens refer to
    // what the later objects own.
    if (parser != nullptr) parser->free(parser);
    if (tokens != nullptr) tokens->free(tokens);
    if (lexer != nullptr) lexer->free(lexer);
    if (input != nullptr) input->close(input);
  }

  // Parses the formula; with `checkOnly`, only reads its tokens and checks the
  // limits, reporting nothing.
  void Run(const char* formula, bool checkOnly) {
    report.formula = formula;
    report.quiet = checkOnly;
    const std::size_t length = std::strlen(formula);
    if (length > kMaxFormulaLength) {
      Refuse("formula of " + std::to_string(length) + " bytes is over the limit of " +
             std::to_string(kMaxFormulaLength) + " bytes");
      return;
    }
    // The runtime takes non-const pointers but only reads the text. The stream
    // is named after the formula, so that diagnostics quote it.
    auto* text = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(formula));
    input = antlr3StringStreamNew(text, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), text);
    if (input == nullptr) return;
    lexer = FormulaLexerNew(input);
    if (lexer == nullptr) return;
    lexer->pLexer->rec->displayRecognitionError = ReportRecognitionError;
    pANTLR3_TOKEN_SOURCE source = TOKENSOURCE(lexer);
    runtimeNextToken = source->nextToken;
    source->nextToken = NextTokenWithinDeadline;
    tokens = antlr3CommonTokenStreamSourceNew(kTokenStreamSizeHint, source);
    if (tokens == nullptr) return;

    currentReport = &report;
    const bool withinLimits = CheckLimits();
    // The token stream has read the whole input, so the lexer's count is final.
    lexicalErrors = static_cast<int>(lexer->pLexer->rec->state->errorCount);
    stopped = report.stopped;
    if (!withinLimits || checkOnly || stopped) {
      currentReport = nullptr;
      return;
    }
    parser = FormulaParserNew(tokens);
    if (parser == nullptr) {
      currentReport = nullptr;
      return;
    }
    pANTLR3_BASE_RECOGNIZER recognizer = parser->pParser->rec;
    recognizer->displayRecognitionError = ReportRecognitionError;
    recognizer->recover = SkipToEnd;
    runtimeRecoverFromMismatchedToken = recognizer->recoverFromMismatchedToken;
    runtimeRecoverFromMismatchedSet = recognizer->recoverFromMismatchedSet;
    recognizer->recoverFromMismatchedToken = RecoverFromMismatchedToken;
    recognizer->recoverFromMismatchedSet = RecoverFromMismatchedSet;
    pANTLR3_INT_STREAM stream = tokens->tstream->istream;
    runtimeConsume = stream->consume;
    stream->consume = ConsumeWithinDeadline;
    FormulaParser_expression_return result = parser->expression(parser);
    currentReport = nullptr;
    tree = result.tree;
    syntaxErrors = static_cast<int>(parser->pParser->rec->state->errorCount);
    stopped = report.stopped;
    complete = !stopped;
  }

  // Reads every token (the lexer runs to the end of the text) and measures
  // the nesting and depth of what the parser would read; false, with the
  // limit reported, when they are over the limits.
  bool CheckLimits() {
    pANTLR3_VECTOR all = tokens->getTokens(tokens);
    if (all == nullptr) return false;
    CDepthScan scan;
    auto typeAt = [all](ANTLR3_UINT32 index) -> ANTLR3_UINT32 {
      auto* token = static_cast<pANTLR3_COMMON_TOKEN>(all->get(all, index));
      if (token == nullptr || token->getChannel(token) != ANTLR3_TOKEN_DEFAULT_CHANNEL) return 0;
      return token->getType(token);
    };
    ANTLR3_UINT32 type = 0;
    ANTLR3_UINT32 index = 0;
    const ANTLR3_UINT32 count = all->count;
    auto nextOnChannel = [&]() -> ANTLR3_UINT32 {
      while (index < count) {
        const ANTLR3_UINT32 found = typeAt(index++);
        if (found != 0) return found;
      }
      return ANTLR3_TOKEN_EOF;
    };
    type = nextOnChannel();
    while (type != ANTLR3_TOKEN_EOF) {
      if (!Core::CWorkBudget::CheckCurrentDeadline()) {
        report.stopped = true;
        return false;
      }
      const ANTLR3_UINT32 next = nextOnChannel();
      scan.Read(type, next);
      if (scan.DeepestNesting() > kMaxNesting) {
        Refuse("formula nested over the limit of " + std::to_string(kMaxNesting) +
               " levels of parentheses, calls and prefix operators");
        return false;
      }
      type = next;
    }
    if (scan.Depth() > kMaxTreeDepth) {
      Refuse("formula over the limit of " + std::to_string(kMaxTreeDepth) + " levels of operators");
      return false;
    }
    return true;
  }

  void Refuse(std::string reason) {
    limitError = std::move(reason);
    syntaxErrors = 1;
    Report(report, limitError);
  }
};

CFormulaSyntax::CFormulaSyntax(const char* formula) {
  if (formula == nullptr) return;
  parse_ = new SParse;
  parse_->Run(formula, false);
}

std::string CFormulaSyntax::CheckLimits(const char* formula) {
  if (formula == nullptr) return {};
  SParse check;
  check.Run(formula, true);
  return check.limitError;
}

CFormulaSyntax::~CFormulaSyntax() {
  delete parse_;
}

bool CFormulaSyntax::IsValid() const {
  return parse_ != nullptr && parse_->complete && parse_->tree != nullptr && parse_->lexicalErrors == 0 &&
         parse_->syntaxErrors == 0;
}

bool CFormulaSyntax::IsStopped() const {
  return parse_ != nullptr && parse_->stopped;
}

int CFormulaSyntax::GetLexicalErrorCount() const {
  return parse_ != nullptr ? parse_->lexicalErrors : 0;
}

const std::string& CFormulaSyntax::GetLimitError() const {
  static const std::string none;
  return parse_ != nullptr ? parse_->limitError : none;
}

int CFormulaSyntax::GetSyntaxErrorCount() const {
  return parse_ != nullptr ? parse_->syntaxErrors : 0;
}

CFormulaNode CFormulaSyntax::GetTree() const {
  return CFormulaNode(parse_ != nullptr ? parse_->tree : nullptr);
}

EFormulaToken CFormulaNode::GetToken() const {
  if (tree_ == nullptr) return EFormulaToken::kOther;
  switch (tree_->getType(tree_)) {
    case PARAM:
      return EFormulaToken::kParam;
    case NEGATE:
      return EFormulaToken::kNegate;
    case STRING:
      return EFormulaToken::kString;
    case OR:
      return EFormulaToken::kOr;
    case AND:
      return EFormulaToken::kAnd;
    case EQUALS:
      return EFormulaToken::kEquals;
    case NOTEQUALS:
      return EFormulaToken::kNotEquals;
    case LTH:
      return EFormulaToken::kLowerThan;
    case LTEQ:
      return EFormulaToken::kLowerThanEqual;
    case GT:
      return EFormulaToken::kGreaterThan;
    case GTEQ:
      return EFormulaToken::kGreaterThanEqual;
    case PLUS:
      return EFormulaToken::kPlus;
    case MINUS:
      return EFormulaToken::kMinus;
    case MULT:
      return EFormulaToken::kMult;
    case DIV:
      return EFormulaToken::kDiv;
    case MOD:
      return EFormulaToken::kMod;
    case POW:
      return EFormulaToken::kPow;
    case NOT:
      return EFormulaToken::kNot;
    case INTEGER:
      return EFormulaToken::kInteger;
    case FLOAT:
      return EFormulaToken::kFloat;
    case DATETIME:
      return EFormulaToken::kDateTime;
    case BOOLEAN:
      return EFormulaToken::kBoolean;
    case IDENT:
      return EFormulaToken::kIdent;
    default:
      return EFormulaToken::kOther;
  }
}

const char* CFormulaNode::GetText() const {
  if (tree_ == nullptr) return "";
  pANTLR3_STRING text = tree_->getText(tree_);
  if (text == nullptr || text->chars == nullptr) return "";
  return reinterpret_cast<const char*>(text->chars);
}

int CFormulaNode::GetChildCount() const {
  return tree_ != nullptr ? static_cast<int>(tree_->getChildCount(tree_)) : 0;
}

CFormulaNode CFormulaNode::GetChild(int index) const {
  if (tree_ == nullptr || index < 0 || index >= GetChildCount()) return CFormulaNode(nullptr);
  return CFormulaNode(
      static_cast<pANTLR3_BASE_TREE>(tree_->getChild(tree_, static_cast<ANTLR3_UINT32>(index))));
}

std::string CFormulaNode::ToStringTree() const {
  const int count = GetChildCount();
  if (count == 0) return GetText();
  std::string result = "(";
  result += GetText();
  for (int i = 0; i < count; ++i) {
    result += ' ';
    result += GetChild(i).ToStringTree();
  }
  result += ')';
  return result;
}

}  // namespace Omber::AppEngine
