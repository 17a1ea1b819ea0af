// The check of a module file before the loader maps it: any bytes are
// described within bounds, a description is "" or says the file is damaged
// (or, for a whole file, that the module's stack request is refused),
// and a file passed as whole has every segment's bytes inside it, so that
// the loader never maps a page past its end, and its dynamic section inside
// a loaded segment's bytes of the file, so that the loader never reads it
// from memory that is not there, and its thread-local storage and the range
// it has made read-only after relocation inside its loaded segments, within
// the stated bounds, so that the loader neither copies from nor protects
// memory that is not the module's.
//
// Input: the module file's bytes.

#include "FuzzSupport.h"

#include <Platform/LinuxSpecifics.h>

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace OmberFuzz;

namespace {

// The input as a file that needs no folder: an anonymous memory file.
class CMemoryFile {
 public:
  CMemoryFile(uint8_t const* data, size_t size) : fd_(memfd_create("module", MFD_CLOEXEC)) {
    Check(fd_ >= 0, "a memory file is made");
    size_t written = 0;
    while (written < size) {
      const ssize_t n = write(fd_, data + written, size - written);
      Check(n > 0, "the input is written");
      written += static_cast<size_t>(n);
    }
  }
  ~CMemoryFile() { close(fd_); }
  CMemoryFile(const CMemoryFile&) = delete;
  CMemoryFile& operator=(const CMemoryFile&) = delete;

  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  const int fd_;
};

// Whether every segment of a file the check passed lies inside it, read
// from the input directly.
bool SegmentsInside(uint8_t const* data, size_t size) {
  ElfW(Ehdr) header;
  if (size < sizeof header) return false;
  std::memcpy(&header, data, sizeof header);
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const uint64_t at = header.e_phoff + uint64_t{i} * sizeof(ElfW(Phdr));
    if (at > size || size - at < sizeof(ElfW(Phdr))) return false;
    ElfW(Phdr) segment;
    std::memcpy(&segment, data + at, sizeof segment);
    if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset) return false;
  }
  return header.e_phnum > 0;
}

// Whether the dynamic section of a file the check passed (when it has one)
// lies inside a loaded segment's file bytes, at the file offset that
// segment gives its address.
bool DynamicInside(uint8_t const* data) {
  ElfW(Ehdr) header;
  std::memcpy(&header, data, sizeof header);
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  std::memcpy(segments.data(), data + header.e_phoff, segments.size() * sizeof(ElfW(Phdr)));
  for (const ElfW(Phdr) & dynamic : segments) {
    if (dynamic.p_type != PT_DYNAMIC) continue;
    bool inside = false;
    for (const ElfW(Phdr) & load : segments)
      inside = inside || (load.p_type == PT_LOAD && dynamic.p_vaddr >= load.p_vaddr &&
                          dynamic.p_vaddr - load.p_vaddr <= load.p_filesz &&
                          dynamic.p_filesz <= load.p_filesz - (dynamic.p_vaddr - load.p_vaddr) &&
                          load.p_offset + (dynamic.p_vaddr - load.p_vaddr) == dynamic.p_offset);
    if (!inside) return false;
  }
  return true;
}

// Whether the thread-local storage of a file the check passed has its image
// inside a loaded segment's file bytes and a size and alignment within
// bounds, and its read-only range lies inside the loaded segments' pages.
bool ThreadLocalAndReadOnlyInside(uint8_t const* data) {
  ElfW(Ehdr) header;
  std::memcpy(&header, data, sizeof header);
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  std::memcpy(segments.data(), data + header.e_phoff, segments.size() * sizeof(ElfW(Phdr)));
  constexpr uint64_t kPage = 4096;
  const auto inFileBytes = [&](uint64_t address, uint64_t length) {
    for (const ElfW(Phdr) & load : segments)
      if (load.p_type == PT_LOAD && address >= load.p_vaddr && address - load.p_vaddr <= load.p_filesz &&
          length <= load.p_filesz - (address - load.p_vaddr))
        return true;
    return false;
  };
  uint64_t first = ~uint64_t{0};
  uint64_t last = 0;
  for (const ElfW(Phdr) & load : segments)
    if (load.p_type == PT_LOAD) {
      first = std::min(first, load.p_vaddr / kPage * kPage);
      last = std::max(last, (load.p_vaddr + load.p_memsz + kPage - 1) / kPage * kPage);
    }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_TLS &&
        (segment.p_memsz > (uint64_t{1} << 20) || segment.p_align > (uint64_t{1} << 16) ||
         (segment.p_align & (segment.p_align - 1)) != 0 ||
         (segment.p_filesz > 0 && !inFileBytes(segment.p_vaddr, segment.p_filesz))))
      return false;
    // The loader reserves the span from the first loaded page to the last
    // for the module: a range inside it changes no other mapping.
    if (segment.p_type == PT_GNU_RELRO && segment.p_memsz > 0 &&
        (segment.p_vaddr < first || segment.p_vaddr > last || segment.p_memsz > last - segment.p_vaddr))
      return false;
  }
  return true;
}

// Whether a file the check passed has its loaded segments in address order,
// none over the one before (the loader maps them inside the span from the
// first to the last), and a stack header that does not ask for an
// executable stack.
bool SegmentsInOrderAndStackNotExecutable(uint8_t const* data) {
  ElfW(Ehdr) header;
  std::memcpy(&header, data, sizeof header);
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  std::memcpy(segments.data(), data + header.e_phoff, segments.size() * sizeof(ElfW(Phdr)));
  const ElfW(Phdr)* previous = nullptr;
  bool stack = false;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_GNU_STACK) {
      if ((segment.p_flags & PF_X) != 0) return false;
      stack = true;
    }
    if (segment.p_type != PT_LOAD) continue;
    if (previous != nullptr &&
        (segment.p_vaddr < previous->p_vaddr || segment.p_vaddr - previous->p_vaddr < previous->p_memsz))
      return false;
    previous = &segment;
  }
  return stack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  const CMemoryFile file(data, size);
  const std::string description = LinuxSpecifics::DescribeModuleFileDamage(file.Path().c_str());
  const bool stackRequest =
      description.rfind("the module asks for an executable stack", 0) == 0 ||
      description.rfind("the module does not say that its stack is not executable", 0) == 0;
  Check(description.empty() || description.rfind("the file is damaged: ", 0) == 0 || stackRequest,
        "a description says the file is damaged, or refuses the module's stack request");
  // A stack request is refused only once the rest of the file was found whole.
  if (stackRequest) {
    Check(SegmentsInside(data, size), "a file refused for its stack request has its segments inside it");
    Check(DynamicInside(data), "a file refused for its stack request has its dynamic section in a segment");
  }
  Check(description.size() < 512, "a description is short");
  if (description.empty()) {
    Check(SegmentsInside(data, size), "a file passed as whole has its segments inside it");
    Check(DynamicInside(data), "a file passed as whole has its dynamic section in a loaded segment");
    Check(ThreadLocalAndReadOnlyInside(data),
          "a file passed as whole has its thread-local storage and read-only range inside its segments");
    Check(SegmentsInOrderAndStackNotExecutable(data),
          "a file passed as whole has its loaded segments in order and asks for no executable stack");
  }
  return 0;
}
