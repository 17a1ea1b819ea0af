// An AAX plug-in module for the host tool's tests: a mono effect that passes
// its input through and reports, as a scripted plug-in does, that its script
// did not load, so that every render of it ends with the script's failure.

#include <Platform/SDK/AAX/AAX_CEffectParameters.h>
#include <Platform/SDK/AAX/AAX_Module.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

class CScriptErrorEffect : public AAX_CEffectParameters {
 public:
  static AAX_CEffectParameters* Create() { return new CScriptErrorEffect; }

  AAX_Result GetCustomData(AAX_CTypeID type, std::uint32_t size, void* data,
                           std::uint32_t* written) const override {
    // The status report the host reads (custom data 'isst').
    if (type != 0x69737374) return AAX_CEffectParameters::GetCustomData(type, size, data, written);
    static const char kReport[] = "status: 2 Error\nmessage: the test script does not compile\n";
    const std::uint32_t length = std::min<std::uint32_t>(size, sizeof(kReport) - 1);
    std::memcpy(data, kReport, length);
    *written = length;
    return AAX_SUCCESS;
  }
};

constexpr AAX_CFieldIndex kAudioIn = 0;
constexpr AAX_CFieldIndex kAudioOut = 1;
constexpr AAX_CFieldIndex kLength = 2;

void Process(void* const instances[], const void*) {
  void* const* fields = static_cast<void* const*>(instances[0]);
  const float* in = static_cast<float* const*>(fields[kAudioIn])[0];
  float* out = static_cast<float* const*>(fields[kAudioOut])[0];
  const std::int32_t frames = *static_cast<const std::int32_t*>(fields[kLength]);
  std::copy(in, in + frames, out);
}

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  if (collection == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (descriptor == nullptr) return AAX_ERROR_NULL_OBJECT;
  descriptor->AddName("Script Error");
  descriptor->AddProcPtr(reinterpret_cast<void*>(&CScriptErrorEffect::Create),
                         kAAX_ProcPtrID_Create_EffectParameters);
  AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
  if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
  component->AddAudioIn(kAudioIn);
  component->AddAudioOut(kAudioOut);
  component->AddAudioBufferLength(kLength);
  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (properties == nullptr) return AAX_ERROR_NULL_OBJECT;
  properties->AddProperty(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Mono);
  properties->AddProperty(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Mono);
  component->AddProcessProc_Native(&Process, properties, nullptr, nullptr, nullptr);
  descriptor->AddComponent(component);
  const AAX_Result result = collection->AddEffect("com.velmora.scripterror", descriptor);
  collection->SetManufacturerName("Velmora");
  return result;
}

AAX_DEFINE_MODULE_ENTRIES()
