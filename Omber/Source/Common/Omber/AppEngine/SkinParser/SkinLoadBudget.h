#pragma once
// CSkinLoadBudget: what one pass over a skin may cost, together with
// everything that pass reads and builds: its includes, its worker models with
// their own files and passes, and the sub-skins and collection items loaded
// later from what it built. Skins come from outside: a few lines can ask for
// exponential text, models that build themselves or millions of elements, so
// every one of these draws from one budget and the load stops with an Error
// when the budget runs out, instead of each parser and factory starting
// afresh.
//
// Resources: elements handed to the parser's dispatch, characters of
// attribute text handed to element handlers (what variables, template
// parameters and definitions expand to included, attribute names too),
// characters of formula text evaluated, worker models, and characters read
// (files, included texts, entity expansions). Besides, no single value may grow past kMaxValueLength by
// expansion, and worker models nest kMaxWorkerDepth deep at most.
//
// Parts: a sub-skin or collection item loaded after its skin draws from a part
// of the skin's budget. A part counts what it takes against its own limits and
// against the whole at once, and gives it all back to the whole when it is
// destroyed (when the sub-skin or item goes), so that a skin can reload its
// sub-skins for ever but never holds more than its limits at one time.
//
// Besides the counts, what the load spends: one deadline of processor time
// (Core::CWorkBudget) for the skin's whole load, both passes, includes,
// worker models, model build, links, scripts, layout and first paint, and one
// memory account (Core::CMemoryAccount), the skin's ceiling, that the parser,
// the widget factory, image loaders and script heaps charge. A budget made
// while a deadline is current on its thread (the skin widget's load, one
// piece of work after it) draws on that deadline and its memory account;
// otherwise it makes both of its own. A part charges a part account of its
// whole's memory (given back when the part goes) and the deadline current
// where it is made (a sub-skin loaded later: the work that loads it).
//
// Thread safety: every function may be called from any thread (worker models
// run on threads of their own); the counts are atomic.

#include <Omber/Core/MemoryAccount.h>
#include <Omber/Core/WorkBudget.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace Omber::AppEngine {

class CSkinLoadBudget {
 public:
  enum EResource { kElements, kText, kFormulaText, kWorkerModels, kReadText, kResourceCount };

  // The limits of one pass (a budget's defaults).
  static constexpr long long kMaxElements = 1000000;
  static constexpr long long kMaxText = 64LL << 20;
  static constexpr long long kMaxFormulaText = 8LL << 20;
  // What each formula costs besides its text: setting up its reader costs
  // as much as reading about a thousand characters, so that a skin of many
  // short formulas is bounded too.
  static constexpr long long kFormulaSetupCost = 1024;
  static constexpr long long kMaxWorkerModels = 32;
  // Characters the XML reader reads: every file (the skin, each include each
  // time it is included, script files), every included text, and what
  // entities expand to in element content.
  static constexpr long long kMaxReadText = 32LL << 20;
  // The longest value that entities expand to, and what variables and
  // template parameters may add to a value.
  static constexpr std::size_t kMaxValueLength = std::size_t{64} << 10;
  // The longest a value of `length` characters as written may expand to: by
  // kMaxValueLength characters at most, a value written longer than that
  // included.
  static constexpr std::size_t GetValueLimit(std::size_t length) { return length + kMaxValueLength; }
  // Worker models built by worker models, counted from the skin's (1).
  static constexpr int kMaxWorkerDepth = 4;

  using CLimits = std::array<long long, kResourceCount>;
  static constexpr CLimits kDefaultLimits = {kMaxElements, kMaxText, kMaxFormulaText, kMaxWorkerModels,
                                             kMaxReadText};

  // The processor time of a skin's whole load, and of each piece of work
  // after it (a paint, a trigger, a link cascade, a collection rebuild), in
  // the plain build.
  static constexpr std::chrono::milliseconds kLoadTime{1000};
  static constexpr std::chrono::milliseconds kWorkTime{250};
  // The memory a skin (its sub-skins and collection items included) may hold.
  static constexpr long long kMaxMemory = 256LL << 20;
  // What one widget is charged: its object, layout cell, drawer and the
  // bookkeeping around them, an estimate on the safe side.
  static constexpr long long kWidgetCost = 8LL << 10;

  // A skin's memory account, a load's deadline on it, and the deadline of
  // one piece of work after the load. Both carry the skin's share of a core
  // (may be null), so that what the work builds (script engines, timers,
  // worker models) finds it; a piece of work after the load is charged to
  // it, and so is a load when `charged` says so (a sub-skin's reload).
  static std::shared_ptr<Core::CMemoryAccount> CreateMemory();
  static std::shared_ptr<Core::CWorkBudget> CreateLoadDeadline(
      std::shared_ptr<Core::CMemoryAccount> memory, std::shared_ptr<Core::CCoreShare> share = nullptr,
      bool charged = false);
  static std::shared_ptr<Core::CWorkBudget> CreateWorkDeadline(
      std::shared_ptr<Core::CMemoryAccount> memory, std::shared_ptr<Core::CCoreShare> share = nullptr);
  // The deadline of a paint after the load: a piece of work whose time,
  // with a share, is also at most the share's of one second in every build
  // (kWorkTime is scaled by a sanitized build's slowdown, the share is not).
  // A paint is charged whole when it ends; one that took more than a second
  // of the share would put the skin's work over its share for seconds,
  // however it is paid back.
  static std::shared_ptr<Core::CWorkBudget> CreatePaintDeadline(
      std::shared_ptr<Core::CMemoryAccount> memory, std::shared_ptr<Core::CCoreShare> share = nullptr);

  // The deadline and memory: `deadline`'s, else the calling thread's current
  // deadline's, else a load deadline of its own on a new account.
  explicit CSkinLoadBudget(CLimits const& limits = kDefaultLimits,
                           std::shared_ptr<Core::CWorkBudget> deadline = nullptr);
  // Gives what this part took back to its whole.
  ~CSkinLoadBudget();
  CSkinLoadBudget(CSkinLoadBudget const&) = delete;
  CSkinLoadBudget& operator=(CSkinLoadBudget const&) = delete;

  // A new part of `whole` (null: a budget of its own) with the default limits.
  static std::shared_ptr<CSkinLoadBudget> CreatePart(std::shared_ptr<CSkinLoadBudget> whole);

  // Takes `amount` (not negative) of the resource from this budget and from
  // the whole it is a part of: all of it, or nothing when either has less
  // left. A refusal stops this budget (IsStopped), and the wholes that had
  // too little left.
  bool Take(EResource resource, long long amount);
  // What may still be taken: the least of this budget's and its whole's.
  long long GetRemaining(EResource resource) const;
  long long GetUsed(EResource resource) const { return used_[resource].load(); }
  long long GetLimit(EResource resource) const { return limits_[resource]; }
  // The resource as messages name it ("elements", ...).
  static char const* GetName(EResource resource);

  // Once a draw was refused, the load drawing from this budget stops: parsers
  // that share it end their parse at their next element.
  bool IsStopped() const { return stopped_.load(); }
  void Stop() { stopped_.store(true); }

  // The deadline: CheckDeadline counts a step of work (and reads the clock
  // now and then), false once past; the load then ends with an Error
  // (DescribeDeadline).
  bool CheckDeadline() { return deadline_->CheckDeadline(); }
  bool CheckDeadline(int steps) { return deadline_->CheckDeadline(steps); }
  bool IsPastDeadline() const { return deadline_->IsPastDeadline(); }
  std::shared_ptr<Core::CWorkBudget> const& GetDeadline() const { return deadline_; }
  // The memory account this budget charges (a part's own, within its
  // whole's); never null.
  std::shared_ptr<Core::CMemoryAccount> const& GetMemory() const { return memory_; }
  // Takes `bytes` from the memory account; false past the ceiling.
  bool TakeMemory(long long bytes) { return memory_->Take(bytes); }
  // "the skin needs more than 256 MiB of memory", for messages.
  std::string DescribeMemory() const;

  // Makes this budget's deadline and memory account the calling thread's
  // current ones for the scope's life, so that the layers below charge them.
  class CScope {
   public:
    explicit CScope(CSkinLoadBudget const& budget) : scope_(budget.deadline_.get(), budget.memory_.get()) {}

   private:
    Core::CWorkBudget::CScope scope_;
  };

 private:
  bool TakeHere(EResource resource, long long amount);
  bool TakeChain(EResource resource, long long amount);
  void GiveChain(EResource resource, long long amount);

  CLimits const limits_;
  std::array<std::atomic<long long>, kResourceCount> used_{};
  std::atomic<bool> stopped_{false};
  std::shared_ptr<CSkinLoadBudget> whole_;
  std::shared_ptr<Core::CWorkBudget> deadline_;
  std::shared_ptr<Core::CMemoryAccount> memory_;
};

}  // namespace Omber::AppEngine
