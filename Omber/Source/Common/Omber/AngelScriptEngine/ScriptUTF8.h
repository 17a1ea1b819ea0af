#pragma once

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <cstddef>
#include <string>

namespace Omber::AngelScriptEngine {

// The value behind the script type utf8::iterator: a character iterator over
// its own copy of a UTF-8 text. A character is returned as the string of its
// 1 to 4 bytes; the empty string means no character (end reached, start
// passed or invalid bytes). Decoding follows UTF8-CPP: no overlong forms, no
// surrogates, nothing above U+10FFFF. The iterator never raises an error.
// Thread: the thread of the script that owns it.
class ASUTF8Iterator {
 public:
  ASUTF8Iterator() = default;
  explicit ASUTF8Iterator(const std::string& text) : text_(text) {}
  ASUTF8Iterator(const ASUTF8Iterator& other);
  ASUTF8Iterator& operator=(const ASUTF8Iterator& other);

  // Back to the start; the character there.
  std::string first();
  // To the end, then one character back: the last character.
  std::string last();
  // Moves forward by `inc` characters (the first call on a fresh iterator
  // counts the first character as one step) and returns the character there.
  std::string next(unsigned inc = 1);
  // Moves back by `inc` characters and returns the character there.
  std::string previous(unsigned inc = 1);
  // Byte offset of the position; -1 before the first character or at the end.
  int index() const;

 private:
  // The character at the position without moving; empty at the end or on
  // invalid bytes.
  std::string Current() const;
  bool StepForward();

  std::string text_;
  size_t position_ = 0;
  bool beforeFirst_ = true;
};

// Whole-text helpers of the namespace utf8.
bool ASUTF8IsValid(const std::string& text);
std::string ASUTF8ReplaceInvalid(const std::string& text);
// Number of characters; invalid bytes raise a script exception in the calling
// script (0 is returned).
unsigned ASUTF8Length(const std::string& text);

// Registers, in the namespace "utf8": the value type "iterator" with the
// constructors (), (const iterator& in), (const string &in), the methods
// "string first()", "string last()", "string next(uint inc=1)", "string
// previous(uint inc=1)", "int index()const", and the functions "bool
// isValid(const string& in)", "string replaceInvalid(const string& in)", "uint
// length(const string& in)". No assignment: scripts copy by construction.
// The std string add-on must be registered first.
void RegisterScriptUTF8(AngelScript::asIScriptEngine* engine);
void RegisterScriptUTF8_Native(AngelScript::asIScriptEngine* engine);
void RegisterScriptUTF8_Generic(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AngelScriptEngine
