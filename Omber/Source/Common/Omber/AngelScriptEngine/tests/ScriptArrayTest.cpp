// The array scripts see is the add-on's: the same declarations, the same
// results; what it refuses is a change while its own operation calls back.

#include <Omber/AngelScriptEngine/ASEngine.h>

#include <gtest/gtest.h>

#include <angelscript.h>

#include <set>
#include <string>

#include "RecordingLog.h"
#include "ScriptTestEngine.h"

namespace Omber::AngelScriptEngine {
namespace {

// Gathers methods, factories, behaviours and child funcdefs in one set, so the order of
// registration does not matter. An engine with no array type gives an empty set.
std::set<std::string> ArrayInterface(AngelScript::asIScriptEngine* engine) {
  std::set<std::string> declarations;
  AngelScript::asITypeInfo* array = engine->GetTypeInfoByName("array");
  if (array == nullptr) return declarations;
  // The three flags put the object name, namespace and parameter names into the text, so even a
  // renamed parameter makes the sets differ.
  for (AngelScript::asUINT i = 0; i < array->GetMethodCount(); ++i)
    declarations.insert(array->GetMethodByIndex(i)->GetDeclaration(true, true, true));
  for (AngelScript::asUINT i = 0; i < array->GetFactoryCount(); ++i)
    declarations.insert(array->GetFactoryByIndex(i)->GetDeclaration(true, true, true));
  for (AngelScript::asUINT i = 0; i < array->GetBehaviourCount(); ++i) {
    AngelScript::asEBehaviours behaviour;
    AngelScript::asIScriptFunction* function = array->GetBehaviourByIndex(i, &behaviour);
    // The behaviour's number goes in front because two behaviours can have the same declaration
    // and would otherwise merge into one entry of the set.
    declarations.insert(std::to_string(behaviour) + " " + function->GetDeclaration(true, true, true));
  }
  for (AngelScript::asUINT i = 0; i < array->GetChildFuncdefCount(); ++i)
    declarations.insert(array->GetChildFuncdef(i)->GetFuncdefSignature()->GetDeclaration(true, true, true));
  return declarations;
}

TEST(ScriptArray, ScriptsSeeTheAddOnsDeclarations) {
  Testing::CScriptTestEngine addOn;
  CASEngine engine;
  ASSERT_TRUE(engine.Initialize(nullptr));
  const std::set<std::string> ours = ArrayInterface(engine.GetEngine());
  // Two engines without an array type would also compare equal, so an empty set is ruled out
  // first.
  EXPECT_FALSE(ours.empty());
  EXPECT_EQ(ours, ArrayInterface(addOn.Get()));
}

TEST(ScriptArray, OperationsGiveTheAddOnsResults) {
  // Inserting p into itself doubles 1,2,3,0; removeAt(1) drops a 2, reverse gives 0,3,2,1,0,3,1,
  // sortDesc(1, 3) finds its three elements already in order, and removeRange drops the leading 0,
  // which leaves 3,2,1,0,3,1. Resizing n[1] does not touch n[0] or i, since each element is a
  // copy. The whole result is "321031/431130yn5".
  const std::string module =
      "class P { int v; P() {} P(int x) { v = x; } int opCmp(const P &in o) const { return v - o.v; } "
      "bool opEquals(const P &in o) const { return v == o.v; } }\n"
      "bool less(const int &in a, const int &in b) { return a < b; }\n"
      "string f() { array<P> p = {P(3), P(1), P(2)}; p.sortAsc(); p.insertLast(P(0)); p.insertAt(0, p); "
      "p.removeAt(1); p.reverse(); p.sortDesc(1, 3); p.removeRange(0, 1); array<int> i = {5, 4, 6}; "
      "i.sort(less); array<array<int>> n(2, i); n[1].resize(1); array<P@> h = {p[0], null}; "
      "array<P> q = p; q.removeLast(); string s; for (uint k = 0; k < p.length(); k++) s += "
      "formatInt(p[k].v); "
      "return s + \"/\" + formatInt(i[0]) + formatInt(n[0].length()) + formatInt(n[1].length()) + "
      "formatInt(p.find(P(2))) + formatInt(p.find(2, P(0))) + formatInt(h.findByRef(p[0])) + "
      "(n[0] == i ? \"y\" : \"n\") + (p == q ? \"y\" : \"n\") + formatInt(q.length()); }";
  Testing::CRecordingLog log;
  CASEngine engine;
  engine.SetDefaultLog(&log);
  ASSERT_TRUE(engine.Initialize(nullptr));
  ASSERT_TRUE(engine.AddCodeSectionFromString("m", module.c_str(), nullptr));
  ASSERT_TRUE(engine.CompileModule(nullptr)) << log.All();
  std::string ours;
  ASSERT_TRUE(engine.ExecuteScriptWithResult("return f();", &ours, engine.GetStringTypeId(), nullptr))
      << log.All();
  Testing::CScriptTestEngine addOn;
  AngelScript::asIScriptModule* test = addOn->GetModule("test", AngelScript::asGM_ALWAYS_CREATE);
  ASSERT_GE(test->AddScriptSection("m", module.c_str()), 0);
  ASSERT_GE(test->Build(), 0);
  EXPECT_EQ(ours, addOn.EvalString("f()"));
  // Two empty strings would pass the comparison above; the slash shows that f built its result.
  EXPECT_NE(ours.find('/'), std::string::npos) << ours;
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
