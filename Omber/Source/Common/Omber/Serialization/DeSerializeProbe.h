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
  explicit CDeSerializeProbe(IDeSerialize& target) : m_target(target) {}

  bool DeSerializeFrom(IReadDataStream const& stream) override {
    m_ran = true;
    return m_target.DeSerializeFrom(stream);
  }
  bool HasRun() const { return m_ran; }

 private:
  IDeSerialize& m_target;
  bool m_ran = false;
};

}  // namespace Omber::Serialization
