// The project record and its file "plugin.dat": what loads, what is refused,
// and what a written file reads back as.

#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Core/tests/support/CommaLocale.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace PluginsFilters {
namespace {

using Omber::Audio::DSP::FilterCategory::EType;
using Omber::System::Testing::CTempFolder;

// Each byte's digit pair is distinct, so a test that checks the stored bytes notices any swapped
// pair. The closing EEFF occurs once in the identifiers text, and the table below edits it to get
// a short GUID and one with a wrong digit.
constexpr char kGUID[] = "00112233445566778899AABBCCDDEEFF";

// Pieces of a project file that loads as it stands. A test changes one piece, so a refusal can be
// put down to that change. The strings are raw attribute text pasted in without escaping, so
// whatever is put here must already be valid inside an XML tag.
struct CFileParts {
  std::string root = "Root";
  std::string rootAttributes;
  std::string package = R"(manufacturer="Velmora Audio" name="Stereo Filter" component_name="StereoFilter")";
  std::string plugin =
      R"(name="Stereo Filter" short_name="StFilt" manufacturer="Velmora Audio" version="1.2.3" )"
      R"(copyright="(c) Velmora Audio" description="A filter" category="Filter")";
  std::string identifiers = std::string(R"(identifier="VSfl" guid=")") + kGUID +
                            R"(" manufacturer_appleID="Velm" manufacturer_avidID="VeAv" )"
                            R"(manufacturer_reverse_id="com.velmora-audio")";
  std::string audioConfig;
  bool withIdentifiers = true;

  // Joins the pieces in a fixed order: package, plugin, identifiers, then the audio configuration.
  // With no root attributes the tag reads "<Root >", which is still well-formed XML.
  std::string Text() const {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " " + rootAttributes + ">\n";
    text += "  <package " + package + "/>\n  <plugin " + plugin + "/>\n";
    if (withIdentifiers) text += "  <identifiers " + identifiers + "/>\n";
    text += audioConfig;
    text += "</" + root + ">\n";
    return text;
  }
};

// Changes the first occurrence only, and the text searched for must be there: a failed find gives
// npos, and replace then throws std::out_of_range. A pattern that no longer fits CFileParts thus
// fails the test instead of quietly leaving the valid text in place.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  text.replace(text.find(what), what.size(), with);
  return text;
}

TEST(QlnPlayerProject, ProjectFileTable) {
  CTempFolder folder;
  struct Case {
    const char* what;
    std::string text;
    bool loads;
  };
  // Starts from fresh parts on each call, so a change made for one row can't carry over into the
  // next.
  auto with = [](auto change) {
    CFileParts parts;
    change(parts);
    return parts.Text();
  };
  // The patterns include the attribute name where the value alone is ambiguous: the plugin text
  // has "Filter" in name="Stereo Filter" before it reaches category="Filter", and a search for the
  // bare word would change the name instead. Rows that drop an attribute also remove its leading
  // space.
  const Case cases[] = {
      {"the three metadata elements only", CFileParts().Text(), true},
      {"every optional key", with([](CFileParts& p) {
         p.rootAttributes =
             R"(default_output_data_rate="30" use_custom_parameters="1" hide_unused_parameters="1" enable_meters="0")";
       }),
       true},
      {"another root name", with([](CFileParts& p) { p.root = "Project"; }), true},
      {"category in lower case",
       with([](CFileParts& p) { p.plugin = Replaced(p.plugin, "category=\"Filter", "category=\"filter"); }),
       false},
      {"category outside the list",
       with([](CFileParts& p) { p.plugin = Replaced(p.plugin, "category=\"Filter", "category=\"Fx"); }),
       false},
      {"identifier of 3 characters",
       with([](CFileParts& p) { p.identifiers = Replaced(p.identifiers, "VSfl", "VSf"); }), false},
      {"identifier of 5 characters",
       with([](CFileParts& p) { p.identifiers = Replaced(p.identifiers, "VSfl", "VSflx"); }), false},
      {"manufacturer code of 3 characters",
       with([](CFileParts& p) { p.identifiers = Replaced(p.identifiers, "Velm", "Vel"); }), false},
      {"GUID of 31 characters",
       with([](CFileParts& p) { p.identifiers = Replaced(p.identifiers, "EEFF", "EEF"); }), false},
      {"GUID with a character that is no digit",
       with([](CFileParts& p) { p.identifiers = Replaced(p.identifiers, "EEFF", "EEFG"); }), false},
      {"no identifiers element", with([](CFileParts& p) { p.withIdentifiers = false; }), false},
      {"no component name",
       with([](CFileParts& p) { p.package = Replaced(p.package, R"( component_name="StereoFilter")", ""); }),
       false},
      {"no description",
       with([](CFileParts& p) { p.plugin = Replaced(p.plugin, R"( description="A filter")", ""); }), false},
      {"booleans written \"true\"",
       with([](CFileParts& p) { p.rootAttributes = R"(use_custom_parameters="true")"; }), false},
      {"a number that does not parse",
       with([](CFileParts& p) { p.rootAttributes = R"(default_output_data_rate="fifty")"; }), false},
      {"a number with a decimal comma",
       with([](CFileParts& p) { p.rootAttributes = R"(default_output_data_rate="2,5")"; }), false},
      {"an audio configuration that does not read",
       with([](CFileParts& p) { p.audioConfig = R"(  <audio_config inputs="-3"/>)"; }), false},
      {"empty file", "", false},
      {"not XML", "plugin", false},
      {"two roots", CFileParts().Text() + "<Root/>", false},
  };
  // The checks are EXPECTs, so one failing row doesn't hide the rows after it; the trace adds the
  // row's description to the failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.File("plugin.dat", c.text);
    // A new project for each row, so neither values nor an error text from the row before can
    // affect the result.
    CQlnPlayerProject project;
    EXPECT_EQ(project.LoadProjectFile(path.c_str()), c.loads);
    // A refused file is named with the reason; a file that reads leaves no error.
    const std::string error = project.GetLoadError().GetChar();
    // Searching backwards from position 0 can only match at the very start, so comparing the
    // result with 0 is a prefix test. The reason after the path is left open here, because it
    // differs from row to row.
    if (c.loads)
      EXPECT_EQ(error, "");
    else
      EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
  }
  // A file that can't be opened takes the same form of message, path first, but here the whole
  // text is compared, including the system's wording for a missing file.
  CQlnPlayerProject project;
  const std::string absent = folder / "absent.dat";
  EXPECT_FALSE(project.LoadProjectFile(absent.c_str()));
  EXPECT_EQ(std::string(project.GetLoadError().GetChar()), absent + ": No such file or directory");
}

TEST(QlnPlayerProject, ValidFileGivesEveryField) {
  CTempFolder folder;
  CFileParts parts;
  // Each value is the opposite of, or differs from, the default checked in the next test (50, off,
  // off, on), so an attribute that was skipped while reading would show up.
  parts.rootAttributes =
      R"(default_output_data_rate="30.5" use_custom_parameters="1" hide_unused_parameters="1" enable_meters="0")";
  CQlnPlayerProject project;
  ASSERT_TRUE(project.LoadProjectFile(folder.File("plugin.dat", parts.Text()).c_str()));

  const auto& package = project.GetMetadata().GetPackageInfo();
  EXPECT_STREQ(package.GetManufacturerName(), "Velmora Audio");
  EXPECT_STREQ(package.GetPackageName(), "Stereo Filter");
  EXPECT_STREQ(package.GetComponentName(), "StereoFilter");
  const auto& product = project.GetMetadata().GetProductInfo();
  EXPECT_STREQ(product.GetName(), "Stereo Filter");
  EXPECT_STREQ(product.GetShortName(), "StFilt");
  EXPECT_STREQ(product.GetManufacturerName(), "Velmora Audio");
  EXPECT_STREQ(product.GetVersion(), "1.2.3");
  EXPECT_STREQ(product.GetCopyright(), "(c) Velmora Audio");
  // The product's comment is filled from the attribute called description in the file.
  EXPECT_STREQ(product.GetComment(), "A filter");
  EXPECT_EQ(product.GetCategory(), Omber::Audio::DSP::FilterCategory::kFilter);
  const auto& ids = project.GetMetadata().GetIdentification();
  // Codes are packed with the first character in the highest byte: V is 0x56, S is 0x53, f is 0x66
  // and l is 0x6C. The two manufacturer codes follow the same rule but come from separate
  // attributes, so they may differ.
  EXPECT_EQ(ids.identifier, 0x5653666Cu);  // "VSfl"
  EXPECT_EQ(ids.manufacturerAppleId, 0x56656C6Du);
  EXPECT_EQ(ids.manufacturerAvidId, 0x56654176u);
  EXPECT_STREQ(ids.manufacturerReverseId.GetChar(), "com.velmora-audio");
  // The text's pairs are the registry order: the first three groups are
  // stored least significant byte first.
  const std::uint8_t stored[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  // Compares the raw bytes, not the text form. Tracing the groups, 00112233 is stored as 33 22 11
  // 00, 4455 as 55 44 and 6677 as 77 66, while the last eight pairs keep their order.
  EXPECT_EQ(0, std::memcmp(ids.guid.bytes, stored, 16));
  const auto& config = project.GetConfig();
  // 30.5 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(config.GetDefaultOutputDataRate(), 30.5);
  EXPECT_TRUE(config.GetUseCustomParameters());
  EXPECT_TRUE(config.GetHideUnusedParameters());
  EXPECT_FALSE(config.GetEnableMeters());
}

TEST(QlnPlayerProject, AbsentConfigValuesKeepTheirDefaults) {
  CTempFolder folder;
  CQlnPlayerProject project;
  // Set against the default before loading. The check for false below then shows that loading puts
  // an absent attribute back to its default, and doesn't merely leave the old value standing.
  project.GetConfig().SetUseCustomParameters(true);
  ASSERT_TRUE(project.LoadProjectFile(folder.File("plugin.dat", CFileParts().Text()).c_str()));
  const auto& config = project.GetConfig();
  EXPECT_EQ(config.GetDefaultOutputDataRate(), 50.0);
  EXPECT_FALSE(config.GetUseCustomParameters());
  EXPECT_FALSE(config.GetHideUnusedParameters());
  EXPECT_TRUE(config.GetEnableMeters());
  // Without an audio_config element the project accepts up to eight channels. The number of
  // configurations is compared with that of a freshly built object, so no second figure has to be
  // kept in step here.
  const auto eight = Omber::Audio::DSP::CProcessInfo::CreateUpToNChannelsProcessInfo(8);
  EXPECT_EQ(config.GetAudioConfig().GetInputsInfo().GetCount(), 8);
  EXPECT_EQ(config.GetAudioConfig().GetOutputsInfo().GetCount(), 8);
  EXPECT_EQ(Omber::Audio::DSP::ProcessInfoUtils::GetActualConfigurationsCount(config.GetAudioConfig()),
            Omber::Audio::DSP::ProcessInfoUtils::GetActualConfigurationsCount(eight));
}

// Loading is not all or nothing: the package name from the refused file is kept although the
// identifier was rejected. After a failed load a caller must not assume that the project still
// holds what it held before.
TEST(QlnPlayerProject, RefusedFileKeepsDefaultsWhereItGaveNothing) {
  CTempFolder folder;
  CFileParts parts;
  parts.identifiers = Replaced(parts.identifiers, "VSfl", "VSf");
  CQlnPlayerProject project;
  ASSERT_FALSE(project.LoadProjectFile(folder.File("plugin.dat", parts.Text()).c_str()));
  // The starting value is four "0" characters, 0x30 each, not a numeric zero.
  EXPECT_EQ(project.GetMetadata().GetIdentification().identifier, 0x30303030u);  // "0000"
  EXPECT_STREQ(project.GetMetadata().GetPackageInfo().GetPackageName(), "Stereo Filter");
}

TEST(QlnPlayerProject, CategoriesAreMatchedExactly) {
  CTempFolder folder;
  // The first pair spells out its type and the braces after it are converted to that type. The
  // numbers are the category values expected after loading, and they are not consecutive.
  for (const auto& [name, category] : {std::pair{"Effect", 0}, {"MIDI Effect", 2}, {"Other", 14}}) {
    SCOPED_TRACE(name);
    CFileParts parts;
    // The closing quote is part of the pattern, so the whole value is replaced, including by a
    // name that contains a space.
    parts.plugin = Replaced(parts.plugin, "category=\"Filter\"", "category=\"" + std::string(name) + "\"");
    CQlnPlayerProject project;
    ASSERT_TRUE(project.LoadProjectFile(folder.File("plugin.dat", parts.Text()).c_str()));
    EXPECT_EQ(project.GetMetadata().GetProductInfo().GetCategory(), category);
  }
}

TEST(QlnPlayerProject, WrittenFileReadsBackTheSameProjectInTheCLocale) {
  // Stays in scope to the end of the test, so both saving and loading run while it is in effect.
  Omber::Core::Testing::CCommaLocale comma;
  CTempFolder folder;
  CQlnPlayerProject written;
  auto& product = written.GetMetadata().GetProductInfo();
  // The characters <, > and & must be escaped inside an attribute. The name has to come back
  // unescaped, exactly as it was set.
  product.SetName("Stereo <Filter> & Co");
  product.SetVersion("2.0.1");
  product.SetCategory(Omber::Audio::DSP::FilterCategory::kInstrument);
  written.GetMetadata().GetPackageInfo() =
      Omber::Audio::Plugin::CPackageInfo("Maker", "Package", "Component");
  auto& ids = written.GetMetadata().GetIdentification();
  ASSERT_TRUE(ids.SetIdAsString("Abcd"));
  // Digits of either case are accepted. The text form is upper case, as the check near the end
  // shows, so the original spelling is not preserved.
  ASSERT_TRUE(ids.SetGUIDAsString("0123456789abcdefFEDCBA9876543210"));
  ASSERT_TRUE(ids.SetManufacturerIdAsString("Mkr1"));
  ids.manufacturerReverseId = "com.maker";
  // A fraction is needed here, because a whole number would be written without any decimal sign.
  // 12.25 is also exact in binary, so it can be compared with plain equality after the round trip.
  written.GetConfig().SetDefaultOutputDataRate(12.25);
  written.GetConfig().SetHideUnusedParameters(true);
  written.GetConfig().SetAudioConfig(Omber::Audio::DSP::CProcessInfo::CreateUpToNChannelsProcessInfo(2));
  const std::string path = folder / "plugin.dat";
  ASSERT_TRUE(written.SaveProjectFile(path.c_str()));

  // A second object, so that everything checked below can only have come from the file.
  CQlnPlayerProject read;
  ASSERT_TRUE(read.LoadProjectFile(path.c_str()));
  EXPECT_STREQ(read.GetMetadata().GetProductInfo().GetName(), "Stereo <Filter> & Co");
  EXPECT_STREQ(read.GetMetadata().GetProductInfo().GetVersion(), "2.0.1");
  EXPECT_EQ(read.GetMetadata().GetProductInfo().GetCategory(),
            Omber::Audio::DSP::FilterCategory::kInstrument);
  EXPECT_STREQ(read.GetMetadata().GetPackageInfo().GetComponentName(), "Component");
  EXPECT_EQ(read.GetMetadata().GetIdentification().guid, ids.guid);
  EXPECT_EQ(read.GetMetadata().GetIdentification().identifier, ids.identifier);
  EXPECT_EQ(read.GetMetadata().GetIdentification().manufacturerAvidId, ids.manufacturerAvidId);
  EXPECT_STREQ(read.GetMetadata().GetIdentification().manufacturerReverseId.GetChar(), "com.maker");
  EXPECT_EQ(read.GetConfig().GetDefaultOutputDataRate(), 12.25);
  EXPECT_TRUE(read.GetConfig().GetHideUnusedParameters());
  EXPECT_EQ(read.GetConfig().GetAudioConfig().GetInputsInfo().GetCount(), 2);
  // Up to two channels means two configurations, so the limit itself survives the round trip along
  // with the channel counts.
  EXPECT_EQ(
      Omber::Audio::DSP::ProcessInfoUtils::GetActualConfigurationsCount(read.GetConfig().GetAudioConfig()),
      2);

  // Room for 32 hex digits and the terminating zero.
  char text[33];
  EXPECT_STREQ(COMGUIDtoString(ids.guid, text), "0123456789ABCDEFFEDCBA9876543210");
  // The raw text is examined as well, since a writer and a reader that both used a decimal comma
  // would agree with each other and pass the checks above.
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_NE(content.str().find("default_output_data_rate=\"12.25\""), std::string::npos) << content.str();
}

// Saving has to find out that the project can't be expressed before it touches the target, because
// a file opened for writing too early would already be truncated when the failure is reported.
TEST(QlnPlayerProject, ProjectThatCannotBeWrittenLeavesTheFileUntouched) {
  CTempFolder folder;
  const std::string path = folder.File("plugin.dat", CFileParts().Text());
  CQlnPlayerProject project;
  // A value outside the named categories has no name to write, and the cast is what lets it in.
  // The setter returns nothing to check here, so the refusal is expected from the save.
  project.GetMetadata().GetProductInfo().SetCategory(static_cast<EType>(15));
  EXPECT_FALSE(project.SaveProjectFile(path.c_str()));
  CQlnPlayerProject read;
  EXPECT_TRUE(read.LoadProjectFile(path.c_str())) << "the earlier file is still whole";
}

TEST(QlnPlayerProject, CodesAndGUIDTextsNeedTheirExactLength) {
  CQlnPlayerMetadata::Identification ids;
  EXPECT_FALSE(ids.SetIdAsString("abc"));
  EXPECT_FALSE(ids.SetIdAsString("abcde"));
  EXPECT_FALSE(ids.SetIdAsString(nullptr));
  // The refused calls, too short, too long and null, have left the starting code "0000" in place.
  EXPECT_EQ(ids.identifier, 0x30303030u);
  EXPECT_FALSE(ids.SetManufacturerIdAsString("abcde"));
  EXPECT_FALSE(ids.SetGUIDAsString("0011"));
  EXPECT_FALSE(ids.SetGUIDAsString("00112233445566778899AABBCCDDEEFF0"));
  // Neither the 4-digit nor the 33-digit text changed the GUID; it still equals a
  // default-constructed one.
  EXPECT_EQ(ids.guid, CharGUID());
  EXPECT_TRUE(ids.SetManufacturerIdAsString("ABCD"));
  // One call sets both manufacturer codes, although a project file can give them different values.
  EXPECT_EQ(ids.manufacturerAppleId, 0x41424344u);
  EXPECT_EQ(ids.manufacturerAvidId, 0x41424344u);

  // The function allocates the text and passes it back through the reference; the caller releases
  // it with delete[]. The ASSERT stops the test before a null pointer could reach strlen.
  char* generated = nullptr;
  ASSERT_TRUE(GenerateCOMGUIDString(generated));
  EXPECT_EQ(std::strlen(generated), 32u);
  // A generated text has the very form the setter requires: 32 digits with no braces or dashes.
  EXPECT_TRUE(ids.SetGUIDAsString(generated));
  delete[] generated;
}

// The choice is made anew on each call by looking at the folder. Creating default.cxx between two
// calls changes the answer although nothing was set on the project, so a caller that needs one
// consistent path should keep the result.
TEST(QlnPlayerProject, ScriptIsDefaultCxxWhenPresentElseTheNativeLibrary) {
  CTempFolder folder;
  CQlnPlayerProject project;
  project.SetDataFolderPath(folder.Path().c_str());
  // The scripts path ends with a slash, so the full file path is simply folder and file name
  // joined.
  const std::string scripts = folder.Folder("Resources/dsp-scripts") + "/";
  EXPECT_STREQ(project.GenerateDSPFactoryScriptsPath().GetChar(), scripts.c_str());
  EXPECT_STREQ(project.GenerateDSPFileName().GetChar(), "default.bin");
  EXPECT_STREQ(project.GenerateDSPFilePath().GetChar(), (scripts + "default.bin").c_str());
  folder.File("Resources/dsp-scripts/default.cxx", "void processBlock(BlockData& data) {}");
  EXPECT_STREQ(project.GenerateDSPFileName().GetChar(), "default.cxx");
  EXPECT_STREQ(project.GenerateDSPFilePath().GetChar(), (scripts + "default.cxx").c_str());

  // The project file is found beside the scripts folder.
  EXPECT_FALSE(project.AutoLoadProjectFile());
  // Automatic loading looks for Resources/plugin.dat under the data folder. The first attempt
  // failed only because the file wasn't there yet, and the same project can try again.
  folder.File("Resources/plugin.dat", CFileParts().Text());
  EXPECT_TRUE(project.AutoLoadProjectFile());
}

TEST(QlnPlayerProject, FolderFormKeepsMetadataAndConfigApart) {
  CTempFolder folder;
  CQlnPlayerProject project;
  ASSERT_TRUE(project.LoadProjectFile(folder.File("plugin.dat", CFileParts().Text()).c_str()));
  // Meters are on by default, so finding them off after reading proves that the configuration was
  // stored.
  project.GetConfig().SetEnableMeters(false);
  // Neither "form" nor "deeper" exists yet, so saving has to create the nested folders itself.
  ASSERT_TRUE(project.Save((folder / "form/deeper").c_str()));
  std::ifstream metadata(folder / "form/deeper/metadata.xml");
  std::string first;
  // The first line is the XML declaration; the second read overwrites it with the line that holds
  // the root element.
  std::getline(metadata, first);
  std::getline(metadata, first);
  EXPECT_EQ(first.rfind("<Metadata", 0), 0u) << first;

  CQlnPlayerProject read;
  ASSERT_TRUE(read.Load((folder / "form/deeper").c_str()));
  EXPECT_STREQ(read.GetMetadata().GetProductInfo().GetName(), "Stereo Filter");
  EXPECT_FALSE(read.GetConfig().GetEnableMeters());
  EXPECT_FALSE(read.Load((folder / "nowhere").c_str()));
}

}  // namespace
}  // namespace PluginsFilters
