// The check that a module file is whole before the loader maps it, and the
// loading of the very file that was checked (declared in LinuxSpecifics.h,
// with the other decisions about code modules).

#include <Platform/HelperProcess.h>
#include <Platform/LinuxSpecifics.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LinuxSpecifics {
namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using Dynamic = ElfW(Dyn);
using Symbol = ElfW(Sym);
using Address = ElfW(Addr);

constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
// More program headers than any linker writes; a count past it is damage, and
// it bounds what is read.
constexpr unsigned kMostProgramHeaders = 4096;
// The page that zero-filled damage is counted in: a copy preallocated at full
// size and cut off leaves whole pages of zeros.
constexpr std::uint64_t kPage = 4096;
// More dynamic entries, version records or hash buckets than any linker
// writes: bounds what is read.
constexpr std::uint64_t kMostDynamicEntries = 1 << 16;
constexpr std::uint64_t kMostVersionRecords = 1 << 16;
// Thread-local storage past these is damage: the loader sets aside that much
// memory, so aligned, for every thread of the host.
constexpr std::uint64_t kMostThreadLocalBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kMostThreadLocalAlignment = std::uint64_t{1} << 16;
// More bytes of one table (strings, symbols, relocations) than any module
// holds: bounds the memory the check takes for a file that says otherwise.
constexpr std::uint64_t kMostTableBytes = std::uint64_t{1} << 29;
// The most zeros read at a file's end (a hole is skipped, never read): past
// them the run of zeros is known to hold a page.
constexpr std::uint64_t kMostZeroTailRead = std::uint64_t{1} << 26;

// The symbol and the type of a relocation's info, in this process's class.
constexpr std::uint64_t RelocationSymbol(std::uint64_t info) {
  return sizeof(void*) == 8 ? info >> 32 : info >> 8;
}
constexpr std::uint64_t RelocationType(std::uint64_t info) {
  return sizeof(void*) == 8 ? info & 0xffffffffu : info & 0xffu;
}

// The page the loader maps segments in, on this machine.
std::uint64_t RuntimePage() {
  static const std::uint64_t page = [] {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : std::uint64_t{4096};
  }();
  return page;
}

// A segment's permissions as "r-x".
std::string Permissions(ElfW(Word) flags) {
  return std::string((flags & PF_R) ? "r" : "-") + ((flags & PF_W) ? "w" : "-") +
         ((flags & PF_X) ? "x" : "-");
}

// Whether the module's library paths or needed names say $ORIGIN, and
// whether one of them leads above its folder ("$ORIGIN/../lib").
enum EOrigin { kNoOrigin, kOrigin, kOriginAbove };

std::string Damaged(const std::string& why) {
  return "the file is damaged: " + why;
}

std::string Bytes(std::uint64_t length, std::uint64_t offset) {
  return std::to_string(length) + " bytes from byte " + std::to_string(offset);
}

std::string Hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Reads exactly `size` bytes at `offset` of `fd`.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// What the loader reads of a module file, reached through its addresses as
// the loader maps them: the file bytes of the loaded segments, and their
// memory (file bytes and the zeros after them).
class CImage {
 public:
  CImage(int fd, std::uint64_t size, std::vector<ProgramHeader> segments)
      : fd_(fd), size_(size), segments_(std::move(segments)) {}

  const std::vector<ProgramHeader>& Segments() const { return segments_; }

  // The file offset of [address, address + length) when a loaded segment's
  // file bytes hold all of it.
  bool FileOffsetOf(Address address, std::uint64_t length, std::uint64_t& offset) const {
    for (const ProgramHeader& segment : segments_) {
      if (segment.p_type != PT_LOAD || address < segment.p_vaddr) continue;
      const std::uint64_t within = address - segment.p_vaddr;
      if (!Inside(within, length, segment.p_filesz)) continue;
      offset = segment.p_offset + within;
      return Inside(offset, length, size_);
    }
    return false;
  }

  // Whether the memory of a loaded segment with all of `flags` (PF_W, PF_X)
  // holds [address, address + length).
  bool Mapped(Address address, std::uint64_t length, ElfW(Word) flags = 0) const {
    for (const ProgramHeader& segment : segments_)
      if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
          Inside(address - segment.p_vaddr, length, segment.p_memsz) && (segment.p_flags & flags) == flags)
        return true;
    return false;
  }

  // Whether the file bytes of an executable loaded segment hold `address`:
  // the memory past them is zeros the loader fills in, never code.
  bool InCode(Address address) const {
    for (const ProgramHeader& segment : segments_)
      if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0 && address >= segment.p_vaddr &&
          address - segment.p_vaddr < segment.p_filesz)
        return Inside(segment.p_offset + (address - segment.p_vaddr), 1, size_);
    return false;
  }

  // Whether the pages the loader maps for the loaded segments hold all of
  // [address, address + length), across adjacent segments.
  bool MappedPages(Address address, std::uint64_t length) const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pages;
    for (const ProgramHeader& segment : segments_) {
      if (segment.p_type != PT_LOAD || segment.p_memsz > ~std::uint64_t{0} - segment.p_vaddr - kPage)
        continue;
      pages.emplace_back(segment.p_vaddr / kPage * kPage,
                         (segment.p_vaddr + segment.p_memsz + kPage - 1) / kPage * kPage);
    }
    std::sort(pages.begin(), pages.end());
    if (length > ~std::uint64_t{0} - address) return false;
    const std::uint64_t end = address + length;
    std::uint64_t reached = address;
    for (const auto& [begin, finish] : pages) {
      if (begin > reached) break;
      reached = std::max(reached, finish);
      if (reached >= end) return true;
    }
    return length == 0 && reached > address;
  }

  // Reads [address, address + length) from the file bytes that hold it.
  bool Read(Address address, void* buffer, std::uint64_t length) const {
    std::uint64_t offset = 0;
    return FileOffsetOf(address, length, offset) && ReadAt(fd_, buffer, length, offset);
  }

  // Whether the page of the file that holds `address` is all zeros: code
  // that the loader or the host runs is never a page of zeros. Each page is
  // read once.
  bool InZeroPage(Address address) {
    std::uint64_t offset = 0;
    if (!FileOffsetOf(address, 1, offset)) return false;
    const std::uint64_t page = offset / kPage * kPage;
    if (auto it = zeroPages_.find(page); it != zeroPages_.end()) return it->second;
    std::vector<unsigned char> bytes(std::min<std::uint64_t>(kPage, size_ - page));
    const bool zero = ReadAt(fd_, bytes.data(), bytes.size(), page) &&
                      std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte == 0; });
    zeroPages_.emplace(page, zero);
    return zero;
  }

  template <typename T>
  bool ReadArray(Address address, std::uint64_t count, std::vector<T>& items) const {
    if (count > size_ / sizeof(T) || count > kMostTableBytes / sizeof(T)) return false;
    items.resize(count);
    return count == 0 || Read(address, items.data(), count * sizeof(T));
  }

 private:
  const int fd_;
  const std::uint64_t size_;
  const std::vector<ProgramHeader> segments_;
  std::map<std::uint64_t, bool> zeroPages_;
};

// The end of the last stretch of data before `end` (0 when there is none):
// the file system keeps a hole of a sparse file as no data, which reads as
// zeros. Found with SEEK_DATA in halving steps, so that no hole is read,
// whatever its size; a file system that knows no holes gives `end`.
std::uint64_t DataEndBefore(int fd, std::uint64_t end) {
  const auto dataFrom = [fd](std::uint64_t at) { return lseek(fd, static_cast<off_t>(at), SEEK_DATA); };
  if (end == 0) return 0;
  if (dataFrom(end - 1) == static_cast<off_t>(end - 1)) return end;
  const off_t first = dataFrom(0);
  if (first < 0) return errno == ENXIO ? 0 : end;
  // Data at `low`, none from `high` on, up to `end`.
  std::uint64_t low = static_cast<std::uint64_t>(first);
  std::uint64_t high = end;
  if (low >= end) return 0;
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    const off_t data = dataFrom(middle);
    if (data >= 0 && static_cast<std::uint64_t>(data) < end)
      low = static_cast<std::uint64_t>(data);
    else
      high = middle;
  }
  return low + 1;
}

// The first byte of the run of zeros that ends the file, when that run holds
// a whole page (`size` when it does not). Holes are passed over unread, and
// at most kMostZeroTailRead bytes of written zeros are read: the run starts
// at the byte returned, or before it when `exact` is false.
std::uint64_t ZeroTailStart(int fd, std::uint64_t size, bool& exact) {
  exact = true;
  std::vector<unsigned char> chunk(64 * 1024);
  std::uint64_t end = size;
  std::uint64_t read = 0;
  while (end > 0 && read < kMostZeroTailRead) {
    end = DataEndBefore(fd, end);
    if (end == 0) break;
    const std::uint64_t length = std::min<std::uint64_t>(end, chunk.size());
    const std::uint64_t at = end - length;
    if (!ReadAt(fd, chunk.data(), length, at)) return size;
    for (std::uint64_t i = length; i-- > 0;)
      if (chunk[i] != 0) {
        const std::uint64_t start = at + i + 1;
        return size - start >= kPage ? start : size;
      }
    end = at;
    read += length;
  }
  // Stopped by the bound, not by a byte that is not zero: the run may start further back.
  exact = end == 0;
  return size - end >= kPage ? end : size;
}

// The dynamic entries the loader follows, by tag (the last of each, as the
// loader keeps it), and the offsets of every DT_NEEDED name.
struct SDynamic {
  std::map<ElfW(Sxword), ElfW(Xword)> values;
  std::vector<ElfW(Xword)> needed;

  bool Has(ElfW(Sxword) tag) const { return values.count(tag) != 0; }
  ElfW(Xword) Get(ElfW(Sxword) tag) const {
    const auto it = values.find(tag);
    return it != values.end() ? it->second : 0;
  }
};

// A table of the dynamic section: `name` for messages.
std::string Table(const char* name, ElfW(Xword) address, std::uint64_t length) {
  return std::string("its ") + name + " (" + std::to_string(length) + " bytes at address " + Hex(address) +
         ")";
}

// The number of symbols the hash table covers, or "" and the count; a
// description of the damage otherwise.
std::string CountSymbols(const CImage& image, const SDynamic& dynamic, std::uint64_t& count) {
  if (dynamic.Has(DT_GNU_HASH)) {
    const Address at = dynamic.Get(DT_GNU_HASH);
    std::uint32_t head[4];
    if (!image.Read(at, head, sizeof head)) return Table("GNU hash table (DT_GNU_HASH)", at, sizeof head);
    const std::uint64_t buckets = head[0], firstSymbol = head[1], bloomWords = head[2];
    const std::uint64_t bloomBytes = bloomWords * sizeof(ElfW(Addr));
    const Address bucketsAt = at + sizeof head + bloomBytes;
    std::vector<std::uint32_t> bucket;
    std::uint64_t bloomAt = 0;
    if (buckets == 0 || bloomWords == 0 || (bloomWords & (bloomWords - 1)) != 0 ||
        !image.FileOffsetOf(at, sizeof head + bloomBytes, bloomAt) ||
        !image.ReadArray(bucketsAt, buckets, bucket))
      return Table("GNU hash table (DT_GNU_HASH)", at, sizeof head + bloomBytes + buckets * 4);
    const Address chainsAt = bucketsAt + buckets * 4;
    count = firstSymbol;
    for (std::uint32_t start : bucket) {
      if (start == 0) continue;
      if (start < firstSymbol) return Table("GNU hash table (DT_GNU_HASH)", at, buckets * 4);
      count = std::max<std::uint64_t>(count, start);
    }
    // The last chain ends at the last symbol: follow it to its end mark.
    if (count > firstSymbol || std::any_of(bucket.begin(), bucket.end(), [](std::uint32_t b) { return b; })) {
      const std::uint64_t start = count;
      // Read a page of the chain at a time, as far as the segment's bytes go.
      std::vector<std::uint32_t> hashes;
      for (std::uint64_t symbol = count; count == start;) {
        const Address wordAt = chainsAt + (symbol - firstSymbol) * 4;
        std::uint64_t words = kPage / 4;
        while (words > 0 && !image.ReadArray(wordAt, words, hashes)) words /= 2;
        if (words == 0) return Table("GNU hash table (DT_GNU_HASH)", at, (symbol - firstSymbol + 1) * 4);
        for (std::uint64_t i = 0; i < words && count == start; ++i)
          if ((hashes[i] & 1) != 0) count = symbol + i + 1;
        symbol += words;
      }
    }
    return "";
  }
  const Address at = dynamic.Get(DT_HASH);
  std::uint32_t head[2];
  if (!image.Read(at, head, sizeof head)) return Table("hash table (DT_HASH)", at, sizeof head);
  std::vector<std::uint32_t> table;
  const std::uint64_t entries = std::uint64_t{head[0]} + head[1];
  if (!image.ReadArray(at + sizeof head, entries, table))
    return Table("hash table (DT_HASH)", at, sizeof head + entries * 4);
  count = head[1];
  for (std::uint32_t index : table)
    if (index >= count) return Table("hash table (DT_HASH)", at, sizeof head + entries * 4);
  return "";
}

// Whether `offset` starts a name that ends inside the string table.
bool NameInside(const std::vector<char>& strings, ElfW(Xword) offset) {
  return offset < strings.size() && std::memchr(strings.data() + offset, 0, strings.size() - offset);
}

// The relocation kinds that the loader treats apart, on the module's machine
// (0: none known here), and the one kind of procedure linkage relocations
// (DT_PLTREL) that its loader takes (0: either).
struct SRelocationKinds {
  std::uint64_t relative = 0;    // adds the load address alone
  std::uint64_t relative64 = 0;  // the same, taken among the counted relative ones too
  std::uint64_t indirect = 0;    // calls a resolver of the module (IRELATIVE)
  std::uint64_t descriptor = 0;  // writes two words (TLSDESC)
  ElfW(Sxword) linkage = 0;
};

SRelocationKinds RelocationKinds(ElfW(Half) machine) {
  switch (machine) {
    case EM_X86_64:
      return {R_X86_64_RELATIVE, R_X86_64_RELATIVE64, R_X86_64_IRELATIVE, R_X86_64_TLSDESC, DT_RELA};
    case EM_386:
      return {R_386_RELATIVE, 0, R_386_IRELATIVE, R_386_TLS_DESC, DT_REL};
    case EM_AARCH64:
      return {R_AARCH64_RELATIVE, 0, R_AARCH64_IRELATIVE, R_AARCH64_TLSDESC, DT_RELA};
    default:
      return {};
  }
}

// What is wrong with `address` as code that the loader or the host calls,
// said after "at address X": "" when the file bytes of an executable
// segment hold it outside a page of zeros. The zero-filled memory past a
// segment's file bytes is never code.
std::string CodeDamage(CImage& image, Address address) {
  if (!image.InCode(address)) return ", outside its code's bytes of the file";
  if (image.InZeroPage(address)) return ", in a page of zeros";
  return "";
}

// The symbols that relocations name, as the loader reads them: inside the
// symbol table's bytes of the file with their names inside the string table
// and, for a symbol that the loader looks up in the other modules, a version
// index (DT_VERSYM) that its table of the module's versions holds (the
// highest index the version records give; none without records). The hash
// table counts the symbols it covers, read before; a GNU hash table leaves
// out the undefined ones after them, which are read here once each.
class CSymbolCheck {
 public:
  CSymbolCheck(const CImage& image, const SDynamic& dynamic, const std::vector<Symbol>& counted,
               const std::vector<ElfW(Half)>& versions, unsigned highestVersion,
               const std::vector<char>& strings)
      : image_(image),
        table_(dynamic.Get(DT_SYMTAB)),
        versionsAt_(dynamic.Has(DT_VERSYM) ? dynamic.Get(DT_VERSYM) : 0),
        versioned_(dynamic.Has(DT_VERSYM)),
        highestVersion_(highestVersion),
        counted_(counted),
        versions_(versions),
        strings_(strings) {}

  // "" when the symbol of `index` is whole, else what is wrong, said after
  // "its relocations (...)".
  std::string Check(std::uint64_t index) {
    if (index < counted_.size()) return Describe(index, counted_[index]);
    if (auto it = checked_.find(index); it != checked_.end()) return it->second;
    Symbol symbol{};
    std::string damage = index < (std::uint64_t{1} << 32) &&
                                 image_.Read(table_ + index * sizeof(Symbol), &symbol, sizeof symbol) &&
                                 NameInside(strings_, symbol.st_name)
                             ? Describe(index, symbol)
                             : "name symbol " + std::to_string(index) + ", outside its symbol table";
    return checked_.emplace(index, std::move(damage)).first->second;
  }

 private:
  std::string Describe(std::uint64_t index, const Symbol& symbol) const {
    // A local symbol is the module's own: the loader looks it up nowhere.
    if (index == 0 || !versioned_ || (symbol.st_info >> 4) == STB_LOCAL) return "";
    ElfW(Half) version = 0;
    if (index < versions_.size())
      version = versions_[index];
    else if (!image_.Read(versionsAt_ + index * sizeof version, &version, sizeof version))
      return "name symbol " + std::to_string(index) + ", outside its symbol versions (DT_VERSYM)";
    if ((version & 0x7fffu) > highestVersion_)
      return "name symbol " + std::to_string(index) + " of version index " +
             std::to_string(version & 0x7fffu) +
             " (DT_VERSYM), past its version records (the highest index is " +
             std::to_string(highestVersion_) + ")";
    return "";
  }

  const CImage& image_;
  const Address table_;
  const Address versionsAt_;
  const bool versioned_;
  const unsigned highestVersion_;
  const std::vector<Symbol>& counted_;
  const std::vector<ElfW(Half)>& versions_;
  const std::vector<char>& strings_;
  std::map<std::uint64_t, std::string> checked_;
};

// What the relocations may do, as the loader applies them to this module.
struct SRelocationCheck {
  CImage& image;
  const SRelocationKinds kinds;
  // The loader makes every loaded segment writable while it relocates a
  // module that says it relocates its text (DT_TEXTREL, DF_TEXTREL).
  const bool textRelocations;
  CSymbolCheck& symbols;
  // The dynamic section's memory: the loader reads the tables, the
  // initialisers and the finaliser from it after relocation too, so a
  // relocation written there chooses what it calls (at the module's unload
  // as well).
  const Address dynamicAt;
  const std::uint64_t dynamicLength;

  // Whether a relocation may write [address, address + length).
  bool Writable(Address address, std::uint64_t length) const {
    return image.Mapped(address, length, textRelocations ? 0 : PF_W);
  }
  // Whether [address, address + length) meets the dynamic section.
  bool IntoDynamic(Address address, std::uint64_t length) const {
    return dynamicLength > 0 && address < dynamicAt + dynamicLength &&
           (address >= dynamicAt || dynamicAt - address < length);
  }
  // What is wrong with a relocation of `length` bytes at `address`, said
  // after "its relocations (...) write at address X": "" when nothing is.
  std::string Target(Address address, std::uint64_t length) const {
    if (!Writable(address, length)) return ", outside its writable segments";
    if (IntoDynamic(address, length)) return ", inside its dynamic section";
    return "";
  }
};

// One relocation table: inside the loaded bytes of the file, each relocation
// naming a whole symbol and writing inside the writable segments, a resolver
// (IRELATIVE) in the code, and the first `countTag` relocations, which the
// loader applies as relative ones without looking at their kind or at the
// table's end, relative ones inside the table.
template <typename Relocation>
std::string CheckRelocations(SRelocationCheck& check, const SDynamic& dynamic, ElfW(Sxword) tableTag,
                             ElfW(Sxword) sizeTag, ElfW(Sxword) countTag, const char* countName,
                             const char* name) {
  if (!dynamic.Has(tableTag)) return "";
  const Address at = dynamic.Get(tableTag);
  const std::uint64_t length = dynamic.Get(sizeTag);
  std::vector<Relocation> relocations;
  if (length % sizeof(Relocation) != 0 ||
      !check.image.ReadArray(at, length / sizeof(Relocation), relocations))
    return Table(name, at, length);
  const std::string its = std::string("its ") + name;
  const std::uint64_t relative = countTag != DT_NULL ? dynamic.Get(countTag) : 0;
  if (relative > relocations.size())
    return its + " count " + std::to_string(relative) + " relative ones (" + countName + "), more than the " +
           std::to_string(relocations.size()) + " it holds";
  for (std::size_t i = 0; i < relocations.size(); ++i) {
    const Relocation& relocation = relocations[i];
    const std::uint64_t type = RelocationType(relocation.r_info);
    if (i < relative && check.kinds.relative != 0 && type != check.kinds.relative &&
        (check.kinds.relative64 == 0 || type != check.kinds.relative64))
      return its + " hold one of kind " + std::to_string(type) + " at entry " + std::to_string(i) +
             ", among the relative ones that " + countName + " counts";
    // Type 0 is "none" on every machine.
    if (type == 0) continue;
    if (std::string damage = check.symbols.Check(RelocationSymbol(relocation.r_info)); !damage.empty())
      return its + " " + damage;
    const std::uint64_t width = (type == check.kinds.descriptor ? 2 : 1) * sizeof(Address);
    if (std::string damage = check.Target(relocation.r_offset, width); !damage.empty())
      return its + " write at address " + Hex(relocation.r_offset) + damage;
    if (type == check.kinds.indirect) {
      // The resolver is the addend, or the word the file holds there.
      Address resolver = 0;
      if constexpr (std::is_same_v<Relocation, ElfW(Rela)>)
        resolver = static_cast<Address>(relocation.r_addend);
      else if (!check.image.Read(relocation.r_offset, &resolver, sizeof resolver))
        resolver = 0;
      if (std::string damage = CodeDamage(check.image, resolver); !damage.empty())
        return its + " call a resolver (IRELATIVE) at address " + Hex(resolver) + damage;
    }
  }
  return "";
}

// The relative relocations of DT_RELR: addresses and bitmaps of the words
// after them, each to be inside a writable segment.
std::string CheckPackedRelocations(const SRelocationCheck& check, const SDynamic& dynamic) {
  if (!dynamic.Has(DT_RELR)) return "";
  const Address at = dynamic.Get(DT_RELR);
  const std::uint64_t length = dynamic.Get(DT_RELRSZ);
  std::vector<ElfW(Relr)> entries;
  if (length % sizeof(ElfW(Relr)) != 0 || !check.image.ReadArray(at, length / sizeof(ElfW(Relr)), entries))
    return Table("packed relocations (DT_RELR)", at, length);
  Address next = 0;
  for (const ElfW(Relr) entry : entries) {
    if ((entry & 1) == 0) {
      if (std::string damage = check.Target(entry, sizeof(Address)); !damage.empty())
        return "its packed relocations (DT_RELR) write at address " + Hex(entry) + damage;
      next = entry + sizeof(Address);
      continue;
    }
    for (unsigned bit = 1; bit < 8 * sizeof(entry); ++bit)
      if ((entry >> bit) & 1) {
        const Address target = next + (bit - 1) * sizeof(Address);
        if (std::string damage = check.Target(target, sizeof(Address)); !damage.empty())
          return "its packed relocations (DT_RELR) write at address " + Hex(target) + damage;
      }
    next += (8 * sizeof(entry) - 1) * sizeof(Address);
  }
  return "";
}

// The version records as the loader follows them: each chain from its first
// record to the one whose link to the next is 0 (it reads no count), every
// record and the names it gives inside the file's loaded bytes and the
// string table. `highest` is the highest version index they give, where the
// loader's table of the module's versions ends.
std::string CheckVersions(const CImage& image, const SDynamic& dynamic, const std::vector<char>& strings,
                          unsigned& highest) {
  highest = 0;
  // Records and their entries together: more than any module holds is damage.
  std::uint64_t steps = 0;
  if (dynamic.Has(DT_VERNEED)) {
    const char* name = "version needs (DT_VERNEED)";
    for (Address at = dynamic.Get(DT_VERNEED);;) {
      ElfW(Verneed) need{};
      if (++steps > kMostVersionRecords || !image.Read(at, &need, sizeof need) ||
          !NameInside(strings, need.vn_file))
        return Table(name, at, sizeof need);
      for (Address auxAt = at + need.vn_aux;;) {
        ElfW(Vernaux) aux{};
        if (++steps > kMostVersionRecords || !image.Read(auxAt, &aux, sizeof aux) ||
            !NameInside(strings, aux.vna_name))
          return Table(name, auxAt, sizeof aux);
        highest = std::max(highest, aux.vna_other & 0x7fffu);
        if (aux.vna_next == 0) break;
        auxAt += aux.vna_next;
      }
      if (need.vn_next == 0) break;
      at += need.vn_next;
    }
  }
  if (dynamic.Has(DT_VERDEF)) {
    const char* name = "version definitions (DT_VERDEF)";
    for (Address at = dynamic.Get(DT_VERDEF);;) {
      ElfW(Verdef) definition{};
      if (++steps > kMostVersionRecords || !image.Read(at, &definition, sizeof definition))
        return Table(name, at, sizeof definition);
      highest = std::max(highest, definition.vd_ndx & 0x7fffu);
      // The loader reads the first name; the others as far as the record counts them.
      Address auxAt = at + definition.vd_aux;
      for (unsigned k = 0; k < std::max<unsigned>(definition.vd_cnt, 1); ++k) {
        ElfW(Verdaux) aux{};
        if (++steps > kMostVersionRecords || !image.Read(auxAt, &aux, sizeof aux) ||
            !NameInside(strings, aux.vda_name))
          return Table(name, auxAt, sizeof aux);
        auxAt += aux.vda_next;
      }
      if (definition.vd_next == 0) break;
      at += definition.vd_next;
    }
  }
  return "";
}

const char* SegmentType(ElfW(Word) type) {
  switch (type) {
    case PT_INTERP:
      return "PT_INTERP";
    case PT_NOTE:
      return "PT_NOTE";
    case PT_PHDR:
      return "PT_PHDR";
    case PT_GNU_EH_FRAME:
      return "PT_GNU_EH_FRAME";
    case PT_GNU_PROPERTY:
      return "PT_GNU_PROPERTY";
    default:
      return nullptr;
  }
}

// What the loader and the host's unwinder read through the other program
// headers: the thread-local storage's image inside the file bytes of the
// loaded segments and its size and alignment within bounds, the range made
// read-only after relocation and the program headers, notes and unwind
// table inside the loaded segments; and a stack that is not executable.
std::string CheckProgramHeaders(const CImage& image) {
  const std::vector<ProgramHeader>& segments = image.Segments();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const ProgramHeader& segment = segments[i];
    const std::string which = "segment " + std::to_string(i);
    std::uint64_t offset = 0;
    if (segment.p_type == PT_TLS) {
      const std::string tls = "its thread-local storage (" + which + ")";
      if (segment.p_filesz > segment.p_memsz) return tls + " holds more bytes in the file than in memory";
      if (segment.p_memsz > kMostThreadLocalBytes)
        return tls + " takes " + std::to_string(segment.p_memsz) + " bytes a thread, past the bound of " +
               std::to_string(kMostThreadLocalBytes);
      if (segment.p_align > kMostThreadLocalAlignment || (segment.p_align & (segment.p_align - 1)) != 0)
        return tls + " has an alignment of " + std::to_string(segment.p_align) +
               ", not a power of two up to " + std::to_string(kMostThreadLocalAlignment);
      if (segment.p_filesz > 0 && !image.FileOffsetOf(segment.p_vaddr, segment.p_filesz, offset))
        return tls + " has its image (" + std::to_string(segment.p_filesz) + " bytes at address " +
               Hex(segment.p_vaddr) + ") outside its loaded segments' bytes of the file";
    } else if (segment.p_type == PT_GNU_RELRO) {
      if (segment.p_memsz > 0 && !image.MappedPages(segment.p_vaddr, segment.p_memsz))
        return "its range made read-only after relocation (PT_GNU_RELRO, " + which + ", " +
               std::to_string(segment.p_memsz) + " bytes at address " + Hex(segment.p_vaddr) +
               ") is outside its loaded segments";
    } else if (const char* type = SegmentType(segment.p_type)) {
      if (segment.p_filesz > 0 && !image.FileOffsetOf(segment.p_vaddr, segment.p_filesz, offset))
        return "its " + which + " (" + type + ", " + std::to_string(segment.p_filesz) + " bytes at address " +
               Hex(segment.p_vaddr) + ") is outside its loaded segments' bytes of the file";
    }
  }
  return "";
}

// A whole module that asks for an executable stack: the loader would make the
// stack of every thread of the host executable, for as long as the process
// lives. Not damage: the request is the module's own (or its build's).
std::string CheckStackRequest(const CImage& image) {
  const std::vector<ProgramHeader>& segments = image.Segments();
  const std::string refused = "; it is refused (the file itself is whole)";
  // Without the header, the loader gives the module the stack its machine
  // starts from, which is executable.
  if (std::none_of(segments.begin(), segments.end(),
                   [](const ProgramHeader& segment) { return segment.p_type == PT_GNU_STACK; }))
    return "the module does not say that its stack is not executable (it has no PT_GNU_STACK), and the "
           "loader would give every thread of the host an executable stack" +
           refused;
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (segments[i].p_type == PT_GNU_STACK && (segments[i].p_flags & PF_X) != 0)
      return "the module asks for an executable stack (PT_GNU_STACK with PF_X, segment " + std::to_string(i) +
             "), which the loader would give every thread of the host" + refused;
  return "";
}

// The functions the loader calls from the arrays of initialisers and
// finalisers, as relocation leaves them: a relative relocation's addend
// (RELA), else the word in the file (REL, DT_RELR or none). A word that a
// relocation fills from a symbol is not known before loading and is passed.
class CFunctionArrays {
 public:
  CFunctionArrays(const CImage& image, const SDynamic& dynamic, std::uint64_t relative)
      : image_(image), dynamic_(dynamic), relative_(relative) {
    for (const auto& [tag, sizeTag] :
         {std::pair{DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ}, std::pair{DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
          std::pair{DT_FINI_ARRAY, DT_FINI_ARRAYSZ}})
      if (dynamic.Has(tag)) ranges_.emplace_back(dynamic.Get(tag), dynamic.Get(sizeTag));
    Collect<ElfW(Rela)>(DT_RELA, DT_RELASZ);
    Collect<ElfW(Rel)>(DT_REL, DT_RELSZ);
  }

  // The damage of one array, or "".
  std::string Check(CImage& image, ElfW(Sxword) tag, ElfW(Sxword) sizeTag, const char* name) const {
    if (!dynamic_.Has(tag)) return "";
    const Address at = dynamic_.Get(tag);
    const std::uint64_t length = dynamic_.Get(sizeTag);
    std::vector<Address> words;
    if (length % sizeof(Address) != 0 || !image.ReadArray(at, length / sizeof(Address), words))
      return Table(name, at, length) + " is not inside a loaded segment's bytes of the file";
    for (std::size_t i = 0; i < words.size(); ++i) {
      Address function = words[i];
      const Address entryAt = at + i * sizeof(Address);
      if (symbolic_.count(entryAt) != 0) continue;
      if (const auto it = addends_.find(entryAt); it != addends_.end()) function = it->second;
      if (std::string damage = CodeDamage(image, function); !damage.empty())
        return std::string("its ") + name + " entry " + std::to_string(i) + " is at address " +
               Hex(function) + damage;
    }
    return "";
  }

 private:
  bool InArrays(Address address) const {
    for (const auto& [at, length] : ranges_)
      if (address >= at && address - at < length) return true;
    return false;
  }

  template <typename Relocation>
  void Collect(ElfW(Sxword) tableTag, ElfW(Sxword) sizeTag) {
    if (ranges_.empty() || !dynamic_.Has(tableTag)) return;
    std::vector<Relocation> relocations;
    if (dynamic_.Get(sizeTag) % sizeof(Relocation) != 0 ||
        !image_.ReadArray(dynamic_.Get(tableTag), dynamic_.Get(sizeTag) / sizeof(Relocation), relocations))
      return;  // said by the check of the relocations
    for (const Relocation& relocation : relocations) {
      if (!InArrays(relocation.r_offset) || RelocationType(relocation.r_info) == 0) continue;
      if (relative_ == 0 || RelocationType(relocation.r_info) != relative_) {
        symbolic_.insert(relocation.r_offset);
      } else if constexpr (std::is_same_v<Relocation, ElfW(Rela)>) {
        addends_[relocation.r_offset] = static_cast<Address>(relocation.r_addend);
      }
    }
  }

  const CImage& image_;
  const SDynamic& dynamic_;
  const std::uint64_t relative_;
  std::vector<std::pair<Address, std::uint64_t>> ranges_;
  std::map<Address, Address> addends_;
  std::set<Address> symbolic_;
};

// The tags whose table the loader reads with the size, entry size, count or
// kind that another tag gives, without looking whether that tag is there.
struct SCompanionTag {
  ElfW(Sxword) tag;
  const char* name;
  ElfW(Sxword) companion;
  const char* companionName;
};
constexpr SCompanionTag kCompanionTags[] = {
    {DT_RELA, "its relocations (DT_RELA)", DT_RELASZ, "their size (DT_RELASZ)"},
    {DT_RELA, "its relocations (DT_RELA)", DT_RELAENT, "their entry size (DT_RELAENT)"},
    {DT_REL, "its relocations (DT_REL)", DT_RELSZ, "their size (DT_RELSZ)"},
    {DT_REL, "its relocations (DT_REL)", DT_RELENT, "their entry size (DT_RELENT)"},
    {DT_RELR, "its packed relocations (DT_RELR)", DT_RELRSZ, "their size (DT_RELRSZ)"},
    {DT_RELR, "its packed relocations (DT_RELR)", DT_RELRENT, "their entry size (DT_RELRENT)"},
    {DT_JMPREL, "its procedure linkage relocations (DT_JMPREL)", DT_PLTRELSZ, "their size (DT_PLTRELSZ)"},
    {DT_JMPREL, "its procedure linkage relocations (DT_JMPREL)", DT_PLTREL, "their kind (DT_PLTREL)"},
    {DT_PLTREL, "the kind of its procedure linkage relocations (DT_PLTREL)", DT_JMPREL,
     "their table (DT_JMPREL)"},
    {DT_PLTREL, "the kind of its procedure linkage relocations (DT_PLTREL)", DT_PLTRELSZ,
     "their size (DT_PLTRELSZ)"},
    {DT_INIT_ARRAY, "its initialisers (DT_INIT_ARRAY)", DT_INIT_ARRAYSZ, "their size (DT_INIT_ARRAYSZ)"},
    {DT_FINI_ARRAY, "its finalisers (DT_FINI_ARRAY)", DT_FINI_ARRAYSZ, "their size (DT_FINI_ARRAYSZ)"},
    {DT_VERDEF, "its version definitions (DT_VERDEF)", DT_VERDEFNUM, "their count (DT_VERDEFNUM)"},
    {DT_VERDEF, "its version definitions (DT_VERDEF)", DT_VERSYM, "its symbols' versions (DT_VERSYM)"},
    {DT_VERNEED, "its version needs (DT_VERNEED)", DT_VERNEEDNUM, "their count (DT_VERNEEDNUM)"},
    {DT_VERNEED, "its version needs (DT_VERNEED)", DT_VERSYM, "its symbols' versions (DT_VERSYM)"},
};

// The tags of the dynamic section that the loader takes together: each
// table with the tags it is read by, the entry sizes it reads them in, and
// a procedure linkage of the one kind the loader takes.
std::string CheckCompanionTags(const SDynamic& dynamic, const SRelocationKinds& kinds) {
  for (const SCompanionTag& tag : kCompanionTags)
    if (dynamic.Has(tag.tag) && !dynamic.Has(tag.companion))
      return std::string("its dynamic section gives ") + tag.name + " but not " + tag.companionName;
  for (const auto& [tag, size, name] :
       {std::tuple{DT_SYMENT, sizeof(Symbol), "symbols (DT_SYMENT)"},
        std::tuple{DT_RELAENT, sizeof(ElfW(Rela)), "relocations (DT_RELAENT)"},
        std::tuple{DT_RELENT, sizeof(ElfW(Rel)), "relocations (DT_RELENT)"},
        std::tuple{DT_RELRENT, sizeof(ElfW(Relr)), "packed relocations (DT_RELRENT)"}})
    if (dynamic.Has(tag) && dynamic.Get(tag) != size)
      return std::string("its ") + name + " are " + std::to_string(dynamic.Get(tag)) + " bytes each, not " +
             std::to_string(size);
  if (dynamic.Has(DT_PLTREL)) {
    const ElfW(Xword) kind = dynamic.Get(DT_PLTREL);
    if (kinds.linkage != 0 && kind != static_cast<ElfW(Xword)>(kinds.linkage))
      return "its procedure linkage relocations are of kind " + std::to_string(kind) + " (DT_PLTREL), not " +
             (kinds.linkage == DT_RELA ? "DT_RELA" : "DT_REL") + ", the one kind the loader takes";
    if (kind != DT_RELA && kind != DT_REL)
      return "its procedure linkage relocations are of kind " + std::to_string(kind) +
             " (DT_PLTREL), neither DT_RELA nor DT_REL";
  }
  return "";
}

// What the loader follows from the dynamic section: the section inside a
// loaded segment's file bytes, its tables inside them too, names inside the
// string table, symbols and relocations within their tables and the
// segments.
std::string CheckDynamic(CImage& image, const Header& header, EOrigin& origin) {
  const ProgramHeader* section = nullptr;
  for (const ProgramHeader& segment : image.Segments()) {
    if (segment.p_type != PT_DYNAMIC) continue;
    if (section != nullptr) return "it has more than one dynamic section";
    section = &segment;
  }
  if (section == nullptr) return header.e_type == ET_DYN ? "it has no dynamic section" : "";
  std::uint64_t offset = 0;
  if (section->p_filesz < sizeof(Dynamic) ||
      !image.FileOffsetOf(section->p_vaddr, section->p_filesz, offset) || offset != section->p_offset)
    return Table("dynamic section", section->p_vaddr, section->p_filesz) +
           " is not inside a loaded segment's bytes of the file";
  std::vector<Dynamic> entries;
  const std::uint64_t count =
      std::min<std::uint64_t>(section->p_filesz / sizeof(Dynamic), kMostDynamicEntries);
  if (!image.ReadArray(section->p_vaddr, count, entries))
    return Table("dynamic section", section->p_vaddr, section->p_filesz) + " cannot be read";
  SDynamic dynamic;
  bool ended = false;
  for (const Dynamic& entry : entries) {
    if (entry.d_tag == DT_NULL) {
      ended = true;
      break;
    }
    if (entry.d_tag == DT_NEEDED) dynamic.needed.push_back(entry.d_un.d_val);
    dynamic.values[entry.d_tag] = entry.d_un.d_val;
  }
  if (!ended) return "its dynamic section has no end";
  for (const auto& [tag, name] : {std::pair{DT_STRTAB, "a string table (DT_STRTAB)"},
                                  std::pair{DT_STRSZ, "a string table size (DT_STRSZ)"},
                                  std::pair{DT_SYMTAB, "a symbol table (DT_SYMTAB)"}})
    if (!dynamic.Has(tag)) return std::string("its dynamic section names no ") + name;
  if (!dynamic.Has(DT_HASH) && !dynamic.Has(DT_GNU_HASH))
    return "its dynamic section names no hash table (DT_HASH, DT_GNU_HASH)";
  const SRelocationKinds kinds = RelocationKinds(header.e_machine);
  if (std::string damage = CheckCompanionTags(dynamic, kinds); !damage.empty()) return damage;

  std::vector<char> strings;
  const Address stringsAt = dynamic.Get(DT_STRTAB);
  if (!image.ReadArray(stringsAt, dynamic.Get(DT_STRSZ), strings))
    return Table("string table (DT_STRTAB)", stringsAt, dynamic.Get(DT_STRSZ)) +
           " is not inside a loaded segment's bytes of the file";
  for (const ElfW(Xword) name : dynamic.needed)
    if (!NameInside(strings, name))
      return "the name of a library it needs (DT_NEEDED at " + std::to_string(name) +
             ") is outside its string table of " + std::to_string(strings.size()) + " bytes";
  for (const auto& [tag, name] :
       {std::pair{DT_SONAME, "its own name (DT_SONAME)"}, std::pair{DT_RPATH, "its library path (DT_RPATH)"},
        std::pair{DT_RUNPATH, "its library path (DT_RUNPATH)"}})
    if (dynamic.Has(tag) && !NameInside(strings, dynamic.Get(tag)))
      return std::string(name) + " is outside its string table of " + std::to_string(strings.size()) +
             " bytes";
  // The loader takes $ORIGIN from the name the module was opened by.
  const auto notePath = [&](const char* text) {
    if (!std::strstr(text, "ORIGIN")) return;
    origin = std::max(origin, std::strstr(text, "..") ? kOriginAbove : kOrigin);
  };
  for (const ElfW(Sxword) tag : {DT_RPATH, DT_RUNPATH})
    if (dynamic.Has(tag)) notePath(strings.data() + dynamic.Get(tag));
  for (const ElfW(Xword) name : dynamic.needed) notePath(strings.data() + name);

  std::uint64_t symbols = 0;
  if (std::string damage = CountSymbols(image, dynamic, symbols); !damage.empty())
    return damage + " is not inside a loaded segment's bytes of the file";
  std::vector<Symbol> table;
  const Address symbolsAt = dynamic.Get(DT_SYMTAB);
  if (!image.ReadArray(symbolsAt, symbols, table))
    return Table("symbol table (DT_SYMTAB)", symbolsAt, symbols * sizeof(Symbol)) +
           " is not inside a loaded segment's bytes of the file";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Symbol& symbol = table[i];
    if (!NameInside(strings, symbol.st_name))
      return "the name of its symbol " + std::to_string(i) + " is outside its string table";
  }
  unsigned highestVersion = 0;
  if (std::string damage = CheckVersions(image, dynamic, strings, highestVersion); !damage.empty())
    return damage + " is not inside a loaded segment's bytes of the file";
  std::vector<ElfW(Half)> versions;
  if (dynamic.Has(DT_VERSYM)) {
    if (!image.ReadArray(dynamic.Get(DT_VERSYM), symbols, versions))
      return Table("symbol versions (DT_VERSYM)", dynamic.Get(DT_VERSYM), symbols * 2) +
             " is not inside a loaded segment's bytes of the file";
    // The loader keeps a table of the module's versions when its records
    // give an index past 0, and matches each symbol that another module
    // looks up by the entry of its version index there.
    for (std::size_t i = 0; i < versions.size() && highestVersion > 0; ++i)
      if ((versions[i] & 0x7fffu) > highestVersion)
        return "its symbol " + std::to_string(i) + " has version index " +
               std::to_string(versions[i] & 0x7fffu) +
               " (DT_VERSYM), past its version records (the highest index is " +
               std::to_string(highestVersion) + ")";
  }

  CSymbolCheck named(image, dynamic, table, versions, highestVersion, strings);
  SRelocationCheck relocations{image,
                               kinds,
                               dynamic.Has(DT_TEXTREL) || (dynamic.Get(DT_FLAGS) & DF_TEXTREL) != 0,
                               named,
                               section->p_vaddr,
                               section->p_memsz};
  const bool linkageOfRela =
      dynamic.Has(DT_PLTREL) ? dynamic.Get(DT_PLTREL) == DT_RELA : kinds.linkage != DT_REL;
  for (std::string damage :
       {CheckRelocations<ElfW(Rela)>(relocations, dynamic, DT_RELA, DT_RELASZ, DT_RELACOUNT, "DT_RELACOUNT",
                                     "relocations (DT_RELA)"),
        CheckRelocations<ElfW(Rel)>(relocations, dynamic, DT_REL, DT_RELSZ, DT_RELCOUNT, "DT_RELCOUNT",
                                    "relocations (DT_REL)"),
        linkageOfRela ? CheckRelocations<ElfW(Rela)>(relocations, dynamic, DT_JMPREL, DT_PLTRELSZ, DT_NULL,
                                                     "", "procedure linkage relocations (DT_JMPREL)")
                      : CheckRelocations<ElfW(Rel)>(relocations, dynamic, DT_JMPREL, DT_PLTRELSZ, DT_NULL, "",
                                                    "procedure linkage relocations (DT_JMPREL)"),
        CheckPackedRelocations(relocations, dynamic)})
    if (!damage.empty()) return damage;
  // Binding the procedure linkage lazily, the loader writes its own entry
  // into the global offset table's second and third words.
  const bool bindsNow = dynamic.Has(DT_BIND_NOW) || (dynamic.Get(DT_FLAGS) & DF_BIND_NOW) != 0 ||
                        (dynamic.Get(DT_FLAGS_1) & DF_1_NOW) != 0;
  if (dynamic.Has(DT_JMPREL) && !bindsNow) {
    if (!dynamic.Has(DT_PLTGOT))
      return "its dynamic section gives its procedure linkage relocations (DT_JMPREL) but not their global "
             "offset table (DT_PLTGOT)";
    if (!relocations.Writable(dynamic.Get(DT_PLTGOT), 3 * sizeof(Address)))
      return "its global offset table (DT_PLTGOT, at address " + Hex(dynamic.Get(DT_PLTGOT)) +
             ") is outside its writable segments";
  }

  // What the loader runs: the initialisers and finalisers, each entry of
  // their arrays, then the functions the module exports (an indirect
  // function's resolver runs during relocation).
  for (const auto& [tag, name] :
       {std::pair{DT_INIT, "initialiser (DT_INIT)"}, std::pair{DT_FINI, "finaliser (DT_FINI)"}})
    if (dynamic.Has(tag))
      if (std::string damage = CodeDamage(image, dynamic.Get(tag)); !damage.empty())
        return std::string("its ") + name + " is at address " + Hex(dynamic.Get(tag)) + damage;
  const CFunctionArrays arrays(image, dynamic, kinds.relative);
  for (const auto& [tag, sizeTag, name] :
       {std::tuple{DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, "early initialisers (DT_PREINIT_ARRAY)"},
        std::tuple{DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "initialisers (DT_INIT_ARRAY)"},
        std::tuple{DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "finalisers (DT_FINI_ARRAY)"}})
    if (std::string damage = arrays.Check(image, tag, sizeTag, name); !damage.empty()) return damage;
  for (const Symbol& symbol : table) {
    const unsigned type = symbol.st_info & 0xf;
    if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
        symbol.st_shndx == SHN_ABS)
      continue;
    if (std::string damage = CodeDamage(image, symbol.st_value); !damage.empty())
      return "its function " + std::string(strings.data() + symbol.st_name) + " is at address " +
             Hex(symbol.st_value) + damage;
  }
  return "";
}

// What a path names when it is no regular file.
const char* FileKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

std::string DescribeDamage(int fd, EOrigin& origin) {
  origin = kNoOrigin;
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) return {};
  // The loader would wait on a FIFO or a device for as long as it gives
  // bytes.
  if (!S_ISREG(status.st_mode))
    return std::string("it is ") + FileKind(status.st_mode) + ", not a regular file";
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size == 0) return Damaged("it is empty");

  Header header{};
  const std::uint64_t identified = size < EI_NIDENT ? size : EI_NIDENT;
  if (!ReadAt(fd, &header, identified, 0)) return {};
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
  if (!ReadAt(fd, &header, sizeof(Header), 0)) return {};
  if (header.e_phnum == 0) return Damaged("it has no program headers");
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum >= kMostProgramHeaders)
    return Damaged("its program header table (" + std::to_string(header.e_phnum) + " entries of " +
                   std::to_string(header.e_phentsize) + " bytes) is not one this loader reads");
  const std::uint64_t tableBytes = std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  if (!Inside(header.e_phoff, tableBytes, size))
    return Damaged("it ends at byte " + std::to_string(size) + ", before the end of its program headers (" +
                   Bytes(tableBytes, header.e_phoff) + ")");

  std::vector<ProgramHeader> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), tableBytes, header.e_phoff)) return {};
  const ProgramHeader* previous = nullptr;
  std::size_t previousIndex = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const ProgramHeader& segment = segments[i];
    // Also a segment of no file bytes: the loader maps the page at its
    // offset and clears the rest of it after the file bytes.
    if (!Inside(segment.p_offset, segment.p_filesz, size))
      return Damaged("it ends at byte " + std::to_string(size) + ", before the end of its segment " +
                     std::to_string(i) + " (" + Bytes(segment.p_filesz, segment.p_offset) + ")");
    if (segment.p_type != PT_LOAD) continue;
    if (segment.p_filesz > segment.p_memsz)
      return Damaged("its segment " + std::to_string(i) + " holds more bytes in the file than in memory");
    // The loader reserves the span from the first loaded segment's start to
    // the last one's end and maps each segment at its place inside it: a
    // segment before the one listed ahead of it, or over it, would be
    // mapped over memory that is not the module's.
    if (previous != nullptr &&
        (segment.p_vaddr < previous->p_vaddr || segment.p_vaddr - previous->p_vaddr < previous->p_memsz))
      return Damaged("its loaded segments are not in address order: segment " + std::to_string(i) +
                     " starts at address " + Hex(segment.p_vaddr) + ", before the end of segment " +
                     std::to_string(previousIndex) + " (" + std::to_string(previous->p_memsz) +
                     " bytes at address " + Hex(previous->p_vaddr) + ")");
    // The loader maps each segment's pages with its permissions: a page
    // that two segments of different permissions share is mapped twice, and
    // the second mapping takes the first one's permissions from its bytes
    // (the code's last page made not executable, data made read-only).
    const std::uint64_t page = RuntimePage();
    if (previous != nullptr && previous->p_memsz > 0 && segment.p_memsz > 0 &&
        previous->p_flags != segment.p_flags &&
        (previous->p_vaddr + previous->p_memsz - 1) / page == segment.p_vaddr / page)
      return Damaged("its loaded segments " + std::to_string(previousIndex) + " and " + std::to_string(i) +
                     " share the page at address " + Hex(segment.p_vaddr / page * page) +
                     " with different permissions (" + Permissions(previous->p_flags) + " and " +
                     Permissions(segment.p_flags) + ")");
    previous = &segment;
    previousIndex = i;
  }

  // A copy cut off inside a file made at its full size first: zeros from
  // there on, which the loader would take for code and tables, or where
  // the rest of the file should be.
  bool exact = true;
  const std::uint64_t zeros = ZeroTailStart(fd, size, exact);
  if (zeros < size)
    return Damaged("it holds only zeros from byte " + std::to_string(zeros) +
                   (exact ? std::string(" to its end (") + std::to_string(size - zeros) + " bytes"
                          : std::string(" or an earlier one to its end (at least ") +
                                std::to_string(size - zeros) + " bytes: the check reads no further back") +
                   "; a copy that did not finish?)");
  CImage image(fd, size, std::move(segments));
  if (std::string damage = CheckProgramHeaders(image); !damage.empty()) return Damaged(damage);
  if (std::string damage = CheckDynamic(image, header, origin); !damage.empty()) return Damaged(damage);
  return CheckStackRequest(image);
}

// The most entries of a module's folder that a folder of links stands in
// for; past it the module is loaded through its folder's descriptor.
constexpr std::size_t kMostFolderEntries = 4096;

std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A descriptor's path as every process may open it (the trial's child too).
std::string ProcessDescriptorPath(int fd) {
  return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
}

// Whether two states are of one file, unchanged (its change time moves with
// any write, whatever its modification time is set to).
bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_size == other.st_size &&
         one.st_mtim.tv_sec == other.st_mtim.tv_sec && one.st_mtim.tv_nsec == other.st_mtim.tv_nsec &&
         one.st_ctim.tv_sec == other.st_ctim.tv_sec && one.st_ctim.tv_nsec == other.st_ctim.tv_nsec;
}

// A module file open for its check, its trial and its load, and for a
// module whose library paths say $ORIGIN (which the loader takes from the
// name it opens the module by), its folder: open too, and a folder of links
// of our own in which the module's name leads to the checked file's
// descriptor and every other name to the entry of the module's folder of
// that name. Loaded from there, the module is the file checked and $ORIGIN
// is its folder, whatever is renamed meanwhile. A module whose paths lead
// above its folder ("$ORIGIN/.."), or whose folder holds too many entries,
// is loaded through its folder's descriptor and its name in it, checked
// again just before.
struct SOpenModule {
  int fd = -1;
  int folder = -1;
  // The folder of links ("" for none).
  std::string links;
  unsigned loads = 1;
};

void RemoveLinks(const std::string& links) {
  if (links.empty()) return;
  if (DIR* folder = opendir(links.c_str())) {
    while (const dirent* entry = readdir(folder))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        unlinkat(dirfd(folder), entry->d_name, 0);
    closedir(folder);
  }
  rmdir(links.c_str());
}

void CloseDescriptors(const SOpenModule& module) {
  close(module.fd);
  if (module.folder >= 0) close(module.folder);
  RemoveLinks(module.links);
}

// The folder of links for `module` named `base` in its folder; "" when it
// cannot be made.
std::string MakeLinks(const SOpenModule& module, const std::string& base) {
  const int listed = openat(module.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listed >= 0 ? fdopendir(listed) : nullptr;
  if (folder == nullptr) {
    if (listed >= 0) close(listed);
    return {};
  }
  std::vector<std::string> names;
  bool tooMany = false;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
        entry->d_name == base)
      continue;
    if (names.size() == kMostFolderEntries) {
      tooMany = true;
      break;
    }
    names.emplace_back(entry->d_name);
  }
  closedir(folder);
  if (tooMany) return {};
  const char* temporary = std::getenv("TMPDIR");
  std::string made = std::string(temporary && *temporary ? temporary : "/tmp") + "/omber-module-XXXXXX";
  if (mkdtemp(made.data()) == nullptr) return {};
  bool linked = symlink(ProcessDescriptorPath(module.fd).c_str(), (made + "/" + base).c_str()) == 0;
  const std::string through = ProcessDescriptorPath(module.folder) + "/";
  for (std::size_t i = 0; linked && i < names.size(); ++i)
    linked = symlink((through + names[i]).c_str(), (made + "/" + names[i]).c_str()) == 0;
  if (!linked) {
    RemoveLinks(made);
    return {};
  }
  return made;
}

std::mutex& OpenModulesLock() {
  static std::mutex lock;
  return lock;
}
// The open modules by handle, with the number of loads of each: the loader
// names a module by the descriptor's path (or the links'), which must keep
// naming the file while the module is loaded.
std::map<void*, SOpenModule>& OpenModules() {
  static auto* modules = new std::map<void*, SOpenModule>();
  return *modules;
}

// The calling thread's last refusal by OpenModuleFile.
thread_local std::string lastRefusal;

}  // namespace

std::string DescribeModuleFileDamage(const char* path) {
  if (!path) return {};
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  EOrigin origin = kNoOrigin;
  std::string damage = DescribeDamage(fd, origin);
  close(fd);
  return damage;
}

void* OpenModuleFile(const char* path, int mode, std::string& damage) {
  damage.clear();
  lastRefusal.clear();
  if (!path || !*path) return nullptr;
  // A descriptor's name (/proc/self/fd/N, /dev/fd/N) opens the file it
  // stands for: from here on the module is that file, by a descriptor of
  // its own.
  SOpenModule opened;
  opened.fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (opened.fd < 0) return dlopen(path, mode);  // the loader says why it cannot be opened
  EOrigin origin = kNoOrigin;
  damage = DescribeDamage(opened.fd, origin);
  const std::string name(path);
  const std::size_t slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  struct stat checked {};
  const auto stillTheFile = [&] {
    struct stat named {};
    return fstat(opened.fd, &checked) == 0 && fstatat(opened.folder, base.c_str(), &named, 0) == 0 &&
           SameFile(checked, named);
  };
  // The name the loader opens the checked file by, and the folder that
  // stands for the module's folder in the loader's names.
  std::string loadName = DescriptorPath(opened.fd);
  std::string loadFolder;
  if (damage.empty() && origin != kNoOrigin) {
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    opened.folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened.folder < 0 || !stillTheFile()) damage = Damaged("it changed while it was being checked");
    if (damage.empty() && origin == kOrigin) opened.links = MakeLinks(opened, base);
    loadFolder = opened.links.empty() ? ProcessDescriptorPath(opened.folder) : opened.links;
    loadName = loadFolder + "/" + base;
  }
  // What the check cannot see (what the loader does with the file, and
  // with the libraries it needs) is seen by a trial load in the helper's
  // child, looked for beside the code that asks.
  if (damage.empty())
    damage = TryModuleLoad(opened.fd, path, opened.folder >= 0 ? loadName : std::string(), loadFolder, mode,
                           __builtin_extract_return_addr(__builtin_return_address(0)));
  if (damage.empty() && opened.folder >= 0 && opened.links.empty() && !stillTheFile())
    damage = Damaged("it changed while it was being checked");
  if (!damage.empty()) {
    CloseDescriptors(opened);
    lastRefusal = damage;
    return nullptr;
  }
  // The loader opens the checked file itself through its descriptor (or
  // the links to it), so that nothing put at the path since is what it
  // maps.
  void* handle = dlopen(loadName.c_str(), mode);
  // The loader reads the links only while it loads.
  RemoveLinks(opened.links);
  opened.links.clear();
  if (!handle) {
    CloseDescriptors(opened);
    return nullptr;
  }
  std::lock_guard guard(OpenModulesLock());
  auto [it, added] = OpenModules().emplace(handle, opened);
  if (!added) {
    // Loaded before (the loader knew the file): its first descriptors name it.
    CloseDescriptors(opened);
    ++it->second.loads;
  }
  return handle;
}

std::string TakeLastModuleFileRefusal() {
  return std::exchange(lastRefusal, std::string());
}

int CloseModuleFile(void* handle) {
  if (!handle) return -1;
  const int result = dlclose(handle);
  std::lock_guard guard(OpenModulesLock());
  auto it = OpenModules().find(handle);
  if (it == OpenModules().end() || --it->second.loads > 0) return result;
  const SOpenModule module = it->second;
  OpenModules().erase(it);
  // Still loaded for another user (a library that needs it): its name must
  // keep naming it, so its descriptors stay open.
  if (void* still = dlopen(DescriptorPath(module.fd).c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(still);
    SOpenModule kept = module;
    kept.loads = 0;
    OpenModules().emplace(still, kept);
    return result;
  }
  CloseDescriptors(module);
  return result;
}

}  // namespace LinuxSpecifics
