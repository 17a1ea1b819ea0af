// An AAX plug-in module for the host tool's tests: a mono effect that passes
// its input through and posts more automation requests before each block
// than the host holds, so that every render of it is refused.

#include "MonoPassThroughModule.h"

namespace {

class CFloodEffect : public AAX_CEffectParameters {
 public:
  static AAX_CEffectParameters* Create() { return new CFloodEffect; }

  AAX_Result GenerateCoefficients() override {
    for (int i = 0; i < 5000; ++i) AutomationDelegate()->PostSetValueRequest("flood", 0.5);
    return AAX_CEffectParameters::GenerateCoefficients();
  }
};

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  return AAXHostTestModule::DescribeMonoPassThrough(collection, "Flood", "com.velmora.flood",
                                                    &CFloodEffect::Create);
}

AAX_DEFINE_MODULE_ENTRIES()
