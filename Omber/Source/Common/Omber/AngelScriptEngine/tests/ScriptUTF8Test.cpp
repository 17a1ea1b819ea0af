/*
 * Checks the UTF-8 iterator and helper functions twice over: directly from C++, then through the
 * `utf8` namespace that scripts see. The iterator tests walk one text of 1, 2, 3 and 4 byte
 * characters, where `index()` is a byte offset and -1 means no current character. The
 * parameterized suite at the end runs one script under native and generic registration and expects
 * the same result from both.
 */
#include <Omber/AngelScriptEngine/ScriptUTF8.h>

#include <gtest/gtest.h>

#include <string>

#include "ScriptTestEngine.h"

namespace Omber::AngelScriptEngine {
namespace {

// "a", "é" (2 bytes), "€" (3 bytes), "𝄞" (4 bytes).
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";

// The characters start at bytes 0, 1, 3 and 6. Stepping past the last one gives "" and index -1,
// and a further `next()` stays there, so `previous()` still finds the last character.
TEST(ASUTF8Iterator, WalksOneToFourByteCharacters) {
  ASUTF8Iterator it(kMixed);
  EXPECT_EQ(it.index(), -1);
  EXPECT_EQ(it.next(), "a");
  EXPECT_EQ(it.index(), 0);
  EXPECT_EQ(it.next(), "\xC3\xA9");
  EXPECT_EQ(it.index(), 1);
  EXPECT_EQ(it.next(), "\xE2\x82\xAC");
  EXPECT_EQ(it.index(), 3);
  EXPECT_EQ(it.next(), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(it.index(), 6);
  EXPECT_EQ(it.next(), "");
  EXPECT_EQ(it.index(), -1);
  EXPECT_EQ(it.next(), "");
  // And back again from the end.
  EXPECT_EQ(it.previous(), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(it.previous(2), "\xC3\xA9");
  EXPECT_EQ(it.last(), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(it.first(), "a");
  EXPECT_EQ(it.next(3), "\xF0\x9D\x84\x9E");
}

TEST(ASUTF8Iterator, StartAndEmptyText) {
  // The extra parentheses make this an object; without them the line would declare a function.
  ASUTF8Iterator empty((std::string()));
  EXPECT_EQ(empty.last(), "");
  EXPECT_EQ(empty.index(), -1);
  EXPECT_EQ(empty.next(), "");

  ASUTF8Iterator it(kMixed);
  // A step of 0 reads the current character without moving, so it gives "" until the iterator
  // stands on one.
  EXPECT_EQ(it.next(0), "");
  EXPECT_EQ(it.first(), "a");
  EXPECT_EQ(it.next(0), "a");
  // Stepping back from the first character leaves the iterator before the text, not stuck on "a":
  // the following `next()` gives "a" again.
  EXPECT_EQ(it.previous(), "");
  EXPECT_EQ(it.index(), -1);
  EXPECT_EQ(it.next(), "a");
  EXPECT_EQ(it.next(2), "\xE2\x82\xAC");
}

TEST(ASUTF8Iterator, CopyKeepsItsPlaceInItsOwnText) {
  ASUTF8Iterator it(kMixed);
  it.next(3);
  ASUTF8Iterator copy(it);
  EXPECT_EQ(copy.index(), 3);
  EXPECT_EQ(copy.next(0), "\xE2\x82\xAC");
  ASUTF8Iterator fresh(kMixed);
  ASUTF8Iterator freshCopy(fresh);
  EXPECT_EQ(freshCopy.index(), -1);
  EXPECT_EQ(freshCopy.next(), "a");
}

TEST(ASUTF8Iterator, InvalidBytesGiveNoCharacter) {
  // An overlong "/" between two letters, then a lone trail byte at the start.
  ASUTF8Iterator it(std::string("x\xC0\xAFy"));
  EXPECT_EQ(it.next(), "x");
  // An invalid sequence stops the walk: index stays at 1 however often `next()` is called, so "y"
  // is not reached. The index tells this from the end of the text, where it is -1.
  EXPECT_EQ(it.next(), "");
  EXPECT_EQ(it.index(), 1);
  EXPECT_EQ(it.next(), "");
  EXPECT_EQ(it.index(), 1);

  ASUTF8Iterator trail(std::string("\x82\x82z"));
  EXPECT_EQ(trail.last(), "z");
  // From "z" at byte 2 one step back lands on byte 0, not 1: the two stray trail bytes are passed
  // as one invalid run.
  EXPECT_EQ(trail.previous(), "");
  EXPECT_EQ(trail.index(), 0);
}

TEST(ScriptUTF8Helpers, ValidityRepairAndLength) {
  const std::string overlong = "\xC0\xAF";
  EXPECT_TRUE(ASUTF8IsValid(""));
  EXPECT_TRUE(ASUTF8IsValid(kMixed));
  EXPECT_FALSE(ASUTF8IsValid(overlong));
  EXPECT_FALSE(ASUTF8IsValid("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(ASUTF8IsValid("\xF4\x90\x80\x80"));  // above U+10FFFF
  // Both overlong bytes become a single U+FFFD. The expected literal is split because "b" is a hex
  // digit and would be read into the escape before it.
  EXPECT_EQ(ASUTF8ReplaceInvalid("a" + overlong + "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(ASUTF8ReplaceInvalid(kMixed), kMixed);
  EXPECT_EQ(ASUTF8Length(""), 0u);
  EXPECT_EQ(ASUTF8Length(kMixed), 4u);
}

class ScriptUTF8 : public ::testing::TestWithParam<bool> {};

TEST_P(ScriptUTF8, ScriptsUseTheNamespace) {
  Testing::CScriptTestEngine engine;
  if (GetParam())
    RegisterScriptUTF8_Generic(engine.Get());
  else
    RegisterScriptUTF8(engine.Get());
  // Registration must leave the engine's default namespace as it was, or whatever is registered
  // next would land in another one.
  EXPECT_EQ(engine->GetDefaultNamespace(), std::string());
  std::string result;
  // The loop leaves `it` past the end, so its copy steps back to byte 6. The final 3 is the byte
  // length of the one U+FFFD that replaces the overlong pair.
  int r = AngelScript::ExecuteString(engine.Get(), R"(
      string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
      utf8::iterator it(text);
      string s;
      for (string c = it.next(); c != ""; c = it.next()) s += it.index() + ":" + c.length() + " ";
      utf8::iterator copy(it);
      copy.previous();
      utf8::iterator empty;
      s += copy.index() + " " + empty.next() + "|";
      s += utf8::length(text) + " " + utf8::isValid(text) + " " + utf8::replaceInvalid("\xC0\xAF").length();
      return s;
    )",
                                     &result, engine->GetTypeIdByDecl("string"),
                                     engine->GetModule("test", AngelScript::asGM_CREATE_IF_NOT_EXISTS));
  ASSERT_EQ(r, AngelScript::asEXECUTION_FINISHED)
      << (engine.Messages().empty() ? "" : engine.Messages().back());
  EXPECT_EQ(result, "0:1 1:2 3:3 6:4 6 |4 true 3");

  EXPECT_EQ(engine.Run(R"(utf8::length("\xC0\xAF");)"), AngelScript::asEXECUTION_EXCEPTION);
  EXPECT_EQ(engine.LastException(), "Invalid UTF-8");
  // No assignment: iterators are copied by construction.
  EXPECT_LT(engine.Run("utf8::iterator a; utf8::iterator b; a = b;"), 0);
}

INSTANTIATE_TEST_SUITE_P(CallingConventions, ScriptUTF8, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Generic" : "Native"; });

}  // namespace
}  // namespace Omber::AngelScriptEngine
