#pragma once
// The description shared by the host tool's test modules: one mono effect
// that copies its input to its output, with the effect parameters that the
// module's `create` procedure builds. Header only: each module is one file.

#include <Platform/SDK/AAX/AAX_CEffectParameters.h>
#include <Platform/SDK/AAX/AAX_Module.h>

#include <algorithm>
#include <cstdint>

namespace AAXHostTestModule {

constexpr AAX_CFieldIndex kAudioIn = 0;
constexpr AAX_CFieldIndex kAudioOut = 1;
constexpr AAX_CFieldIndex kLength = 2;

inline void ProcessPassThrough(void* const instances[], const void*) {
  void* const* fields = static_cast<void* const*>(instances[0]);
  const float* in = static_cast<float* const*>(fields[kAudioIn])[0];
  float* out = static_cast<float* const*>(fields[kAudioOut])[0];
  const std::int32_t frames = *static_cast<const std::int32_t*>(fields[kLength]);
  std::copy(in, in + frames, out);
}

// Adds the effect `name` with the identifier `id` to the collection.
inline AAX_Result DescribeMonoPassThrough(AAX_ICollection* collection, const char* name, const char* id,
                                          AAX_CEffectParameters* (*create)()) {
  if (collection == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (descriptor == nullptr) return AAX_ERROR_NULL_OBJECT;
  descriptor->AddName(name);
  descriptor->AddProcPtr(reinterpret_cast<void*>(create), kAAX_ProcPtrID_Create_EffectParameters);
  AAX_IComponentDescriptor* component = descriptor->NewComponentDescriptor();
  if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
  component->AddAudioIn(kAudioIn);
  component->AddAudioOut(kAudioOut);
  component->AddAudioBufferLength(kLength);
  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (properties == nullptr) return AAX_ERROR_NULL_OBJECT;
  properties->AddProperty(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Mono);
  properties->AddProperty(AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Mono);
  component->AddProcessProc_Native(&ProcessPassThrough, properties, nullptr, nullptr, nullptr);
  descriptor->AddComponent(component);
  const AAX_Result result = collection->AddEffect(id, descriptor);
  collection->SetManufacturerName("Velmora");
  return result;
}

}  // namespace AAXHostTestModule
