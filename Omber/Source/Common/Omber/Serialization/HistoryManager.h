// The undo history of one serialisable object: a list of recorded states and
// a current position, moved back (Previous, undo) and forth (Next, redo).
//
// Used from one thread at a time (the caller's); nothing is locked. Not
// real-time safe.
#pragma once

namespace Omber::Core {
class IEventProvider;
}

namespace Omber::Serialization {

class IHistoryManager {
 public:
  // A recorded state follows the current one.
  virtual bool HasNext() const = 0;
  // A recorded state precedes the current one.
  virtual bool HasPrevious() const = 0;
  // Redo: moves to the following state and applies it to the object.
  virtual void Next() = 0;
  // Undo: moves to the preceding state and applies it to the object.
  virtual void Previous() = 0;
  // Records the object's present state as a new step (dropping any redo branch).
  virtual void AddItem() = 0;
  // Re-records the present state into the current step, without a new step.
  virtual void UpdateCurrentItem() = 0;
  virtual void Empty() = 0;
  // True only while a state is being applied to the object (inside Next and
  // Previous), so that its change handlers can skip recording.
  virtual bool IsLoading() const = 0;
  // Notified with no argument; listeners query HasNext and HasPrevious.
  virtual Core::IEventProvider& GetHasNextChangedEvent() = 0;
  virtual Core::IEventProvider& GetHasPreviousChangedEvent() = 0;
  virtual ~IHistoryManager() = default;
};

}  // namespace Omber::Serialization
