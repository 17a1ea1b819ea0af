#pragma once
// CScriptTextBounds: what a script text may ask of the AngelScript compiler,
// checked by one scan of the text before any of it reaches the compiler.
//
// The library's parser and compiler descend recursively into every bracket,
// block, nested statement and chained expression: text nested a few thousand
// levels deep ends the process by overflowing the thread's stack. Nested
// template types cost time that doubles with each level. A compile is one
// native call that no watchdog reaches, and parts of its cost grow with the
// square of a function's variables, of a class's members and of a module's
// functions. The scan therefore bounds, before the compile starts:
//   - the text (kMaxTextBytes, every section of a module together);
//   - nesting: brackets, parentheses and blocks, statements nested without a
//     block, "else if" chains and chained conditional or assignment
//     expressions, together at most kMaxNesting levels;
//   - template types nested kMaxTemplateNesting levels at most;
//   - the length of a name (kMaxNameLength) and the items of a parameter or
//     argument list (kMaxParameters);
//   - the variables one function declares (kMaxFunctionVariables), the
//     variables of all functions together (kMaxVariables), the functions of
//     a module (kMaxFunctions) and the members of one class (kMaxClassMembers).
// With these bounds any accepted text compiles within a small part of a
// skin's load deadline (the figures of the README). The scan reads strings,
// character literals, heredoc strings and comments as such, skips what the
// library skips as space (the byte-order mark too), is linear in the
// text and allocates only its stack of open levels (at most kMaxNesting).
//
// Thread: an object belongs to one thread at a time; Check has no other state.
// Not real-time safe (it allocates).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Omber::AngelScriptEngine {

class CScriptTextBounds {
 public:
  static constexpr std::size_t kMaxTextBytes = 128 * 1024;
  static constexpr int kMaxNesting = 128;
  static constexpr int kMaxTemplateNesting = 8;
  static constexpr int kMaxFunctionVariables = 256;
  static constexpr int kMaxVariables = 8192;
  static constexpr int kMaxFunctions = 2048;
  static constexpr int kMaxClassMembers = 512;
  // The library formats a declaration into a buffer of 1 KiB and asserts on
  // type names of 100 characters: names are bounded, and so
  // are the items of a parameter or argument list.
  static constexpr int kMaxNameLength = 64;
  static constexpr int kMaxParameters = 64;

  // Where the text passed a bound: the reason names the bound ("the script
  // nests brackets, blocks or expressions deeper than 128 levels"); row and
  // column (from 1) of the place, 0 for the text as a whole.
  struct SRefusal {
    std::string reason;
    int row = 0;
    int column = 0;
  };

  // Scans one more text of the compile this object counts for (a module's
  // sections one after the other): true when it stays within every bound;
  // false with `refusal` set, and then every later call is false too.
  bool Add(std::string_view text, SRefusal& refusal);
  // Forgets what was counted (a new module).
  void Reset();

  // Whether a text of that many bytes may be compiled at all (before it is read).
  static bool CheckSize(std::size_t bytes, SRefusal& refusal);
  // One text compiled on its own (a function body, a snippet).
  static bool Check(std::string_view text, SRefusal& refusal);

  // "Script not compiled: " + the reason, for messages.
  static std::string Describe(const SRefusal& refusal);

 private:
  std::size_t bytes_ = 0;
  int variables_ = 0;
  int functions_ = 0;
  bool refused_ = false;
  SRefusal refusal_;
};

}  // namespace Omber::AngelScriptEngine
