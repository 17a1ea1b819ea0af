// ".vstpreset" files: a file either loads, handing the component no more than
// the file holds, or is refused; what loads saves again into a file that
// loads back to the same state.
//
// Input: the bytes of a preset file of the class 01020304-... (the seeds).

#include "FuzzSupport.h"
#include "VST3PresetComponent.h"

using namespace OmberFuzz;
using Steinberg::FUID;
using Steinberg::MemoryStream;
using Steinberg::Vst::PresetFile;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  const FUID classId(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
  auto* component = new CVST3StateComponent;
  auto* file = new MemoryStream(data, static_cast<Steinberg::TSize>(size));
  if (PresetFile::loadPreset(file, classId, component)) {
    Check(component->state.size() <= size, "a loaded state is no larger than its file");
    const std::string loaded = component->state;
    auto* saved = new MemoryStream;
    Check(PresetFile::savePreset(saved, classId, component), "a loaded state saves");
    component->state.clear();
    Check(PresetFile::loadPreset(saved, classId, component), "a saved preset loads");
    Check(component->state == loaded, "a saved preset loads the same state");
    saved->release();
  }
  file->release();
  component->release();
  return 0;
}
