/*
 * Cuts a script text into tokens and walks them once with a stack of open levels and a few
 * counters, stopping at the first token that passes a bound. Add sums the text sizes, then hands
 * the text to a new CScan, whose Run feeds the tokens in order to Step. Step opens and closes
 * levels, tells declarations from uses by the preceding token, and charges nesting, variables,
 * members and functions. The level stack starts afresh for a new text, while the function and
 * variable totals belong to CScriptTextBounds and are held by reference, so they add up over a
 * module's sections.
 */
#include <Omber/AngelScriptEngine/ScriptTextBounds.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace Omber::AngelScriptEngine {
namespace {

enum class EToken : std::uint8_t { kName, kKeyword, kType, kNumber, kString, kPunct };

// The text member is a view into the scanned text, so tokens must not outlive it. Row and column
// count from 1, the column in bytes.
struct SToken {
  EToken kind;
  char punct;       // the character of a kPunct token
  bool assignment;  // "=" and the compound assignments
  std::string_view text;
  int row;
  int column;
};

// Reserved words of the language (not names); the primitive types among
// them are kType.
constexpr std::array<std::string_view, 36> kKeywords = {
    "and",     "break",     "case",   "cast",   "catch",     "class",   "const",   "continue", "default",
    "do",      "else",      "enum",   "false",  "for",       "funcdef", "if",      "import",   "in",
    "inout",   "interface", "is",     "mixin",  "namespace", "not",     "null",    "or",       "out",
    "private", "protected", "return", "switch", "true",      "try",     "typedef", "while",    "xor"};
constexpr std::array<std::string_view, 13> kTypes = {"auto",  "bool",   "double", "float", "int",
                                                     "int8",  "int16",  "int32",  "int64", "uint",
                                                     "uint8", "uint16", "uint32"};

// Names are ASCII, as the library reads them (bytes from 0x80 up are no part
// of a name to it).
bool IsNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(unsigned char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Sorts a word for the scan. "uint64" has its own test because kTypes does not hold it; "void" is
// in neither list and so counts as a kName, which ends a type just as a kType does.
EToken NameKind(std::string_view name) {
  if (name == "uint64") return EToken::kType;
  if (std::find(kTypes.begin(), kTypes.end(), name) != kTypes.end()) return EToken::kType;
  if (std::find(kKeywords.begin(), kKeywords.end(), name) != kKeywords.end()) return EToken::kKeyword;
  return EToken::kName;
}

// Splits the text into the tokens the scan looks at: names, numbers,
// strings and one-character punctuation (comments and spaces are dropped).
std::vector<SToken> Tokenize(std::string_view text) {
  std::vector<SToken> tokens;
  std::size_t i = 0;
  int row = 1;
  std::size_t lineStart = 0;
  const std::size_t n = text.size();
  // Moves i forward while keeping row and lineStart in step. Anything that may contain a line
  // break has to be skipped through this, or later positions would be off.
  const auto advance = [&](std::size_t to) {
    for (; i < to && i < n; ++i)
      if (text[i] == '\n') {
        ++row;
        lineStart = i + 1;
      }
  };
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int column = static_cast<int>(i - lineStart) + 1;
    const int startRow = row;
    const std::size_t start = i;
    // What the library skips as space: these four characters and the UTF-8
    // byte-order mark, wherever it stands.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      advance(i + 1);
      continue;
    }
    if (c == 0xEF && text.substr(i, 3) == "\xEF\xBB\xBF") {
      advance(i + 3);
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const std::size_t end = text.find('\n', i);
      advance(end == std::string_view::npos ? n : end);
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      advance(end == std::string_view::npos ? n : end + 2);
      continue;
    }
    // Tested before the plain quote; otherwise three quotes would read as an empty string followed
    // by the start of another one.
    if (c == '"' && text.substr(i, 3) == "\"\"\"") {
      const std::size_t end = text.find("\"\"\"", i + 3);
      advance(end == std::string_view::npos ? n : end + 3);
      tokens.push_back({EToken::kString, 0, false, text.substr(start, i - start), startRow, column});
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < n && text[j] != static_cast<char>(c)) j += text[j] == '\\' ? 2 : 1;
      // A backslash skips two bytes, so an escape at the very end leaves j past n; the minimum
      // brings it back to the end of the text.
      advance(std::min(j + 1, n));
      tokens.push_back({EToken::kString, 0, false, text.substr(start, i - start), startRow, column});
      continue;
    }
    if (IsNameStart(c)) {
      std::size_t j = i + 1;
      while (j < n && IsNameChar(static_cast<unsigned char>(text[j]))) ++j;
      const std::string_view name = text.substr(i, j - i);
      tokens.push_back({NameKind(name), 0, false, name, startRow, column});
      // A name holds no line break, so i may jump without advance; the same goes for numbers
      // below.
      i = j;
      continue;
    }
    if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '9')) {
      std::size_t j = i + 1;
      while (j < n) {
        const auto d = static_cast<unsigned char>(text[j]);
        // In "1e+5" the sign belongs to the number. In "0x1e+5" the e is a hexadecimal digit, so
        // the number ends before the plus.
        const bool exponentSign = (d == '+' || d == '-') && (text[j - 1] == 'e' || text[j - 1] == 'E') &&
                                  !(text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X");
        if (!IsNameChar(d) && d != '.' && !exponentSign) break;
        ++j;
      }
      tokens.push_back({EToken::kNumber, 0, false, text.substr(i, j - i), startRow, column});
      i = j;
      continue;
    }
    // An "=" that assigns: not a part of "==", "!=", "<=" or ">=" (but of
    // "<<=" and ">>=").
    bool assignment = false;
    // The operators arrive one character at a time, so the neighbours decide. In "a <<= 1" the "="
    // follows two "<" and assigns; in "a <= b" the byte before "<" is a space, so it compares.
    // Both characters of "==" fail, the first by what follows and the second by what precedes.
    if (c == '=') {
      const char before = i > 0 ? text[i - 1] : ' ';
      const char after = i + 1 < n ? text[i + 1] : ' ';
      const bool shift = (before == '<' || before == '>') && i > 1 && text[i - 2] == before;
      assignment =
          after != '=' && before != '=' && before != '!' && ((before != '<' && before != '>') || shift);
    }
    tokens.push_back({EToken::kPunct, static_cast<char>(c), assignment, text.substr(i, 1), startRow, column});
    ++i;
  }
  return tokens;
}

// What a level contains decides where declarations are charged. kGlobal covers the text and
// namespace bodies, kBlock the braces inside a function, and kOther parentheses, square brackets,
// enum bodies and initializer lists outside functions.
enum class EScope : std::uint8_t { kGlobal, kClass, kFunction, kBlock, kOther };

// One open bracket, parenthesis or block (the text itself is the first).
struct SLevel {
  char close = 0;
  EScope scope = EScope::kGlobal;
  // Levels of the parser's recursion that this level adds besides its own:
  // statements nested without a block, an "else if" chain, a chained
  // conditional or assignment expression.
  int statements = 0;
  // Kept apart from statements because it outlives a statement's end: in "if (a) x; else if (b) y;
  // else z;" the chain goes on after each semicolon, and Step clears it once a token other than
  // "else" follows.
  int elses = 0;
  int expressions = 0;
  // Since this level's current statement began.
  bool statementEnded = false;
  bool declaring = false;
  bool classKeyword = false;
  bool namespaceKeyword = false;
  bool enumKeyword = false;
  bool assigned = false;
  // The variables of a function, the members of a class.
  int count = 0;
  // The commas of a parenthesis between its items (parameters, arguments).
  int commas = 0;

  int Extra() const { return statements + elses + expressions; }
  // Clears the counts without touching CScan's extra_, so the caller must first subtract
  // statements and expressions from it. elses stays, since an "else" may still follow.
  void EndStatement() {
    statements = 0;
    expressions = 0;
    declaring = false;
    classKeyword = namespaceKeyword = enumKeyword = assigned = false;
    statementEnded = true;
  }
};

std::string Count(int value) {
  return std::to_string(value);
}

class CScan {
 public:
  // Both totals are references to the owner's counters; a text scanned later continues from what
  // earlier ones left there.
  CScan(int& functions, int& variables) : functions_(functions), variables_(variables) {}

  bool Run(std::string_view text, CScriptTextBounds::SRefusal& refusal) {
    const std::vector<SToken> tokens = Tokenize(text);
    // The outermost level stands for the text itself. Its close is 0, so it is never popped and
    // levels_.back() stays valid throughout the scan.
    levels_.push_back(SLevel{});
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      if (!Step(tokens, t)) {
        refusal.reason = reason_;
        refusal.row = tokens[t].row;
        refusal.column = tokens[t].column;
        return false;
      }
    }
    return true;
  }

 private:
  using Bounds = CScriptTextBounds;

  bool Refuse(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  // Open levels without the outermost, plus the extra recursion. At the brace in "if (a) if (b) {"
  // the two ifs give 2 and the block 1, so the depth is 3.
  int Depth() const { return static_cast<int>(levels_.size()) - 1 + extra_; }
  bool CheckDepth() {
    if (Depth() <= Bounds::kMaxNesting) return true;
    return Refuse("the script nests brackets, blocks, statements or expressions deeper than " +
                  Count(Bounds::kMaxNesting) + " levels");
  }

  // Searches from the innermost level outwards, so code inside blocks and parentheses still finds
  // its function. The pointer holds until levels_ next grows.
  SLevel* InnermostFunction() {
    for (auto it = levels_.rbegin(); it != levels_.rend(); ++it)
      if (it->scope == EScope::kFunction) return &*it;
    return nullptr;
  }

  // One more declared variable (or class member) at the current place.
  bool Declare() {
    if (SLevel* function = InnermostFunction()) {
      if (++function->count > Bounds::kMaxFunctionVariables)
        return Refuse("a function declares more than " + Count(Bounds::kMaxFunctionVariables) + " variables");
      if (++variables_ > Bounds::kMaxVariables)
        return Refuse("the script's functions declare more than " + Count(Bounds::kMaxVariables) +
                      " variables together");
      return true;
    }
    if (levels_.back().scope == EScope::kClass) return AddMember();
    return true;
  }

  bool AddMember() {
    if (++levels_.back().count > Bounds::kMaxClassMembers)
      return Refuse("a class has more than " + Count(Bounds::kMaxClassMembers) + " members");
    return true;
  }

  // The depth is checked after the push, so the new level is already included.
  bool Open(char close, EScope scope) {
    levels_.push_back(SLevel{});
    levels_.back().close = close;
    levels_.back().scope = scope;
    return CheckDepth();
  }

  // Classifies a "{" from the keywords seen since the statement began. Within a function it is a
  // plain block; at global or class level it is a function body unless a class, interface,
  // namespace, enum or assignment came first, as in "int[] a = {1, 2};".
  bool OpenBlock() {
    SLevel& level = levels_.back();
    EScope scope = EScope::kOther;
    if (InnermostFunction() != nullptr) {
      scope = EScope::kBlock;
    } else if (level.scope == EScope::kGlobal || level.scope == EScope::kClass) {
      if (level.classKeyword)
        scope = EScope::kClass;
      else if (level.namespaceKeyword)
        scope = EScope::kGlobal;
      else if (level.enumKeyword || level.assigned)
        scope = EScope::kOther;
      else
        scope = EScope::kFunction;
    }
    if (scope == EScope::kFunction) {
      // A method body also counts as a member. This has to come before Open, while the class is
      // still the top level that AddMember charges.
      if (level.scope == EScope::kClass && !AddMember()) return false;
      if (++functions_ > Bounds::kMaxFunctions)
        return Refuse("the script has more than " + Count(Bounds::kMaxFunctions) + " functions");
    }
    // Written before Open, whose push may move the stack and leave this reference dangling.
    level.declaring = false;
    return Open('}', scope);
  }

  // Requires a level besides the outermost on the stack. What the level added to extra_ is taken
  // back before the pop, as its counts are gone afterwards.
  void Close() {
    extra_ -= levels_.back().Extra();
    const char close = levels_.back().close;
    levels_.pop_back();
    // A block ends the statement it belongs to; a parenthesis or a bracket
    // does not.
    if (close == '}') {
      // The enclosing level's elses are left out on purpose; Step subtracts them when the next
      // token is not an "else".
      extra_ -= levels_.back().statements + levels_.back().expressions;
      levels_.back().EndStatement();
    }
  }

  // Handles one token and returns false once a bound is passed. References to the top level are
  // taken at the start and must not be used after a call that opens or closes one.
  bool Step(const std::vector<SToken>& tokens, std::size_t t) {
    const SToken& token = tokens[t];
    SLevel& level = levels_.back();
    if ((token.kind == EToken::kName || token.kind == EToken::kKeyword || token.kind == EToken::kType) &&
        token.text.size() > static_cast<std::size_t>(Bounds::kMaxNameLength))
      return Refuse("the script has a name longer than " + Count(Bounds::kMaxNameLength) + " characters");
    // A zero byte in the text becomes a punctuation token with punct 0, equal to the outermost
    // level's close; the last test keeps the two from matching.
    const bool closesLevel = token.kind == EToken::kPunct && token.punct == level.close && level.close != 0;
    // A closing token skips this step because Close removes the level's elses along with its other
    // counts.
    if (level.statementEnded && !closesLevel) {
      level.statementEnded = false;
      if (token.text != "else") {
        extra_ -= level.elses;
        level.elses = 0;
      }
    }
    // Whether the previous token ended a type (int, Foo, array<int>, int[], Foo@).
    const bool afterType = typeEnd_;
    const bool afterTemplate = templateClose_;
    typeEnd_ = token.kind == EToken::kName || token.kind == EToken::kType;
    templateClose_ = false;
    if (token.kind == EToken::kPunct) {
      const bool emptyBrackets =
          token.punct == ']' && t > 0 && tokens[t - 1].kind == EToken::kPunct && tokens[t - 1].punct == '[';
      typeEnd_ = (token.punct == '@' && afterType) || emptyBrackets;
    }

    if (token.kind == EToken::kKeyword) {
      const std::string_view word = token.text;
      if (word == "if" || word == "while" || word == "for" || word == "do") {
        ++level.statements;
        ++extra_;
        return CheckDepth();
      }
      if (word == "else") {
        ++level.elses;
        ++extra_;
        return CheckDepth();
      }
      if (word == "class" || word == "interface") level.classKeyword = true;
      if (word == "namespace") level.namespaceKeyword = true;
      if (word == "enum") level.enumKeyword = true;
      return true;
    }
    if (token.kind == EToken::kName) {
      // A name right after a type declares it (int a, Foo@ b, array<int> c, int[] d).
      // Outside a function, a name followed by "(" is a function's: its body counts as a member.
      const bool function = t + 1 < tokens.size() && tokens[t + 1].kind == EToken::kPunct &&
                            tokens[t + 1].punct == '(' && InnermostFunction() == nullptr;
      if (afterType && !function) {
        level.declaring = true;
        return Declare();
      }
      return true;
    }
    if (token.kind != EToken::kPunct) return true;

    switch (token.punct) {
      case '(':
        templates_ = 0;
        return Open(')', EScope::kOther);
      case '[':
        return Open(']', EScope::kOther);
      case '{':
        templates_ = 0;
        return OpenBlock();
      case ')':
      case ']':
      case '}':
        templates_ = 0;
        // A closing character that closes nothing is left to the compiler.
        if (!closesLevel) return true;
        Close();
        return true;
      case ';':
        templates_ = 0;
        // The parentheses of a "for" form their own level, so the semicolons in them end nothing
        // outside, and the loop keeps its nesting level until its body ends.
        extra_ -= level.statements + level.expressions;
        level.EndStatement();
        return true;
      case ',':
        templates_ = 0;
        extra_ -= level.expressions;
        level.expressions = 0;
        // The 63rd comma makes 64 items and passes; the 64th would make 65 and is refused.
        if (level.close == ')' && ++level.commas >= Bounds::kMaxParameters)
          return Refuse("a parameter or argument list has more than " + Count(Bounds::kMaxParameters) +
                        " items");
        // Each further name of a declaration list.
        if (level.declaring) return Declare();
        return true;
      case '?':
        ++level.expressions;
        ++extra_;
        return CheckDepth();
      case '<': {
        // The start of a template's subtype: "name <" followed by a type
        // name and another "<", a ">" or an "@".
        const bool afterName = t > 0 && tokens[t - 1].kind == EToken::kName;
        const bool typeNext = t + 2 < tokens.size() &&
                              (tokens[t + 1].kind == EToken::kName || tokens[t + 1].kind == EToken::kType);
        const char then = typeNext && tokens[t + 2].kind == EToken::kPunct ? tokens[t + 2].punct : 0;
        // Requiring one of these three tokens keeps ordinary comparisons such as "a < b)" out of
        // the count.
        if (afterName && (then == '<' || then == '>' || then == '@')) {
          if (++templates_ > Bounds::kMaxTemplateNesting)
            return Refuse("the script nests template types deeper than " +
                          Count(Bounds::kMaxTemplateNesting) + " levels");
        }
        return true;
      }
      case '>':
        // In "map<string, array<int>> m" the comma resets the count, so the first ">" brings it
        // from 1 to 0. The second is recognised through afterTemplate, and m still counts as
        // declared.
        if (templates_ > 0 || afterTemplate) {
          if (templates_ > 0) --templates_;
          typeEnd_ = templateClose_ = true;
        }
        return true;
      default:
        break;
    }
    // "a = b = c" adds two levels, held until a comma or the end of the statement. assigned lasts
    // past the comma, for OpenBlock.
    if (token.assignment) {
      templates_ = 0;
      level.assigned = true;
      ++level.expressions;
      ++extra_;
      return CheckDepth();
    }
    return true;
  }

  int& functions_;
  int& variables_;
  std::vector<SLevel> levels_;
  // Equals the sum of Extra() over the open levels. A change to a level's statements, elses or
  // expressions must be mirrored here, or Depth drifts.
  int extra_ = 0;
  int templates_ = 0;
  bool typeEnd_ = false;
  bool templateClose_ = false;
  std::string reason_;
};

std::string Kib(std::size_t bytes) {
  return std::to_string(bytes / 1024) + " KiB";
}

}  // namespace

// Sizes add up over calls: sections of 100 KiB and 30 KiB are refused at the second, though either
// would fit alone. The size is tested first, so a text that is too long is not tokenized. After a
// refusal the stored one is returned again.
bool CScriptTextBounds::Add(std::string_view text, SRefusal& refusal) {
  if (refused_) {
    refusal = refusal_;
    return false;
  }
  bytes_ += text.size();
  const bool ok = CheckSize(bytes_, refusal_) && CScan(functions_, variables_).Run(text, refusal_);
  if (ok) return true;
  refused_ = true;
  refusal = refusal_;
  return false;
}

// Exactly kMaxTextBytes passes. On success refusal is left as it was; on failure the position is
// 0, as no single place is at fault.
bool CScriptTextBounds::CheckSize(std::size_t bytes, SRefusal& refusal) {
  if (bytes <= kMaxTextBytes) return true;
  refusal = SRefusal{"the script text is longer than " + Kib(kMaxTextBytes), 0, 0};
  return false;
}

// Also drops a stored refusal, so Add scans again.
void CScriptTextBounds::Reset() {
  *this = CScriptTextBounds();
}

// Counts from zero in a temporary object and adds nothing to a module's totals.
bool CScriptTextBounds::Check(std::string_view text, SRefusal& refusal) {
  CScriptTextBounds bounds;
  return bounds.Add(text, refusal);
}

// Row and column are not part of the message; a caller that wants them takes them from the
// refusal.
std::string CScriptTextBounds::Describe(const SRefusal& refusal) {
  return "Script not compiled: " + refusal.reason;
}

}  // namespace Omber::AngelScriptEngine
