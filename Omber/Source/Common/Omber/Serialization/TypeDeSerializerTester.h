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

  bool WasIncremental() const { return m_incremental; }
  bool HasRun() const { return m_ran; }
  bool GetIsNull() const { return m_isNull; }
  bool HasIsNull() const { return m_hasIsNull; }
  bool HasType() const { return m_hasType; }

  // The attribute was absent, the stream is full, "isNull" is present and true,
  // or "type" is present.
  bool ShouldRebuild() const { return !m_ran || !m_incremental || (m_hasIsNull && m_isNull) || m_hasType; }

 private:
  bool m_incremental = false;
  bool m_ran = false;
  bool m_isNull = false;
  bool m_hasIsNull = false;
  bool m_hasType = false;
};

}  // namespace Omber::Serialization
