#pragma once
// The parameter mapping table: the value of a skin's custom property that
// says, for each of the skin's mapping controls (position i), which hosted
// plug-in slot (its DSP property index) and which of its plug-in's
// parameters (index in the parameter list) the control stands for.
//
// Stored form: "map" { "mCount", "m0" { "pluginPropIndex", "paramIndex" },
// "m1" { ... }, ... }. The stored form is outside input: a count above
// kMaxEntries fails the read and leaves the table unchanged.
//
// Threads: none of its own; one thread at a time, as every property value.

#include <Omber/DataModel/Objects/DynamicPropertyValue.h>

#include <vector>

namespace Omber::Audio::PluginHost {

class CParamsMappingTable : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  // No skin has more mapping controls than this.
  static constexpr int kMaxEntries = 4096;

  class PluginParamIndex : public virtual Serialization::ISerializable {
   public:
    PluginParamIndex() = default;
    PluginParamIndex(int pluginProp, int param) : pluginPropIndex(pluginProp), paramIndex(param) {}
    PluginParamIndex(const PluginParamIndex& other) = default;
    PluginParamIndex& operator=(const PluginParamIndex& other) = default;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    // True when both indexes were read, else the stream's IsIncremental().
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    void Reset() { pluginPropIndex = paramIndex = -1; }
    bool IsEmpty() const { return pluginPropIndex == -1 || paramIndex == -1; }
    bool operator==(const PluginParamIndex& other) const {
      return pluginPropIndex == other.pluginPropIndex && paramIndex == other.paramIndex;
    }

    int pluginPropIndex = -1;
    int paramIndex = -1;
  };

  CParamsMappingTable() = default;
  // `count` empty entries.
  explicit CParamsMappingTable(int count);
  CParamsMappingTable(const CParamsMappingTable& other) = default;

  void* CastTo(const char* id) override;
  const void* CastTo(const char* id) const override;
  IDynamicPropertyValue* Clone() const override { return new CParamsMappingTable(*this); }
  // True for a table with the same entries at the same positions.
  bool Equals(const IDynamicPropertyValue& other) const override;
  const char* GetType() const override;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  std::vector<PluginParamIndex>& GetEntries() { return entries_; }
  const std::vector<PluginParamIndex>& GetEntries() const { return entries_; }

 private:
  std::vector<PluginParamIndex> entries_;
};

}  // namespace Omber::Audio::PluginHost

OMBER_DECLARE_TYPE_INFO(Omber::Audio::PluginHost::CParamsMappingTable);
