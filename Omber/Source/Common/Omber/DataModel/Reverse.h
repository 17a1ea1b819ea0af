#pragma once
// Implemented by followers whose direction can be turned around (viewer
// configurations, links): a reversed follower maps the minimum where it
// would map the maximum.
//
// Thread safety: that of the implementing class (viewers and links have no
// lock and run on their owner's thread).

#include <Omber/Core/EventProvider.h>

namespace Omber::DataModel {

class IReverse {
 public:
  virtual void SetReverse(bool reverse) = 0;
  virtual bool IsReverse() const = 0;
  // Notified after each change of the flag.
  virtual Core::IEventProvider& GetReverseChangedEvent() = 0;
  virtual ~IReverse() = default;
};

}  // namespace Omber::DataModel
