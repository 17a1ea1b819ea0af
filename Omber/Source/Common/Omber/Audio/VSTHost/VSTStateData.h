#pragma once
// CVSTStateData: the stored state of a VST 2 plug-in kept while its slot holds
// no plug-in (the plug-in is missing or not loaded). It copies what a stored
// state holds, under the same keys as CVSTPluginAdapter's state, into an
// in-memory object, and writes it back unchanged; a plug-in loaded later reads
// its state from that object.
//
// The stream is outside input: only the known keys are taken ("version",
// "bypassed", "uniqueID", "chunk", "programNumber", "programName" and the
// parameter values "p<index>" for every index below kMaxParams, gaps and a
// "chunk" beside them included, since the plug-in reads each value by its own
// index). Every key taken is written back unchanged.
//
// Threads: the caller's; no lock.

#include <Omber/Serialization/DataStream.h>
#include <Omber/Serialization/MemDataObject.h>

namespace Omber::Audio::VSTHost {

class CVSTStateData : public virtual Serialization::ISerializable {
 public:
  // No plug-in has more parameters than this (the interface's indexes are
  // 32-bit, but a stored state naming more is no plug-in's).
  static constexpr int kMaxParams = 1 << 16;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  Serialization::CMemDataObject& GetData() { return data_; }
  const Serialization::CMemDataObject& GetData() const { return data_; }

 private:
  Serialization::CMemDataObject data_;
};

}  // namespace Omber::Audio::VSTHost
