#pragma once
// The description of an AAX plug-in in the library stand-in: the interfaces
// the plug-in fills when the host scans it (collection, effect descriptor,
// component descriptor, property map) and the plain records the library
// keeps of what was described, which the host reads back.
//
// Threads: one description is built and read on one thread (the host's scan).

#include <Platform/SDK/AAX/AAX.h>

#include <memory>
#include <string>
#include <vector>

class AAX_CEffectParameters;
class AAX_CEffectGUI;

// Creation procedures (AddProcPtr): a new object owned by the caller, or null.
using AAX_CCreateEffectParametersProc = AAX_CEffectParameters* (*)();
using AAX_CCreateEffectGUIProc = AAX_CEffectGUI* (*)();
// The algorithm: one call per batch of instance contexts. Each context is an
// array of pointer-sized fields, one per field index the component declared.
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);

class AAX_IPropertyMap {
 public:
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;
  virtual bool GetProperty(AAX_EProperty property, AAX_CPropertyValue* value) const = 0;
  virtual ~AAX_IPropertyMap() = default;
};

class AAX_IComponentDescriptor {
 public:
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize, std::int32_t type) = 0;
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format, const char* name) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name,
                                 std::uint32_t channelMask) = 0;
  // A new property map owned by the component; null when none can be made.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                           void* instanceInit, void* backgroundProc, AAX_CTypeID* procID) = 0;
  virtual ~AAX_IComponentDescriptor() = default;
};

class AAX_IEffectDescriptor {
 public:
  // A new component owned by the descriptor until AddComponent takes it; null
  // when none can be made.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(std::uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(void* procedure, std::int32_t procID) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
  virtual AAX_Result AddResourceInfo(std::int32_t type, const char* info) = 0;
  virtual ~AAX_IEffectDescriptor() = default;
};

class AAX_ICollection {
 public:
  // A new descriptor owned by the collection; null when none can be made.
  virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;
  virtual ~AAX_ICollection() = default;
};

// What the host reads back.
struct AAX_SPropertyRecord {
  AAX_EProperty property;
  AAX_CPropertyValue value;
};

enum class AAX_EFieldKind {
  DataInPort,
  AudioIn,
  AudioOut,
  AudioBufferLength,
  SideChainIn,
  MIDINode,
  AuxOutputStem
};

struct AAX_SFieldRecord {
  AAX_SFieldRecord(AAX_EFieldKind fieldKind, AAX_CFieldIndex index) : kind(fieldKind), field(index) {}
  AAX_EFieldKind kind;
  AAX_CFieldIndex field;
  std::uint32_t packetSize = 0;  // data-in ports
  std::int32_t type = 0;         // data-in port type, MIDI node type
  AAX_EStemFormat stemFormat = 0;
  std::uint32_t channelMask = 0;
  std::string name;
};

struct AAX_SComponentRecord {
  std::vector<AAX_SFieldRecord> fields;
  std::vector<AAX_SPropertyRecord> properties;
  AAX_CProcessProc process = nullptr;
  // The field record of that index, or null.
  const AAX_SFieldRecord* FindField(AAX_CFieldIndex field) const {
    for (const AAX_SFieldRecord& record : fields)
      if (record.field == field && record.kind != AAX_EFieldKind::AuxOutputStem) return &record;
    return nullptr;
  }
  // The component's value of a property, or `fallback`.
  AAX_CPropertyValue Property(AAX_EProperty property, AAX_CPropertyValue fallback) const {
    for (const AAX_SPropertyRecord& record : properties)
      if (record.property == property) return record.value;
    return fallback;
  }
};

struct AAX_SEffectRecord {
  std::string effectID;
  std::vector<std::string> names;
  std::vector<std::uint32_t> categories;
  AAX_CCreateEffectParametersProc createParameters = nullptr;
  AAX_CCreateEffectGUIProc createGUI = nullptr;
  std::vector<AAX_SPropertyRecord> properties;
  std::vector<std::pair<std::int32_t, std::string>> resources;
  std::vector<AAX_SComponentRecord> components;
};

struct AAX_SCollectionRecord {
  std::string manufacturer;
  std::vector<std::string> packageNames;
  std::uint32_t packageVersion = 0;
  std::vector<AAX_SEffectRecord> effects;
};

// The library's collection: records everything it is told.
class AAX_CCollection : public AAX_ICollection {
 public:
  AAX_CCollection();
  ~AAX_CCollection() override;
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(std::uint32_t version) override;
  const AAX_SCollectionRecord& Record() const { return record_; }

 private:
  AAX_SCollectionRecord record_;
  std::vector<std::unique_ptr<AAX_IEffectDescriptor>> descriptors_;
};
