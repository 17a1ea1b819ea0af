#pragma once

// Scripts that catch, in one run, thousands of exceptions raised inside the
// functions they call: each leaves the catching frame's stack as it was, so
// the run returns its count normally. Shared by the tests of every path that
// runs script text. Each declares `int catches()`.

#include <string>
#include <vector>

namespace Omber::AngelScriptEngine::Testing {

struct SCatchingScript {
  const char* name;
  // A whole script (a module's text).
  std::string text;
  // What `catches()` returns.
  int caught;
};

inline std::vector<SCatchingScript> CatchingScripts() {
  // Twelve bytes of arguments for each call that never returns.
  const std::string divide = "int f(int a, int b, int c) { int z = 0; return a / z; }\n";
  return {
      {"a division by zero in a called function",
       divide +
           "int catches() { int n = 0; for (int i = 0; i < 3000; i++) { try { f(1, 2, 3); } catch { n++; } } "
           "return n; }",
       3000},
      // The array's factory runs through a generated function of two parameters; 400 MB is past
      // the memory limit of every script engine here.
      {"an array of a default value past the memory limit",
       "int catches() { int n = 0; for (int i = 0; i < 3000; i++) { try { array<int> a(100000000, 7); } "
       "catch { n++; } } return n; }",
       3000},
      // The catching frame sits at every place of the library's stack blocks in turn, the end of a
      // block among them, where a few bytes left behind run off it.
      {"catches in frames at every depth",
       divide +
           "int some(int n) { int k = 0; for (int i = 0; i < n; i++) { try { f(1, 2, 3); } catch { k++; } } "
           "return k; }\n"
           "int deep(int depth, int n) { return depth == 0 ? some(n) : deep(depth - 1, n) + 0; }\n"
           "int catches() { int n = 0; for (int d = 0; d < 300; d++) n += deep(d, 20); return n; }",
       6000},
      // The array add-on refuses this length itself and returns the unfinished array with its
      // exception.
      {"an array of a default value past the array size limit",
       "int catches() { int n = 0; for (int i = 0; i < 3000; i++) { try { array<int> a(2000000000, 7); } "
       "catch { n++; } } return n; }",
       3000},
      // An outer call's argument is already pushed when the inner call raises.
      {"an exception while arguments are pushed",
       divide + "int g(int a, int b, int c) { return a + b + c; }\n"
                "int catches() { int n = 0; for (int i = 0; i < 3000; i++) { try { g(i, f(1, 2, 3), i); } "
                "catch { n++; } } return n; }",
       3000},
      {"a method's exception caught in a method, and again in its catch block",
       "class C { int m(int a, double b) { int z = 0; return a / z; }\n"
       "  int run() { int n = 0; for (int i = 0; i < 1500; i++) { try { try { m(1, 2); } catch { n++; m(3, "
       "4); } } "
       "catch { n++; } } return n; } }\n"
       "int catches() { C c; return c.run(); }",
       3000},
  };
}

}  // namespace Omber::AngelScriptEngine::Testing
