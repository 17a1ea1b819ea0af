/*
 * Tests the proxies through which scripts reach the model's parameters, actions, curves,
 * properties, groups and collections. Most tests fill the fixture's model first, then call Connect
 * with the script module's declarations, then run statements and compare the model or the module's
 * globals with the expected values. Results inside the script are stored in globals and fetched
 * with Read or ReadString, which evaluate an expression in the module. Two tests at the start work
 * without a script engine, on the classification of objects and on the buffer that owns the
 * proxies' memory.
 */
#include <Omber/AppEngineAngelScript/ASCollectionProxies.h>
#include <Omber/AppEngineAngelScript/ASPropertyProxies.h>
#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/AppEngineAngelScript/tests/ScriptEngineFixture.h>
#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Runtime/DynamicObject.h>

#include <angelscript.h>

namespace Omber::AppEngineAngelScript::Testing {
namespace {

using namespace AngelScript;
using DataModel::Objects::CCaptureParam;

// A value read back from the script module.
template <class T>
T Read(CASAppScriptEngine& engine, char const* expression, int typeId) {
  // Starts at zero, so a run that writes no result gives 0 or false. T must have the size and
  // layout that typeId stands for, since the result is written through a bare pointer.
  T value{};
  engine.GetWrapper().ExecuteScriptWithResult((std::string("return ") + expression + ";").c_str(), &value,
                                              typeId, nullptr);
  return value;
}

std::string ReadString(CASAppScriptEngine& engine, char const* expression) {
  char* text = nullptr;
  engine.GetWrapper().ExecuteScriptWithResult((std::string("return ") + expression + ";").c_str(), text,
                                              nullptr);
  std::string result = text != nullptr ? text : "<none>";
  delete[] text;
  return result;
}

// Covers a null pointer and an object with no model interface, which both count as plain objects,
// and an event found through its parameter's id. Each kind is checked together with the class name
// scripts see.
TEST(ASProxyKinds, ObjectsAreClassifiedByTheFirstInterfaceTheyAnswer) {
  AppEngine::Testing::CModelFixture f;
  f.model.AddParam("gain", *new CCaptureParam, nullptr, Core::kOwned);
  f.model.AddConstParam("meter", *new CCaptureParam, nullptr, Core::kOwned);
  f.model.AddConstAction("run", *new DataModel::Objects::CAction, nullptr, Core::kOwned);
  f.model.AddGroup("group", *new DataModel::CObjectsGroup, nullptr, Core::kOwned);
  Runtime::CDynamicObject plain;
  struct Case {
    Runtime::IDynamicObject* object;
    EBaseClassType kind;
    char const* name;
  } const cases[] = {
      {nullptr, kObjectClass, "Object"},
      {&plain, kObjectClass, "Object"},
      {f.model.GetObjects().FindObject("gain"), kParamClass, "Param"},
      {f.model.GetObjects().FindObject("meter"), kConstParamClass, "ConstParam"},
      {f.model.GetObjects().FindObject("gain.value_changed"), kEventClass, "Event"},
      {f.model.GetObjects().FindObject("run"), kActionClass, "Action"},
      {f.model.GetObjects().FindObject("group"), kGroupClass, "Group"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetBaseClassType(c.object), c.kind);
    EXPECT_STREQ(GetASClassNameForType(GetBaseClassType(c.object)), c.name);
  }
  // Both lookups also accept plain numbers: 16 gives the name Object, and -1 the size of
  // CASProxyBase.
  EXPECT_STREQ(GetASClassNameForType(16), "Object");
  EXPECT_EQ(GetASProxyObjectSizeForType(-1), sizeof(CASProxyBase));
  EXPECT_EQ(GetASProxyObjectSizeForType(kParamClass), sizeof(CASCaptureParamProxy));
}

TEST(ASObjectsBuffer, LastReleaseDisconnectsEveryProxyBeforeDestroyingAny) {
  // Each proxy records the order of the calls the buffer makes on it.
  static std::vector<std::string> calls;
  // The vector is static because a local class cannot use the function's automatic variables, so
  // it keeps its contents if the test is repeated in one process.
  calls.clear();
  // Destroy only records here; it neither runs the destructor nor frees the block.
  struct CRecordingProxy : CASProxyBase {
    CRecordingProxy(CASObjectsBuffer& buffer, char const* name) : CASProxyBase(buffer), name(name) {}
    void Disconnect() override { calls.push_back(std::string("disconnect ") + name); }
    void Destroy() override { calls.push_back(std::string("destroy ") + name); }
    char const* name;
  };
  // The new buffer already counts one reference, the creator's, which is why two Release calls
  // match the single AddRef below.
  auto* buffer = new CASObjectsBuffer(2);
  for (char const* name : {"a", "b"}) {
    // The parentheses zero the block before the proxy is built in it. The test never frees the
    // blocks: they are handed to the buffer.
    auto* block = new unsigned char[sizeof(CRecordingProxy)]();
    buffer->AddBuffer(block);
    new (block) CRecordingProxy(*buffer, name);
  }
  buffer->AddRef();   // a script handle
  buffer->Release();  // the creator
  EXPECT_TRUE(calls.empty());
  buffer->Release();  // the handle
  // Both disconnects come before the first destroy, so while one proxy disconnects the others
  // still exist. Within each pass the proxies are taken in the order they were added.
  EXPECT_EQ(calls, (std::vector<std::string>{"disconnect a", "disconnect b", "destroy a", "destroy b"}));
}

// Implicit casts: a writable class to its Const class and to Object, a generated class to its kind;
// never a Const class to its writable class.
TEST_P(ScriptEngineTest, HandleCastsFollowTheKinds) {
  AddParam("gain", 0.0, 1.0, 0.5);
  f.model.AddConstParam("meter", *new CCaptureParam, nullptr, Core::kOwned);
  // The parameter is a ConstParam, so passing gain, a writable parameter, needs the implicit cast
  // as well.
  ASSERT_TRUE(Connect("double twice(const Om::ConstParam& p) { return p * 2; }"));
  EXPECT_TRUE(
      Run("Om::ConstParam@ c = gain; Om::Object@ o = gain; Om::Param@ p = gain; p = twice(gain) / 4;"));
  // twice(0.5) is 1 and a quarter of that is 0.25; the assignment through the handle p writes the
  // model's parameter, not a copy.
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("gain")->GetValue(), 0.25);
  EXPECT_TRUE(Run("Om::ConstParam@ c = meter; Om::Object@ o = meter;"));
  // The refused cast is a compile error, so Run returns false.
  EXPECT_FALSE(Run("Om::Param@ p = meter;"));
}

TEST_P(ScriptEngineTest, ObjectsAreFoundByIdAtRunTime) {
  AddParam("eq.gain", 0.0, 1.0, 0.5);
  CLevelsCollection& voices = AddCollection("voices");
  voices.SetCount(1);
  ASSERT_TRUE(Connect("bool isNull(const string &in id) { return getObjectById(id) is null; }"));
  // getObjectById returns a general handle, so the script casts it to Om::Param before it can
  // assign a value.
  ASSERT_TRUE(Run("Om::Param@ p = cast<Om::Param>(getObjectById(\"eq.gain\")); p = 0.25;"));
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("eq.gain")->GetValue(), 0.25);
  // "eq" was never added itself but is found as the group part of "eq.gain", and a doubled dot is
  // accepted. An item's member such as "voices[0].level" is not found by id, although the
  // collection has one item.
  struct Case {
    char const* id;
    bool found;
  } const cases[] = {{"eq", true},
                     {"eq.gain", true},
                     {"eq..gain", true},
                     {"eq.gain.value_changed", true},
                     {"voices", true},
                     {"", false},
                     {"nothing", false},
                     {"eq.nothing", false},
                     {"voices[0].level", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Read<bool>(*engine_, ("isNull(\"" + std::string(c.id) + "\")").c_str(), asTYPEID_BOOL),
              !c.found);
  }
}

TEST_P(ScriptEngineTest, CallbacksHoldOneReferencePerSubscription) {
  AddParam("gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(Connect("int calls = 0; void cb() { ++calls; }"));
  asIScriptFunction* cb = engine_->GetWrapper().GetModule()->GetFunctionByName("cb");
  ASSERT_NE(cb, nullptr);
  // AddRef returns the new count, so one less is the count before the call; the Release after it
  // undoes the probe.
  int const before = cb->AddRef() - 1;
  cb->Release();
  // The same function subscribed twice makes two subscriptions, each with its own reference.
  ASSERT_TRUE(Run("gain.value_changed += cb; gain.value_changed += cb;"));
  int const subscribed = cb->AddRef() - 1;
  cb->Release();
  EXPECT_EQ(subscribed, before + 2);
  // A change made outside any script reaches no callback.
  f.Find<DataModel::ICaptureParam>("gain")->SetValue(0.25);
  EXPECT_EQ(Read<int>(*engine_, "calls", asTYPEID_INT32), 0);
  // The one change calls cb twice, once for each subscription. The third removal finds nothing
  // left and must not release a reference it does not hold, or the final count would fall below
  // the first.
  ASSERT_TRUE(
      Run("gain = 0.75; gain.value_changed -= cb; gain.value_changed -= cb; gain.value_changed -= cb;"));
  EXPECT_EQ(Read<int>(*engine_, "calls", asTYPEID_INT32), 2);
  int const after = cb->AddRef() - 1;
  cb->Release();
  EXPECT_EQ(after, before);
}

TEST_P(ScriptEngineTest, DelegatesAreMatchedByObjectAndMethod) {
  AddParam("gain", 0.0, 1.0, 0.5);
  ASSERT_TRUE(
      Connect("class Counter { int n = 0; void hit() { ++n; } }\n"
              "Counter a; Counter b;"));
  // Each Om::CallbackFunc(...) makes a new delegate, so removal cannot compare delegate addresses.
  // Removing b.hit leaves a.hit subscribed, gain = 0.25 counts once, and after a.hit is removed
  // gain = 1 counts no more.
  ASSERT_TRUE(
      Run("gain.value_changed += Om::CallbackFunc(a.hit); gain.value_changed -= Om::CallbackFunc(b.hit);"
          "gain = 0.25; gain.value_changed -= Om::CallbackFunc(a.hit); gain = 1;"));
  EXPECT_EQ(Read<int>(*engine_, "a.n", asTYPEID_INT32), 1);
  EXPECT_EQ(Read<int>(*engine_, "b.n", asTYPEID_INT32), 0);
}

TEST_P(ScriptEngineTest, ActionsRunBeforeTheNextStatement) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  // The command changes the parameter from C++ while the script is running, as an action of the
  // host would.
  Core::Testing::CFunctionCommand command([&] { gain.SetValue(0.25); });
  f.model.AddConstAction("reset", *new DataModel::Objects::CAction(&command), nullptr, Core::kOwned);
  ASSERT_TRUE(Connect("double seen = -1;"));
  ASSERT_TRUE(Run("reset(); seen = gain;"));
  // If the action ran only after the script, seen would hold the old 0.5; the initial -1 lies
  // outside the parameter's range and would show that nothing was assigned.
  EXPECT_EQ(Read<double>(*engine_, "seen", asTYPEID_DOUBLE), 0.25);
}

// The value is written under the empty name, which puts a structured value's attributes (the typed
// object's "type", "isNull" and its content) straight into the dictionary.
TEST_P(ScriptEngineTest, PropertiesTakeCurvesAndTravelThroughDictionaries) {
  f.model.AddCurve("curve", *new DataModel::Objects::CCaptureCurve(new Math::CConstantFunction(0.5)), nullptr,
                   Core::kOwned);
  f.model.AddCurve("other", *new DataModel::Objects::CCaptureCurve(new Math::CConstantFunction(0.25)),
                   nullptr, Core::kOwned);
  f.model.AddCustomProperty("prop", *new DataModel::Objects::CCaptureCustomProperty, nullptr, Core::kOwned);
  f.model.AddCustomProperty("copy", *new DataModel::Objects::CCaptureCustomProperty, nullptr, Core::kOwned);
  ASSERT_TRUE(Connect("dictionary saved; bool ok = false; string keys;"));
  // The keys are sorted because a dictionary promises no order; the joined text can then be
  // compared.
  ASSERT_TRUE(
      Run("prop = curve; ok = prop.SaveTo(saved);"
          "array<string>@ k = saved.getKeys(); k.sortAsc(); keys = join(k, \",\");"));
  EXPECT_TRUE(Read<bool>(*engine_, "ok", asTYPEID_BOOL));
  std::string const keys = ReadString(*engine_, "keys");
  // Only the start of the first key is fixed; the rest of its name, up to the first comma, is left
  // open.
  EXPECT_EQ(keys.rfind("content", 0), 0u) << keys;
  EXPECT_EQ(keys.substr(keys.find(',')), ",isNull,type") << keys;
  // prop is set to the 0.25 curve first, so that the 0.5 found below can only come from LoadFrom.
  ASSERT_TRUE(Run("prop = other; ok = prop.LoadFrom(saved); copy = prop;"));
  EXPECT_TRUE(Read<bool>(*engine_, "ok", asTYPEID_BOOL));
  auto* prop = f.Find<DataModel::ICaptureCustomProperty>("prop");
  auto const* function =
      static_cast<Math::IFunction const*>(prop->GetValue().CastTo(Runtime::TTypeInfo<Math::IFunction>::id));
  // CastTo gives null when the value holds no function, so this must stop the test before the call
  // below.
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->f(0.0), 0.5);
  // The copy shares the value's function.
  EXPECT_TRUE(f.Find<DataModel::ICaptureCustomProperty>("copy")->GetValue().Equals(prop->GetValue()));
}

TEST_P(ScriptEngineTest, GroupsIndexTheirMembersAndCopyValues) {
  CCaptureParam& gain = AddParam("gain", 0.0, 1.0, 0.5);
  AddParam("freq", 0.0, 1.0, 0.5);
  f.model.AddGroup("group", *new DataModel::CObjectsGroup, nullptr, Core::kOwned);
  f.model.AddGroup("copy", *new DataModel::CObjectsGroup, nullptr, Core::kOwned);
  ASSERT_TRUE(
      Connect("string keys; bool added = false; bool unknown = true; bool missing = false;"
              "dictionary saved;"));
  // An empty name makes the member's id its key, so gain is stored under "gain" and freq under
  // "f". An unknown id is refused with false, and an unknown key gives a null handle. The flags
  // start with the opposite values, so that a script that did not run cannot pass.
  ASSERT_TRUE(
      Run("added = group.add(\"gain\", \"\"); unknown = group.add(\"nothing\", \"x\"); group.add(\"freq\", "
          "\"f\");"
          "keys = join(group.getKeys(), \",\"); missing = group[\"x\"] is null;"
          "Om::Param@ g = cast<Om::Param>(group[\"gain\"]); g = 0.25;"));
  EXPECT_TRUE(Read<bool>(*engine_, "added", asTYPEID_BOOL));
  EXPECT_FALSE(Read<bool>(*engine_, "unknown", asTYPEID_BOOL));
  EXPECT_TRUE(Read<bool>(*engine_, "missing", asTYPEID_BOOL));
  std::string const keys = ReadString(*engine_, "keys");
  // The group promises no order of its keys, so both are accepted.
  EXPECT_TRUE(keys == "gain,f" || keys == "f,gain") << keys;
  EXPECT_EQ(gain.GetValue(), 0.25);
  // The group is saved with gain at 0.25, so loading must bring gain back from 1 to 0.25.
  ASSERT_TRUE(Run("group.SaveTo(saved); gain = 1; group.LoadFrom(saved);"));
  EXPECT_EQ(gain.GetValue(), 0.25);
  // Copying a group copies its members' values into the members of the same names.
  ASSERT_TRUE(Run("copy.add(\"freq\", \"gain\"); copy = group;"));
  // In copy the name "gain" stands for freq, so group's 0.25 lands in freq, which was 0.5.
  // Matching goes by the member's name in the group, not by the object's id.
  EXPECT_EQ(f.Find<DataModel::ICaptureParam>("freq")->GetValue(), 0.25);
  ASSERT_TRUE(Run("group.remove(\"f\"); keys = join(group.getKeys(), \",\");"));
  EXPECT_EQ(ReadString(*engine_, "keys"), "gain");
}

TEST_P(ScriptEngineTest, DeadCurvesAndGroupsGiveNeutralResults) {
  f.model.AddCurve("curve", *new DataModel::Objects::CCaptureCurve(new Math::CConstantFunction(0.5)), nullptr,
                   Core::kOwned);
  f.model.AddGroup("group", *new DataModel::CObjectsGroup, nullptr, Core::kOwned);
  AddParam("gain", 0.0, 1.0, 0.5);
  // These handles are globals of the module, so they keep the proxies reachable after the engine
  // is disconnected.
  ASSERT_TRUE(Connect("Om::Curve@ c; Om::Group@ g; double y = -1; bool added = true; int dead = 0;"));
  ASSERT_TRUE(Run("@c = curve; @g = group;"));
  // From here the proxies have no model objects behind them, while the module and its handles live
  // on.
  engine_->Disconnect();
  std::unique_ptr<AngelScriptEngine::IASScript> script(engine_->GetWrapper().CompileScript(
      "try { y = c(0.5); } catch { ++dead; } try { added = g.add(\"gain\", \"\"); } catch { ++dead; }",
      &f.log));
  ASSERT_NE(script, nullptr);
  // Both calls raise script exceptions. Each has its own try block, so the second is still reached
  // after the first fails, and Execute succeeds because both are caught.
  EXPECT_TRUE(script->Execute(&f.log));
  EXPECT_EQ(Read<int>(*engine_, "dead", asTYPEID_INT32), 2);
  // The exception comes before the assignment, so y keeps its initial value.
  EXPECT_EQ(Read<double>(*engine_, "y", asTYPEID_DOUBLE), -1.0);
}

TEST_P(ScriptEngineTest, UninitializedItemsAreReported) {
  CLevelsCollection& voices = AddCollection("voices");
  voices.SetCount(1);
  ASSERT_TRUE(Connect("string caught;"));
  // An item slot that no item fills yet: the collection grows without a matching object.
  auto* root = reinterpret_cast<unsigned char**>(engine_->GetObjectsBuffer()->GetRootObject());
  // voices is the only object added to the model, and the first pointer of the root object leads
  // to its proxy.
  auto* collection = reinterpret_cast<CASCollectionProxy*>(root[0]);
  // Only the proxy's count grows; the model still has one item. Index 1 is therefore within the
  // count, but its slot holds no item, and that is a different error from an index out of bounds.
  collection->SetItemsCount(2);
  ASSERT_TRUE(Run("try { voices[1].level = 1; } catch { caught = getExceptionInfo(); }"));
  // The script can catch the error and read its text, so the exact wording is part of what is
  // checked.
  EXPECT_EQ(ReadString(*engine_, "caught"), "Uninitialized element at Index");
}

}  // namespace
}  // namespace Omber::AppEngineAngelScript::Testing
