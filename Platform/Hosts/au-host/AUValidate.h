#pragma once
// Validation of an Audio Unit component by the stand-in host: at each sample
// rate and block size, a fresh instance is checked property by property
// (parameters and their texts, formats, channel pairs, latency, tail,
// element names, bypass, presets, state), rendered, and its output compared
// with the renders that must give the same samples: a state restored into a
// new instance, and varying block sizes against a fixed size. Random
// parameter changes go into the state checks.
//
// Threads: one thread.

#include <Platform/Hosts/au-host/AUHost.h>

#include <cstdio>
#include <string>
#include <vector>

namespace AUHost {

struct CValidateOptions {
  std::vector<double> sampleRates{44100.0, 48000.0, 96000.0};
  std::vector<int> blockSizes{32, 64, 128, 256, 512, 1024, 2048, 4096};
  double seconds = 0.25;
  unsigned seed = 1;
  bool verbose = false;
};

struct CValidateReport {
  int checks = 0;
  std::vector<std::string> failures;
  bool Passed() const { return failures.empty(); }
};

// Runs every check; progress and failures go to `log` (null: quiet).
CValidateReport Validate(AudioComponent component, const CValidateOptions& options, FILE* log);

}  // namespace AUHost
