// The seed inputs of the product's and the platform's readers, written by
// their own writers.

#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Graphics/CairoUtils.h>
#include <Platform/CoreFoundation/CoreFoundation.h>
#include <Platform/Hosts/Common/BlockSchedule.h>
#include <Platform/Hosts/Common/MidiEvents.h>
#include <Plugins/AAX/tests/AAXTestHost.h>
#include <Plugins/Filters/ScriptDeclarations.h>
#include <Plugins/Player/QlnPlayerProject.h>

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AUFuzzUnit.h"
#include "FuzzSeeds.h"

namespace OmberFuzz {
namespace {

using Omber::Serialization::CXmlBaseDataObject;
using Omber::Serialization::CXmlDataObject;

void Fail(char const* what) {
  std::fprintf(stderr, "seed not written: %s\n", what);
  seedsFailed = true;
}

Bytes Selected(uint8_t selector, std::string const& text) {
  Bytes bytes(1 + text.size(), selector);
  std::copy(text.begin(), text.end(), bytes.begin() + 1);
  return bytes;
}

// Writes `list` as an XML property list, the seed `name` of `target`; a list
// that does not write fails as `what`.
void WritePropertyListSeed(char const* target, char const* name, CFPropertyListRef list, char const* what) {
  CFDataRef const xml = CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  if (!xml) return Fail(what);
  WriteSeed(target, name, Bytes(CFDataGetBytePtr(xml), CFDataGetBytePtr(xml) + CFDataGetLength(xml)));
  CFRelease(xml);
}

void PluginDatSeeds() {
  using Omber::Audio::DSP::CIOConfiguration;
  using Omber::Audio::DSP::CProcessInfo;
  std::vector<CIOConfiguration> list;
  for (int i = 1; i <= 3; ++i) list.emplace_back(i, i);
  list.emplace_back(1, 2);
  CProcessInfo const layouts[] = {CProcessInfo(2, 2), CProcessInfo(int(list.size()), list.data(), 1)};
  int i = 0;
  for (CProcessInfo const& layout : layouts) {
    PluginsFilters::CQlnPlayerProject project;
    project.GetMetadata().GetProductInfo().SetShortName("Seed");
    project.GetConfig().SetAudioConfig(layout);
    project.GetConfig().SetEnableMeters(i == 0);
    CXmlDataObject xml("Root", CXmlBaseDataObject::kXmlAttributes);
    if (!project.SerializeTo(xml)) {
      Fail("plugin.dat");
      continue;
    }
    WriteSeed("PluginDat", "plugin-" + std::to_string(i++), XmlText(xml));
  }
}

void ScriptDeclarationsSeeds() {
  using PluginsFilters::QuillonFilter::EDeclaration;
  using PluginsFilters::QuillonFilter::IsTextDeclaration;
  // The declarations of a script with a gain, a switch and a meter.
  std::vector<std::vector<std::string>> const texts = {
      {"Path"}, {"Gain", "Mode", "Steps"}, {}, {"Level"},      {"dB", "", ""},
      {"dB"},   {"", "Off;On;Auto", ""},   {}, {".1", "", ""}, {"+.2"}};
  std::vector<std::vector<double>> const numbers = {{-12, 0, 0}, {12, 2, 10}, {0, 1, 5}, {0, 0, 11},
                                                    {-60},       {6},         {-60}};
  Bytes bytes;
  int text = 0, number = 0;
  for (int a = 0; a < static_cast<int>(EDeclaration::kCount); ++a) {
    if (IsTextDeclaration(static_cast<EDeclaration>(a))) {
      auto const& items = texts[static_cast<size_t>(text++)];
      PutByte(bytes, static_cast<uint8_t>(items.size()));
      for (auto const& item : items) PutText(bytes, item);
    } else {
      auto const& items = numbers[static_cast<size_t>(number++)];
      PutByte(bytes, static_cast<uint8_t>(items.size()));
      for (double item : items) PutDouble(bytes, item);
    }
  }
  WriteSeed("ScriptDeclarations", "gain-switch-meter", bytes);
}

class CSeedPaths : public Omber::Audio::Plugin::CAudioPluginFilePathsBase {
 public:
  CSeedPaths(std::string const& data, std::string const& file) {
    pluginDataFolder_ = data.c_str();
    factorySkinFile_ = (data + "/Skins/default.xml").c_str();
    globalSettingsFile_ = file.c_str();
  }
};

class CSeedInfos : public Omber::Containers::IConstVector<Omber::DataModel::Objects::IConstParamInfo> {
 public:
  explicit CSeedInfos(int count) {
    for (int i = 0; i < count; ++i)
      items_.push_back(std::make_unique<Omber::DataModel::Objects::CParamInfo>(
          Omber::DataModel::Objects::kParamTypeReal, -1.0 - i, 1.0 + i));
  }
  int GetCount() const override { return static_cast<int>(items_.size()); }
  Omber::DataModel::Objects::IConstParamInfo const& Item(int index) const override {
    return *items_[static_cast<size_t>(index)];
  }

 private:
  std::vector<std::unique_ptr<Omber::DataModel::Objects::CParamInfo>> items_;
};

void GlobalPrefSeeds() {
  using namespace Omber::Audio::Plugin;
  std::filesystem::path const folder = seedsRoot / "GlobalPref";
  std::filesystem::create_directories(folder);
  CSeedInfos const inputs(3), outputs(2);
  for (int variant = 0; variant < 2; ++variant) {
    std::string const file = (folder / ("global-" + std::to_string(variant) + ".pref")).string();
    CSeedPaths const paths((seedsRoot / "data").string(), file);
    CAudioPluginDefaultSettings settings(paths);
    settings.SetIOParams(inputs, outputs);
    if (variant == 1) {
      CMIDIController changed(3, 2);
      changed.GetInputCCSettings().Item(1).SetChannel(16);
      changed.GetInputCCSettings().Item(1).SetControlNumber(127);
      changed.GetInputCCSettings().Item(1).EnableMIDI(true);
      changed.GetOutputCCSettings().Item(0).SetValueCurve(Omber::DataModel::Objects::kParamValueCurveExp2);
      settings.SetInputCCSettings(changed.GetInputCCSettings());
      settings.SetOutputCCSettings(changed.GetOutputCCSettings());
      settings.SetOutputRefreshRate(30.0);
      settings.SetDefaultMIDIProgramChangeChannel(0);
    }
    if (!settings.Save()) Fail("global.pref");
  }
}

void PropertyListSeeds() {
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  long long const integer = -1234567890123;
  double const real = 0.1;
  UInt8 const bytes[] = {0, 1, 2, 250, 255};
  CFNumberRef const number = CFNumberCreate(nullptr, kCFNumberLongLongType, &integer);
  CFNumberRef const fraction = CFNumberCreate(nullptr, kCFNumberFloat64Type, &real);
  CFDataRef const data = CFDataCreate(nullptr, bytes, sizeof bytes);
  CFStringRef const text = CFStringCreateWithCString(nullptr, "a < b & c\r\n\t", kCFStringEncodingUTF8);
  CFStringRef const space = CFStringCreateWithCString(nullptr, " ", kCFStringEncodingUTF8);
  void const* items[] = {text, kCFBooleanTrue, kCFBooleanFalse, space};
  CFArrayRef const array = CFArrayCreate(nullptr, items, 4, &kCFTypeArrayCallBacks);
  CFDictionarySetValue(dict, CFSTR("integer"), number);
  CFDictionarySetValue(dict, CFSTR("real"), fraction);
  CFDictionarySetValue(dict, CFSTR("data"), data);
  CFDictionarySetValue(dict, CFSTR("array"), array);
  CFDictionarySetValue(dict, space, text);
  WritePropertyListSeed("PropertyList", "every-type", dict, "property list");
  for (CFTypeRef object :
       {static_cast<CFTypeRef>(dict), static_cast<CFTypeRef>(number), static_cast<CFTypeRef>(fraction),
        static_cast<CFTypeRef>(data), static_cast<CFTypeRef>(text), static_cast<CFTypeRef>(space),
        static_cast<CFTypeRef>(array)})
    if (object) CFRelease(object);
}

void TransportScriptSeeds() {
  char const* const scripts[] = {"tempo=120,sig=4/4,play=1,loop=0:8,pos=0;@96000:tempo=90",
                                 "tempo=60,loop=1:3,pos=48000",
                                 "sig=7/8;@1000:play=0;@5000:play=1,tempo=1000"};
  int i = 0;
  for (char const* script : scripts) {
    Bytes bytes;
    PutByte(bytes, static_cast<uint8_t>(i));
    PutByte(bytes, static_cast<uint8_t>(7 * i + 1));
    bytes.insert(bytes.end(), script, script + std::char_traits<char>::length(script));
    WriteSeed("TransportScript", "script-" + std::to_string(i++), bytes);
  }
}

// No writer of standard MIDI files exists here: a format 1 file of two
// tracks (a tempo change, notes with running status, a pitch bend and a
// program change) is laid out byte by byte.
void MidiFileSeeds() {
  Bytes const file = {'M',  'T',  'h',  'd',  0,    0,    0,    6,
                      0,    1,    0,    2,    0x01, 0xE0,            // format 1, 2 tracks, 480 ticks
                      'M',  'T',  'r',  'k',  0,    0,    0,    11,  // tempo track
                      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,      // 120 bpm
                      0x00, 0xFF, 0x2F, 0x00,                        // end of track
                      'M',  'T',  'r',  'k',  0,    0,    0,    22,  // notes
                      0x00, 0x90, 0x3C, 0x64,                        // note on
                      0x83, 0x60, 0x3C, 0x00,                        // running status, a beat later
                      0x00, 0xE0, 0x00, 0x40,                        // pitch bend
                      0x10, 0xC1, 0x05,                              // program change
                      0x00, 0xFF, 0x2F, 0x00};                       // end of track
  for (uint8_t rate = 0; rate < 2; ++rate) {
    WriteSeed("MidiFile", "two-tracks-" + std::to_string(rate),
              Selected(rate, std::string(file.begin(), file.end())));
  }
}

void HostTextsSeeds() {
  std::vector<HostCommon::CHostMidiEvent> events;
  std::string error;
  if (!HostCommon::ParseMidiEventList("0:90 3c 64, 50:d0 40\n100:80 3c 00", events, error))
    Fail(error.c_str());
  std::string list = "# notes\n";
  for (auto const& event : events) list += HostCommon::FormatMidiEvent(event) + ";";
  WriteSeed("HostTexts", "event-list", std::string(1, 0) + list);
  int i = 0;
  for (char const* text : {"512", "32,100,4096", "random:32:4096:7"}) {
    HostCommon::CBlockSchedule schedule;
    if (!HostCommon::CBlockSchedule::Parse(text, schedule, error)) Fail(text);
    WriteSeed("HostTexts", "schedule-" + std::to_string(i++), std::string("\x01") + text);
  }
  i = 0;
  for (char const* text : {"Gain=0.5", "7=-3.25@48000", "gain=1e-3"})
    WriteSeed("HostTexts", "setting-" + std::to_string(i++), std::string("\x02") + text);
}

std::string FileText(std::filesystem::path const& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The state and a preset of an instance over the gain test filter, at its
// defaults and after changes.
void PluginStateSeeds() {
  using namespace Omber::Audio::Plugin::Testing;
  CTestSettings settings;
  CHostDriver host(DataWithFilter(new CGainFilter()), "Test", &settings);
  host.Initialize(48000.0, 256, 2, 2);
  for (int variant = 0; variant < 2; ++variant) {
    if (variant == 1) {
      host.SetParameterInGesture(1, 0.37);
      host.Internals().GetInputStrings().Factory(0).SetValue("seed <&> \"quoted\"");
    }
    std::string state;
    if (!host.Internals().SaveStateText(state)) Fail("plug-in state");
    WriteSeed("PluginState", "state-" + std::to_string(variant), Selected(0, state));
    std::filesystem::path const preset = seedsRoot / ("scratch-" + std::to_string(variant) + ".preset");
    if (!host.Internals().SavePreset(preset.c_str(), "Preset")) Fail("preset");
    WriteSeed("PluginState", "preset-" + std::to_string(variant), Selected(1, FileText(preset)));
    std::filesystem::remove(preset);
  }
}

// The state chunk of an AAX instance over the gain test filter: its text
// alone and the whole record.
void AAXChunkSeeds() {
  OmberExt::AAXPlugin::Testing::CTestInstance instance;
  AAX_CTypeID const id = 0x566C6D72;
  std::uint32_t size = 0;
  if (instance.effect->GetChunkSize(id, &size) != AAX_SUCCESS) return Fail("AAX chunk");
  std::vector<char> record(size);
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
  chunk->fSize = static_cast<std::int32_t>(size);
  if (instance.effect->GetChunk(id, chunk) != AAX_SUCCESS) return Fail("AAX chunk");
  chunk->fChunkID = id;
  WriteSeed("AAXChunk", "state-text",
            Selected(0, std::string(record.begin() + static_cast<long>(kAAX_ChunkHeaderSize), record.end())));
  WriteSeed("AAXChunk", "whole-record", Selected(1, std::string(record.begin(), record.end())));
}

// The class info of an Audio Unit over the gain test filter.
void AUStateSeeds() {
  CFuzzUnit const instance;
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  if (AudioUnitGetProperty(instance.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                           &size) != noErr ||
      !state)
    return Fail("AU class info");
  WritePropertyListSeed("AUState", "class-info", state, "AU class info");
  CFRelease(state);
  AudioComponentInstanceDispose(instance.unit);
}

// The image files of the tree's tests, copied; the PNG files that cairo reads
// are also written again by the project's PNG writer.
void ImageSeeds() {
  std::filesystem::path const source(OMBER_SOURCE_DIR);
  std::filesystem::path const folders[] = {source / "Omber/Source/Common/Omber/Graphics/tests/fixtures",
                                           source / "Omber/Source/Common/Omber/GUI/tests/fixtures",
                                           source / "Platform/ImageIO/tests/fixtures"};
  for (auto const& folder : folders) {
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
      std::string const extension = entry.path().extension().string();
      std::string const name = entry.path().filename().string();
      char const* const target = extension == ".png" ? "PNG" : extension == ".jpg" ? "JPEG" : nullptr;
      if (!target) continue;
      std::string const text = FileText(entry.path());
      WriteSeed(target, name, text);
      if (extension != ".png") continue;
      std::unique_ptr<Omber::Graphics::IBitmap> const bitmap(
          Omber::Graphics::CairoUtils::LoadPNG(entry.path().c_str()));
      if (!bitmap) continue;
      std::filesystem::create_directories(seedsRoot / "PNG");
      // Bitmaps that the writer does not take (no cairo surface) give no seed.
      std::filesystem::path const written = seedsRoot / "PNG" / ("written-" + name);
      if (!Omber::Graphics::CairoUtils::WritePNG(*bitmap, written.c_str()))
        std::filesystem::remove(written, error);
    }
  }
}

// No SVG writer exists here: documents with the shapes, paints and units the
// parser takes.
void SVGSeeds() {
  char const* const documents[] = {
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"24\"><rect x=\"2\" y=\"2\" "
      "width=\"20\" "
      "height=\"10\" fill=\"#c04020\" stroke=\"black\" stroke-width=\"1.5\"/></svg>",
      "<svg viewBox=\"0 0 100 100\" width=\"2cm\" height=\"1in\"><defs><linearGradient id=\"g\"><stop "
      "offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\" "
      "stop-opacity=\".5\"/></linearGradient></defs><circle cx=\"50\" cy=\"50\" r=\"40\" "
      "fill=\"url(#g)\"/><path d=\"M10 10 L90 10 Q50 90 10 10z\" fill=\"none\" stroke=\"green\"/></svg>",
      "<svg width=\"16\" height=\"16\"><g transform=\"rotate(45 8 8) scale(0.5)\"><ellipse cx=\"8\" cy=\"8\" "
      "rx=\"6\" ry=\"3\" fill=\"rgb(10,200,30)\"/><polyline points=\"0,0 16,16 0,16\" "
      "stroke=\"#fff\"/></g></svg>"};
  int i = 0;
  for (char const* document : documents)
    WriteSeed("SVG", "document-" + std::to_string(i++), std::string(document));
}

// No skin writer exists here: skins using every directive.
void SkinSeeds() {
  char const* const skins[] = {
      "<SKIN><DEFINE><KNOB base_type=\"IMAGE\" width=\"20\"/></DEFINE><VARIABLE id=\"c\" value=\"red\"/><ROW>"
      "<KNOB color=\"$c$\"/><UNDEFINE id=\"KNOB\"/></ROW></SKIN>",
      "<SKIN><TEMPLATE id=\"BOX\" w=\"10\"><ROW width=\"$w$\"><TEMPLATE_INNER_CONTENT/></ROW></TEMPLATE>"
      "<BOX w=\"4\"><TEXT value=\"a&lt;b\"/></BOX><REPEAT count=\"3\" index_name=\"i\"><CELL "
      "n=\"$i$\"/></REPEAT></SKIN>",
      "<SKIN><LOCAL_VARIABLE id=\"x\" value=\"1\"/><INCLUDE_ONCE file=\"input.xml\"/><A v=\"$x$\"/></SKIN>"};
  int i = 0;
  for (char const* skin : skins)
    WriteSeed("SkinPreprocessor", "skin-" + std::to_string(i++), std::string(skin));
}

// The string literals of a C++ source, each run of adjacent literals (with
// only spaces and comments between them) joined into one text, escapes
// undone.
std::vector<std::string> StringLiterals(std::string const& source) {
  std::vector<std::string> texts;
  std::string run;
  bool inRun = false;
  size_t i = 0;
  auto endRun = [&] {
    if (inRun) texts.push_back(run);
    run.clear();
    inRun = false;
  };
  while (i < source.size()) {
    char const c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '\'') {
      // A character literal ('"' among them).
      endRun();
      i = source.find('\'', i + (source.compare(i, 2, "'\\") == 0 ? 3 : 2));
      if (i == std::string::npos) break;
      ++i;
    } else if (c == '"') {
      inRun = true;
      for (++i; i < source.size() && source[i] != '"' && source[i] != '\n'; ++i) {
        if (source[i] != '\\' || i + 1 >= source.size()) {
          run += source[i];
          continue;
        }
        char const escaped = source[++i];
        run += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
      }
      ++i;
    } else {
      endRun();
      ++i;
    }
  }
  endRun();
  return texts;
}

bool HasLongNumber(std::string const& text) {
  int digits = 0;
  for (char c : text) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits >= 5) return true;
  }
  return false;
}

// The project's own skins, and the skins and skin fragments (in a SKIN
// element of their own) that the skin engine's tests load, with skins that
// reach for the image, font and script the target puts beside the skin, for
// files outside the skin's folder, and for a worker.xml (after the target's
// marker line) through worker models and includes.
void SkinLoadSeeds() {
  std::filesystem::path const source(OMBER_SOURCE_DIR);
  std::error_code error;
  for (auto const& project : std::filesystem::directory_iterator(source / "Plugins/Projects", error))
    for (auto const& entry : std::filesystem::directory_iterator(project.path() / "Skins", error))
      if (entry.path().extension() == ".xml")
        WriteSeed("SkinLoad", project.path().filename().string() + "-" + entry.path().filename().string(),
                  FileText(entry.path()));
  // The sources of the tests of every skin engine library (the tests/ folders below AppEngine, and
  // their sub-folders) and of the plug-in editor.
  std::vector<std::filesystem::path> sources;
  std::filesystem::path const appEngine = source / "Omber/Source/Common/Omber/AppEngine";
  for (auto const& entry : std::filesystem::recursive_directory_iterator(appEngine, error)) {
    std::string const path = entry.path().lexically_relative(appEngine).string();
    if (entry.path().extension() == ".cpp" && path.find("/tests/") != std::string::npos)
      sources.push_back(entry.path());
  }
  for (auto const& entry :
       std::filesystem::directory_iterator(source / "Omber/Source/Common/Omber/Audio/PluginGUI/tests", error))
    if (entry.path().extension() == ".cpp") sources.push_back(entry.path());
  std::set<std::string> skins;
  for (auto const& file : sources) {
    // The pre-processor's own tests (its bounds among them) seed the SkinPreprocessor target.
    std::string const name = file.filename().string();
    if (name == "SkinParserTest.cpp" || name == "TemplateParserTest.cpp") continue;
    for (std::string const& text : StringLiterals(FileText(file))) {
      // Skins with numbers of five digits or more test the engine's limits, which its unit
      // tests cover: left out, so that the replay stays quick.
      if (HasLongNumber(text)) continue;
      if (text.find("<SKIN") != std::string::npos)
        skins.insert(text);
      else if (text.size() > 12 && text[0] == '<')
        skins.insert("<SKIN>" + text + "</SKIN>");
    }
  }
  // The tests moved once without their skins following: a layout that yields none fails the seeds.
  if (skins.size() < 100) Fail("the skin tests' sources hold fewer than 100 skins: are they still there?");
  int i = 0;
  for (std::string const& skin : skins) WriteSeed("SkinLoad", "test-skin-" + std::to_string(i++), skin);
  char const* const own[] = {
      "<SKIN name=\"fixtures\" author=\"a\" background_color=\"#202020\"><LOAD_FONT file=\"font.ttf\"/>"
      "<SCRIPT src=\"script.as\"/><ROW><IMAGE image=\"image.png\"/><TEXT value=\"text\" font_face=\"DejaVu "
      "Sans\"/><IMAGE_PARAM_KNOB param_id=\"p\" image=\"image.png\" images_count=\"2\"/></ROW>"
      "<PARAM id=\"p\" min=\"0\" max=\"1\"/></SKIN>",
      "<SKIN log_file_path=\"skin.log\"><CANVAS width=\"20\" height=\"10\" render_script=\"double d = "
      "twice(1);\"/><SCRIPT src=\"script.as\" preprocess=\"true\"/></SKIN>",
      "<SKIN><INCLUDE file=\"../outside/skin.xml\"/><IMAGE image=\"../outside/image.png\"/><LOAD_FONT "
      "file=\"../outside/font.ttf\"/><SCRIPT src=\"../outside/script.as\"/></SKIN>",
      "<SKIN log_file_path=\"../outside/skin.log\" build_time_script_include=\"../outside/script.as\">"
      "<IMAGE image=\"/etc/passwd\"/><OUIML_WIDGET src=\"../outside/skin.xml\" "
      "cursor=\"../outside/image.png\"/></SKIN>",
      // A worker model with a collection, a script and a parameter it exposes, shown by the skin.
      "<SKIN><WORKER_MODEL id=\"w\" src=\"worker.xml\"/><PARAM id=\"p\" min=\"0\" max=\"1\"/>"
      "<PARAM_LINK from=\"w.gain\" to=\"p\"/><TEXT value=\"worker\"/></SKIN>\n"
      "<!-- worker.xml -->\n"
      "<MODEL id=\"w\"><PARAM id=\"gain\" min=\"0\" max=\"1\" default=\"0.5\" exposed=\"true\"/>"
      "<COLLECTION id=\"items\" count=\"3\" max_count=\"10\" exposed=\"true\"/>"
      "<SCRIPT script=\"double x = 1;\"/></MODEL>",
      // Several worker models of one file, through a REPEAT.
      "<SKIN><REPEAT count=\"3\"><WORKER_MODEL id=\"w$index$\" src=\"worker.xml\"/></REPEAT>"
      "<TEXT value=\"workers\"/></SKIN>\n"
      "<!-- worker.xml -->\n"
      "<MODEL id=\"w\"><STRING id=\"name\" default=\"worker\" exposed=\"true\"/></MODEL>",
      // Includes of worker.xml holding a variable, a template and a definition that the skin uses.
      "<SKIN><INCLUDE_ONCE file=\"worker.xml\"/><INCLUDE_ONCE file=\"worker.xml\"/>"
      "<BOX text=\"$greeting$\"/><MY_TEXT/></SKIN>\n"
      "<!-- worker.xml -->\n"
      "<ROW><VARIABLE id=\"greeting\" value=\"hello\"/><DEFINE><MY_TEXT base_type=\"TEXT\" "
      "value=\"defined\"/></DEFINE><TEMPLATE id=\"BOX\" text=\"\"><TEXT value=\"$text$\"/></TEMPLATE></ROW>",
      // A worker.xml that is itself a skin, shown as a sub-skin and a sub-skin window.
      "<SKIN><OUIML_WIDGET id=\"sub\" src=\"worker.xml\"/><OUIML_WINDOW id=\"win\" src=\"worker.xml\" "
      "visible=\"true\"/></SKIN>\n"
      "<!-- worker.xml -->\n"
      "<SKIN><WIDGET width=\"40\" height=\"20\" background_color=\"#804020\"/></SKIN>",
  };
  i = 0;
  for (char const* skin : own) WriteSeed("SkinLoad", "fixtures-" + std::to_string(i++), std::string(skin));
}

// A module file of the smallest whole form: the ELF header and one loaded
// segment that holds the whole file; its cut copies and one whose segment
// lies past the end, and a file that is no ELF file.
void ModuleFileSeeds() {
  ElfW(Ehdr) header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof header;
  header.e_phoff = sizeof header;
  header.e_phentsize = sizeof(ElfW(Phdr));
  header.e_phnum = 1;
  ElfW(Phdr) segment{};
  segment.p_type = PT_LOAD;
  segment.p_flags = PF_R;
  segment.p_filesz = segment.p_memsz = sizeof header + sizeof segment + 16;
  segment.p_align = 4096;
  const auto bytes = [&] {
    Bytes file(segment.p_filesz, 0);
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + sizeof header, &segment, sizeof segment);
    return file;
  };
  const Bytes whole = bytes();
  WriteSeed("ModuleFile", "whole", whole);
  WriteSeed("ModuleFile", "cut-in-program-headers", Bytes(whole.begin(), whole.begin() + sizeof header + 8));
  WriteSeed("ModuleFile", "cut-in-segment", Bytes(whole.begin(), whole.end() - 1));
  segment.p_offset = 8192;
  WriteSeed("ModuleFile", "segment-past-the-end", bytes());
  WriteSeed("ModuleFile", "not-elf", std::string("#!/bin/sh\n"));
}

}  // namespace

void ProductSeeds() {
  ModuleFileSeeds();
  ImageSeeds();
  SVGSeeds();
  SkinSeeds();
  SkinLoadSeeds();
  PluginStateSeeds();
  AAXChunkSeeds();
  AUStateSeeds();
  MidiFileSeeds();
  HostTextsSeeds();
  PluginDatSeeds();
  ScriptDeclarationsSeeds();
  GlobalPrefSeeds();
  PropertyListSeeds();
  TransportScriptSeeds();
}

}  // namespace OmberFuzz
