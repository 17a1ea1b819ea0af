#pragma once
// The checks of "aax-host validate": the description, instance creation on
// every component, parameters (unique identifiers, values and texts), blocks
// of fixed and varying sizes (longer than 1024 samples among them), the state
// chunk's round trip and the refusal of damaged chunks with nothing changed,
// and the module's unload check once the instances are gone.
//
// Threads: the calling thread.

#include <Platform/Hosts/aax-host/AAXHost.h>

#include <cstdio>
#include <string>

namespace AAXHost {

// Runs every check, printing "ok: ..." or "FAIL: ..." lines to `out` (none
// when quiet, but for failures); the number of failed checks.
int Validate(CAAXModule& module, double sampleRate, FILE* out, bool quiet);

}  // namespace AAXHost
