#pragma once

#include <Omber/AngelScriptEngine/AngelScriptForward.h>

#include <cstdint>
#include <string>

namespace Omber::AngelScriptEngine {

// In-place number formatting for scripts: the same texts as the string
// add-on's formatInt, formatUInt and formatFloat, written into the caller's
// string (which loses its previous content) instead of a new string, so that a
// script formatting numbers in a loop reuses one buffer.
//
// Option letters, anywhere in `options`: "l" left-justify, "+" always a sign,
// " " a blank for positive numbers, "0" pad with zeros; integers "h" lower-case
// hexadecimal, "H" upper-case (h wins); floating point "e" or "E" exponent form
// (e wins), else fixed. Numbers are written in the C locale whatever the
// process locale is. Any thread; allocates.
void intToString(int64_t val, std::string& ioString, const std::string& options, unsigned width);
void uIntToString(uint64_t val, std::string& ioString, const std::string& options, unsigned width);
void floatToString(double val, std::string& ioString, const std::string& options, unsigned width,
                   unsigned precision);

// Registers the three functions for scripts:
//   void intToString(int64 val, string& ioString,const string &in options = "", uint width = 0)
//   void uIntToString(uint64 val, string& ioString,const string &in options = "", uint width = 0)
//   void floatToString(double val, string& ioString,const string &in options = "", uint width = 0,
//                      uint precision = 0)
// Their string& parameter is an in-out reference, which the engine accepts only
// with unsafe references allowed: without that property, or without native
// calling, nothing is registered. Call after the std string add-on.
void RegisterStdStringFormat(AngelScript::asIScriptEngine* engine);

}  // namespace Omber::AngelScriptEngine
