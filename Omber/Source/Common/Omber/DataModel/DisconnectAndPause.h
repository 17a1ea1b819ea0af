#pragma once
// Implemented by followers that an owner disconnects and suspends as a group
// (links and connections of a skin model): Pause(true) stops them from
// following their sources without changing their enabled state, Pause(false)
// resumes them, and Disconnect releases the objects they follow.
//
// Thread safety: that of the implementing class (links have no lock and run
// on the thread that raises their sources' events).

#include <Omber/Core/Disconnect.h>

namespace Omber::DataModel {

class IDisconnectAndPause : public virtual Core::IDisconnect {
 public:
  ~IDisconnectAndPause() override = default;
  virtual void Pause(bool pause) = 0;
};

}  // namespace Omber::DataModel
