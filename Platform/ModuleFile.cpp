// The check that a module file is whole before the loader maps it (declared
// in LinuxSpecifics.h, with the other decisions about code modules).

#include <Platform/LinuxSpecifics.h>

#include <cstdint>
#include <string>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LinuxSpecifics {
namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
// More program headers than any linker writes; a count past it is damage, and
// it bounds what is read.
constexpr unsigned kMostProgramHeaders = 4096;

class CFile {
 public:
  explicit CFile(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
  ~CFile() {
    if (fd_ >= 0) close(fd_);
  }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  int Get() const { return fd_; }

  // Reads exactly `size` bytes at `offset`.
  bool ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
      const ssize_t got = pread(fd_, bytes, size, static_cast<off_t>(offset));
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  const int fd_;
};

std::string Damaged(const std::string& why) {
  return "the file is damaged: " + why;
}

std::string Bytes(std::uint64_t length, std::uint64_t offset) {
  return std::to_string(length) + " bytes from byte " + std::to_string(offset);
}

// Whether [offset, offset + length) lies inside a file of `size` bytes, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

std::string DescribeModuleFileDamage(const char* path) {
  if (!path) return {};
  CFile file(path);
  struct stat status {};
  if (file.Get() < 0 || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size == 0) return Damaged("it is empty");

  Header header{};
  const std::uint64_t identified = size < EI_NIDENT ? size : EI_NIDENT;
  if (!file.ReadAt(&header, identified, 0)) return {};
  if (identified < SELFMAG || header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
      header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3)
    return Damaged("it is not an ELF file");
  if (size < sizeof(Header))
    return Damaged("it ends at byte " + std::to_string(size) + ", inside its ELF header of " +
                   std::to_string(sizeof(Header)) + " bytes");
  if (header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnByteOrder)
    return Damaged(std::string("it is not a ") + (kOwnClass == ELFCLASS64 ? "64" : "32") + "-bit " +
                   (kOwnByteOrder == ELFDATA2LSB ? "little" : "big") +
                   "-endian ELF file, the only kind this process loads");
  if (!file.ReadAt(&header, sizeof(Header), 0)) return {};
  if (header.e_phnum == 0) return Damaged("it has no program headers");
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum >= kMostProgramHeaders)
    return Damaged("its program header table (" + std::to_string(header.e_phnum) + " entries of " +
                   std::to_string(header.e_phentsize) + " bytes) is not one this loader reads");
  const std::uint64_t tableBytes = std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  if (!Inside(header.e_phoff, tableBytes, size))
    return Damaged("it ends at byte " + std::to_string(size) + ", before the end of its program headers (" +
                   Bytes(tableBytes, header.e_phoff) + ")");

  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!file.ReadAt(segments.data(), tableBytes, header.e_phoff)) return {};
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const ProgramHeader& segment = segments[i];
    if (segment.p_filesz == 0) continue;
    if (!Inside(segment.p_offset, segment.p_filesz, size))
      return Damaged("it ends at byte " + std::to_string(size) + ", before the end of its segment " +
                     std::to_string(i) + " (" + Bytes(segment.p_filesz, segment.p_offset) + ")");
    if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz)
      return Damaged("its segment " + std::to_string(i) + " holds more bytes in the file than in memory");
  }
  return {};
}

}  // namespace LinuxSpecifics
