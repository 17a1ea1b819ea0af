// Tells an absent nested attribute from one that failed to read.
//
// A stream calls a nested object's DeSerializeFrom only when the nested
// attribute exists. The probe forwards to the object and records that it was
// called, so that incremental readers can treat "absent" as "unchanged" while
// still failing on content that does not read.
#pragma once

#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

class CDeSerializeProbe : public virtual IDeSerialize {
 public:
  explicit CDeSerializeProbe(IDeSerialize& target) : target_(target) {}

  bool DeSerializeFrom(IReadDataStream const& stream) override {
    ran_ = true;
    return target_.DeSerializeFrom(stream);
  }
  bool HasRun() const { return ran_; }

 private:
  IDeSerialize& target_;
  bool ran_ = false;
};

}  // namespace Omber::Serialization
