#include <Omber/AppEngine/Formula/FormulaSyntax.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>

#include <cstdint>
#include <cstring>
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

// The parser descends about ten rules per parenthesis, and every user of a
// tree (the walk that builds function objects, their evaluation and their
// destruction) recurses once per level. Formulas nested deeper than these
// limits are refused before they can exhaust a thread's stack; real formulas
// stay far below them.
constexpr int kMaxParenthesisDepth = 256;
constexpr int kMaxTreeDepth = 1024;

// The deepest nesting of parentheses in the text. Parentheses inside string
// and date-time literals count too: such formulas never build anyway.
int ParenthesisDepth(const char* formula) {
  int depth = 0;
  int deepest = 0;
  for (const char* c = formula; *c != '\0'; ++c) {
    if (*c == '(') {
      if (++depth > deepest) deepest = depth;
    } else if (*c == ')' && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The number of levels of the tree, walked without recursion.
int TreeDepth(pANTLR3_BASE_TREE root) {
  int deepest = 0;
  std::vector<std::pair<pANTLR3_BASE_TREE, int>> pending{{root, 1}};
  while (!pending.empty()) {
    const auto [tree, depth] = pending.back();
    pending.pop_back();
    if (depth > deepest) deepest = depth;
    if (depth > kMaxTreeDepth) break;
    const ANTLR3_UINT32 count = tree->getChildCount(tree);
    for (ANTLR3_UINT32 i = 0; i < count; ++i)
      if (auto* child = static_cast<pANTLR3_BASE_TREE>(tree->getChild(tree, i)))
        pending.emplace_back(child, depth + 1);
  }
  return deepest;
}

void ReportTooDeep(const char* formula) {
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kError, "%s : formula nested too deeply", formula);
}

// The formula being parsed on this thread, for the error reports.
thread_local const char* parsedFormula = nullptr;

// Replaces the runtime's report of a lexical or syntax error (the runtime
// counts the error before it reports it): the formula, the place and the
// runtime's description go to the diagnostic log.
void ReportRecognitionError(ANTLR3_BASE_RECOGNIZER_struct* recognizer, pANTLR3_UINT8* /*tokenNames*/) {
  const pANTLR3_EXCEPTION exception = recognizer->state->exception;
  if (exception == nullptr) return;
  const char* message = static_cast<const char*>(exception->message);
  if (message == nullptr || message[0] == '\0') message = static_cast<const char*>(exception->name);
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kError, "%s : formula error at offset %d: %s",
                               parsedFormula != nullptr ? parsedFormula : "",
                               static_cast<int>(exception->charPositionInLine),
                               message != nullptr ? message : "");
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

  ~SParse() {
    // The parser first: its tree adaptor and the token stream's tokens refer to
    // what the later objects own.
    if (parser != nullptr) parser->free(parser);
    if (tokens != nullptr) tokens->free(tokens);
    if (lexer != nullptr) lexer->free(lexer);
    if (input != nullptr) input->close(input);
  }

  void Run(const char* formula) {
    const std::size_t length = std::strlen(formula);
    if (length > UINT32_MAX) return;
    if (ParenthesisDepth(formula) > kMaxParenthesisDepth) {
      ReportTooDeep(formula);
      syntaxErrors = 1;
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
    tokens = antlr3CommonTokenStreamSourceNew(kTokenStreamSizeHint, TOKENSOURCE(lexer));
    if (tokens == nullptr) return;
    parser = FormulaParserNew(tokens);
    if (parser == nullptr) return;
    parser->pParser->rec->displayRecognitionError = ReportRecognitionError;

    parsedFormula = formula;
    FormulaParser_expression_return result = parser->expression(parser);
    parsedFormula = nullptr;
    tree = result.tree;
    // The token stream has read the whole input by the time the start rule
    // returns, so the lexer's count is final.
    lexicalErrors = static_cast<int>(lexer->pLexer->rec->state->errorCount);
    syntaxErrors = static_cast<int>(parser->pParser->rec->state->errorCount);
    if (tree != nullptr && syntaxErrors == 0 && TreeDepth(tree) > kMaxTreeDepth) {
      ReportTooDeep(formula);
      syntaxErrors = 1;
    }
    complete = true;
  }
};

CFormulaSyntax::CFormulaSyntax(const char* formula) {
  if (formula == nullptr) return;
  parse_ = new SParse;
  parse_->Run(formula);
}

CFormulaSyntax::~CFormulaSyntax() {
  delete parse_;
}

bool CFormulaSyntax::IsValid() const {
  return parse_ != nullptr && parse_->complete && parse_->tree != nullptr && parse_->lexicalErrors == 0 &&
         parse_->syntaxErrors == 0;
}

int CFormulaSyntax::GetLexicalErrorCount() const {
  return parse_ != nullptr ? parse_->lexicalErrors : 0;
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
