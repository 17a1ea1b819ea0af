/*
 * Ties each registered button to the manager through a command on the button's focus event, which
 * leads back to SetDefault. entries_ pairs button and command so that the same command can be
 * taken off the event later.
 */
#include <Omber/GUI/Button.h>
#include <Omber/GUI/DefaultButtonManager.h>

#include <algorithm>

namespace Omber::GUI {

CDefaultButtonManager::~CDefaultButtonManager() {
  RemoveAll();
}

void CDefaultButtonManager::Add(IButton& button) {
  auto* command = new CButtonFocusCommand(*this, button);
  button.GetFocusEvent().AddListener(command);
  entries_.push_back({&button, command});
}

void CDefaultButtonManager::Remove(IButton& button) {
  auto entry =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.button == &button; });
  if (entry == entries_.end()) return;
  // Read before the erase, which invalidates entry.
  Core::ICommand* command = entry->command;
  entries_.erase(entry);
  button.GetFocusEvent().RemoveListener(command, true);
}

void CDefaultButtonManager::SetDefault(IButton* button) {
  if (!button) {
    default_ = nullptr;
    return;
  }
  if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.button == button; }))
    Add(*button);
  // The old default is cleared first: for a button that already is the default, the other order
  // would leave it cleared.
  if (default_) default_->SetDefault(false);
  button->SetDefault(true);
  default_ = button;
}

void CDefaultButtonManager::RemoveAll() {
  std::vector<Entry> entries;
  // entries_ is already empty while the listeners are being removed.
  entries.swap(entries_);
  for (Entry& entry : entries) {
    Core::ICommand* command = entry.command;
    entry.button->GetFocusEvent().RemoveListener(command, true);
  }
}

}  // namespace Omber::GUI
