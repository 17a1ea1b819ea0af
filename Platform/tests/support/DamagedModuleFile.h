#pragma once
// Damaged copies of a module file, as a cut download or a broken copy leaves
// them, for the tests of everything that loads modules: the copy's first
// bytes only, or a whole copy whose ELF headers say something the file does
// not hold (read, changed and written back through SModuleHeaders).
//
// Throws std::runtime_error when a file cannot be read or written, so that a
// test never runs on a copy it did not make.

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pf::testing {

// The ELF header and program headers of a module file of this process's class.
struct SModuleHeaders {
  ElfW(Ehdr) header{};
  std::vector<ElfW(Phdr)> segments;

  static SModuleHeaders Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    SModuleHeaders headers;
    if (!file.read(reinterpret_cast<char*>(&headers.header), sizeof(headers.header)))
      throw std::runtime_error(path + ": cannot read the ELF header");
    headers.segments.resize(headers.header.e_phnum);
    file.seekg(static_cast<std::streamoff>(headers.header.e_phoff));
    if (!file.read(reinterpret_cast<char*>(headers.segments.data()),
                   static_cast<std::streamsize>(headers.segments.size() * sizeof(ElfW(Phdr)))))
      throw std::runtime_error(path + ": cannot read the program headers");
    return headers;
  }

  // Writes the headers back over the file's own, where the file's ELF header
  // said the program headers were when it was read.
  void Write(const std::string& path, std::uint64_t programHeadersAt) const {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.write(reinterpret_cast<const char*>(&header), sizeof(header));
    file.seekp(static_cast<std::streamoff>(programHeadersAt));
    file.write(reinterpret_cast<const char*>(segments.data()),
               static_cast<std::streamsize>(segments.size() * sizeof(ElfW(Phdr))));
    if (!file.flush()) throw std::runtime_error(path + ": cannot write the headers");
  }

  // The index of the last loaded segment.
  std::size_t LastLoadSegment() const {
    for (std::size_t i = segments.size(); i-- > 0;)
      if (segments[i].p_type == PT_LOAD) return i;
    throw std::runtime_error("no loaded segment");
  }
};

inline std::uint64_t FileSize(const std::string& path) {
  return static_cast<std::uint64_t>(std::filesystem::file_size(path));
}

// Copies the first `bytes` bytes of `from` (all of it when it is shorter).
inline void CopyModuleFileCut(const std::string& from, const std::string& to, std::uint64_t bytes) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(1 << 16);
  while (bytes > 0 && in) {
    in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(bytes, buffer.size())));
    out.write(buffer.data(), in.gcount());
    bytes -= static_cast<std::uint64_t>(in.gcount());
  }
  if (!in.good() && !in.eof()) throw std::runtime_error(from + ": cannot read");
  if (!out.flush()) throw std::runtime_error(to + ": cannot write");
}

// A whole copy whose last loaded segment is said to start past the file's
// end (at the same offset within its page, as the loader requires): the
// loader maps it and the first touch of it ends the process with SIGBUS.
inline void CopyModuleFileWithSegmentPastTheEnd(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  SModuleHeaders headers = SModuleHeaders::Read(to);
  ElfW(Phdr)& segment = headers.segments[headers.LastLoadSegment()];
  constexpr std::uint64_t kPage = 4096;
  const std::uint64_t pastTheEnd = (FileSize(to) / kPage + 2) * kPage;
  segment.p_offset = pastTheEnd + segment.p_vaddr % kPage;
  headers.Write(to, headers.header.e_phoff);
}

}  // namespace pf::testing
