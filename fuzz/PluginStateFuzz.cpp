// The plug-in state text and preset files, read by an instance over the
// framework's gain test filter: a text or preset that is refused changes
// nothing; one that loads saves a state that loads back and saves the same
// text again.
//
// Input: a selector byte (even: state text, odd: a preset file), then the
// text.

#include "FuzzSupport.h"

#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>

#include <memory>
#include <string>

using namespace Omber::Audio::Plugin;
using namespace OmberFuzz;

namespace {

struct CInstance {
  Testing::CTestSettings settings;
  Testing::CHostDriver host{Testing::DataWithFilter(new Testing::CGainFilter()), "Test", &settings};
  CInstance() { host.Initialize(48000.0, 256, 2, 2); }
};

std::string Saved(CAudioPluginInternalsBase& internals) {
  std::string text;
  Check(internals.SaveStateText(text), "a state saves");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  static CInstance instance;
  CAudioPluginInternalsBase& internals = instance.host.Internals();
  std::string const text(reinterpret_cast<char const*>(data + 1), size - 1);
  std::string const before = Saved(internals);
  bool loaded = false;
  if (data[0] % 2 == 0) {
    loaded = internals.LoadStateText(text);
  } else {
    std::string const path = ScratchFile("input.preset", data + 1, size - 1);
    loaded = internals.LoadPreset(path.c_str(), "Preset");
  }
  if (!loaded) {
    Check(Saved(internals) == before, "a refused state or preset changes nothing");
    return 0;
  }
  std::string const written = Saved(internals);
  Check(internals.LoadStateText(written), "a saved state loads");
  Check(Saved(internals) == written, "a saved state saves the same again");
  return 0;
}
