#pragma once
// CVSTPresetFile: the VST 2 preset files of a hosted plug-in. ".fxp" holds one
// program, ".fxb" a bank; each holds parameter values ("FxCk", "FxBk") or an
// opaque chunk of the plug-in's own ("FPCh", "FBCh"). Every number is a
// big-endian 32-bit integer or float.
//
// Reading: preset files are outside input. Every field is checked against
// the file's length before it is read, sizes are summed in 64 bits, names are
// read through at most 28 bytes, values past the plug-in's numParams and
// programs past its numPrograms are ignored. Magics are accepted in either
// byte order (numbers stay big-endian); a format version above 1 is refused,
// and so is a file larger than 512 MiB.
// The plug-in ID is not compared: a preset of another plug-in is applied.
// A file is checked whole before anything is sent to the plug-in: a refused
// file leaves its program, values, names and chunk as they were.
//
// Writing: the current program (any extension but exactly ".fxb") or the
// bank; the byte-size field is 0 and the format version 1. A file that cannot
// be written completely is removed and the result is false.
//
// Threads: the caller's (the main thread); the plug-in is called on it.

#include <Omber/Core/CharString.h>
#include <Omber/System/FileLoader.h>

#include <Platform/SDK/VST2/VSTInterface.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Omber::Audio::VSTHost {

// effSetProgramName with a zeroed copy of the name cut to the interface's 24
// characters: plug-ins copy the name into buffers of that size.
void VSTSetProgramName(AEffect& effect, const char* name);

class CVSTPresetFile : public virtual System::IFileLoader, public virtual System::IFileSaver {
 public:
  explicit CVSTPresetFile(AEffect& effect);

  const char* GetLoadFileExtensions() const override { return "*.fxp;*.fxb"; }
  const char* GetDefaultLoadDirectory() const override { return folder_.GetChar(); }
  bool LoadFile(const char* path) override;
  const char* GetSaveFileExtensions() const override { return "*.fxp;*.fxb"; }
  const char* GetDefaultSaveDirectory() const override { return folder_.GetChar(); }
  bool SaveFile(const char* path) override;

  // The bytes of a whole file applied to the plug-in (LoadFile after reading it).
  bool LoadBytes(const unsigned char* bytes, std::size_t size);
  // The bytes SaveFile writes: a bank or one program.
  std::vector<unsigned char> SaveBytes(bool bank);

 private:
  // Whether an "FxCk" program at `offset` has its magics and all its values
  // inside the file.
  static bool IsWholeProgram(const unsigned char* bytes, std::size_t size, std::size_t offset);
  // Sends the name and the values (up to numParams) of a whole program.
  void ApplyProgram(const unsigned char* bytes, std::size_t offset);
  void AppendProgram(std::vector<unsigned char>& out);

  AEffect& effect_;
  Core::CCharString folder_;
};

}  // namespace Omber::Audio::VSTHost
