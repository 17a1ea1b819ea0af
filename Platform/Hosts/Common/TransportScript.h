#pragma once
// A scripted transport for the stand-in hosts: the musical state a host
// reports to a plug-in, changed at chosen positions of the render.
//
// Script text: changes separated by ';', each "[@SAMPLE:]KEY=VALUE,..." with
// keys tempo (beats per minute, 1 to 1000), sig (N/D), play (0 or 1), loop
// (START:END in beats, each within -1e9 to 1e9, END at least 1/1000 beat
// above START, or 0 for none) and pos (the timeline position in samples, 0
// to 2^48); changes without "@SAMPLE:" apply from the start. Values outside
// these ranges are refused, so that positions and beats stay finite and in
// range however long the render. Example:
//   "tempo=120,sig=4/4,play=1;@96000:tempo=90;@192000:play=0"
// While playing, the timeline position and the beat advance with the render
// (the beat through the tempo in force); stopped, they stand still.
//
// Threads: a plain value, used by one thread.

#include <cstdint>
#include <string>
#include <vector>

namespace HostCommon {

struct CTransportState {
  double tempo = 120.0;
  int numerator = 4;
  int denominator = 4;
  bool playing = true;
  bool looping = false;
  double loopStart = 0.0;
  double loopEnd = 0.0;
  // The host timeline at the block's first sample.
  std::int64_t samplePosition = 0;
  double beat = 0.0;
  double measureDownbeat = 0.0;
  // True for the first block and whenever the script changed something.
  bool changed = false;
};

class CTransportScript {
 public:
  static constexpr double kMinTempo = 1.0;
  static constexpr double kMaxTempo = 1000.0;
  static constexpr double kMaxBeat = 1e9;
  static constexpr double kMinLoopLength = 1e-3;
  static constexpr std::int64_t kMaxPosition = std::int64_t(1) << 48;

  // False with `error` for a malformed script.
  static bool Parse(const std::string& text, CTransportScript& script, std::string& error);

  // The state for the block starting at render sample `renderSample`;
  // blocks must follow each other from 0 (`frames` is the block's size).
  // Changes inside a block apply from its first sample.
  CTransportState Advance(std::int64_t renderSample, int frames, double sampleRate);
  void Reset();

 private:
  struct Change {
    std::int64_t at = 0;
    bool hasTempo = false, hasSig = false, hasPlay = false, hasLoop = false, hasPos = false;
    double tempo = 0.0;
    int numerator = 0, denominator = 0;
    bool play = false;
    bool loop = false;
    double loopStart = 0.0, loopEnd = 0.0;
    std::int64_t pos = 0;
  };
  std::vector<Change> changes_;
  size_t next_ = 0;
  CTransportState state_;
  bool started_ = false;
};

}  // namespace HostCommon
