#pragma once
// Parameter settings given to a stand-in host on its command line:
// "NAME=VALUE", "ID=VALUE", optionally "...@SAMPLE" to apply the value at a
// position of the render, and the look-up of a parameter by name or id with
// errors that list what the plug-in offers.
//
// A name matches exactly first, then without regard to case; a key made of
// digits only that matches no name is taken as a parameter id.
//
// Threads: plain values and free functions, used by one thread.

#include <cstdint>
#include <string>
#include <vector>

namespace HostCommon {

struct CParamAssignment {
  std::string key;
  double value = 0.0;
  // Where in the render the value applies (0: before the first block).
  std::int64_t sample = 0;
};

struct CParamDescriptor {
  std::uint32_t id = 0;
  std::string name;
};

// False with `error` for a text that is not KEY=VALUE[@SAMPLE] with a number
// as value and a whole number of at least 0 as sample.
bool ParseParamAssignment(const std::string& text, CParamAssignment& assignment, std::string& error);

// The index in `params` of the parameter the key names, or -1 with `error`
// ("unknown parameter 'x'; parameters: 0 Bypass, 1 Gain, ...") when none
// does, or when several parameters share the name without regard to case.
int FindParam(const std::vector<CParamDescriptor>& params, const std::string& key, std::string& error);

}  // namespace HostCommon
