#pragma once
// Propagation of a change through objects that follow other objects (formula
// objects): each follower is told once per change, after every object it
// follows has been told, not once per path from the change to it. A
// diamond (two followers of one object, both followed by a third) tells the
// third one once.
//
// A follower schedules itself when an object it follows changed (its own
// value is already up to date: only the telling waits). The propagation
// runs the scheduled followers in the order of their depths (a follower is
// deeper than every follower it follows), each once, and starts when the
// notification pass that made the first change has reached all its
// listeners, or at once outside a pass.
//
// Depths are learnt: a follower that is scheduled by one that is not less
// deep takes a depth below it, and so do, in turn, the followers that its
// tellings scheduled in this change. A change scheduled while a follower
// tells its listeners, or while it writes outside its telling (CWriting),
// is taken to come from that follower (through a link, a script, a widget)
// unless another is named.
//
// Loops: a follower told already in this change is told again when another
// path reaches it (its depth was learnt too shallow: the first changes
// after a load, mostly), but not when the change comes back to it through
// its own telling (objects following each other in a loop), and never more
// than kMaxRunsPerChange times per change.
//
// Deadline: the propagation checks the thread's current work budget
// (Core::CWorkBudget) before each telling; past its deadline the followers
// still scheduled are not told.
//
// Thread safety: one propagation per thread; a follower is used on one thread.

#include <cstdint>
#include <memory>

namespace Omber::DataModel {

class CChangeFollower {
 public:
  struct CState;

  static constexpr int kMaxRunsPerChange = 16;
  // ChangeNow tells at once only below this many notification passes running
  // on the thread, so that a long chain of followers told at once does not
  // recurse without bound.
  static constexpr int kMaxImmediateDepth = 32;

  CChangeFollower();
  CChangeFollower(const CChangeFollower&) = delete;
  CChangeFollower& operator=(const CChangeFollower&) = delete;
  // A scheduled follower that goes is not told.
  virtual ~CChangeFollower();

  // Tells the follower's own listeners that its value changed.
  virtual void TellChange() = 0;

  // Asks for TellChange in the current propagation (or a new one). `by` is
  // the follower whose telling made the change, null for any other object.
  void ScheduleChange(const CChangeFollower* by);

  // For the life of the scope, changes that the follower makes outside its
  // telling (a link writing when it is connected) count as its telling:
  // what they schedule is deeper than the follower.
  class CWriting {
   public:
    explicit CWriting(const CChangeFollower& follower);
    ~CWriting();
    CWriting(const CWriting&) = delete;
    CWriting& operator=(const CWriting&) = delete;

   private:
    CState* previous_;
  };

  // Holds the thread's propagation for the life of the scope (scopes nest):
  // what is scheduled meanwhile is told when the outermost scope ends, as
  // one change, so that many objects changed one after the other (links
  // connected or resumed in a row) are followed once each, in depth order.
  // Nothing is told when the scope ends by an exception; the next change
  // tells it.
  class CHold {
   public:
    CHold();
    ~CHold() noexcept(false);
    CHold(const CHold&) = delete;
    CHold& operator=(const CHold&) = delete;

   private:
    int exceptions_;
  };

  // As ScheduleChange, but the follower's first telling in a change is made
  // at once, inside the notification that changed what it follows (a link
  // writes its destination where it listens, before the listeners after
  // it): only when it is reached again in the same change, while the
  // propagation is held, or below kMaxImmediateDepth passes, does it wait
  // its turn in the propagation. For followers of a single object, whose
  // order among other followers does not decide their value.
  void ChangeNow(const CChangeFollower* by);

  // Makes the follower deeper than `source` (at once, without a change).
  void FollowDepthOf(const CChangeFollower& source);
  int GetDepth() const;

  // How many times the followers of this thread were told; for measuring.
  static std::uint64_t GetTellCount();

 private:
  std::shared_ptr<CState> state_;
};

}  // namespace Omber::DataModel
