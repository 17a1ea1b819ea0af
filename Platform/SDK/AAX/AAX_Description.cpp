/*
 * Builds the description of a plug-in as plain records, behind the abstract interfaces the plug-in
 * fills. The collection creates effect descriptors, these create component descriptors, and both
 * descriptor kinds create property maps; each creator owns what it made until it is destroyed
 * itself. Data moves upward by copy: a map's properties go into a component or effect, a
 * component's record into its effect, an effect's record into the collection. So each object must
 * be complete before it is handed on, because later edits to it do not reach the copy.
 */
#include <Platform/SDK/AAX/AAX_Description.h>

namespace {

// Holds at most one record per property, in the order first added; setting a property again
// overwrites its value in place.
class CPropertyMap : public AAX_IPropertyMap {
 public:
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override {
    for (AAX_SPropertyRecord& record : properties)
      if (record.property == property) {
        record.value = value;
        return AAX_SUCCESS;
      }
    properties.push_back({property, value});
    return AAX_SUCCESS;
  }
  bool GetProperty(AAX_EProperty property, AAX_CPropertyValue* value) const override {
    for (const AAX_SPropertyRecord& record : properties)
      if (record.property == property) {
        // A null value pointer is allowed and turns the call into a test for presence.
        if (value != nullptr) *value = record.value;
        return true;
      }
    return false;
  }
  std::vector<AAX_SPropertyRecord> properties;
};

class CComponentDescriptor : public AAX_IComponentDescriptor {
 public:
  AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize, std::int32_t type) override {
    AAX_SFieldRecord record(AAX_EFieldKind::DataInPort, field);
    record.packetSize = packetSize;
    record.type = type;
    return Add(record);
  }
  AAX_Result AddAudioIn(AAX_CFieldIndex field) override {
    return Add(AAX_SFieldRecord(AAX_EFieldKind::AudioIn, field));
  }
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override {
    return Add(AAX_SFieldRecord(AAX_EFieldKind::AudioOut, field));
  }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override {
    return Add(AAX_SFieldRecord(AAX_EFieldKind::AudioBufferLength, field));
  }
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override {
    return Add(AAX_SFieldRecord(AAX_EFieldKind::SideChainIn, field));
  }
  // Skips Add and its index check, so a stem on field 0 can stand beside another field 0, in
  // either order: FindField passes over stems.
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format, const char* name) override {
    // Auxiliary stems share field 0 by convention; they are records, not fields.
    AAX_SFieldRecord record(AAX_EFieldKind::AuxOutputStem, field);
    record.stemFormat = format;
    // Constructing a std::string from a null pointer is undefined, so a null name is stored as
    // empty.
    record.name = name != nullptr ? name : "";
    record_.fields.push_back(record);
    return AAX_SUCCESS;
  }
  AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name,
                         std::uint32_t channelMask) override {
    AAX_SFieldRecord record(AAX_EFieldKind::MIDINode, field);
    record.type = nodeType;
    record.name = name != nullptr ? name : "";
    record.channelMask = channelMask;
    return Add(record);
  }
  AAX_IPropertyMap* NewPropertyMap() override {
    // Maps are held by pointer so that addresses already given out stay valid when the vector
    // grows.
    maps_.push_back(std::make_unique<CPropertyMap>());
    return maps_.back().get();
  }
  // A second call replaces the process and, if given a map, the properties. The procedure ID
  // reported is 1 every time.
  AAX_Result AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties, void*, void*,
                                   AAX_CTypeID* procID) override {
    if (process == nullptr) return AAX_ERROR_NULL_OBJECT;
    record_.process = process;
    // The cast gives null for a null map or one of another class; the properties set earlier then
    // stay as they were.
    if (auto* map = dynamic_cast<CPropertyMap*>(properties)) record_.properties = map->properties;
    if (procID != nullptr) *procID = 1;
    return AAX_SUCCESS;
  }
  AAX_SComponentRecord& Record() { return record_; }

 private:
  // Indices may arrive in any order and leave gaps, but not repeat: after AddAudioIn(2),
  // AddAudioOut(2) fails and the record is unchanged.
  AAX_Result Add(const AAX_SFieldRecord& record) {
    // A field index is declared once; pointer-sized slots are indexed by it.
    if (record.field < 0 || record_.FindField(record.field) != nullptr) return AAX_ERROR_NULL_OBJECT;
    record_.fields.push_back(record);
    return AAX_SUCCESS;
  }
  AAX_SComponentRecord record_;
  std::vector<std::unique_ptr<CPropertyMap>> maps_;
};

class CEffectDescriptor : public AAX_IEffectDescriptor {
 public:
  AAX_IComponentDescriptor* NewComponentDescriptor() override {
    components_.push_back(std::make_unique<CComponentDescriptor>());
    return components_.back().get();
  }
  // Accepts a component only once AddProcessProc_Native has given it a process. The descriptor
  // still owns the object afterwards, and adding it twice stores two records.
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override {
    auto* own = dynamic_cast<CComponentDescriptor*>(component);
    if (own == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (own->Record().process == nullptr) return AAX_ERROR_NULL_OBJECT;
    record.components.push_back(own->Record());
    return AAX_SUCCESS;
  }
  AAX_Result AddName(const char* name) override {
    if (name == nullptr) return AAX_ERROR_NULL_OBJECT;
    record.names.emplace_back(name);
    return AAX_SUCCESS;
  }
  AAX_Result AddCategory(std::uint32_t category) override {
    record.categories.push_back(category);
    return AAX_SUCCESS;
  }
  // The ID alone selects the type the pointer is cast to, so the procedure's signature must match
  // it. A repeated ID replaces the earlier procedure.
  AAX_Result AddProcPtr(void* procedure, std::int32_t procID) override {
    if (procedure == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (procID == kAAX_ProcPtrID_Create_EffectParameters)
      record.createParameters = reinterpret_cast<AAX_CCreateEffectParametersProc>(procedure);
    else if (procID == kAAX_ProcPtrID_Create_EffectGUI)
      record.createGUI = reinterpret_cast<AAX_CCreateEffectGUIProc>(procedure);
    else
      return AAX_ERROR_NULL_OBJECT;
    return AAX_SUCCESS;
  }
  AAX_IPropertyMap* NewPropertyMap() override {
    maps_.push_back(std::make_unique<CPropertyMap>());
    return maps_.back().get();
  }
  AAX_Result SetProperties(AAX_IPropertyMap* properties) override {
    auto* map = dynamic_cast<CPropertyMap*>(properties);
    if (map == nullptr) return AAX_ERROR_NULL_OBJECT;
    // Replaces the whole earlier set instead of merging into it.
    record.properties = map->properties;
    return AAX_SUCCESS;
  }
  AAX_Result AddResourceInfo(std::int32_t type, const char* info) override {
    if (info == nullptr) return AAX_ERROR_NULL_OBJECT;
    record.resources.emplace_back(type, info);
    return AAX_SUCCESS;
  }
  AAX_SEffectRecord record;

 private:
  std::vector<std::unique_ptr<CComponentDescriptor>> components_;
  std::vector<std::unique_ptr<CPropertyMap>> maps_;
};

}  // namespace

AAX_CCollection::AAX_CCollection() = default;
AAX_CCollection::~AAX_CCollection() = default;

AAX_IEffectDescriptor* AAX_CCollection::NewDescriptor() {
  descriptors_.push_back(std::make_unique<CEffectDescriptor>());
  return descriptors_.back().get();
}

// The ID is written to the copy, not to the descriptor, so one descriptor can be added under
// several IDs.
AAX_Result AAX_CCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) {
  auto* own = dynamic_cast<CEffectDescriptor*>(descriptor);
  if (own == nullptr || effectID == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_SEffectRecord effect = own->record;
  effect.effectID = effectID;
  record_.effects.push_back(std::move(effect));
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetManufacturerName(const char* name) {
  if (name == nullptr) return AAX_ERROR_NULL_OBJECT;
  record_.manufacturer = name;
  return AAX_SUCCESS;
}

// Names accumulate in call order, whereas the manufacturer name and version keep just the last
// value set.
AAX_Result AAX_CCollection::AddPackageName(const char* name) {
  if (name == nullptr) return AAX_ERROR_NULL_OBJECT;
  record_.packageNames.emplace_back(name);
  return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetPackageVersion(std::uint32_t version) {
  record_.packageVersion = version;
  return AAX_SUCCESS;
}
