/*
 * Runs queued creation requests and nested lists in insertion order, remembering for each entry
 * whether it succeeded. Later runs skip finished entries until ResetExecutedFlag marks them
 * pending again. Requests are owned and deleted by Clear, while sub-lists are only pointed to.
 */
#include <Omber/AppEngine/SkinUI/WidgetOpenList.h>

namespace Omber::AppEngine {

bool CWidgetOpenList::Run(CEntry& entry) {
  if (entry.request != nullptr) return entry.request->Execute();
  if (entry.subList != nullptr) return entry.subList->Execute();
  return false;
}

bool CWidgetOpenList::Execute() {
  if (!enabled_) return false;
  bool result = true;
  for (CEntry& entry : entries_) {
    if (entry.executed) continue;
    // A failure does not stop the loop: if the second of three entries fails, the third still
    // runs, and the next Execute runs only the second.
    entry.executed = Run(entry);
    result = result && entry.executed;
  }
  return result;
}

bool CWidgetOpenList::ExecuteNext() {
  if (!enabled_) return false;
  for (CEntry& entry : entries_) {
    if (entry.executed) continue;
    entry.executed = Run(entry);
    return entry.executed;
  }
  return true;
}

void CWidgetOpenList::AddOpenRequest(Core::TIReturnCommand<bool>& request) {
  entries_.push_back(CEntry{&request, nullptr, false});
}

void CWidgetOpenList::AddAndExecuteOpenRequestList(ISkinWidgetOpenList& list) {
  const bool executed = enabled_ ? list.Execute() : false;
  entries_.push_back(CEntry{nullptr, &list, executed});
}

// Call this before a sub-list is destroyed, since its entry keeps a plain pointer.
void CWidgetOpenList::RemoveOpenRequestList(ISkinWidgetOpenList const& list) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->subList == &list) {
      entries_.erase(it);
      return;
    }
  }
}

void CWidgetOpenList::ResetExecutedFlag() {
  for (CEntry& entry : entries_) {
    entry.executed = false;
    if (entry.subList != nullptr) entry.subList->ResetExecutedFlag();
  }
}

// Enabling runs nothing by itself; pending entries wait for the next Execute.
void CWidgetOpenList::Enable(bool enable) {
  enabled_ = enable;
  for (CEntry& entry : entries_) {
    if (entry.subList != nullptr) entry.subList->Enable(enable);
  }
}

void CWidgetOpenList::Clear() {
  // Taken out first: a request's destructor may reach this list again.
  std::list<CEntry> entries;
  entries.swap(entries_);
  for (CEntry& entry : entries) delete entry.request;
}

}  // namespace Omber::AppEngine
