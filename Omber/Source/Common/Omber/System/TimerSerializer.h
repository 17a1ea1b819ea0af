#pragma once
// Multiplexes any number of timers onto one timer of an underlying provider,
// in steps of 10 ms.
//
// Each timer's period is rounded up to a multiple of 10 ms (at least 10); the
// base timer set at the provider runs at the greatest common divisor of all
// periods, and an entry of period P fires every P / base ticks. Entries that
// fire on the same tick fire in the order they were set. A command set twice
// has two entries; a kill removes the one set first.
//
// Setting and killing a timer cost the same however many entries there are
// (a skin may make a hundred thousand timers, and its teardown kills them
// all): entries are found through an index of their commands, and the base
// period is kept from a count of entries per period, worked out again only
// when the last entry of a period goes, and then only until the common
// divisor is back at the base period.
//
// Thread safety: none. Set, kill, enable and tick all happen on the thread
// where the provider runs its callbacks.
// Life cycle: owners disable the serialiser before destroying it (the
// destructor does not touch the provider).

#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/System/TimerProvider.h>

#include <deque>
#include <list>
#include <map>
#include <unordered_map>

namespace Omber::System {

class CTimerSerializer : private virtual Core::ICommand,
                         public virtual ITimerProvider,
                         public virtual Core::IEnable {
 public:
  CTimerSerializer(ITimerProvider& provider, bool enabled);
  ~CTimerSerializer() override;

  void SetTimer(int milliseconds, Core::ICommand* command) override;
  void KillTimer(Core::ICommand* command, bool deleteCommand) override;

  // Sets or kills the base timer at the provider, then notifies the
  // enable-changed event; nothing when the state does not change.
  void Enable(bool enabled) override;
  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }

  // Moves the base timer to another provider, keeping the enable state.
  void SetTimerProvider(ITimerProvider& provider);
  // All entries count their periods from the next tick on.
  void SynchronizeTimers();

  // The period of the base timer in ms; -1 without entries.
  int GetBasePeriod() const { return basePeriod_; }
  // The period an entry set with `milliseconds` gets.
  static int RoundPeriod(int milliseconds);

 private:
  struct Entry {
    Core::ICommand* command;
    int elapsed;
    int period;
  };

  // The base tick.
  void Execute() override;
  void ChangeBase(int basePeriod);

  // The base period the entries' periods give.
  int ComputeBase() const;

  std::list<Entry> entries_;
  std::list<Entry>::iterator nextEntry_;
  // Each command's entries, the one set first first.
  std::unordered_map<Core::ICommand*, std::deque<std::list<Entry>::iterator>> index_;
  // How many entries have each period.
  std::map<int, int> periods_;
  int basePeriod_ = -1;
  ITimerProvider* provider_;
  bool enabled_;
  Core::CEventProvider enableChangedEvent_;
};

}  // namespace Omber::System
