// The Audio Unit's class info (the property list a host stores the plug-in's
// state in), given to an instance over the framework's gain test filter: a
// property list that is refused changes nothing; one that is taken gives a
// class info that is taken back and read the same again. Every input starts
// from the same state of the instance.
//
// Input: the class info as an XML property list.

#include "AUFuzzUnit.h"
#include "CFHeld.h"
#include "FuzzSupport.h"

#include <Platform/AudioToolbox/AudioUnitUtilities.h>
#include <Platform/CoreFoundation/CoreFoundation.h>
#include <Platform/SDK/AudioUnit/AUPlugInDispatch.h>
#include <Plugins/AU/AUEntry.h>
#include <Plugins/AU/AUPlug.h>

#include <string>

using namespace OmberExt::AUPlugin;
using namespace OmberFuzz;

namespace {

CFTypeRef ClassInfo(AudioUnit unit) {
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  Check(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size) ==
                noErr &&
            state != nullptr,
        "the class info is read");
  return state;
}

std::string State(CAUPlug& plug) {
  std::string text;
  Check(plug.GetInternals().SaveStateText(text), "a state saves");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static CFuzzUnit const instance;
  AudioUnit const unit = instance.unit;
  CAUPlug& plug = *static_cast<CAUPlug*>(AUObjectOf(AudioComponentInstanceGetInterface(unit)));
  CHeld const bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
  CHeld const list(
      CFPropertyListCreateWithData(nullptr, static_cast<CFDataRef>(bytes.object), 0, nullptr, nullptr));
  if (!list.object) return 0;
  // Every input starts from one state, whose gain single precision does not
  // hold, so that a run never depends on the inputs before it.
  static std::string const start = [&plug] {
    std::string text = State(plug);
    size_t const at = text.find(" p1=\"");
    if (at != std::string::npos) text.replace(at + 5, text.find('"', at + 5) - (at + 5), "0.37");
    return text;
  }();
  Check(plug.GetInternals().LoadStateText(start), "the starting state loads");
  std::string const before = State(plug);
  CFPropertyListRef given = list.object;
  if (AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &given,
                           sizeof given) != noErr) {
    Check(State(plug) == before, "a refused class info changes nothing");
    return 0;
  }
  CHeld const written(ClassInfo(unit));
  std::string const state = State(plug);
  CFPropertyListRef again = written.object;
  Check(AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &again,
                             sizeof again) == noErr,
        "a read class info is taken back");
  Check(State(plug) == state, "a read class info gives the same state");
  CHeld const reread(ClassInfo(unit));
  Check(CFEqual(reread.object, written.object), "a read class info reads the same again");
  return 0;
}
