// CIncrementalHistoryManager: the undo history of one serialisable object (for
// the plug-in, its whole state), kept as incremental snapshots that share
// unchanged values. In difference mode a move between neighbouring states hands
// the object only what differs, as an incremental stream; otherwise the object
// reads the whole target snapshot.
//
// Every snapshot and difference carries the metadata "ApplicativeContext" =
// "Undo", so that the object can tell an undo state from a preset or a saved
// state.
//
// One thread at a time (the caller's); nothing is locked. Not real-time safe.
#pragma once

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Serialization/HistoryManager.h>
#include <Omber/Serialization/IncrementalMemDataObject.h>

#include <memory>
#include <vector>

namespace Omber::Serialization {

class CIncrementalHistoryManager : public virtual IHistoryManager {
 public:
  // The object (not owned; may be null) must outlive the history or be
  // replaced with SetObject before it dies.
  explicit CIncrementalHistoryManager(ISerializable* object = nullptr);
  CIncrementalHistoryManager(CIncrementalHistoryManager const&) = delete;
  CIncrementalHistoryManager& operator=(CIncrementalHistoryManager const&) = delete;
  ~CIncrementalHistoryManager() override;

  bool HasNext() const override;
  bool HasPrevious() const override;
  void Next() override;
  void Previous() override;
  // Records the present state unless it equals the current one; with a limit,
  // the oldest state goes once the history is full.
  void AddItem() override;
  void UpdateCurrentItem() override;
  void Empty() override;
  bool IsLoading() const override;
  Core::IEventProvider& GetHasNextChangedEvent() override;
  Core::IEventProvider& GetHasPreviousChangedEvent() override;
  // Notified after each recorded state.
  virtual Core::IEventProvider& GetItemAddedEvent();

  // At most n states (n - 1 undo steps); a negative limit means no limit and 0
  // records nothing.
  void SetLimit(int limit) { limit_ = limit; }
  void SetDiffMode(bool on) { diffMode_ = on; }
  // Empties the history, then takes the object.
  void SetObject(ISerializable* object);

  int GetItemCount() const { return static_cast<int>(snapshots_.size()); }
  // The current state's position (0 is the oldest), or -1 when empty.
  int GetCurrentIndex() const { return current_; }

 private:
  // Applies snapshot `to` to the object after a move from `from`.
  void Apply(int from, int to);

  std::vector<std::unique_ptr<CIncrementalMemDataObject>> snapshots_;
  int current_ = -1;
  ISerializable* object_;
  Core::CEventProvider hasPreviousChangedEvent_;
  Core::CEventProvider hasNextChangedEvent_;
  Core::CEventProvider itemAddedEvent_;
  Containers::CNamedAttributes metadata_;
  int limit_ = -1;
  bool diffMode_ = false;
  bool loading_ = false;
};

}  // namespace Omber::Serialization
