// fxp and fxb files read into a VST 2 plug-in: whatever the file holds, the
// reader reads only inside it and sends the plug-in only what the interface
// allows (parameters within numParams, programs within numPrograms, names of
// at most 24 characters, whole chunks); a program it applies reads back the
// same when saved and loaded again; a file it refuses changes nothing in the
// plug-in (program, values, names, chunk).
//
// Input: one byte of plug-in shape (parameters 0 to 31, programs 0 to 7, chunks
// or not), then the file's bytes.

#include "FakeVst2Effect.h"
#include "FuzzSupport.h"

#include <Omber/Audio/VSTHost/VSTPresetFile.h>

using Omber::Audio::VSTHost::CVSTPresetFile;
using namespace OmberFuzz;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CInput input(data, size);
  uint8_t shape = input.TakeByte();
  Bytes file = input.TakeRest();
  CFakeVst2Effect plugin(shape & 31, (shape >> 5) & 7, false);
  plugin.Effect().flags = (shape & 0x80) ? effFlagsProgramChunks : 0;
  CVSTPresetFile presets(plugin.Effect());
  if (!presets.LoadBytes(file.data(), file.size()))
    Check(plugin.Changes() == 0, "a refused file changes nothing in the plug-in");

  // Saved and loaded again, the plug-in's values do not change.
  for (bool bank : {false, true}) {
    Bytes saved = presets.SaveBytes(bank);
    std::vector<float> before;
    for (int i = 0; i < plugin.Effect().numParams; ++i)
      before.push_back(plugin.Effect().getParameter(&plugin.Effect(), i));
    Check(presets.LoadBytes(saved.data(), saved.size()), "what was saved loads");
    for (int i = 0; i < plugin.Effect().numParams; ++i) {
      float value = plugin.Effect().getParameter(&plugin.Effect(), i);
      Check(value == before[i] || (value != value && before[i] != before[i]),
            "a saved preset reloads the same values");
    }
  }
  return 0;
}
