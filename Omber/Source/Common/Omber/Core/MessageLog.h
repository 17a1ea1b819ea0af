#pragma once

// IMessageLog: where operations report failures and notes.
//
// Failures are not thrown: an operation that can fail takes a log and writes
// typed messages to it. The level is a free number that a log may use to
// filter (0 everywhere unless a caller says otherwise). A log that keeps a
// message copies its text.
//
// Thread safety: implementations do not lock; an owner that logs from several
// threads serialises the calls. Logging may allocate and may write to a file:
// never log from the audio thread.

namespace Omber::Core {

class IMessageLog {
 public:
  // Any int is a valid type.
  enum EMessageType : int {
    kError = 0,
    kWarning = 1,
    kInfo = 2,
    // Other values are accepted and shown as "Message".
  };

  // Records one message. A null text reads as "".
  virtual void LogMessage(EMessageType type, const char* text, int level) = 0;
  virtual ~IMessageLog() = default;
};

}  // namespace Omber::Core
