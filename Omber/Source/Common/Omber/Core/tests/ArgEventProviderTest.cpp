/*
 * Checks which listeners a notification pass reaches when the listeners themselves remove, delete
 * or add listeners, notify again or destroy the provider. Each listener writes its name and
 * argument to a shared log, so a string such as "A1 B1 " shows both the order and the pass. The
 * table cases run two passes on a fresh scene: the first shows the effect during the change, the
 * second the list it left behind.
 */
#include <Omber/Core/ArgEventProvider.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace Omber::Core {
namespace {

// Appends its name and the argument to a log, then runs an optional action.
class CArgListener : public TIArgCommand<int> {
 public:
  CArgListener(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
  // The log and the count are written before the action, because the action may delete this
  // listener. Nothing of the object may be used after it returns.
  void Execute(int argument) override {
    log_ += name_ + std::to_string(argument) + " ";
    ++runs;
    if (action) action(argument);
  }

  std::function<void(int)> action;
  int runs = 0;

 private:
  std::string name_;
  // A reference, so the log must outlive the listener's last call.
  std::string& log_;
};

// Owns four listeners but registers only A, B and C; D is kept back for cases that add one during
// a pass. Actions capture the scene by reference, so it must stay in place while they can run.
struct ArgScene {
  ArgScene() {
    for (const char* name : {"A", "B", "C", "D"}) commands[name] = new CArgListener(name, log);
    for (const char* name : {"A", "B", "C"}) provider.AddListener(commands[name]);
  }
  ~ArgScene() {
    for (auto& [name, command] : commands) {
      // A listener deleted during a case has left a null entry, and skipping it avoids a second
      // delete.
      if (command == nullptr) continue;
      provider.RemoveListener(*command);
      delete command;
    }
  }
  // The name must be one whose listener still exists: the result is dereferenced, and an unknown
  // name would insert a null entry.
  CArgListener& operator[](const std::string& name) { return *static_cast<CArgListener*>(commands[name]); }
  void RemoveByPointer(const std::string& name, bool deleteIt) {
    // Passes the map's own entry rather than a copy, since the destructor and some actions test
    // that entry for null after a deletion.
    provider.RemoveListener(commands[name], deleteIt);
  }
  std::string Pass(int argument) {
    log.clear();
    provider.Notify(argument);
    return log;
  }

  TArgEventProvider<int> provider;
  std::string log;
  std::map<std::string, TIArgCommand<int>*> commands;
};

// The two expected logs belong to passes with the arguments 1 and 2. Actions that test for 1
// therefore act in the first pass only, and 9 marks a nested pass.
struct ArgCase {
  const char* name;
  std::function<void(ArgScene&)> arrange;
  const char* firstPass;
  const char* secondPass;
};

// Removal during a pass is safe here too: a removed listener is not called
// again and the pass goes on with the one that follows it.
const ArgCase kArgCases[] = {
    {"plain pass in insertion order", [](ArgScene&) {}, "A1 B1 C1 ", "A2 B2 C2 "},
    {"B removes itself",
     [](ArgScene& s) { s["B"].action = [&s](int) { s.provider.RemoveListener(s["B"]); }; }, "A1 B1 C1 ",
     "A2 C2 "},
    {"B removes and deletes itself",
     [](ArgScene& s) { s["B"].action = [&s](int) { s.RemoveByPointer("B", true); }; }, "A1 B1 C1 ", "A2 C2 "},
    {"A removes and deletes the next listener B",
     [](ArgScene& s) {
       s["A"].action = [&s](int) {
         // A runs again in the second pass, when B is already gone.
         if (s.commands["B"] != nullptr) s.RemoveByPointer("B", true);
       };
     },
     "A1 C1 ", "A2 C2 "},
    {"A removes a later listener C",
     [](ArgScene& s) { s["A"].action = [&s](int) { s.provider.RemoveListener(s["C"]); }; }, "A1 B1 ",
     "A2 B2 "},
    {"C removes itself and B, then adds D",
     [](ArgScene& s) {
       s["C"].action = [&s](int) {
         if (s["C"].runs > 1) return;
         // C drops its own place and that of B, which has already run, yet the pass still has to
         // find D at the end of the list.
         s.provider.RemoveListener(s["C"]);
         s.provider.RemoveListener(s["B"]);
         s.provider.AddListener(s.commands["D"]);
       };
     },
     "A1 B1 C1 D1 ", "A2 D2 "},
    {"the last listener adds D: D runs in the same pass",
     [](ArgScene& s) {
       s["C"].action = [&s](int) {
         // Without the test the second pass would add D again and the log would end in two D2
         // entries.
         if (s["C"].runs == 1) s.provider.AddListener(s.commands["D"]);
       };
     },
     "A1 B1 C1 D1 ", "A2 B2 C2 D2 "},
    {"B re-notifies: the inner pass skips B, then the outer pass goes on",
     [](ArgScene& s) {
       s["B"].action = [&s](int argument) {
         // B is still executing, so the nested pass gives A9 C9 without it; then the outer pass
         // resumes with C1.
         if (argument == 1) s.provider.Notify(9);
       };
     },
     "A1 B1 A9 C9 C1 ", "A2 B2 C2 "},
    {"the inner pass removes the listener after the one that re-notified",
     [](ArgScene& s) {
       s["B"].action = [&s](int argument) {
         if (argument == 1) s.provider.Notify(9);
       };
       s["A"].action = [&s](int argument) {
         // C is the outer pass's next listener when it is removed, so that pass must notice the
         // change and end after B.
         if (argument == 9) s.provider.RemoveListener(s["C"]);
       };
     },
     "A1 B1 A9 ", "A2 B2 "},
    {"the inner pass removes the listener that re-notified",
     [](ArgScene& s) {
       s["B"].action = [&s](int argument) {
         if (argument == 1) s.provider.Notify(9);
       };
       s["C"].action = [&s](int argument) {
         // Deletes B while its Execute is still on the stack; the outer pass must go on to C
         // without using B again.
         if (argument == 9) s.RemoveByPointer("B", true);
       };
     },
     "A1 B1 A9 C9 C1 ", "A2 C2 "},
    {"A listed twice runs twice; the reference form removes both",
     [](ArgScene& s) {
       // The list becomes A, B, C, A. B removes both entries before the last one has its turn, so
       // A1 appears once and the second pass starts with B.
       s.provider.AddListener(s.commands["A"]);
       s["B"].action = [&s](int argument) {
         if (argument == 1) s.provider.RemoveListener(s["A"]);
       };
     },
     "A1 B1 C1 ", "B2 C2 "},
};

TEST(ArgEventProvider, ReentrancyTable) {
  for (const ArgCase& c : kArgCases) {
    ArgScene scene;
    c.arrange(scene);
    EXPECT_EQ(scene.Pass(1), c.firstPass) << c.name;
    EXPECT_EQ(scene.Pass(2), c.secondPass) << c.name;
  }
}

// A listener may delete the provider (its owner going with it): the pass, and
// the pass that a nested notification interrupted, end when it returns.
TEST(ArgEventProvider, AListenerMayDestroyTheProvider) {
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "from a nested pass" : "from the pass");
    std::string log;
    auto* provider = new TArgEventProvider<int>;
    CArgListener a("A", log), b("B", log), c("C", log);
    for (CArgListener* listener : {&a, &b, &c}) provider->AddListener(*listener);
    // In the nested case A is skipped by the inner pass, so B gets 2 and deletes the provider
    // under both passes. C never runs.
    if (nested) a.action = [&](int argument) { provider->Notify(argument + 1); };
    // The provider is deleted only here, so the test depends on B being reached.
    b.action = [&](int) { delete provider; };
    provider->Notify(1);
    EXPECT_EQ(log, nested ? "A1 B2 " : "A1 B1 ");
  }
}

TEST(ArgEventProvider, ListenersAreCountedAndNullIsIgnored) {
  ArgScene scene;
  EXPECT_EQ(scene.provider.GetListenerCount(), 3);
  scene.provider.AddListener(static_cast<TIArgCommand<int>*>(nullptr));
  EXPECT_EQ(scene.provider.GetListenerCount(), 3);
  TIArgCommand<int>* none = nullptr;
  scene.provider.RemoveListener(none, true);
  scene.provider.RemoveListener(scene["A"]);
  EXPECT_EQ(scene.provider.GetListenerCount(), 2);

  TArgEventProvider<int> empty;
  EXPECT_FALSE(empty.HasListeners());
  // A pass over an empty list must simply return.
  empty.Notify(1);
}

// Arguments passed by reference reach every listener as the same object.
TEST(ArgEventProvider, ReferenceArgumentsAreShared) {
  struct CAdder : TIArgCommand<int&> {
    void Execute(int& total) override { total += 1; }
  };
  TArgEventProvider<int&> provider;
  CAdder first;
  CAdder second;
  provider.AddListener(first);
  provider.AddListener(second);
  int total = 0;
  provider.Notify(total);
  // Both listeners add to the caller's variable, 0 + 1 + 1 = 2; with copies it would stay 0.
  EXPECT_EQ(total, 2);
}

}  // namespace
}  // namespace Omber::Core
