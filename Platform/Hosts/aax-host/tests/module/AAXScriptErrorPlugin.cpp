// An AAX plug-in module for the host tool's tests: a mono effect that passes
// its input through and reports, as a scripted plug-in does, that its script
// did not load, so that every render of it ends with the script's failure.

#include "MonoPassThroughModule.h"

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

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
  return AAXHostTestModule::DescribeMonoPassThrough(collection, "Script Error", "com.velmora.scripterror",
                                                    &CScriptErrorEffect::Create);
}

AAX_DEFINE_MODULE_ENTRIES()
