// The stand-in hosts' transport script: a script that parses gives, block
// after block, finite beats and timeline positions that never overflow.
//
// Input: a sample rate selector byte, a block size byte, then the script.

#include "FuzzSupport.h"

#include <Platform/Hosts/Common/TransportScript.h>

#include <cmath>
#include <string>

using HostCommon::CTransportScript;
using HostCommon::CTransportState;
using namespace OmberFuzz;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CInput input(data, size);
  static double const kRates[] = {8000.0, 22050.0, 44100.0, 48000.0, 192000.0, 768000.0};
  double const rate = kRates[input.TakeByte() % 6];
  int const frames = 1 + input.TakeByte() * 64;
  Bytes const rest = input.TakeRest();
  CTransportScript script;
  std::string error;
  if (!CTransportScript::Parse(std::string(rest.begin(), rest.end()), script, error)) {
    Check(!error.empty(), "a refused script says why");
    return 0;
  }
  std::int64_t renderSample = 0;
  for (int block = 0; block < 64; ++block) {
    CTransportState const state = script.Advance(renderSample, frames, rate);
    Check(std::isfinite(state.beat) && std::isfinite(state.measureDownbeat), "beats are finite");
    Check(state.samplePosition >= -(std::int64_t(1) << 60) && state.samplePosition <= (std::int64_t(1) << 60),
          "the timeline stays in range");
    renderSample += frames;
  }
  return 0;
}
