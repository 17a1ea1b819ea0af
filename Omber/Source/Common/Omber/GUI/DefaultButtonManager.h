#pragma once
// The default-button manager of a window: the buttons registered with it
// become the window's default button when they take the focus, and one of
// them may be made the default explicitly. Buttons are not owned; each
// registration adds a focus listener to its button, removed again by Remove
// and RemoveAll (which the window calls before it goes away).
//
// Thread safety: the main thread only.

#include <Omber/Core/Command.h>

#include <vector>

namespace Omber::GUI {

class IButton;

class CDefaultButtonManager {
 public:
  // Calls the manager's SetDefault with its button.
  class CButtonFocusCommand : public virtual Core::ICommand {
   public:
    CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button)
        : manager_(manager), button_(button) {}
    void Execute() override { manager_.OnFocusChanged(&button_); }

   private:
    CDefaultButtonManager& manager_;
    IButton& button_;
  };

  CDefaultButtonManager() = default;
  CDefaultButtonManager(const CDefaultButtonManager&) = delete;
  CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;
  virtual ~CDefaultButtonManager();

  // Registers the button (a button added twice gets two registrations).
  void Add(IButton& button);
  // Drops the first registration of the button; the default stays.
  void Remove(IButton& button);
  // Null: no default, and no button is told. Otherwise the button is
  // registered when it is not, the current default is told it no longer is
  // one (also when it is the same button), and the button becomes the default.
  void SetDefault(IButton* button);
  void OnFocusChanged(IButton* button) { SetDefault(button); }
  IButton* GetDefault() const { return default_; }
  // Drops every registration; the default stays.
  void RemoveAll();

 private:
  struct Entry {
    IButton* button;
    CButtonFocusCommand* command;  // owned through the button's focus event
  };

  IButton* default_ = nullptr;
  std::vector<Entry> entries_;
};

}  // namespace Omber::GUI
