// Writes the seed inputs of every fuzz target, made by the project's own
// writers, into <folder>/<target>/. The replay tests and the fuzzing runs
// start from them.

#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "VST3PresetComponent.h"

#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/Audio/DSP/AudioData.h>
#include "FakeVst2Effect.h"

#include <Omber/Audio/MIDI/MIDIRoutingTable.h>
#include <Omber/Audio/VSTHost/VSTPresetFile.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/CoreUtilities/TextEncode.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/Serialization/StdContainerSerializer.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using Omber::Audio::CAudioData;
using Omber::Audio::MIDI::CMIDIRoutingTable;
using Omber::Serialization::CMemDataObject;
using Omber::Serialization::CXmlBaseDataObject;
using Omber::Serialization::CXmlDataObject;
using Omber::Serialization::ISerialize;
using namespace OmberFuzz;

namespace OmberFuzz {

// Empty until main sets it from the command line; a seed written before that would land relative
// to the working folder.
std::filesystem::path seedsRoot;
// Goes from false to true and is not reset, so one failed seed decides the exit code while the
// remaining seeds are still written.
bool seedsFailed = false;

// Creates the target's folder when needed and replaces an older seed of the same name, so a run
// can be repeated over the same folder.
void WriteSeed(char const* target, std::string const& name, Bytes const& bytes) {
  std::filesystem::path const folder = seedsRoot / target;
  std::filesystem::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
  // A file that could not be opened is caught here too: the stream is already in its failed state
  // and the write does nothing.
  if (!file) {
    std::fprintf(stderr, "%s: cannot write\n", (folder / name).c_str());
    seedsFailed = true;
  }
}

// Copies the text's exact length: zero bytes inside it are kept and no ending zero is added.
void WriteSeed(char const* target, std::string const& name, std::string const& text) {
  WriteSeed(target, name, Bytes(text.begin(), text.end()));
}

}  // namespace OmberFuzz

namespace {

// These are references, not copies: what main stores in root is what the shared WriteSeed reads,
// also for seeds written from other source files.
std::filesystem::path& root = seedsRoot;
bool& failed = seedsFailed;

void Write(char const* target, std::string const& name, Bytes const& bytes) {
  WriteSeed(target, name, bytes);
}

void Write(char const* target, std::string const& name, std::string const& text) {
  WriteSeed(target, name, text);
}

// In-memory objects holding every kind of value, nested objects and lists.
std::vector<CMemDataObject> Objects() {
  // The vector gets its full size at once, because the references taken to its elements below
  // would dangle if it grew. The first object stays empty on purpose of the seeds, as the smallest
  // input.
  std::vector<CMemDataObject> objects(4);
  CMemDataObject& values = objects[1];
  values.WriteAttribute("flag", true);
  values.WriteAttribute("count", -42);
  // 2 to the 40th is 1099511627776, too large for 32 bits, so a reader that narrows the number
  // loses it.
  values.WriteAttribute("big", 1LL << 40);
  values.WriteAttribute("gain", 0.1f);
  values.WriteAttribute("ratio", 1e-7);
  // NaN differs from itself under ==, and the -0.0 below equals 0.0, so both need the bitwise
  // comparison that SameContent makes.
  values.WriteAttribute("nan", std::numeric_limits<double>::quiet_NaN());
  values.WriteAttribute("zero", -0.0);
  // Holds the characters that XML has to escape, and line breaks and a tab, which an XML parser
  // may normalise to spaces when they stand unescaped in an attribute.
  values.WriteAttribute("title", "Lead \r\n\t <&> \"quoted\"");
  values.WriteAttribute("space", " ");
  // The block starts with a zero byte, so code that treated it as a text would see nothing of it.
  unsigned char const blob[] = {0, 1, 2, 0xFF};
  values.WriteAttribute("blob", blob, sizeof blob);
  CMemDataObject& nested = objects[2];
  // The values must be complete before this line, since the nested object is written from what
  // they hold now.
  nested.WriteAttribute("inner", static_cast<ISerialize const&>(values));
  std::vector<int> list = {3, 1, 4, 1, 5};
  nested.WriteAttribute("list", Omber::Serialization::TStdContainerSerializer<std::vector<int>>(&list, "v"));
  // Eight objects nested in each other, each holding the next as "n".
  struct CChain : public virtual ISerialize {
    int levels = 0;
    // Each level writes a fresh object one level lower until level 0 writes the leaf. Starting at
    // 8, the leaf lies below eight steps of "n"; a negative start would not reach the end
    // condition.
    bool SerializeTo(Omber::Serialization::IWriteDataStream& stream) const override {
      if (levels == 0) return stream.WriteAttribute("leaf", 1);
      CChain next;
      next.levels = levels - 1;
      return stream.WriteAttribute("n", next);
    }
  };
  CChain chain;
  chain.levels = 8;
  chain.SerializeTo(objects[3]);
  return objects;
}

CAudioData Separate(int channels, int frames) {
  CAudioData data;
  data.Allocate(channels, frames, 44100.0);
  // Each channel has samples of its own. Channel 1, frame 3 holds 1 + 3/8 = 1.375; eighths are
  // exact in a float, and with fewer than eight frames no two samples are equal, so a swapped
  // channel or frame shows.
  for (int c = 0; c < channels; ++c)
    for (int k = 0; k < frames; ++k) data.GetChannelStreams()[c].GetSamples()[k] = float(c) + float(k) / 8;
  return data;
}

CAudioData Interleaved(int channels, int frames) {
  CAudioData data;
  data.sampleRate = 48000.0;
  data.samplesCount = frames;
  data.channels.SetCount(channels);
  // One block serves all channels: channel c starts at offset c and steps by the channel count.
  // With three channels, frame 1 of channel 2 is block[1 * 3 + 2], which is block[5], and holds 1
  // - 2 = -1.
  float* block = new float[std::size_t(channels) * std::size_t(frames)];
  for (int c = 0; c < channels; ++c) {
    data.channels[c]._SetSamples(block, frames, c, channels, c == 0);
    for (int k = 0; k < frames; ++k) block[k * channels + c] = float(k) - float(c);
  }
  return data;
}

void AudioSeeds() {
  // The position in this list becomes the number in the seed's name, so an entry inserted in the
  // middle renames those after it.
  std::vector<CAudioData> data;
  data.push_back(Separate(2, 5));
  data.push_back(Interleaved(2, 6));
  data.push_back(Interleaved(3, 2));
  // The degenerate case: no channels and no frames.
  data.push_back(Separate(0, 0));
  data.push_back(Separate(1, 3));
  // The channel is marked silent after its samples were filled in, so the mark and the sample data
  // meet in one seed.
  data.back().channels[0].SetSilent(true);
  data.push_back(Interleaved(2, 4));
  // With the next line both channels of a shared block are silent, unlike the earlier entry, where
  // the single channel owns its samples.
  data.back().channels[0].SetSilent(true);
  data.back().channels[1].SetSilent(true);
  for (size_t i = 0; i < data.size(); ++i) {
    CMemDataObject stored;
    if (!Omber::Audio::SerializeAudioData(stored, data[i])) failed = true;
    // The same stored form goes out twice, led by a byte 0 or 1; the first entry gives "audio-0"
    // and "audio-0-change".
    for (uint8_t asChange : {0, 1}) {
      Bytes bytes = {asChange};
      Bytes const form = ByteForm(stored);
      bytes.insert(bytes.end(), form.begin(), form.end());
      Write("AudioData", "audio-" + std::to_string(i) + (asChange ? "-change" : ""), bytes);
    }
  }
}

void MIDISeeds() {
  using C = CMIDIRoutingTable::MIDIConnection;
  CMIDIRoutingTable table;
  table.AddConnection(C(0, 1, 1, 0, 0));
  // This connection and the next differ in their last number alone, 5 against 16, so a table that
  // ignored that number would merge them.
  table.AddConnection(C(1, 0, 0, 1, 5));
  table.AddConnection(C(1, 0, 0, 1, 16));
  table.AddConnection(C(0, 2, 1, 1, 3));
  CMIDIRoutingTable const empty;
  // The cast gives both pointers one type, which the braced list needs to deduce its element type;
  // the address then tells which name the seed gets.
  for (CMIDIRoutingTable const* t : {static_cast<CMIDIRoutingTable const*>(&table), &empty}) {
    CMemDataObject stored;
    if (!t->SerializeTo(stored)) failed = true;
    Write("MIDIRoutingTable", t == &empty ? "empty" : "table", ByteForm(stored));
  }
}

// fxp and fxb files as the host writes them, each after its plug-in shape byte.
void VST2Seeds() {
  struct Shape {
    int params, programs;
    bool chunks;
  } shapes[] = {{4, 3, false}, {0, 0, false}, {12, 1, false}, {4, 2, true}};
  for (const Shape& shape : shapes)
    for (bool bank : {false, true}) {
      CFakeVst2Effect plugin(shape.params, shape.programs, shape.chunks);
      Omber::Audio::VSTHost::CVSTPresetFile presets(plugin.Effect());
      // The parameter count takes the low five bits, the program count the next two and the chunk
      // flag the top one. 4 parameters, 3 programs and no chunk give 4 + 96 = 0x64; counts above
      // 31 or 3 would spill into the neighbouring bits.
      Bytes bytes = {uint8_t(shape.params | (shape.programs << 5) | (shape.chunks ? 0x80 : 0))};
      Bytes file = presets.SaveBytes(bank);
      bytes.insert(bytes.end(), file.begin(), file.end());
      Write("VST2PresetFile",
            std::to_string(shape.params) + "-" + std::to_string(shape.programs) +
                (shape.chunks ? "-chunk" : "") + (bank ? ".fxb" : ".fxp"),
            bytes);
    }
  // Both states carry the same leading attributes and differ in what follows: single parameter
  // values in one, an opaque block in the other.
  CMemDataObject values, chunk;
  for (CMemDataObject* state : {&values, &chunk}) {
    state->WriteAttribute("version", 2);
    state->WriteAttribute("bypassed", false);
    state->WriteAttribute("uniqueID", 0x46757A7A);
    state->WriteAttribute("programNumber", 1);
    state->WriteAttribute("programName", "Program 1");
  }
  // Gives p0 to p4 the values 0, 0.125, 0.25, 0.375 and 0.5, which a double holds exactly.
  for (int i = 0; i < 5; ++i) values.WriteAttribute(("p" + std::to_string(i)).c_str(), 0.125 * i);
  const unsigned char block[] = {1, 2, 3, 4, 5};
  chunk.WriteAttribute("chunk", block, sizeof(block));
  Write("VST2StateData", "values", ByteForm(values));
  Write("VST2StateData", "chunk", ByteForm(chunk));
}

void XmlSeeds(std::vector<CMemDataObject> const& objects) {
  for (size_t i = 0; i < objects.size(); ++i)
    for (uint8_t layout : {0, 1, 2}) {
      CXmlDataObject xml("Preset", static_cast<CXmlBaseDataObject::EStorageType>(layout));
      objects[i].SerializeTo(xml);
      char* text = nullptr;
      xml.SaveToString(text);
      // The text arrives as a newly allocated array; the owner frees it after the seed was written
      // from it.
      std::unique_ptr<char[]> owned(text);
      Write("XmlDataObject", "object-" + std::to_string(i) + "-layout-" + std::to_string(layout),
            std::string(1, char(layout)) + text);
    }
}

void IncrementalSeeds(std::vector<CMemDataObject> const& objects) {
  for (size_t a = 0; a < objects.size(); ++a)
    for (size_t b = 0; b < objects.size(); ++b) {
      // Four objects give twelve ordered pairs; both directions are written, as going from the
      // empty object to a full one is a different change from the way back.
      if (a == b) continue;
      Bytes const base = ByteForm(objects[a]);
      // The change: the stream form of the other object.
      CMemDataObject change;
      objects[b].SerializeTo(change);
      Bytes const changeForm = ByteForm(change);
      // The base's length leads, low byte first: 300 bytes give 0x2C, 0x01. It marks where the
      // base ends and the change begins; the change needs no length because it runs to the end.
      // Two bytes suffice for bases up to 65535 bytes.
      Bytes bytes = {uint8_t(base.size()), uint8_t(base.size() >> 8)};
      bytes.insert(bytes.end(), base.begin(), base.end());
      bytes.insert(bytes.end(), changeForm.begin(), changeForm.end());
      Write("IncrementalObjects", "change-" + std::to_string(a) + "-to-" + std::to_string(b), bytes);
    }
}

void FormulaSeeds() {
  // Seeds are numbered by position, so a formula added at the end leaves the existing names alone.
  // The list mixes precedence, nested calls, logic, comparisons and unusual number forms such as
  // 007 and .5.
  char const* const formulas[] = {
      "2 + 3 * 4",
      "-2^2",
      "if(x > 0, sqrt(x), -x)",
      "min(x, 1) % 0.5 + max(y, pi)",
      "x && !y || x <> y",
      "round(x * 100) / 100",
      "bitvalue(x, 3) * exp(log(abs(y) + 1))",
      "cos(x) ^ 2 + sin(y) ^ 2",
      "007 + .5 >= true",
      "gain(x) + level",
  };
  int i = 0;
  for (char const* formula : formulas)
    Write("Formula", "formula-" + std::to_string(i++), std::string(formula));
}

void TextSeeds() {
  unsigned char const bytes[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 'a', 'b'};
  // Base64 works on groups of three bytes: lengths 1 and 2 leave a partial group, 3 fills one
  // exactly, and 8 makes two groups with two bytes over.
  for (unsigned long n : {0ul, 1ul, 2ul, 3ul, 8ul}) {
    std::unique_ptr<char[]> base64(Omber::CoreUtilities::TextEncode::Base64Encode(bytes, n));
    Write("TextCodecs", "base64-" + std::to_string(n), std::string(base64.get()));
  }
  // Besides the characters with a special meaning in XML, the text ends in control character 1,
  // which XML 1.0 does not allow in a document.
  std::unique_ptr<char[]> xml(Omber::CoreUtilities::TextEncode::XmlEncode("a<b & \"c\"\x01"));
  Write("TextCodecs", "xml", std::string(xml.get()));
  int i = 0;
  // 5e-324 rounds to the smallest positive double, -1e300 is near the other end of the range, and
  // -0.0 shows whether the sign of zero survives as text.
  for (double value : {0.5, -1e300, 5e-324, 123456789.0, -0.0}) {
    Omber::Core::CCharString text;
    Omber::CoreUtilities::StdCharStringUtils::ConvertToString(value, text, false, 0);
    Write("TextCodecs", "number-" + std::to_string(i++), std::string(text.GetChar()));
  }
  Write("TextCodecs", "words", std::string("Low Frequency Oscillator (Rate)"));
}

void ValueTextSeeds() {
  struct Settings {
    uint8_t flags;
    int digits;
    double value;
    char const* format;
    char const* content;
    char const* toRead;
  };
  Settings const settings[] = {
      {5, -1, 12500, "%.1f", "{value}Hz", "12.5 kHz"},
      {1, -1, 1500, "%e", "{value}", "1.500000e+00k"},
      {2, 3, 1e10, "%.2e", "{value}", "1e+10"},
      {3, 3, 1234.5678, "%.3f", "{value}", "1.23k"},
      {0, -1, -6, "%+08.2f dB", "Gain {value} {x}", "-6 dB"},
      {2, 2147483647, 2.5, "%.3f", "{{value}}", "2.500"},
      {0, -1, 0.001, "%g", "{value}", "0.001"},
  };
  int i = 0;
  for (Settings const& s : settings) {
    Bytes bytes;
    // The order of these writes is the format: one byte, four and eight put the first text at
    // offset 13. Changing it means changing whatever takes the values apart.
    PutByte(bytes, s.flags);
    PutInt(bytes, s.digits);
    PutDouble(bytes, s.value);
    PutText(bytes, s.format);
    PutText(bytes, s.content);
    // The last text gets no ending zero, unlike those from PutText, since it reaches to the end of
    // the input.
    bytes.insert(bytes.end(), s.toRead, s.toRead + std::strlen(s.toRead));
    Write("ValueTexts", "settings-" + std::to_string(i++), bytes);
  }
}

// Preset files of the fuzz target's class: empty and small states.
void VST3PresetSeeds() {
  const Steinberg::FUID classId(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
  // Gives state-0, state-10 and state-300, the last with a length that no longer fits in one byte.
  for (std::string const& state : {std::string(), std::string("0123456789"), std::string(300, 'x')}) {
    auto* component = new CVST3StateComponent;
    component->state = state;
    auto* stream = new Steinberg::MemoryStream;
    if (!Steinberg::Vst::PresetFile::savePreset(stream, classId, component)) failed = true;
    // This points into the stream's own memory, so the seed is written before the stream is
    // released.
    auto const* bytes = reinterpret_cast<unsigned char const*>(stream->getData());
    Write("VST3Preset", "state-" + std::to_string(state.size()), Bytes(bytes, bytes + stream->getSize()));
    stream->release();
    // Stream and component are reference counted; releasing the reference that new gave takes the
    // place of delete.
    component->release();
  }
}

// States of a few parameters and a string, complete and incremental.
void ModelStateSeeds() {
  namespace Objects = Omber::DataModel::Objects;
  // Parameters and text live on the stack and are declared before the dictionary, so they outlive
  // the objects that refer to them.
  Objects::CCaptureParam params[3];
  Objects::CCaptureString text("text");
  Objects::CDynamicObjectsFactory factory;
  Omber::Runtime::CDynamicObjectsDictionary objects;
  char const* const ids[] = {"gain", "Mix", "voices.count"};
  for (int i = 0; i < 3; ++i) {
    params[i].GetWritableInfo().SetMax(1.0);
    // Gives 0, 0.25 and 0.5, all within the maximum of 1 set just before.
    params[i].SetValue(0.25 * i);
    // Two ownerships meet here: the built object does not own the parameter, a local variable,
    // while the dictionary owns the built object.
    objects.AddObject(ids[i],
                      *factory.BuildDynamicObject(static_cast<Omber::DataModel::ICaptureParam&>(params[i]),
                                                  Omber::Core::kNotOwned),
                      Omber::Core::kOwned);
  }
  objects.AddObject("name",
                    *factory.BuildDynamicObject(static_cast<Omber::DataModel::ICaptureString&>(text),
                                                Omber::Core::kNotOwned),
                    Omber::Core::kOwned);
  // Both extractions read the same unchanged objects, so the two seeds differ only through the
  // incremental flag.
  for (bool incremental : {false, true}) {
    Omber::AppEngine::CModelState state;
    state.ExtractFromObjects(objects, nullptr, incremental);
    CMemDataObject stored;
    state.SerializeTo(stored);
    Write("ModelState", incremental ? "incremental" : "complete", ByteForm(stored));
  }
  // Empties the dictionary while the parameters behind its objects are still alive.
  objects.Clear();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::printf("usage: %s <folder>\nWrites the seed inputs of every fuzz target into <folder>/<target>/.\n",
                argv[0]);
    // With two arguments this point is reached through --help alone, which is a success; a wrong
    // argument count returns 1.
    return argc == 2 ? 0 : 1;
  }
  // Has to come before the first writer runs, as each seed's path is built from it.
  root = argv[1];
  // Made once and shared, so that object-2 stands for the same content in the ByteForm, XML and
  // incremental seeds.
  std::vector<CMemDataObject> const objects = Objects();
  for (size_t i = 0; i < objects.size(); ++i)
    Write("ByteForm", "object-" + std::to_string(i), ByteForm(objects[i]));
  IncrementalSeeds(objects);
  XmlSeeds(objects);
  FormulaSeeds();
  AudioSeeds();
  MIDISeeds();
  VST2Seeds();
  TextSeeds();
  ValueTextSeeds();
  VST3PresetSeeds();
  ModelStateSeeds();
  ProductSeeds();
  ObjectFileSeeds();
  if (failed) std::fprintf(stderr, "some seeds could not be written\n");
  return failed ? 1 : 0;
}
