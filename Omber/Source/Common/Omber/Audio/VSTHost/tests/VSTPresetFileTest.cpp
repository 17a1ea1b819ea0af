// fxp and fxb files: the bytes written for a real plug-in (ZamEQ2), files
// that are refused, byte-reversed magics, the order of a bank's programs, and
// a write that fails.

#include "TestVst2.h"

#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace Omber::Audio::VSTHost {
namespace {

using Bytes = std::vector<unsigned char>;
using System::Testing::CTempFolder;
using Testing::CTestVst2;

// The first test needs this plug-in installed: it asserts that the adapter was built, so a missing
// file fails the test instead of skipping it.
constexpr const char* kZamEQ2 = "/usr/lib/vst/ZamEQ2-vst.so";

// A file that cannot be opened gives an empty vector, so a save that wrote nothing shows up as a
// mismatch in the comparison.
Bytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Opening truncates, so a short case leaves no tail of a longer one under the same name. The
// temporary stream closes at the end of the statement, before a loader opens the file.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes the highest byte first, whatever the host's byte order: 0x5A455132 becomes 5A 45 51 32.
void Put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// An "FxCk" program with the given values and name field.
Bytes Program(const std::vector<float>& values, const char* name = "Prog", const char* ccnk = "CcnK",
              const char* fxck = "FxCk") {
  // Seven 4-byte fields, a 28-byte name, then 4 bytes per value: values start at offset 56, and a
  // program of 4 values takes 72 bytes.
  Bytes out;
  PutTag(out, ccnk);
  Put32(out, 0);
  PutTag(out, fxck);
  Put32(out, 1);
  Put32(out, 0x50665432);
  Put32(out, 1);
  Put32(out, static_cast<std::uint32_t>(values.size()));
  // The field is zero-filled, so a short name is padded. A name of 28 bytes or more fills it and
  // leaves no terminator.
  Bytes field(28, 0);
  std::memcpy(field.data(), name, std::min<size_t>(std::strlen(name), 28));
  out.insert(out.end(), field.begin(), field.end());
  for (float value : values) {
    std::uint32_t bits;
    // Copies the float's bit pattern, not its numeric value: 0.25f goes out as 3E 80 00 00.
    std::memcpy(&bits, &value, 4);
    Put32(out, bits);
  }
  return out;
}

// Programs follow the 156-byte header without gaps, so with 72-byte programs number i starts at
// 156 + 72 * i. The count in the header is the number passed in.
Bytes Bank(const std::vector<Bytes>& programs, std::uint32_t version = 1) {
  Bytes out;
  PutTag(out, "CcnK");
  Put32(out, 0);
  PutTag(out, "FxBk");
  Put32(out, version);
  Put32(out, 0x50665432);
  Put32(out, 1);
  Put32(out, static_cast<std::uint32_t>(programs.size()));
  // The fields above take 28 bytes; this adds 128 zero bytes up to the first program.
  out.resize(156, 0);
  for (const Bytes& program : programs) out.insert(out.end(), program.begin(), program.end());
  return out;
}

TEST(VSTPresetFile, ZamEQ2ProgramAndBankBytes) {
  CTempFolder temp;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(kZamEQ2, 0));
  ASSERT_NE(adapter, nullptr);
  System::IFileSaver& saver = *adapter->GetPresetFileSaver();
  ASSERT_TRUE(saver.SaveFile((temp / "a.fxp").c_str()));
  // The two names differ only in case, so this test needs a case-sensitive file system.
  ASSERT_TRUE(saver.SaveFile((temp / "a.FXB").c_str()));
  ASSERT_TRUE(saver.SaveFile((temp / "a.fxb").c_str()));

  Bytes expected;
  PutTag(expected, "CcnK");
  Put32(expected, 0);
  PutTag(expected, "FxCk");
  Put32(expected, 1);
  Put32(expected, 0x5A455132);
  Put32(expected, 0x00040100);
  Put32(expected, 12);
  // The array initializer zero-fills the 21 bytes after the 7 letters, which the byte comparison
  // then also checks.
  const char name[28] = "Default";
  expected.insert(expected.end(), name, name + 28);
  AEffect& effect = adapter->GetEffect();
  for (int i = 0; i < 12; ++i) {
    // Values are read from the running plug-in instead of being written here, so the test does not
    // depend on its defaults.
    float value = effect.getParameter(&effect, i);
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(expected, bits);
  }
  ASSERT_EQ(expected.size(), 104u);
  EXPECT_EQ(ReadFile(temp / "a.fxp"), expected);
  EXPECT_EQ(ReadFile(temp / "a.FXB"), expected) << "only the exact extension .fxb selects a bank";
  // Bank() writes its own numbers at offsets 16 and 20; the next two lines replace them with those
  // the program header carries. The size is 156 + 104 = 260.
  Bytes bank = Bank({expected});
  bank[20] = 0x00, bank[21] = 0x04, bank[22] = 0x01, bank[23] = 0x00;
  bank[16] = 0x5A, bank[17] = 0x45, bank[18] = 0x51, bank[19] = 0x32;
  EXPECT_EQ(ReadFile(temp / "a.fxb"), bank);
  EXPECT_EQ(bank.size(), 260u);

  EXPECT_TRUE(adapter->GetPresetFileLoader()->LoadFile((temp / "a.fxb").c_str()));
  EXPECT_TRUE(adapter->GetPresetFileLoader()->LoadFile((temp / "a.fxp").c_str()));
}

TEST(VSTPresetFile, RefusesWhatDoesNotHoldAWholePreset) {
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  CTempFolder temp;
  Bytes program = Program({0.1f, 0.2f, 0.3f, 0.4f});
  Bytes littleEndian = program;
  // Reverses the words at offsets 4, 12, 16, 20 and 24 and leaves both tags and the name alone.
  // Read big-endian, the count 4 then becomes 0x04000000.
  for (size_t i = 4; i + 4 <= 56; i += 4)
    if (i != 8 && (i < 28 || i >= 56)) std::reverse(littleEndian.begin() + i, littleEndian.begin() + i + 4);
  Bytes hugeCount = program;
  // As a signed number this count is -1, and four bytes per value would wrap to 0xFFFFFFFC in 32
  // bits, so a careless size check could let it pass.
  hugeCount[24] = hugeCount[25] = hugeCount[26] = hugeCount[27] = 0xFF;
  Bytes chunk = Program({});
  chunk[8] = 'F', chunk[9] = 'P', chunk[10] = 'C', chunk[11] = 'h';
  // Added to the 60 bytes before the data, this size wraps to 44 in 32 bits, which would seem to
  // fit the file.
  Put32(chunk, 0xFFFFFFF0u);  // a chunk far larger than the file
  Bytes versionTwo = Bank({program}, 2);
  Bytes shortBank = Bank({program, program});
  // The first program stays whole; only the second lacks its last byte.
  shortBank.resize(shortBank.size() - 1);
  Bytes topBit = Bank({});
  // The count becomes 0x80000000, negative when taken as signed: a loop up to it would run zero
  // times and the empty bank would seem fine.
  topBit[24] = 0x80;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {{"27 bytes", Bytes(program.begin(), program.begin() + 27)},
               {"28 bytes of FxCk", Bytes(program.begin(), program.begin() + 28)},
               {"values cut short", Bytes(program.begin(), program.end() - 1)},
               {"little-endian numbers", littleEndian},
               {"a value count past the file", hugeCount},
               {"a chunk past the file", chunk},
               {"bank format version 2", versionTwo},
               {"a bank program cut short", shortBank},
               {"a program count with its top bit", topBit},
               {"no chunk magic", Bytes(60, 'x')},
               {"empty", Bytes()}};
  for (const Case& c : cases) {
    // Banks are written under the .fxp name here too.
    WriteFile(temp / "case.fxp", c.bytes);
    EXPECT_FALSE(adapter->GetPresetFileLoader()->LoadFile((temp / "case.fxp").c_str())) << c.what;
  }
  EXPECT_FALSE(adapter->GetPresetFileLoader()->LoadFile((temp / "missing.fxp").c_str()));
}

TEST(VSTPresetFile, ARefusedBankChangesNothing) {
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  AEffect& effect = adapter->GetEffect();
  // Makes program 2 current and gives it 0.25 throughout, unlike the 0.9 in the files, so a partly
  // applied bank or a lost selection is visible.
  effect.dispatcher(&effect, effSetProgram, 0, 2, nullptr, 0);
  for (int i = 0; i < 4; ++i) effect.setParameter(&effect, i, 0.25f);
  // `bad` is the index of the one program that gets the given tags; -1 matches none, so the bank
  // is intact.
  auto banks = [](int bad, const char* ccnk, const char* fxck) {
    std::vector<Bytes> programs;
    for (int i = 0; i < 4; ++i)
      programs.push_back(i == bad ? Program({0.9f, 0.9f, 0.9f, 0.9f}, "Loaded", ccnk, fxck)
                                  : Program({0.9f, 0.9f, 0.9f, 0.9f}, "Loaded"));
    return Bank(programs);
  };
  // Takes its bytes by value, so `whole` stays intact for the later cases and the final load.
  auto cut = [](Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const Bytes whole = banks(-1, "CcnK", "FxCk");
  Bytes countPastTheFile = whole;
  // This is the lowest byte of the count, at offset 255. The 100 values would end at 228 + 56 +
  // 400 = 684, but the file has 444 bytes.
  countPastTheFile[156 + 72 + 27] = 100;  // program 1 claims 100 values
  // Program 0 is valid in each case, so a loader that applied programs while reading would change
  // it before it met the damage.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"cut inside program 1", cut(whole, 156 + 72 + 30)},
      {"program 1 with another format magic", banks(1, "CcnK", "FxCx")},
      {"program 1 without its chunk magic", banks(1, "CcnX", "FxCk")},
      {"the current program with another format magic", banks(2, "CcnK", "FxCx")},
      {"the last program cut short", cut(whole, whole.size() - 1)},
      {"program 1 with more values than the file holds", countPastTheFile},
  };
  // Reads names by index, without selecting programs, so the check itself does not move the
  // current program.
  const auto names = [&] {
    std::vector<std::string> all;
    for (int i = 0; i < 4; ++i) {
      char name[96] = {};
      effect.dispatcher(&effect, effGetProgramNameIndexed, i, 0, name, 0);
      all.push_back(name);
    }
    return all;
  };
  const std::vector<std::string> before = names();
  CTempFolder temp;
  for (const Case& c : cases) {
    WriteFile(temp / "bank.fxb", c.bytes);
    plugin.ClearLog();
    EXPECT_FALSE(adapter->GetPresetFileLoader()->LoadFile((temp / "bank.fxb").c_str())) << c.what;
    // Checking the calls as well as the end state also catches a loader that changes something and
    // then puts it back.
    for (VstInt32 opcode : {VstInt32(effSetProgram), VstInt32(effSetProgramName), VstInt32(effSetChunk),
                            VstInt32(kPfTestVst2SetParameter)})
      EXPECT_TRUE(plugin.Calls(opcode).empty()) << c.what << ": opcode " << opcode;
    EXPECT_EQ(effect.dispatcher(&effect, effGetProgram, 0, 0, nullptr, 0), 2) << c.what;
    EXPECT_EQ(names(), before) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(effect.getParameter(&effect, i), 0.25f) << c.what;
  }
  // The undamaged bank must load, which shows that the refusals above came from the damage and not
  // from the setup.
  WriteFile(temp / "bank.fxb", whole);
  ASSERT_TRUE(adapter->GetPresetFileLoader()->LoadFile((temp / "bank.fxb").c_str()));
  EXPECT_EQ(effect.dispatcher(&effect, effGetProgram, 0, 0, nullptr, 0), 2);
  EXPECT_EQ(names(), std::vector<std::string>(4, "Loaded"));
  EXPECT_EQ(effect.getParameter(&effect, 0), 0.9f);
}

// Only the two tags are reversed; the numbers stay big-endian, so reversed tags must not switch
// the reader to little-endian numbers.
TEST(VSTPresetFile, ReversedMagicsAndLongNamesAreRead) {
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  CTempFolder temp;
  // 28 name bytes without a terminator; 9 values for a plug-in of 4 parameters.
  WriteFile(temp / "r.fxp",
            Program({0.1f, 0.2f, 0.3f, 0.4f, 1, 1, 1, 1, 1}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12", "KncC", "kCxF"));
  plugin.ClearLog();
  ASSERT_TRUE(adapter->GetPresetFileLoader()->LoadFile((temp / "r.fxp").c_str()));
  EXPECT_EQ(plugin.Calls(kPfTestVst2SetParameter).size(), 4u) << "values past numParams are ignored";
  EXPECT_TRUE(plugin.Calls(effSetProgram).empty()) << "the current program takes it";
  AEffect& effect = adapter->GetEffect();
  EXPECT_EQ(effect.getParameter(&effect, 3), 0.4f);
  char name[96] = {};
  effect.dispatcher(&effect, effGetProgramName, 0, 0, name, 0);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRSTUVWX") << "cut to the interface's 24 characters";
}

TEST(VSTPresetFile, BankSaveVisitsEveryProgramAndRestoresTheCurrentOne) {
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  AEffect& effect = adapter->GetEffect();
  effect.dispatcher(&effect, effSetProgram, 0, 2, nullptr, 0);
  effect.setParameter(&effect, 1, 0.625f);
  CTempFolder temp;
  plugin.ClearLog();
  ASSERT_TRUE(adapter->GetPresetFileSaver()->SaveFile((temp / "b.fxb").c_str()));
  std::vector<VstIntPtr> programs;
  for (const PfTestVst2Call& call : plugin.Calls(effSetProgram)) programs.push_back(call.value);
  // The current program, 2, comes last, so selecting it also restores it: four selections instead
  // of five.
  EXPECT_EQ(programs, (std::vector<VstIntPtr>{0, 1, 3, 2}));
  EXPECT_EQ(effect.getParameter(&effect, 1), 0.625f);
  Bytes bank = ReadFile(temp / "b.fxb");
  EXPECT_EQ(bank.size(), 156u + 4 * (56 + 4 * 4));

  plugin.ClearLog();
  ASSERT_TRUE(adapter->GetPresetFileLoader()->LoadFile((temp / "b.fxb").c_str()));
  programs.clear();
  for (const PfTestVst2Call& call : plugin.Calls(effSetProgram)) programs.push_back(call.value);
  // Loading uses the same order, so program 2 is again current when it ends.
  EXPECT_EQ(programs, (std::vector<VstIntPtr>{0, 1, 3, 2}));
  EXPECT_EQ(effect.getParameter(&effect, 1), 0.625f);
}

TEST(VSTPresetFile, ChunksGoBothWays) {
  CTestVst2 plugin;
  // The assignment replaces the whole field, leaving program chunks as the only flag.
  plugin->flags = effFlagsProgramChunks;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  AEffect& effect = adapter->GetEffect();
  effect.setParameter(&effect, 2, 0.375f);
  CTempFolder temp;
  ASSERT_TRUE(adapter->GetPresetFileSaver()->SaveFile((temp / "c.fxp").c_str()));
  Bytes file = ReadFile(temp / "c.fxp");
  // 56 bytes up to the end of the name plus a 4-byte chunk size; it also guards the tag read
  // below.
  ASSERT_GE(file.size(), 60u);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FPCh");
  // Clears the value so that the 0.375 expected at the end can only come from the file.
  effect.setParameter(&effect, 2, 0);
  plugin.ClearLog();
  ASSERT_TRUE(adapter->GetPresetFileLoader()->LoadFile((temp / "c.fxp").c_str()));
  ASSERT_EQ(plugin.Calls(effSetChunk).size(), 1u);
  EXPECT_EQ(plugin.Calls(effSetChunk)[0].index, 1) << "a program chunk";
  EXPECT_EQ(effect.getParameter(&effect, 2), 0.375f);
}

TEST(VSTPresetFile, AWriteThatFailsRemovesTheFile) {
  CTestVst2 plugin;
  std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::BuildFromFile(CTestVst2::kPath, 0));
  ASSERT_NE(adapter, nullptr);
  CTempFolder temp;
  // Files of this process may not grow past 100 bytes: the bank's write fails.
  std::signal(SIGXFSZ, SIG_IGN);
  // The signal has to be ignored first, since its default action ends the process; ignored, the
  // write just returns an error. The hard limit drops too, so an unprivileged process keeps it for
  // the rest of its life.
  rlimit limit{100, 100};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_FALSE(adapter->GetPresetFileSaver()->SaveFile((temp / "full.fxb").c_str()));
  // Up to 100 bytes may have been written before the failure; no such partial bank may remain.
  EXPECT_FALSE(std::filesystem::exists(temp / "full.fxb"));
  EXPECT_TRUE(adapter->GetPresetFileSaver()->SaveFile((temp / "small.fxp").c_str())) << "72 bytes fit";
  // Missing parent folders are an error: the saver reports failure and does not create them.
  EXPECT_FALSE(adapter->GetPresetFileSaver()->SaveFile((temp / "no/such/folder.fxp").c_str()));
}

}  // namespace
}  // namespace Omber::Audio::VSTHost
