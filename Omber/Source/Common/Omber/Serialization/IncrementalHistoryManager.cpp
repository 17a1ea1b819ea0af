#include <Omber/Serialization/IncrementalHistoryManager.h>

namespace Omber::Serialization {

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* object) : m_object(object) {
  m_metadata.SetAttribute("ApplicativeContext", "Undo");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager() {
  Empty();
}

bool CIncrementalHistoryManager::HasNext() const {
  return m_current >= 0 && m_current + 1 < static_cast<int>(m_snapshots.size());
}

bool CIncrementalHistoryManager::HasPrevious() const {
  return m_current > 0;
}

bool CIncrementalHistoryManager::IsLoading() const {
  return m_loading;
}

Core::IEventProvider& CIncrementalHistoryManager::GetHasNextChangedEvent() {
  return m_hasNextChangedEvent;
}
Core::IEventProvider& CIncrementalHistoryManager::GetHasPreviousChangedEvent() {
  return m_hasPreviousChangedEvent;
}
Core::IEventProvider& CIncrementalHistoryManager::GetItemAddedEvent() {
  return m_itemAddedEvent;
}

void CIncrementalHistoryManager::SetObject(ISerializable* object) {
  Empty();
  m_object = object;
}

void CIncrementalHistoryManager::AddItem() {
  bool const hadNext = HasNext();
  bool const hadPrevious = HasPrevious();
  if (!m_object || m_limit == 0) return;

  CIncrementalMemDataObject* const previous = m_current >= 0 ? m_snapshots[m_current].get() : nullptr;
  auto snapshot = std::make_unique<CIncrementalMemDataObject>(previous, false, &m_metadata);
  m_object->SerializeTo(*snapshot);
  if (snapshot->IsSameAsPrevious()) return;

  m_snapshots.resize(m_current + 1);  // drops the redo branch
  int const countBefore = static_cast<int>(m_snapshots.size());
  m_snapshots.push_back(std::move(snapshot));
  m_current = countBefore;
  if (m_limit > 0 && countBefore >= m_limit) {
    m_snapshots.erase(m_snapshots.begin());
    --m_current;
    m_snapshots.front()->ForgetPrevious();
  }

  m_itemAddedEvent.Notify();
  if (!hadPrevious && HasPrevious()) m_hasPreviousChangedEvent.Notify();
  if (hadNext) m_hasNextChangedEvent.Notify();
}

void CIncrementalHistoryManager::UpdateCurrentItem() {
  if (!m_object) return;
  if (m_current < 0) {
    AddItem();
    return;
  }
  CIncrementalMemDataObject& snapshot = *m_snapshots[m_current];
  snapshot.Empty();
  snapshot.ResetSameAsPrevious();
  m_object->SerializeTo(snapshot);
}

void CIncrementalHistoryManager::Apply(int from, int to) {
  struct LoadingScope {
    bool& flag;
    explicit LoadingScope(bool& f) : flag(f) { flag = true; }
    ~LoadingScope() { flag = false; }
  } loading(m_loading);

  if (m_diffMode) {
    CIncrementalMemDataObject difference(&m_metadata);
    if (CIncrementalMemDataObject::ComputeIncrementalDiff(*m_snapshots[from], *m_snapshots[to], difference)) {
      m_object->DeSerializeFrom(difference);
      return;
    }
  }
  m_object->DeSerializeFrom(*m_snapshots[to]);
}

void CIncrementalHistoryManager::Previous() {
  if (!HasPrevious() || !m_object) return;
  bool const hadNext = HasNext();
  int const from = m_current--;
  Apply(from, m_current);
  if (!HasPrevious()) m_hasPreviousChangedEvent.Notify();
  if (!hadNext) m_hasNextChangedEvent.Notify();
}

void CIncrementalHistoryManager::Next() {
  if (!HasNext() || !m_object) return;
  bool const hadPrevious = HasPrevious();
  int const from = m_current++;
  Apply(from, m_current);
  if (!HasNext()) m_hasNextChangedEvent.Notify();
  if (!hadPrevious) m_hasPreviousChangedEvent.Notify();
}

void CIncrementalHistoryManager::Empty() {
  bool const hadNext = HasNext();
  bool const hadPrevious = HasPrevious();
  // Newest first: a snapshot never outlives the one its values were compared with.
  while (!m_snapshots.empty()) m_snapshots.pop_back();
  m_current = -1;
  if (hadNext) m_hasNextChangedEvent.Notify();
  if (hadPrevious) m_hasPreviousChangedEvent.Notify();
}

}  // namespace Omber::Serialization
