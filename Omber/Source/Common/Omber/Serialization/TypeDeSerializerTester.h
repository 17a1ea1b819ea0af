// Looks at a stored typed object (the form CTypeSerializer writes) without
// building it.
//
// Pass it to the stream's ReadAttribute on the attribute that holds a typed
// object before reading the object itself. Rebuild the object from the stream
// when ShouldRebuild() is true; otherwise keep the object held and let the
// incremental content update it in place. One thread at a time.
#pragma once

#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

class CTypeDeSerializerTester : public virtual IDeSerialize {
 public:
  CTypeDeSerializerTester() = default;

  // Records whether the stream is incremental and that the probe ran; on an
  // incremental stream also "isNull" and whether "type" is present. Always true.
  bool DeSerializeFrom(IReadDataStream const& stream) override;

  bool WasIncremental() const { return incremental_; }
  bool HasRun() const { return ran_; }
  bool GetIsNull() const { return isNull_; }
  bool HasIsNull() const { return hasIsNull_; }
  bool HasType() const { return hasType_; }

  // The attribute was absent, the stream is full, "isNull" is present and true,
  // or "type" is present.
  bool ShouldRebuild() const { return !ran_ || !incremental_ || (hasIsNull_ && isNull_) || hasType_; }

 private:
  bool incremental_ = false;
  bool ran_ = false;
  bool isNull_ = false;
  bool hasIsNull_ = false;
  bool hasType_ = false;
};

}  // namespace Omber::Serialization
