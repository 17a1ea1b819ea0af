/*
 * Binds objects to their member functions and runs them through the command interfaces. The
 * templates differ in whether the method is const, takes an argument or returns a value.
 * TArgCommandWrapper stores an argument beside an argument command so that the pair runs as a
 * plain ICommand, and its last constructor parameter decides whether it deletes that argument. An
 * argument command without a target, and a wrapper without a target or an argument, do nothing.
 */
#include <Omber/Core/Command.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Omber::Core {
namespace {

class CTarget {
 public:
  virtual ~CTarget() = default;
  virtual void Hit() { log.push_back("base"); }
  void Look() const { ++looks; }
  void Add(int& total) { total += step; }
  void Peek(int& total) const { total += 100; }
  bool Ready() { return ready; }
  int Twice(int value) { return 2 * value; }

  std::vector<std::string> log;
  mutable int looks = 0;
  int step = 3;
  bool ready = true;
};

class COverride : public CTarget {
 public:
  void Hit() override { log.push_back("override"); }
};

TEST(Command, BindingsCallTheirMemberFunction) {
  COverride target;
  TCommand<CTarget> hit(static_cast<CTarget&>(target), &CTarget::Hit);
  ICommand& command = hit;
  command.Execute();
  EXPECT_EQ(target.log, std::vector<std::string>{"override"});  // dispatched on the dynamic type

  TConstCommand<CTarget> look(target, &CTarget::Look);
  look.Execute();
  EXPECT_EQ(target.looks, 1);

  int total = 0;
  // With int& as the argument type the method changes the caller's variable: 0 + 3 = 3, then 3 +
  // 100 = 103.
  TArgCommand<CTarget, int&> add(target, &CTarget::Add);
  TIArgCommand<int&>& argCommand = add;
  argCommand.Execute(total);
  EXPECT_EQ(total, 3);
  TConstArgCommand<CTarget, int&> peek(target, &CTarget::Peek);
  peek.Execute(total);
  EXPECT_EQ(total, 103);

  TReturnCommand<CTarget, bool> ready(target, &CTarget::Ready);
  TIReturnCommand<bool>& returnCommand = ready;
  EXPECT_TRUE(returnCommand.Execute());
  TArgReturnCommand<CTarget, int, int> twice(target, &CTarget::Twice);
  TIArgReturnCommand<int, int>& argReturnCommand = twice;
  EXPECT_EQ(argReturnCommand.Execute(21), 42);
}

TEST(Command, UnboundArgCommandDoesNothing) {
  int total = 5;
  TArgCommand<CTarget, int&> unbound;
  unbound.Execute(total);
  // A null target is skipped like a missing binding, so the total stays 5.
  TArgCommand<CTarget, int&> noMethod(static_cast<CTarget*>(nullptr), &CTarget::Add);
  noMethod.Execute(total);
  EXPECT_EQ(total, 5);
}

struct CBlock {
  explicit CBlock(int& deaths) : deaths(deaths) {}
  ~CBlock() { ++deaths; }
  int& deaths;
  int processed = 0;
};

class CProcessor {
 public:
  void Process(CBlock& block) { ++block.processed; }
};

TEST(ArgCommandWrapper, RunsWithTheStoredArgumentAndDeletesItOnlyWhenOwned) {
  CProcessor processor;
  using Bound = TArgCommand<CProcessor, CBlock&>;
  int deaths = 0;

  CBlock kept(deaths);
  {
    // The bound command is a temporary that ends with this statement, so the wrapper must hold its
    // own copy for the later calls.
    TArgCommandWrapper<Bound> wrapper(Bound(processor, &CProcessor::Process), &kept, kNotOwned);
    ICommand& command = wrapper;
    command.Execute();
    command.Execute();
  }
  EXPECT_EQ(kept.processed, 2);
  EXPECT_EQ(deaths, 0);

  ICommand* owning =
      new TArgCommandWrapper<Bound>(Bound(processor, &CProcessor::Process), new CBlock(deaths), kOwned);
  owning->Execute();
  // Deleting through the interface reaches the wrapper, which then deletes the block it owns.
  delete owning;
  EXPECT_EQ(deaths, 1);

  // Without a target or without an argument, nothing runs.
  TArgCommandWrapper<Bound> unbound(Bound(), &kept, kNotOwned);
  unbound.Execute();
  TArgCommandWrapper<Bound> noArgument(Bound(processor, &CProcessor::Process), nullptr, kOwned);
  noArgument.Execute();
  EXPECT_EQ(kept.processed, 2);
}

}  // namespace
}  // namespace Omber::Core
