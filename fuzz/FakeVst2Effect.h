// A VST 2 effect of our own for the fuzz targets and their seeds: it holds
// parameters and programs in memory, gives a chunk of its values, and checks
// every call it gets against what the interface allows a host to send.
#pragma once

#include "FuzzSupport.h"

#include <Platform/SDK/VST2/VSTInterface.h>

#include <cstring>
#include <vector>

namespace OmberFuzz {

class CFakeVst2Effect {
 public:
  CFakeVst2Effect(int params, int programs, bool chunks) : values_(params, 0.5f), names_(programs) {
    effect_.magic = kEffectMagic;
    effect_.dispatcher = Dispatch;
    effect_.setParameter = SetParameter;
    effect_.getParameter = GetParameter;
    effect_.numParams = params;
    effect_.numPrograms = programs;
    effect_.flags = chunks ? effFlagsProgramChunks : 0;
    effect_.uniqueID = 0x46757A7A;
    effect_.object = this;
    for (int i = 0; i < programs; ++i) names_[i] = "Program " + std::to_string(i);
  }
  AEffect& Effect() { return effect_; }
  // How many calls that change the plug-in it got (a program, a name, a
  // chunk or a value set, even to what it was).
  int Changes() const { return changes_; }

 private:
  static CFakeVst2Effect& Of(AEffect* effect) { return *static_cast<CFakeVst2Effect*>(effect->object); }

  static VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float) {
    CFakeVst2Effect& self = Of(effect);
    switch (opcode) {
      case effGetProgram:
        return self.program_;
      case effSetProgram:
        Check(value >= 0 && value < effect->numPrograms, "programs are set within numPrograms");
        self.program_ = static_cast<int>(value);
        ++self.changes_;
        return 0;
      case effSetProgramName: {
        const char* name = static_cast<const char*>(ptr);
        Check(name && std::strlen(name) <= kVstMaxProgNameLen,
              "program names fit the interface's 24 characters");
        if (self.program_ < effect->numPrograms) self.names_[self.program_] = name;
        ++self.changes_;
        return 0;
      }
      case effGetProgramName:
        if (ptr && self.program_ < effect->numPrograms)
          std::strncpy(static_cast<char*>(ptr), self.names_[self.program_].c_str(), kVstMaxProgNameLen);
        return 0;
      case effGetChunk: {
        self.chunk_.assign(reinterpret_cast<const unsigned char*>(self.values_.data()),
                           reinterpret_cast<const unsigned char*>(self.values_.data() + self.values_.size()));
        *static_cast<void**>(ptr) = self.chunk_.data();
        return static_cast<VstIntPtr>(self.chunk_.size());
      }
      case effSetChunk: {
        Check(index == 0 || index == 1, "a chunk is a bank or a program");
        Check(value >= 0 && (value == 0 || ptr), "a chunk has its bytes");
        const auto* bytes = static_cast<const unsigned char*>(ptr);
        // Every byte of the chunk is readable.
        unsigned sum = 0;
        for (VstIntPtr i = 0; i < value; ++i) sum += bytes[i];
        self.chunkSum_ = sum;
        ++self.changes_;
        return 1;
      }
      default:
        return 0;
    }
  }
  static void SetParameter(AEffect* effect, VstInt32 index, float value) {
    Check(index >= 0 && index < effect->numParams, "parameters are set within numParams");
    Of(effect).values_[index] = value;
    ++Of(effect).changes_;
  }
  static float GetParameter(AEffect* effect, VstInt32 index) {
    Check(index >= 0 && index < effect->numParams, "parameters are read within numParams");
    return Of(effect).values_[index];
  }

  AEffect effect_{};
  std::vector<float> values_;
  std::vector<std::string> names_;
  std::vector<unsigned char> chunk_;
  int program_ = 0;
  unsigned chunkSum_ = 0;
  int changes_ = 0;
};

}  // namespace OmberFuzz
