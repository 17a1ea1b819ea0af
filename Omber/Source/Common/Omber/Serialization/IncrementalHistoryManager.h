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
  void SetLimit(int limit) { m_limit = limit; }
  void SetDiffMode(bool on) { m_diffMode = on; }
  // Empties the history, then takes the object.
  void SetObject(ISerializable* object);

  int GetItemCount() const { return static_cast<int>(m_snapshots.size()); }
  // The current state's position (0 is the oldest), or -1 when empty.
  int GetCurrentIndex() const { return m_current; }

 private:
  // Applies snapshot `to` to the object after a move from `from`.
  void Apply(int from, int to);

  std::vector<std::unique_ptr<CIncrementalMemDataObject>> m_snapshots;
  int m_current = -1;
  ISerializable* m_object;
  Core::CEventProvider m_hasPreviousChangedEvent;
  Core::CEventProvider m_hasNextChangedEvent;
  Core::CEventProvider m_itemAddedEvent;
  Containers::CNamedAttributes m_metadata;
  int m_limit = -1;
  bool m_diffMode = false;
  bool m_loading = false;
};

}  // namespace Omber::Serialization
