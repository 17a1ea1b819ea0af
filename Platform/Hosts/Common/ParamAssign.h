#pragma once
// Parameter settings given to a stand-in host on its command line:
// "NAME=VALUE", "ID=VALUE", optionally "...@SAMPLE" to apply the value at a
// position of the render (VALUE a number, optionally followed by a unit:
// "500", "500Hz", "-6 dB", or for a parameter of a few steps one of its
// value texts, "High-pass"), and the look-up of a parameter by name or id
// with errors that list what the plug-in offers.
//
// A name matches exactly first, then without regard to case; a key made of
// digits only that matches no name is taken as a parameter id.
//
// Threads: plain values and free functions, used by one thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace HostCommon {

struct CParamAssignment {
  std::string key;
  // The value as written, blanks around it removed ("High-pass", "500 Hz").
  std::string text;
  // Whether the value starts with a number; `value` and `unit` hold it then.
  bool isNumber = false;
  double value = 0.0;
  // The unit written after the number ("Hz"; empty when none).
  std::string unit;
  // Where in the render the value applies (0: before the first block).
  std::int64_t sample = 0;
};

struct CParamDescriptor {
  std::uint32_t id = 0;
  std::string name;
};

// False with `error` for a text that is not KEY=VALUE[@SAMPLE] with a
// value that is not empty and a whole number of at least 0 as sample. A
// value that is no number is kept as text: only a parameter of steps takes
// one (see RequireNumber and ResolveStep).
bool ParseParamAssignment(const std::string& text, CParamAssignment& assignment, std::string& error);

// True when the assignment's value is a number; false with `error`
// ("parameter setting 'Gain=x': 'x' is not a number") otherwise. `setting`
// is the setting as the user wrote it.
bool RequireNumber(const CParamAssignment& assignment, const std::string& setting, std::string& error);

// The step a setting names for a parameter of steps (`steps` holds the
// value text of each, in order): one of the texts, without regard to case or
// blanks, or a step number 0 to N-1. A number between two steps is rounded
// to the nearest one and a number beyond them clamped to the last or the
// first, with `warning` saying so (empty otherwise). False with `error` for
// a text that is no step's and a number with a unit.
bool ResolveStep(const CParamAssignment& assignment, const std::string& setting,
                 const std::vector<std::string>& steps, int& step, std::string& warning, std::string& error);

// "0 Low-pass, 1 Band-pass, 2 High-pass".
std::string DescribeSteps(const std::vector<std::string>& steps);

// The position (0 to 1) of step `step` of `count`.
double StepPosition(int step, int count);

// The index in `params` of the parameter the key names, or -1 with `error`
// ("unknown parameter 'x'; parameters: 0 Bypass, 1 Gain, ...") when none
// does, or when several parameters share the name without regard to case.
int FindParam(const std::vector<CParamDescriptor>& params, const std::string& key, std::string& error);

// The unit of a parameter's value text: what follows its leading number
// ("1000 Hz" is "Hz", "20 %" is "%", "Off" and "0.5" none).
std::string UnitOfValueText(const std::string& text);

// The assignment's unit, when it has one, is the parameter's (`valueText`
// one of its value texts), without regard to case or blanks: false with
// `error` naming both otherwise. `normalized` values take no unit.
bool CheckAssignmentUnit(const CParamAssignment& assignment, const std::string& text,
                         const std::string& valueText, bool normalized, std::string& error);

// The warning for a setting whose value the plug-in read from its text as
// written (a unit prefix, "2 MHz", "0.016 kHz"; "0x10"; "1e400") and limited
// to its range, which the plug-in does silently: "<setting>: <text> is outside
// the parameter's range; it is clamped to <clampedText>". The text's value is
// compared with those of the range's end texts `lowText` and `highText` (as
// the plug-in shows them), each read as a number and an optional unit prefix
// (T, G, M, k or K, m, u, n) before the unit; empty when the text is within
// the range or any of the three has no number to compare.
std::string DescribeClampedText(const std::string& setting, const std::string& text,
                                const std::string& lowText, const std::string& highText,
                                const std::string& clampedText);

// The number a listing shows beside a value text whose number does not read
// back as the value ("632 Hz" for 632.456 Hz): the shortest number, in the
// parameter's units, that `toPosition` (the plug-in's reading of a text into
// its position) reads as `position` exactly. It is sought between the
// numbers of the range's end texts `lowText` and `highText`, by halving.
// Empty when the shown text's number reads back as `position` already, or
// when no number is found (a parameter whose texts carry no number).
std::string ExactValueNumber(
    const std::string& shown, const std::string& lowText, const std::string& highText, double position,
    const std::function<bool(const std::string& text, double& position)>& toPosition);

}  // namespace HostCommon
