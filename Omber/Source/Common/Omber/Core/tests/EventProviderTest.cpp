#include <Omber/Core/EventProvider.h>
#include <Omber/Core/EventProviderWrapper.h>
#include <Omber/System/MTEventProvider.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Core {
namespace {

// A listener that appends its name to a log and then runs an optional action.
class CListener : public ICommand {
 public:
  CListener(std::string name, std::string& log, int* deaths = nullptr)
      : name_(std::move(name)), log_(log), deaths_(deaths) {}
  ~CListener() override {
    if (deaths_ != nullptr) ++*deaths_;
  }
  void Execute() override {
    log_ += name_;
    ++runs;
    if (action) action();
  }

  std::function<void()> action;
  int runs = 0;

 private:
  std::string name_;
  std::string& log_;
  int* deaths_;
};

// Listeners A, B, C (heap-allocated so that they may delete themselves),
// plus D, which is not listed at first.
struct Scene {
  explicit Scene(CEventProvider& p) : provider(p) {
    for (const char* name : {"A", "B", "C", "D"}) {
      commands[name] = new CListener(name, log, &deaths);
    }
    for (const char* name : {"A", "B", "C"}) provider.AddListener(commands[name]);
  }
  ~Scene() {
    for (auto& [name, command] : commands) {
      if (command == nullptr) continue;
      provider.RemoveListener(*command);
      delete command;
    }
  }
  CListener& operator[](const std::string& name) { return *static_cast<CListener*>(commands[name]); }
  // Removes with the pointer form; the scene forgets a deleted command.
  void RemoveByPointer(const std::string& name, bool deleteIt) {
    provider.RemoveListener(commands[name], deleteIt);
  }
  std::string Pass() {
    log.clear();
    provider.Notify();
    return log;
  }

  CEventProvider& provider;
  std::string log;
  int deaths = 0;
  std::map<std::string, ICommand*> commands;
};

struct ReentrancyCase {
  const char* name;
  std::function<void(Scene&)> arrange;
  const char* firstPass;
  const char* secondPass;
};

// The order in which one provider runs its listeners when they change the
// list or notify again while a pass runs.
const ReentrancyCase kReentrancyCases[] = {
    {"plain pass in insertion order", [](Scene&) {}, "ABC", "ABC"},
    {"B removes itself (pointer form)",
     [](Scene& s) { s["B"].action = [&s] { s.RemoveByPointer("B", false); }; }, "ABC", "AC"},
    {"B removes and deletes itself (pointer form)",
     [](Scene& s) { s["B"].action = [&s] { s.RemoveByPointer("B", true); }; }, "ABC", "AC"},
    {"B removes itself (reference form)",
     [](Scene& s) { s["B"].action = [&s] { s.provider.RemoveListener(s["B"]); }; }, "ABC", "AC"},
    {"A removes and deletes the next listener B",
     [](Scene& s) { s["A"].action = [&s] { s.RemoveByPointer("B", true); }; }, "AC", "AC"},
    {"A removes the next listener B (reference form)",
     [](Scene& s) { s["A"].action = [&s] { s.provider.RemoveListener(s["B"]); }; }, "AC", "AC"},
    {"A removes a later listener C",
     [](Scene& s) { s["A"].action = [&s] { s.RemoveByPointer("C", false); }; }, "AB", "AB"},
    {"B re-notifies: the inner pass runs the others, the outer pass ends",
     [](Scene& s) {
       s["B"].action = [&s] {
         if (s["B"].runs == 1) s.provider.Notify();
       };
     },
     "ABAC", "ABC"},
    {"C re-notifies from the last position",
     [](Scene& s) {
       s["C"].action = [&s] {
         if (s["C"].runs == 1) s.provider.Notify();
       };
     },
     "ABCAB", "ABC"},
    {"inner pass removes the listener that started it",
     [](Scene& s) {
       s["B"].action = [&s] {
         if (s["B"].runs == 1) s.provider.Notify();
       };
       s["C"].action = [&s] { s.RemoveByPointer("B", false); };
     },
     "ABAC", "AC"},
    {"inner pass deletes the listener that started it",
     [](Scene& s) {
       s["B"].action = [&s] { s.provider.Notify(); };
       s["C"].action = [&s] {
         if (s.commands["B"] != nullptr) s.RemoveByPointer("B", true);
       };
     },
     "ABAC", "AC"},
    {"A adds D during the pass: D runs in the same pass",
     [](Scene& s) {
       s["A"].action = [&s] {
         if (s["A"].runs == 1) s.provider.AddListener(s.commands["D"]);
       };
     },
     "ABCD", "ABCD"},
    {"the last listener adds D: D waits for the next pass",
     [](Scene& s) {
       s["C"].action = [&s] {
         if (s["C"].runs == 1) s.provider.AddListener(s.commands["D"]);
       };
     },
     "ABC", "ABCD"},
    {"A listed twice runs twice", [](Scene& s) { s.provider.AddListener(s.commands["A"]); }, "ABCA", "ABCA"},
    {"duplicate A: the pointer form removes only the first entry",
     [](Scene& s) {
       s.provider.AddListener(s.commands["A"]);
       s.RemoveByPointer("A", false);
     },
     "BCA", "BCA"},
    {"duplicate A: the reference form removes every entry",
     [](Scene& s) {
       s.provider.AddListener(s.commands["A"]);
       s.provider.RemoveListener(s["A"]);
     },
     "BC", "BC"},
    {"A listed twice re-notifies: each entry is a listener of its own",
     [](Scene& s) {
       s.provider.AddListener(s.commands["A"]);
       s["A"].action = [&s] {
         if (s["A"].runs == 1) s.provider.Notify();
       };
     },
     "ABCA", "ABCA"},
};

// `silent` listeners that log nothing come first: enough of them make the
// list find its commands through its index instead of from the front.
template <class Provider>
void RunReentrancyTable(int silent = 0) {
  for (const ReentrancyCase& c : kReentrancyCases) {
    Provider provider;
    std::string ignored;
    std::vector<std::unique_ptr<CListener>> padding;
    for (int i = 0; i < silent; ++i) {
      padding.push_back(std::make_unique<CListener>("", ignored));
      provider.AddListener(*padding.back());
    }
    Scene scene(provider);
    c.arrange(scene);
    EXPECT_EQ(scene.Pass(), c.firstPass) << c.name;
    EXPECT_EQ(scene.Pass(), c.secondPass) << c.name;
  }
}

TEST(EventProvider, ReentrancyTable) {
  RunReentrancyTable<CEventProvider>();
}

TEST(EventProvider, ReentrancyTableUnderTheLock) {
  RunReentrancyTable<System::CMTEventProvider>();
}

TEST(EventProvider, ReentrancyTableWithManyListeners) {
  RunReentrancyTable<CEventProvider>(40);
}

// A provider with a very large number of listeners (a skin's widgets on one
// parameter) adds and removes each in constant time: removing them all, last
// first, ends at once instead of searching the list for each.
TEST(EventProvider, HundredsOfThousandsOfListenersLeaveInAnyOrder) {
  constexpr int kCount = 300000;
  CEventProvider provider;
  std::string log;
  std::vector<std::unique_ptr<CListener>> listeners;
  for (int i = 0; i < kCount; ++i) {
    listeners.push_back(std::make_unique<CListener>(i % 1000 == 0 ? std::to_string(i) + "," : "", log));
    provider.AddListener(*listeners.back());
  }
  // A command listed twice, far apart: the pointer form takes its first entry.
  ICommand* twice = listeners[1000].get();
  provider.AddListener(twice);
  provider.RemoveListener(twice, false);
  for (int i = kCount - 1; i >= 0; i -= 2) provider.RemoveListener(*listeners[i]);
  EXPECT_EQ(provider.GetListenerCount(), kCount / 2);
  provider.Notify();
  // The even ones stay in order, with the late entry of listener 1000 at the end.
  std::string expected;
  for (int i = 0; i < kCount; i += 1000) {
    if (i != 1000) expected += std::to_string(i) + ",";
  }
  EXPECT_EQ(log, expected + "1000,");
  for (int i = 0; i < kCount; i += 2) provider.RemoveListener(*listeners[i]);
  EXPECT_FALSE(provider.HasListeners());
}

// A listener may delete the provider (its owner going with it): the pass, and
// the pass that a nested notification interrupted, end when it returns.
TEST(EventProvider, AListenerMayDestroyTheProvider) {
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "from a nested pass" : "from the pass");
    std::string log;
    auto* provider = new CEventProvider;
    CListener a("A", log), b("B", log), c("C", log);
    for (CListener* listener : {&a, &b, &c}) provider->AddListener(*listener);
    if (nested) a.action = [&] { provider->Notify(); };
    b.action = [&] { delete provider; };
    provider->Notify();
    EXPECT_EQ(log, "AB");
  }
}

TEST(EventProvider, EmptyAndDisabledProvidersRunNothing) {
  CEventProvider empty;
  EXPECT_FALSE(empty.HasListeners());
  empty.Notify();

  CEventProvider provider;
  Scene scene(provider);
  EXPECT_TRUE(provider.HasListeners());
  provider.Enable(false);
  EXPECT_EQ(scene.Pass(), "");
  provider.RemoveListener(scene["C"]);
  provider.AddListener(scene.commands["D"]);
  provider.Enable(true);
  EXPECT_EQ(scene.Pass(), "ABD");  // nothing missed is replayed
}

TEST(EventProvider, RemovingWithTheDeleteFlag) {
  CEventProvider provider;
  int deaths = 0;
  std::string log;
  ICommand* none = nullptr;
  provider.RemoveListener(none, true);  // a null pointer deletes nothing

  ICommand* unlisted = new CListener("X", log, &deaths);
  provider.RemoveListener(unlisted, true);
  EXPECT_EQ(unlisted, nullptr);
  EXPECT_EQ(deaths, 1);

  ICommand* listed = new CListener("Y", log, &deaths);
  provider.AddListener(listed);
  provider.RemoveListener(listed, false);
  EXPECT_NE(listed, nullptr);
  EXPECT_FALSE(provider.HasListeners());
  EXPECT_EQ(deaths, 1);
  delete listed;
}

TEST(EventProvider, NullCommandsAreNotListed) {
  CEventProvider provider;
  provider.AddListener(static_cast<ICommand*>(nullptr));
  EXPECT_FALSE(provider.HasListeners());
  provider.Notify();
}

TEST(EventProvider, AListenerThatThrowsCanRunAgain) {
  CEventProvider provider;
  std::string log;
  CListener thrower("T", log);
  bool fail = true;
  thrower.action = [&fail] {
    if (fail) throw 1;
  };
  provider.AddListener(thrower);
  EXPECT_THROW(provider.Notify(), int);
  fail = false;
  provider.Notify();
  EXPECT_EQ(log, "TT");
  provider.RemoveListener(thrower);
}

TEST(EventProvider, CopiesStartWithoutListeners) {
  CEventProvider provider;
  std::string log;
  CListener a("A", log);
  provider.AddListener(a);
  provider.Enable(false);
  CEventProvider copy(provider);
  EXPECT_FALSE(copy.HasListeners());
  EXPECT_FALSE(copy.IsEnabled());
  provider.RemoveListener(a);
}

TEST(EventProviderWrapper, FollowsTheConnectedSource) {
  CEventProvider first;
  CEventProvider second;
  std::string log;
  CListener listener("L", log);
  {
    CEventProviderWrapper wrapper;
    wrapper.AddListener(listener);
    wrapper.Connect(&first);
    first.Notify();
    EXPECT_EQ(log, "L");

    wrapper.Connect(&second);
    first.Notify();
    second.Notify();
    EXPECT_EQ(log, "LL");
    EXPECT_FALSE(first.HasListeners());

    wrapper.Notify();  // its own listeners only
    EXPECT_EQ(log, "LLL");

    wrapper.Connect(nullptr);
    second.Notify();
    EXPECT_EQ(log, "LLL");
    EXPECT_FALSE(second.HasListeners());

    wrapper.Connect(&first);
    wrapper.RemoveListener(listener);
  }
  EXPECT_FALSE(first.HasListeners());  // the destructor detached it
}

}  // namespace
}  // namespace Omber::Core
