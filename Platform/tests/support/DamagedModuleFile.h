#pragma once
// Damaged copies of a module file, as a cut download or a broken copy leaves
// them, for the tests of everything that loads modules: the copy's first
// bytes only, a copy of full size that holds zeros after some point, or a
// whole copy whose ELF headers or dynamic entries say something the file
// does not hold (read, changed and written back through SModuleHeaders and
// ChangeDynamicEntry); and what a module's path may name instead of a
// module (a sparse file of any size, a FIFO).
//
// Throws std::runtime_error when a file cannot be read or written, so that a
// test never runs on a copy it did not make.

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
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

// The file offset of a loaded address of the module (a loaded segment's
// file bytes hold it).
inline std::uint64_t FileOffsetOfAddress(const SModuleHeaders& headers, std::uint64_t address) {
  for (const ElfW(Phdr) & segment : headers.segments)
    if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
        address - segment.p_vaddr < segment.p_filesz)
      return segment.p_offset + (address - segment.p_vaddr);
  throw std::runtime_error("the address is in no loaded segment");
}

// Writes `length` zeros at `offset` of the file, its size kept.
inline void ZeroModuleFileBytes(const std::string& path, std::uint64_t offset, std::uint64_t length) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  const std::vector<char> zeros(static_cast<std::size_t>(length), 0);
  file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  if (!file.flush()) throw std::runtime_error(path + ": cannot write");
}

// A whole copy whose bytes from `at` to its end are zeros, its size kept, as
// a copy made at its full size first and cut off there leaves it.
inline void CopyModuleFileZeroedFrom(const std::string& from, const std::string& to, std::uint64_t at) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  ZeroModuleFileBytes(to, at, FileSize(to) - at);
}

// A whole copy made `size` bytes long, the rest a hole of the file system
// (a sparse file, which reads as zeros and takes no room).
inline void CopyModuleFileSparse(const std::string& from, const std::string& to, std::uint64_t size) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(to, size);
}

// A FIFO at `to`, in place of a module file: opening it to read waits for a
// writer.
inline void MakeFifoInPlaceOfAModule(const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::remove(to);
  if (mkfifo(to.c_str(), 0600) != 0) throw std::runtime_error(to + ": cannot make a FIFO");
}

// Changes the first dynamic entry of `tag` in the file with `change`.
inline void ChangeDynamicEntry(const std::string& path, ElfW(Sxword) tag,
                               const std::function<void(ElfW(Dyn) &)>& change) {
  const SModuleHeaders headers = SModuleHeaders::Read(path);
  for (const ElfW(Phdr) & segment : headers.segments) {
    if (segment.p_type != PT_DYNAMIC) continue;
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    for (std::uint64_t at = segment.p_offset; at + sizeof(ElfW(Dyn)) <= segment.p_offset + segment.p_filesz;
         at += sizeof(ElfW(Dyn))) {
      ElfW(Dyn) entry{};
      file.seekg(static_cast<std::streamoff>(at));
      if (!file.read(reinterpret_cast<char*>(&entry), sizeof entry)) break;
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag != tag) continue;
      change(entry);
      file.seekp(static_cast<std::streamoff>(at));
      file.write(reinterpret_cast<const char*>(&entry), sizeof entry);
      if (!file.flush()) throw std::runtime_error(path + ": cannot write");
      return;
    }
  }
  throw std::runtime_error(path + ": no such dynamic entry");
}

// Writes `added` into the first spare slot of the dynamic section: the first
// DT_NULL when another one follows it, so that the entries still end.
inline void AppendDynamicEntry(const std::string& path, const ElfW(Dyn) & added) {
  const SModuleHeaders headers = SModuleHeaders::Read(path);
  for (const ElfW(Phdr) & segment : headers.segments) {
    if (segment.p_type != PT_DYNAMIC) continue;
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    std::vector<ElfW(Dyn)> entries(segment.p_filesz / sizeof(ElfW(Dyn)));
    file.seekg(static_cast<std::streamoff>(segment.p_offset));
    if (!file.read(reinterpret_cast<char*>(entries.data()),
                   static_cast<std::streamsize>(entries.size() * sizeof(ElfW(Dyn)))))
      break;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
      if (entries[i].d_tag == DT_NULL) {
        file.seekp(static_cast<std::streamoff>(segment.p_offset + i * sizeof(ElfW(Dyn))));
        file.write(reinterpret_cast<const char*>(&added), sizeof added);
        if (!file.flush()) throw std::runtime_error(path + ": cannot write");
        return;
      }
  }
  throw std::runtime_error(path + ": no spare slot in the dynamic section");
}

// The value of the first dynamic entry of `tag` in the file.
inline std::uint64_t DynamicEntry(const std::string& path, ElfW(Sxword) tag) {
  std::uint64_t value = 0;
  ChangeDynamicEntry(path, tag, [&](ElfW(Dyn) & entry) { value = entry.d_un.d_val; });
  return value;
}

// The address in memory of the value of the first dynamic entry of `tag`.
inline std::uint64_t DynamicEntryAddress(const std::string& path, ElfW(Sxword) tag) {
  const SModuleHeaders headers = SModuleHeaders::Read(path);
  for (const ElfW(Phdr) & segment : headers.segments) {
    if (segment.p_type != PT_DYNAMIC) continue;
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(segment.p_offset));
    for (std::uint64_t at = 0; at + sizeof(ElfW(Dyn)) <= segment.p_filesz; at += sizeof(ElfW(Dyn))) {
      ElfW(Dyn) entry{};
      if (!file.read(reinterpret_cast<char*>(&entry), sizeof entry) || entry.d_tag == DT_NULL) break;
      if (entry.d_tag == tag) return segment.p_vaddr + at + offsetof(ElfW(Dyn), d_un);
    }
  }
  throw std::runtime_error(path + ": no such dynamic entry");
}

// Changes the relocation at `index` of the module's DT_RELA table (counted
// from its end when negative) with `change`.
inline void ChangeRelocation(const std::string& path, std::int64_t index,
                             const std::function<void(ElfW(Rela) &)>& change) {
  const std::uint64_t count = DynamicEntry(path, DT_RELASZ) / sizeof(ElfW(Rela));
  const std::uint64_t at =
      index < 0 ? count - static_cast<std::uint64_t>(-index) : static_cast<std::uint64_t>(index);
  if (at >= count) throw std::runtime_error(path + ": no such relocation");
  const std::uint64_t offset =
      FileOffsetOfAddress(SModuleHeaders::Read(path), DynamicEntry(path, DT_RELA)) + at * sizeof(ElfW(Rela));
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  ElfW(Rela) relocation{};
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(&relocation), sizeof relocation);
  change(relocation);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(&relocation), sizeof relocation);
  if (!file.flush()) throw std::runtime_error(path + ": cannot write");
}

// The first loaded segment with all of `flags` (PF_X, PF_W).
inline const ElfW(Phdr) & LoadSegmentWith(const SModuleHeaders& headers, ElfW(Word) flags) {
  for (const ElfW(Phdr) & segment : headers.segments)
    if (segment.p_type == PT_LOAD && (segment.p_flags & flags) == flags) return segment;
  throw std::runtime_error("no loaded segment of the flags asked for");
}

// One damage of a whole module file as the loader would follow it, made in
// a copy: what it is called, how it is made, a part of what the check says.
struct SModuleDamage {
  const char* name;
  std::function<void(const std::string& from, const std::string& to)> make;
  const char* says;
  // How the refusal begins: damage, or a whole file's request that is refused.
  const char* starts = "the file is damaged: ";
};

inline void PrintTo(const SModuleDamage& damage, std::ostream* out) {
  *out << damage.name;
}

// A whole copy changed by `change` (given the copy's path).
inline void CopyModuleFileChanged(const std::string& from, const std::string& to,
                                  const std::function<void(const std::string&)>& change) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  change(to);
}

// A whole copy with the first program header of `type` changed by `change`.
inline void CopyModuleFileWithSegmentChanged(const std::string& from, const std::string& to, ElfW(Word) type,
                                             const std::function<void(ElfW(Phdr) &)>& change) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  SModuleHeaders headers = SModuleHeaders::Read(to);
  for (ElfW(Phdr) & segment : headers.segments)
    if (segment.p_type == type) {
      change(segment);
      headers.Write(to, headers.header.e_phoff);
      return;
    }
  throw std::runtime_error(from + ": no program header of type " + std::to_string(type));
}

// The functions that the entries of the module's initialisers
// (DT_INIT_ARRAY) call: a relative relocation's addend at an entry, else the
// word the file holds there.
inline std::vector<std::uint64_t> Initialisers(const std::string& path) {
  const SModuleHeaders headers = SModuleHeaders::Read(path);
  const std::uint64_t at = DynamicEntry(path, DT_INIT_ARRAY);
  std::vector<std::uint64_t> functions(DynamicEntry(path, DT_INIT_ARRAYSZ) / 8);
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(FileOffsetOfAddress(headers, at)));
  if (!file.read(reinterpret_cast<char*>(functions.data()),
                 static_cast<std::streamsize>(functions.size() * 8)))
    throw std::runtime_error(path + ": cannot read its initialisers");
  file.seekg(static_cast<std::streamoff>(FileOffsetOfAddress(headers, DynamicEntry(path, DT_RELA))));
  for (std::uint64_t i = 0, n = DynamicEntry(path, DT_RELASZ) / sizeof(ElfW(Rela)); i < n; ++i) {
    ElfW(Rela) relocation{};
    if (!file.read(reinterpret_cast<char*>(&relocation), sizeof relocation)) break;
    if (ELF64_R_TYPE(relocation.r_info) == R_X86_64_RELATIVE && relocation.r_offset >= at &&
        relocation.r_offset - at < functions.size() * 8)
      functions[(relocation.r_offset - at) / 8] = static_cast<std::uint64_t>(relocation.r_addend);
  }
  return functions;
}

// The pages (addresses / 4096) that hold a function the module exports,
// from its section headers' dynamic symbol table.
inline std::vector<std::uint64_t> ExportedFunctionPages(const std::string& path) {
  const SModuleHeaders headers = SModuleHeaders::Read(path);
  std::ifstream file(path, std::ios::binary);
  std::vector<ElfW(Shdr)> sections(headers.header.e_shnum);
  file.seekg(static_cast<std::streamoff>(headers.header.e_shoff));
  file.read(reinterpret_cast<char*>(sections.data()),
            static_cast<std::streamsize>(sections.size() * sizeof(ElfW(Shdr))));
  std::vector<std::uint64_t> pages;
  for (const ElfW(Shdr) & section : sections) {
    if (section.sh_type != SHT_DYNSYM) continue;
    std::vector<ElfW(Sym)> symbols(section.sh_size / sizeof(ElfW(Sym)));
    file.seekg(static_cast<std::streamoff>(section.sh_offset));
    file.read(reinterpret_cast<char*>(symbols.data()),
              static_cast<std::streamsize>(symbols.size() * sizeof(ElfW(Sym))));
    for (const ElfW(Sym) & symbol : symbols)
      if ((ELF64_ST_TYPE(symbol.st_info) == STT_FUNC || ELF64_ST_TYPE(symbol.st_info) == STT_GNU_IFUNC) &&
          symbol.st_shndx != SHN_UNDEF)
        pages.push_back(symbol.st_value / 4096);
  }
  if (!file) throw std::runtime_error(path + ": cannot read its symbols");
  return pages;
}

// A whole copy with a hole of zeros where one of its initialisers is, in a
// page that holds no exported function and not its DT_INIT either: the
// loader calls into the zeros.
inline void CopyModuleFileWithAnInitialiserZeroed(const std::string& from, const std::string& to) {
  CopyModuleFileChanged(from, to, [](const std::string& path) {
    std::vector<std::uint64_t> taken = ExportedFunctionPages(path);
    taken.push_back(DynamicEntry(path, DT_INIT) / 4096);
    for (const std::uint64_t function : Initialisers(path))
      if (std::find(taken.begin(), taken.end(), function / 4096) == taken.end()) {
        const std::uint64_t at = FileOffsetOfAddress(SModuleHeaders::Read(path), function);
        ZeroModuleFileBytes(path, at / 4096 * 4096, 4096);
        return;
      }
    throw std::runtime_error(path + ": every initialiser shares a page with an exported function");
  });
}

// A whole copy whose first dynamic entry of `tag` is changed by `change`.
inline SModuleDamage WithEntryChanged(const char* name, ElfW(Sxword) tag,
                                      const std::function<void(ElfW(Dyn) &)>& change, const char* says) {
  return {name,
          [tag, change](const std::string& from, const std::string& to) {
            CopyModuleFileChanged(
                from, to, [tag, &change](const std::string& path) { ChangeDynamicEntry(path, tag, change); });
          },
          says};
}

// A whole copy whose dynamic entry of `tag` is turned into one the loader
// does nothing with for a module it opens (DT_DEBUG): the loader reads
// the table it belongs to without it.
inline SModuleDamage WithoutTag(const char* name, ElfW(Sxword) tag, const char* says) {
  return WithEntryChanged(
      name, tag, [](ElfW(Dyn) & entry) { entry.d_tag = DT_DEBUG; }, says);
}

// A whole copy with an entry of `tag` added after the others, holding the
// value of the entry of `valueOf`.
inline SModuleDamage WithTagAdded(const char* name, ElfW(Sxword) tag, ElfW(Sxword) valueOf,
                                  const char* says) {
  return {name,
          [tag, valueOf](const std::string& from, const std::string& to) {
            CopyModuleFileChanged(from, to, [tag, valueOf](const std::string& path) {
              ElfW(Dyn) added{};
              added.d_tag = tag;
              added.d_un.d_val = DynamicEntry(path, valueOf);
              AppendDynamicEntry(path, added);
            });
          },
          says};
}

// Damages of whole-size copies that the loader, given them, follows into
// memory that is not there or that is not the module's: zeros where the
// copy stopped, a dynamic section or its tables moved out of the segments,
// a name or a relocation past its table, tags it reads without their
// companions, relocations into the code or the dynamic section, segments
// out of order or sharing a page with other permissions, an executable
// stack.
inline const std::vector<SModuleDamage>& WholeSizeModuleDamages() {
  constexpr std::uint64_t kFar = std::uint64_t{1} << 34;
  static const std::vector<SModuleDamage> damages = {
      {"ZeroedAfterItsFirstPage",
       [](const std::string& from, const std::string& to) { CopyModuleFileZeroedFrom(from, to, 4096); },
       "it holds only zeros from byte"},
      {"CodeZeroed",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           const SModuleHeaders headers = SModuleHeaders::Read(path);
           for (const ElfW(Phdr) & segment : headers.segments)
             if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
               ZeroModuleFileBytes(path, segment.p_offset, segment.p_filesz);
         });
       },
       "in a page of zeros"},
      {"DynamicSectionOutsideTheSegments",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           SModuleHeaders headers = SModuleHeaders::Read(path);
           for (ElfW(Phdr) & segment : headers.segments)
             if (segment.p_type == PT_DYNAMIC) segment.p_vaddr += kFar;
           headers.Write(path, headers.header.e_phoff);
         });
       },
       "its dynamic section"},
      WithEntryChanged(
          "StringTableMoved", DT_STRTAB, [](ElfW(Dyn) & entry) { entry.d_un.d_ptr += kFar; },
          "its string table (DT_STRTAB"),
      WithEntryChanged(
          "SymbolTableMoved", DT_SYMTAB, [](ElfW(Dyn) & entry) { entry.d_un.d_ptr += kFar; },
          "its symbol table (DT_SYMTAB"),
      WithEntryChanged(
          "HashTableMoved", DT_GNU_HASH, [](ElfW(Dyn) & entry) { entry.d_un.d_ptr += kFar; },
          "its GNU hash table (DT_GNU_HASH"),
      WithEntryChanged(
          "NeededNamePastTheStrings", DT_NEEDED, [](ElfW(Dyn) & entry) { entry.d_un.d_val = 0x7fffffff; },
          "the name of a library it needs (DT_NEEDED"),
      {"RelocationOutsideTheSegments",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           const SModuleHeaders headers = SModuleHeaders::Read(path);
           const std::uint64_t at = FileOffsetOfAddress(headers, DynamicEntry(path, DT_RELA));
           std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
           ElfW(Rela) relocation{};
           file.seekg(static_cast<std::streamoff>(at));
           file.read(reinterpret_cast<char*>(&relocation), sizeof relocation);
           relocation.r_offset += kFar;
           file.seekp(static_cast<std::streamoff>(at));
           file.write(reinterpret_cast<const char*>(&relocation), sizeof relocation);
           if (!file.flush()) throw std::runtime_error(path + ": cannot write");
         });
       },
       "its relocations (DT_RELA) write at address"},
      {"InitialiserInAZeroPage", &CopyModuleFileWithAnInitialiserZeroed,
       "its initialisers (DT_INIT_ARRAY) entry"},
      // What the loader copies or reserves for every thread, and the
      // ranges it changes the protection of or hands to the unwinder.
      {"ThreadLocalImageOutsideTheSegments",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileWithSegmentChanged(from, to, PT_TLS, [](ElfW(Phdr) & segment) {
           segment.p_offset = 0;
           segment.p_filesz = 4096;
           segment.p_memsz = 4096;
           segment.p_vaddr += kFar;
         });
       },
       "its thread-local storage (segment"},
      {"ThreadLocalAlignmentPastTheBound",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileWithSegmentChanged(
             from, to, PT_TLS, [](ElfW(Phdr) & segment) { segment.p_align = std::uint64_t{1} << 40; });
       },
       "has an alignment of 1099511627776"},
      {"ThreadLocalSizePastTheBound",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileWithSegmentChanged(
             from, to, PT_TLS, [](ElfW(Phdr) & segment) { segment.p_memsz = std::uint64_t{1} << 30; });
       },
       "bytes a thread, past the bound of"},
      {"ReadOnlyRangePastTheSegments",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileWithSegmentChanged(
             from, to, PT_GNU_RELRO, [](ElfW(Phdr) & segment) { segment.p_memsz = std::uint64_t{1} << 30; });
       },
       "(PT_GNU_RELRO"},
      {"UnwindTableOutsideTheSegments",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileWithSegmentChanged(from, to, PT_GNU_EH_FRAME,
                                          [](ElfW(Phdr) & segment) { segment.p_vaddr += kFar; });
       },
       "(PT_GNU_EH_FRAME"},
      // What the loader takes from the dynamic section as it is, where the
      // first reading of it saw something else: the last of a repeated tag,
      // a size or kind it reads without looking whether its tag is there.
      WithTagAdded("InitialiserGivenTwice", DT_INIT, DT_STRTAB, "its initialiser (DT_INIT) is at address"),
      WithoutTag("RelocationsWithoutTheirEntrySize", DT_RELAENT, "but not their entry size (DT_RELAENT)"),
      WithoutTag("RelocationsWithoutTheirSize", DT_RELASZ, "but not their size (DT_RELASZ)"),
      WithoutTag("InitialisersWithoutTheirSize", DT_INIT_ARRAYSZ, "but not their size (DT_INIT_ARRAYSZ)"),
      WithoutTag("FinalisersWithoutTheirSize", DT_FINI_ARRAYSZ, "but not their size (DT_FINI_ARRAYSZ)"),
      WithoutTag("ProcedureLinkageWithoutItsSize", DT_PLTRELSZ, "but not their size (DT_PLTRELSZ)"),
      WithoutTag("ProcedureLinkageWithoutItsKind", DT_PLTREL, "but not their kind (DT_PLTREL)"),
      WithoutTag("VersionNeedsWithoutTheirCount", DT_VERNEEDNUM, "but not their count (DT_VERNEEDNUM)"),
      WithEntryChanged(
          "ProcedureLinkageOfNeitherKind", DT_PLTREL, [](ElfW(Dyn) & entry) { entry.d_un.d_val = 99; },
          "are of kind 99 (DT_PLTREL)"),
      WithEntryChanged(
          "PackedRelocationsWithoutTheirSizes", DT_RELACOUNT,
          [](ElfW(Dyn) & entry) { entry.d_tag = DT_RELR; }, "but not their size (DT_RELRSZ)"),
      WithTagAdded("VersionDefinitionsWithoutTheirCount", DT_VERDEF, DT_VERNEED,
                   "but not their count (DT_VERDEFNUM)"),
      // Relocations that write into the code, call a resolver outside it or
      // are not what the loader takes them for.
      {"RelocationIntoTheCode",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           const std::uint64_t code = LoadSegmentWith(SModuleHeaders::Read(path), PF_X).p_vaddr;
           ChangeRelocation(path, 0, [code](ElfW(Rela) & relocation) { relocation.r_offset = code + 64; });
         });
       },
       "outside its writable segments"},
      {"ResolverOutsideTheCode",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           const std::uint64_t data = DynamicEntry(path, DT_STRTAB);
           if (DynamicEntry(path, DT_RELACOUNT) >= DynamicEntry(path, DT_RELASZ) / sizeof(ElfW(Rela)))
             throw std::runtime_error(path + ": every relocation is a relative one");
           ChangeRelocation(path, -1, [data](ElfW(Rela) & relocation) {
             relocation.r_info = ELF64_R_INFO(0, R_X86_64_IRELATIVE);
             relocation.r_addend = static_cast<ElfW(Sxword)>(data);
           });
         });
       },
       "call a resolver (IRELATIVE) at address"},
      {"OtherKindAmongTheRelativeOnes",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           ChangeRelocation(
               path, 0, [](ElfW(Rela) & relocation) { relocation.r_info = ELF64_R_INFO(0, R_X86_64_64); });
         });
       },
       "among the relative ones that DT_RELACOUNT counts"},
      WithEntryChanged(
          "RelativeCountPastTheTable", DT_RELACOUNT, [](ElfW(Dyn) & entry) { entry.d_un.d_val = kFar; },
          "relative ones (DT_RELACOUNT), more than the"),
      // Program headers that have the loader map over memory that is not the
      // module's, call zeros, or make every thread's stack executable.
      {"LoadedSegmentsOutOfOrder",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           SModuleHeaders headers = SModuleHeaders::Read(path);
           std::vector<ElfW(Phdr)*> loads;
           for (ElfW(Phdr) & segment : headers.segments)
             if (segment.p_type == PT_LOAD) loads.push_back(&segment);
           if (loads.size() < 2) throw std::runtime_error(path + ": one loaded segment");
           std::swap(*loads[0], *loads[1]);
           headers.Write(path, headers.header.e_phoff);
         });
       },
       "its loaded segments are not in address order"},
      {"FinaliserPastTheCodeFileBytes",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           SModuleHeaders headers = SModuleHeaders::Read(path);
           const std::uint64_t finaliser = DynamicEntry(path, DT_FINI);
           for (ElfW(Phdr) & segment : headers.segments)
             if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && finaliser >= segment.p_vaddr &&
                 finaliser - segment.p_vaddr < segment.p_filesz) {
               segment.p_filesz = finaliser - segment.p_vaddr;
               headers.Write(path, headers.header.e_phoff);
               return;
             }
           throw std::runtime_error(path + ": no code holds its finaliser");
         });
       },
       "its finaliser (DT_FINI) is at address"},
      {"SegmentsSharingAPage",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           SModuleHeaders headers = SModuleHeaders::Read(path);
           ElfW(Phdr)* code = nullptr;
           ElfW(Phdr)* next = nullptr;
           for (ElfW(Phdr) & segment : headers.segments)
             if (segment.p_type == PT_LOAD && code == nullptr && (segment.p_flags & PF_X) != 0)
               code = &segment;
             else if (segment.p_type == PT_LOAD && code != nullptr && next == nullptr)
               next = &segment;
           if (next == nullptr) throw std::runtime_error(path + ": no loaded segment after the code");
           // The segment after the code starts in the code's last page, at the
           // same offset within its page in the file as in memory.
           constexpr std::uint64_t kPage = 4096;
           if ((code->p_vaddr + code->p_memsz) % kPage == 0) {
             code->p_memsz -= 16;
             code->p_filesz = std::min(code->p_filesz, code->p_memsz);
           }
           const std::uint64_t start = (code->p_vaddr + code->p_memsz + 15) / 16 * 16;
           const std::uint64_t back = next->p_vaddr - start;
           if (next->p_offset < back) throw std::runtime_error(path + ": the segment cannot move back");
           next->p_vaddr -= back;
           next->p_paddr -= back;
           next->p_offset -= back;
           next->p_filesz += back;
           next->p_memsz += back;
           headers.Write(path, headers.header.e_phoff);
         });
       },
       "share the page at address"},
      {"RelocationIntoTheDynamicSection",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileChanged(from, to, [](const std::string& path) {
           const std::uint64_t finaliser = DynamicEntryAddress(path, DT_FINI);
           ChangeRelocation(path, 0,
                            [finaliser](ElfW(Rela) & relocation) { relocation.r_offset = finaliser; });
         });
       },
       "inside its dynamic section"},
      {"ExecutableStack",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileWithSegmentChanged(from, to, PT_GNU_STACK,
                                          [](ElfW(Phdr) & segment) { segment.p_flags |= PF_X; });
       },
       "asks for an executable stack", "the module asks for an executable stack"},
      {"NoStackHeader",
       [](const std::string& from, const std::string& to) {
         CopyModuleFileWithSegmentChanged(from, to, PT_GNU_STACK,
                                          [](ElfW(Phdr) & segment) { segment.p_type = PT_NULL; });
       },
       "(it has no PT_GNU_STACK)", "the module does not say that its stack is not executable"},
  };
  return damages;
}

}  // namespace pf::testing
