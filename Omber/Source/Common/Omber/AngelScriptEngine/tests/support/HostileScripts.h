#pragma once

// Script texts of a few KB that crash, stall or swell the script library's
// compiler when they reach it, whatever the text bounds count: each is
// refused before or by its trial compile, and the process lives on. Shared by
// the tests of every path that compiles script text.

#include <functional>
#include <string>
#include <vector>

namespace Omber::AngelScriptEngine::Testing {

struct SHostileScript {
  const char* name;
  // A whole script (a module's text).
  std::string text;
};

// `count` parts made by `part(i)`.
inline std::string Parts(int count, const std::function<std::string(const std::string&)>& part) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part(std::to_string(i));
  return text;
}

// A name as a test's name: letters and digits, "_" for the rest.
inline std::string TestName(std::string name) {
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  return name;
}

inline std::vector<SHostileScript> HostileScripts() {
  const auto next = [](const std::string& i) { return std::to_string(std::stoi(i) + 1); };
  return {
      {"a long name", "void f() { int " + std::string(1100, 'n') + " = 1; }"},
      {"many parameters", "void f(int p" + Parts(239, [](auto& i) { return ", int p" + i; }) + ") {}"},
      {"a long class name", "class " + std::string(120, 'C') + " {}"},
      // A declaration of some 2.7 KB, which the library formats as it
      // compiles the function, past its buffer of 1 KiB.
      {"a long signature",
       "class T" + std::string(63, 't') + " {}\nvoid f(" +
           Parts(40, [](auto& i) { return (i == "0" ? "T" : ", T") + std::string(63, 't') + "@ p" + i; }) +
           ") {}"},
      // The byte-order mark is space to the library: the statements nest.
      {"nesting hidden by byte-order marks", "void f() { bool a = true; " +
                                                 Parts(12000, [](auto&) { return "if(a)\xEF\xBB\xBF"; }) +
                                                 "a = false; }"},
      // Each initialiser names a global or a value declared after it.
      {"globals declared after their use",
       Parts(3000, [&](auto& i) { return "int g" + i + " = g" + next(i) + ";\n"; }) + "int g3000 = 0;\n"},
      {"enum values declared after their use",
       "enum E { " + Parts(2000, [&](auto& i) { return "e" + i + " = e" + next(i) + ", "; }) +
           "e2000 = 0 }\n"},
      {"a chain of sums",
       "int x = 1;\nint f() { return x" + Parts(20000, [](auto&) { return " + x"; }) + "; }"},
      {"a chain of ors",
       "bool x = true;\nbool f() { return x" + Parts(20000, [](auto&) { return " || x"; }) + "; }"},
      {"an interface chain",
       "interface I0 {}\n" +
           Parts(2000, [&](auto& i) { return "interface I" + next(i) + " : I" + i + " {}\n"; })},
      // Each class inherits the members of all before it.
      {"a class chain", "class C0 { int m0; }\n" + Parts(3000,
                                                         [&](auto& i) {
                                                           return "class C" + next(i) + " : C" + i +
                                                                  " { int m" + next(i) + "; }\n";
                                                         })},
      {"many classes", Parts(9700, [](auto& i) { return "class C" + i + "{}"; })},
  };
}

}  // namespace Omber::AngelScriptEngine::Testing
