// The check of a module file before it is loaded: whole files pass, and every
// kind of damage that would end the process inside the loader is named.

#include <Platform/LinuxSpecifics.h>
#include <Platform/tests/support/DamagedModuleFile.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <utility>

namespace {

using pf::testing::CopyModuleFileCut;
using pf::testing::SModuleHeaders;

const std::string kWhole = PF_TEST_BUNDLE_EXECUTABLE;

// A copy whose headers are changed by `change`.
void CopyWithHeaders(const std::string& to, const std::function<void(SModuleHeaders&)>& change) {
  std::filesystem::copy_file(kWhole, to);
  SModuleHeaders headers = SModuleHeaders::Read(to);
  const auto programHeadersAt = headers.header.e_phoff;
  change(headers);
  headers.Write(to, programHeadersAt);
}

struct SDamage {
  const char* name;
  std::function<void(const std::string& to)> make;
  const char* says;  // a part of the description
};

void PrintTo(const SDamage& damage, std::ostream* out) {
  *out << damage.name;
}

const SDamage kDamages[] = {
    {"Empty", [](const std::string& to) { CopyModuleFileCut(kWhole, to, 0); }, "it is empty"},
    {"CutInsideTheMagic", [](const std::string& to) { CopyModuleFileCut(kWhole, to, 3); },
     "it is not an ELF file"},
    {"Text", [](const std::string& to) { std::ofstream(to) << "#!/bin/sh\necho not a module\n"; },
     "it is not an ELF file"},
    {"CutInsideTheELFHeader", [](const std::string& to) { CopyModuleFileCut(kWhole, to, 40); },
     "it ends at byte 40, inside its ELF header"},
    {"CutInsideTheProgramHeaders", [](const std::string& to) { CopyModuleFileCut(kWhole, to, 100); },
     "it ends at byte 100, before the end of its program headers"},
    {"CutInsideTheLastSegment",
     [](const std::string& to) {
       const SModuleHeaders headers = SModuleHeaders::Read(kWhole);
       CopyModuleFileCut(kWhole, to, headers.segments[headers.LastLoadSegment()].p_offset + 1);
     },
     "before the end of its segment"},
    {"SegmentPastTheEnd",
     [](const std::string& to) { pf::testing::CopyModuleFileWithSegmentPastTheEnd(kWhole, to); },
     "before the end of its segment"},
    {"SegmentLengthOverflows",
     [](const std::string& to) {
       CopyWithHeaders(to, [](SModuleHeaders& h) { h.segments[h.LastLoadSegment()].p_filesz = ~0ull - 8; });
     },
     "before the end of its segment"},
    {"MoreFileBytesThanMemory",
     [](const std::string& to) {
       CopyWithHeaders(to, [](SModuleHeaders& h) {
         auto& segment = h.segments[h.LastLoadSegment()];
         segment.p_memsz = segment.p_filesz - 1;
       });
     },
     "holds more bytes in the file than in memory"},
    {"OtherClass",
     [](const std::string& to) {
       CopyWithHeaders(to, [](SModuleHeaders& h) { h.header.e_ident[EI_CLASS] = ELFCLASS32; });
     },
     "it is not a 64-bit little-endian ELF file"},
    {"OtherByteOrder",
     [](const std::string& to) {
       CopyWithHeaders(to, [](SModuleHeaders& h) { h.header.e_ident[EI_DATA] = ELFDATA2MSB; });
     },
     "it is not a 64-bit little-endian ELF file"},
    {"NoProgramHeaders",
     [](const std::string& to) { CopyWithHeaders(to, [](SModuleHeaders& h) { h.header.e_phnum = 0; }); },
     "it has no program headers"},
    {"ProgramHeadersOfAnotherSize",
     [](const std::string& to) { CopyWithHeaders(to, [](SModuleHeaders& h) { h.header.e_phentsize = 32; }); },
     "program header table"},
    {"ProgramHeadersPastTheEnd",
     [](const std::string& to) {
       CopyWithHeaders(to, [](SModuleHeaders& h) { h.header.e_phoff = ~0ull - 100; });
     },
     "before the end of its program headers"},
};

class DamagedModuleFile : public ::testing::TestWithParam<SDamage> {};

TEST_P(DamagedModuleFile, IsDescribedAsDamaged) {
  pf::testing::CTempFolder temp;
  const std::string copy = temp / "module.so";
  GetParam().make(copy);
  const std::string description = LinuxSpecifics::DescribeModuleFileDamage(copy.c_str());
  EXPECT_EQ(description.rfind("the file is damaged: ", 0), 0u) << description;
  EXPECT_NE(description.find(GetParam().says), std::string::npos) << description;
}

INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedModuleFile, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<SDamage>& info) { return info.param.name; });

// The process's own platform library, a module with every table the damages
// below change.
std::string PlatformLibrary() {
  void* handle = dlopen("libpfsystem.so", RTLD_NOW | RTLD_NOLOAD);
  char origin[4096] = {};
  if (handle == nullptr || dlinfo(handle, RTLD_DI_ORIGIN, origin) != 0) return "";
  dlclose(handle);
  return std::string(origin) + "/libpfsystem.so";
}

// Whole-size copies whose damage the loader would follow into memory that is
// not there.
class DamagedWholeModuleFile : public ::testing::TestWithParam<pf::testing::SModuleDamage> {};

TEST_P(DamagedWholeModuleFile, IsDescribedAsDamagedAndNeverLoaded) {
  pf::testing::CTempFolder temp;
  const std::string copy = temp / "module.so";
  GetParam().make(PlatformLibrary(), copy);
  const std::string description = LinuxSpecifics::DescribeModuleFileDamage(copy.c_str());
  EXPECT_EQ(description.rfind(GetParam().starts, 0), 0u) << description;
  EXPECT_NE(description.find(GetParam().says), std::string::npos) << description;
  std::string damage;
  EXPECT_EQ(LinuxSpecifics::OpenModuleFile(copy.c_str(), RTLD_NOW | RTLD_LOCAL, damage), nullptr);
  EXPECT_EQ(damage, description);
}

INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedWholeModuleFile,
                         ::testing::ValuesIn(pf::testing::WholeSizeModuleDamages()),
                         [](const ::testing::TestParamInfo<pf::testing::SModuleDamage>& info) {
                           return info.param.name;
                         });

// The module is loaded through the descriptor its check read: the loader
// names it by the descriptor, which leads to the file's own path while it
// is loaded; a second load gives the same module, and the descriptor goes
// with the last unload.
TEST(ModuleFile, AModuleIsLoadedFromTheFileItsCheckRead) {
  pf::testing::CTempFolder temp;
  const std::string copy = temp / "module.so";
  std::filesystem::copy_file(kWhole, copy);
  std::string damage;
  void* handle = LinuxSpecifics::OpenModuleFile(copy.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_EQ(damage, "");
  void* again = LinuxSpecifics::OpenModuleFile(copy.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
  EXPECT_EQ(again, handle);
  link_map* map = nullptr;
  ASSERT_EQ(dlinfo(handle, RTLD_DI_LINKMAP, &map), 0);
  const std::string name = map->l_name;
  EXPECT_EQ(name.rfind("/proc/self/fd/", 0), 0u) << name;
  EXPECT_EQ(std::filesystem::canonical(name), std::filesystem::canonical(copy));
  // The path now names another file: the loaded module is still the first.
  std::filesystem::remove(copy);
  std::ofstream(copy) << "replaced";
  EXPECT_EQ(std::filesystem::read_symlink(name).filename(), "module.so (deleted)");
  EXPECT_EQ(LinuxSpecifics::CloseModuleFile(again), 0);
  EXPECT_TRUE(std::filesystem::exists(name)) << "the descriptor went with a load still in use";
  EXPECT_EQ(LinuxSpecifics::CloseModuleFile(handle), 0);
  EXPECT_FALSE(std::filesystem::exists(name)) << "the descriptor stayed after the last unload";
  // Missing: the loader says why.
  EXPECT_EQ(LinuxSpecifics::OpenModuleFile((temp / "missing.so").c_str(), RTLD_NOW, damage), nullptr);
  EXPECT_EQ(damage, "");
  EXPECT_NE(dlerror(), nullptr);
}

TEST(ModuleFile, AWholeModuleAndFilesTheLoaderReportsItselfAreNotDamaged) {
  pf::testing::CTempFolder temp;
  EXPECT_EQ(LinuxSpecifics::DescribeModuleFileDamage(kWhole.c_str()), "");
  // The process's own libraries, the largest of the tree among them.
  for (const char* library : {"libpfsystem.so", "libc.so.6"}) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << library;
    char path[4096] = {};
    ASSERT_EQ(dlinfo(handle, RTLD_DI_ORIGIN, path), 0);
    dlclose(handle);
    const std::string file = std::string(path) + "/" + library;
    EXPECT_EQ(LinuxSpecifics::DescribeModuleFileDamage(file.c_str()), "") << file;
  }
  // Missing, unreadable, no path: the loader's own error says why.
  const std::string unreadable = temp / "unreadable.so";
  std::filesystem::copy_file(kWhole, unreadable);
  chmod(unreadable.c_str(), 0);
  for (const std::string& path : {temp / "missing.so", unreadable})
    EXPECT_EQ(LinuxSpecifics::DescribeModuleFileDamage(path.c_str()), "") << path;
  EXPECT_EQ(LinuxSpecifics::DescribeModuleFileDamage(nullptr), "");
}

// A path that names no regular file is refused as it is opened, without
// waiting: a FIFO gives no bytes until something writes to it, and the
// loader would wait in its read as long as that takes.
TEST(ModuleFile, APathOfNoRegularFileIsRefusedWithoutWaiting) {
  pf::testing::CTempFolder temp;
  const std::string fifo = temp / "module.so";
  pf::testing::MakeFifoInPlaceOfAModule(fifo);
  auto checked = std::async(std::launch::async, [&fifo] {
    std::string damage;
    void* handle = LinuxSpecifics::OpenModuleFile(fifo.c_str(), RTLD_NOW | RTLD_LOCAL, damage);
    return std::pair{LinuxSpecifics::DescribeModuleFileDamage(fifo.c_str()), std::pair{handle, damage}};
  });
  if (checked.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Let the blocked open go on, so that the test ends.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ADD_FAILURE() << "the check waits on a FIFO";
    checked.wait();
    close(writer);
    return;
  }
  const auto [description, opened] = checked.get();
  EXPECT_EQ(description, "it is a FIFO, not a regular file");
  EXPECT_EQ(opened.first, nullptr);
  EXPECT_EQ(opened.second, description);
  EXPECT_EQ(LinuxSpecifics::DescribeModuleFileDamage(temp.Path().c_str()),
            "it is a folder, not a regular file");
  EXPECT_EQ(LinuxSpecifics::DescribeModuleFileDamage("/dev/zero"),
            "it is a character device, not a regular file");
}

// A sparse file of a terabyte whose first bytes are a whole module: the
// check finds where its zeros start without reading the hole, and refuses
// it as a copy that did not finish.
TEST(ModuleFile, ASparseFileIsRefusedWithoutReadingItsHole) {
  pf::testing::CTempFolder temp;
  const std::string sparse = temp / "module.so";
  const std::uint64_t whole = pf::testing::FileSize(kWhole);
  const std::uint64_t terabyte = std::uint64_t{1} << 40;
  pf::testing::CopyModuleFileSparse(kWhole, sparse, terabyte);
  const std::string description = LinuxSpecifics::DescribeModuleFileDamage(sparse.c_str());
  // The module's own last bytes may be zeros too.
  const std::string says = "it holds only zeros from byte ";
  ASSERT_EQ(description.rfind("the file is damaged: " + says, 0), 0u) << description;
  const std::uint64_t from =
      std::stoull(description.substr(std::string("the file is damaged: ").size() + says.size()));
  EXPECT_LE(from, whole);
  EXPECT_GT(from, whole - 4096);
  EXPECT_NE(description.find(" to its end (" + std::to_string(terabyte - from) + " bytes"), std::string::npos)
      << description;
}

// Written zeros past what the check reads (64 MiB) after a whole module: the
// refusal says where the run it read starts and that it may start earlier,
// never a start it did not find.
TEST(ModuleFile, AZeroRunLongerThanTheCheckReadsIsSaidAsStartingThereOrEarlier) {
  pf::testing::CTempFolder temp;
  const std::string copy = temp / "module.so";
  std::filesystem::copy_file(kWhole, copy);
  const std::uint64_t whole = pf::testing::FileSize(kWhole);
  {
    std::ofstream out(copy, std::ios::binary | std::ios::app);
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 65; ++i) out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  const std::uint64_t size = pf::testing::FileSize(copy);
  const std::string description = LinuxSpecifics::DescribeModuleFileDamage(copy.c_str());
  const std::string says = "the file is damaged: it holds only zeros from byte ";
  ASSERT_EQ(description.rfind(says, 0), 0u) << description;
  const std::uint64_t from = std::stoull(description.substr(says.size()));
  EXPECT_GT(from, whole);
  EXPECT_NE(
      description.find(" or an earlier one to its end (at least " + std::to_string(size - from) + " bytes"),
      std::string::npos)
      << description;
}

// A whole module that asks for an executable stack is refused, and not called damaged.
TEST(ModuleFile, AnExecutableStackRequestIsRefusedWithoutCallingTheFileDamaged) {
  pf::testing::CTempFolder temp;
  const std::string copy = temp / "module.so";
  pf::testing::CopyModuleFileWithSegmentChanged(kWhole, copy, PT_GNU_STACK,
                                                [](ElfW(Phdr) & segment) { segment.p_flags |= PF_X; });
  const std::string description = LinuxSpecifics::DescribeModuleFileDamage(copy.c_str());
  EXPECT_EQ(description.find("damaged"), std::string::npos) << description;
  EXPECT_EQ(description.rfind("the module asks for an executable stack (PT_GNU_STACK with PF_X, segment ", 0),
            0u)
      << description;
  EXPECT_NE(description.find("; it is refused (the file itself is whole)"), std::string::npos) << description;
}

}  // namespace
