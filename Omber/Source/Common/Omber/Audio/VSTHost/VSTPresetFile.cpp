/*
 * Turns preset bytes into calls on one plug-in, and the plug-in's state back into preset bytes.
 * Loading gathers the file in memory, then the magic at byte 8 picks the route: an opaque chunk, a
 * single program or a bank of programs, with the checks of a route done before its first call to
 * the plug-in. Saving runs the other way, and there the plug-in's effFlagsProgramChunks flag
 * decides between chunk and values. Both value-bank routes switch the plug-in's current program as
 * they go, so they note it first and select it again at the end. The plug-in is held by reference
 * and must outlive the object.
 */
#include <Omber/Audio/VSTHost/VSTPresetFile.h>
#include <Omber/System/Shell.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace Omber::Audio::VSTHost {
namespace {

// Seven 32-bit fields (28 bytes) and the 28-byte name make 56; the parameter values or the chunk's
// size come next.
constexpr std::size_t kProgramHeader = 56;
// The same seven fields, then 128 bytes that saving fills with zeros: 28 + 128 = 156.
constexpr std::size_t kBankHeader = 156;
constexpr std::size_t kNameOffset = 28;
constexpr std::size_t kNameBytes = 28;
// No preset is larger: a bigger file is refused before it fills the memory.
constexpr std::size_t kMaxFileSize = std::size_t(1) << 29;

// The caller has already checked that four bytes are there. Shifting makes the result independent
// of the host's byte order: 00 00 01 02 gives 258.
std::uint32_t ReadU32(const unsigned char* at) {
  return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

float ReadFloat(const unsigned char* at) {
  std::uint32_t bits = ReadU32(at);
  // The bits are copied with memcpy because reading them through a cast pointer would break the
  // aliasing rules.
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

void AppendU32(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value >> 24));
  out.push_back(static_cast<unsigned char>(value >> 16));
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value));
}

void AppendFloat(std::vector<unsigned char>& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  AppendU32(out, bits);
}

void AppendTag(std::vector<unsigned char>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// The header every preset file starts with: "CcnK", the size (filled in once known), the file's
// magic, format version 1, the plug-in's unique ID and version.
void AppendHeader(std::vector<unsigned char>& out, const char* magic, const AEffect& effect) {
  // These six fields end at byte 24; each caller appends the seventh, a count, right after them.
  AppendTag(out, "CcnK");
  AppendU32(out, 0);
  AppendTag(out, magic);
  AppendU32(out, 1);
  AppendU32(out, static_cast<std::uint32_t>(effect.uniqueID));
  AppendU32(out, static_cast<std::uint32_t>(effect.version));
}

// The four bytes name the tag in either order.
bool IsTag(const unsigned char* at, const char* tag) {
  // For "CcnK" the bytes "KncC" pass as well.
  return std::memcmp(at, tag, 4) == 0 ||
         (at[0] == tag[3] && at[1] == tag[2] && at[2] == tag[1] && at[3] == tag[0]);
}

// Whether [offset, offset + length) lies in a file of `size` bytes, summed in 64 bits.
bool Within(std::size_t size, std::uint64_t offset, std::uint64_t length) {
  // The first test keeps the subtraction from wrapping below zero. With size 100 and offset 60, a
  // length of 40 fits and 41 does not.
  return offset <= size && length <= size - offset;
}

// The name field read through at most its 28 bytes, always terminated.
void ReadName(const unsigned char* at, char (&name)[kNameBytes + 1]) {
  // A name may fill all 28 bytes of its field without a terminator, hence the extra byte in the
  // array.
  std::memcpy(name, at, kNameBytes);
  name[kNameBytes] = 0;
}

// The comparison is case-sensitive: "a.fxb" is saved as a bank, "a.FXB" as one program.
bool IsBankPath(const char* path) {
  std::size_t length = std::strlen(path);
  return length >= 4 && std::memcmp(path + length - 4, ".fxb", 4) == 0;
}

}  // namespace

void VSTSetProgramName(AEffect& effect, const char* name) {
  // The array is zeroed and one byte longer than strncpy may fill, so the copy stays terminated
  // even when the name is cut. A null name is sent as an empty one.
  char copy[kVstMaxProgNameLen + 1] = {};
  if (name) std::strncpy(copy, name, kVstMaxProgNameLen);
  effect.dispatcher(&effect, effSetProgramName, 0, 0, copy, 0);
}

CVSTPresetFile::CVSTPresetFile(AEffect& effect) : effect_(effect) {
  char* library = nullptr;
  System::Shell::OSXGetUserLibraryFolderPath(library);
  std::string base = library ? library : "";
  delete[] library;
  struct stat st;
  std::string presets = base + "/Audio/Presets";
  // The folder is chosen once, at construction; a Presets folder created later is not picked up by
  // this object.
  folder_ =
      (stat(presets.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? presets.c_str() : (base + "/Audio").c_str();
}

bool CVSTPresetFile::LoadFile(const char* path) {
  if (!path) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  std::size_t got;
  bool tooLarge = false;
  // The limit is tested after each block, so at most one buffer (64 KiB) beyond it is ever held,
  // and a file of exactly the limit still passes.
  while (!tooLarge && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
    tooLarge = bytes.size() > kMaxFileSize;
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
  // and it has to be asked before the file is closed.
  bool failed = tooLarge || std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return false;
  return LoadBytes(bytes.data(), bytes.size());
}

bool CVSTPresetFile::IsWholeProgram(const unsigned char* bytes, std::size_t size, std::size_t offset) {
  if (!Within(size, offset, kProgramHeader)) return false;
  const unsigned char* program = bytes + offset;
  if (!IsTag(program, "CcnK") || !IsTag(program + 8, "FxCk")) return false;
  // This is the file's own count, which may differ from the plug-in's numParams.
  std::uint32_t count = ReadU32(program + 24);
  // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // pass. A program at offset 0 with 3 values needs 56 + 12 = 68 bytes.
  return Within(size, offset + kProgramHeader, std::uint64_t(count) * 4);
}

// Checks nothing itself: IsWholeProgram must have accepted this offset. The values go to whichever
// program is selected at the time.
void CVSTPresetFile::ApplyProgram(const unsigned char* bytes, std::size_t offset) {
  const unsigned char* program = bytes + offset;
  char name[kNameBytes + 1];
  ReadName(program + kNameOffset, name);
  VSTSetProgramName(effect_, name);
  std::uint32_t count = ReadU32(program + 24);
  // With 10 values for 4 parameters, 4 are sent; with 3 values, the fourth parameter keeps what it
  // has. A negative numParams counts as 0.
  std::uint32_t applied =
      std::min<std::uint32_t>(count, static_cast<std::uint32_t>(std::max(effect_.numParams, 0)));
  for (std::uint32_t i = 0; i < applied; ++i)
    effect_.setParameter(&effect_, static_cast<VstInt32>(i), ReadFloat(program + kProgramHeader + 4 * i));
}

bool CVSTPresetFile::LoadBytes(const unsigned char* bytes, std::size_t size) {
  // 28 bytes cover the fields read before a route makes its own length checks.
  if (!bytes || size < 28) return false;
  if (!IsTag(bytes, "CcnK")) return false;
  if (static_cast<std::int32_t>(ReadU32(bytes + 12)) > 1) return false;
  const unsigned char* format = bytes + 8;

  if (IsTag(format, "FBCh") || IsTag(format, "FPCh")) {
    bool bank = IsTag(format, "FBCh");
    std::size_t header = bank ? kBankHeader : kProgramHeader;
    if (!Within(size, header, 4)) return false;
    std::uint32_t chunkSize = ReadU32(bytes + header);
    if (!Within(size, header + 4, chunkSize) || chunkSize > 0x7fffffffu) return false;
    // The plug-in may keep or change the block it is given: it gets a copy.
    std::vector<unsigned char> chunk(bytes + header + 4, bytes + header + 4 + chunkSize);
    // Index 0 hands over a whole bank, 1 only the current program.
    effect_.dispatcher(&effect_, effSetChunk, bank ? 0 : 1, static_cast<VstIntPtr>(chunkSize), chunk.data(),
                       0);
    // Only the program header has a name field. It is sent after the chunk, so the file's name
    // wins over one the chunk brought along.
    if (!bank) {
      char name[kNameBytes + 1];
      ReadName(bytes + kNameOffset, name);
      VSTSetProgramName(effect_, name);
    }
    return true;
  }
  if (IsTag(format, "FxCk")) {
    if (!IsWholeProgram(bytes, size, 0)) return false;
    ApplyProgram(bytes, 0);
    return true;
  }
  if (!IsTag(format, "FxBk")) return false;

  if (!Within(size, 0, kBankHeader)) return false;
  std::uint32_t programs = ReadU32(bytes + 24);
  if (programs & 0x80000000u) return false;
  // Every program has the length of the first one.
  if (programs > 0 && !Within(size, kBankHeader, kProgramHeader)) return false;
  // If the first program has 3 values, the length is 56 + 12 = 68 and the second program starts at
  // 156 + 68 = 224.
  std::uint64_t length =
      programs > 0 ? kProgramHeader + 4 * std::uint64_t(ReadU32(bytes + kBankHeader + 24)) : 0;
  std::uint32_t used =
      std::min<std::uint32_t>(programs, static_cast<std::uint32_t>(std::max(effect_.numPrograms, 0)));
  // Every program the plug-in takes is checked before the plug-in is touched:
  // a refused bank leaves its program, values and names as they were.
  for (std::uint32_t i = 0; i < used; ++i) {
    std::uint64_t offset = kBankHeader + i * length;
    // Both tests are needed: a later program may state a larger count than the first, and
    // ApplyProgram goes by that program's own count. The return at the first misfit also keeps the
    // growing offset from wrapping.
    if (!Within(size, offset, length) || !IsWholeProgram(bytes, size, static_cast<std::size_t>(offset)))
      return false;
  }
  VstIntPtr current = effect_.dispatcher(&effect_, effGetProgram, 0, 0, nullptr, 0);
  for (std::uint32_t i = 0; i < used; ++i) {
    // The current program is left for last, so that its values arrive after the final selection
    // and no later switch can disturb them.
    if (static_cast<VstIntPtr>(i) == current) continue;
    effect_.dispatcher(&effect_, effSetProgram, 0, static_cast<VstIntPtr>(i), nullptr, 0);
    ApplyProgram(bytes, static_cast<std::size_t>(kBankHeader + i * length));
  }
  if (used > 0) {
    effect_.dispatcher(&effect_, effSetProgram, 0, current, nullptr, 0);
    // A current program beyond the bank keeps its content: with 3 programs used and number 5
    // current, 0 to 2 are overwritten and 5 is merely selected again.
    if (current >= 0 && static_cast<std::uint64_t>(current) < used)
      ApplyProgram(bytes,
                   static_cast<std::size_t>(kBankHeader + static_cast<std::uint64_t>(current) * length));
  }
  return true;
}

void CVSTPresetFile::AppendProgram(std::vector<unsigned char>& out) {
  AppendHeader(out, "FxCk", effect_);
  int params = std::max(effect_.numParams, 0);
  AppendU32(out, static_cast<std::uint32_t>(params));
  char name[96] = {};
  effect_.dispatcher(&effect_, effGetProgramName, 0, 0, name, 0);
  // Cuts the name to 27 characters, so the 28-byte field keeps at least one zero. The larger array
  // leaves room for plug-ins that write more than the interface's 24.
  name[27] = 0;
  std::size_t at = out.size();
  out.resize(at + kNameBytes, 0);
  std::memcpy(out.data() + at, name, std::strlen(name));
  for (int i = 0; i < params; ++i) AppendFloat(out, effect_.getParameter(&effect_, i));
}

std::vector<unsigned char> CVSTPresetFile::SaveBytes(bool bank) {
  std::vector<unsigned char> out;
  if (effect_.flags & effFlagsProgramChunks) {
    void* chunk = nullptr;
    VstIntPtr chunkSize = effect_.dispatcher(&effect_, effGetChunk, bank ? 0 : 1, 0, &chunk, 0);
    // Without a usable block the file is still written, with a chunk size of 0 and no data.
    if (!chunk || chunkSize < 0) chunkSize = 0;
    AppendHeader(out, bank ? "FBCh" : "FPCh", effect_);
    AppendU32(out, static_cast<std::uint32_t>(bank ? effect_.numPrograms : effect_.numParams));
    if (bank) {
      out.resize(kBankHeader, 0);
    } else {
      char name[96] = {};
      effect_.dispatcher(&effect_, effGetProgramName, 0, 0, name, 0);
      name[27] = 0;
      out.resize(kProgramHeader, 0);
      std::memcpy(out.data() + kNameOffset, name, std::strlen(name));
    }
    // The size lands at byte 156 or 56, where LoadBytes looks for it.
    AppendU32(out, static_cast<std::uint32_t>(chunkSize));
    if (chunkSize > 0) {
      const auto* data = static_cast<const unsigned char*>(chunk);
      out.insert(out.end(), data, data + chunkSize);
    }
    return out;
  }
  if (!bank) {
    AppendProgram(out);
    return out;
  }
  AppendHeader(out, "FxBk", effect_);
  AppendU32(out, static_cast<std::uint32_t>(std::max(effect_.numPrograms, 0)));
  out.resize(kBankHeader, 0);
  std::vector<unsigned char> snapshot;
  // Taken before the first switch, because selecting another program may make the plug-in drop
  // edits it has not stored. From here on, saving a bank does change the plug-in's state for a
  // while.
  AppendProgram(snapshot);
  VstIntPtr current = effect_.dispatcher(&effect_, effGetProgram, 0, 0, nullptr, 0);
  for (int i = 0; i < effect_.numPrograms; ++i) {
    if (i == current) {
      out.insert(out.end(), snapshot.begin(), snapshot.end());
      continue;
    }
    effect_.dispatcher(&effect_, effSetProgram, 0, i, nullptr, 0);
    AppendProgram(out);
  }
  if (current >= 0 && effect_.numPrograms > 0)
    effect_.dispatcher(&effect_, effSetProgram, 0, current, nullptr, 0);
  // The program that was current gets its unsaved edits back.
  char name[kNameBytes + 1];
  ReadName(snapshot.data() + kNameOffset, name);
  VSTSetProgramName(effect_, name);
  for (int i = 0; i < effect_.numParams; ++i)
    effect_.setParameter(&effect_, i, ReadFloat(snapshot.data() + kProgramHeader + 4 * i));
  return out;
}

bool CVSTPresetFile::SaveFile(const char* path) {
  if (!path) return false;
  // Opening comes before SaveBytes, so a path that cannot be opened costs the plug-in no calls.
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  std::vector<unsigned char> bytes = SaveBytes(IsBankPath(path));
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so a full disk can first show here. fclose
  // stands first in the expression so that it runs after a short write too.
  written = (std::fclose(file) == 0) && written;
  // Only the regular file this wrote is removed, never a device or a link target.
  struct stat st;
  if (!written && lstat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
  return written;
}

}  // namespace Omber::Audio::VSTHost
