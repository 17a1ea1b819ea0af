// An Audio Unit instance over the framework's gain test filter, registered
// under a component of its own, for the class info's fuzz target and seeds.
// HOME and the XDG folders point into the scratch folder first, so that the
// instance's preferences never touch the user's.
#pragma once

#include <Platform/AudioToolbox/AudioUnitUtilities.h>

namespace OmberFuzz {

struct CFuzzUnit {
  CFuzzUnit();
  CFuzzUnit(CFuzzUnit const&) = delete;
  CFuzzUnit& operator=(CFuzzUnit const&) = delete;
  AudioUnit unit = nullptr;
};

}  // namespace OmberFuzz
