#include <Omber/Audio/VSTHost/VSTStateData.h>

#include <charconv>
#include <string>
#include <vector>

namespace Omber::Audio::VSTHost {
namespace {

// Copies one attribute of type T when the stream has it; deletes it from the
// object when the stream lacks it and is not incremental. True when present.
template <class T>
bool Take(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data,
          const char* name) {
  T value{};
  if (stream.ReadAttribute(name, value)) {
    data.WriteAttribute(name, value);
    return true;
  }
  if (!stream.IsIncremental()) data.DeleteAttribute(name);
  return false;
}

template <>
bool Take<char*>(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data,
                 const char* name) {
  char* text = nullptr;
  if (stream.ReadAttribute(name, text)) {
    data.WriteAttribute(name, static_cast<const char*>(text ? text : ""));
    delete[] text;
    return true;
  }
  if (!stream.IsIncremental()) data.DeleteAttribute(name);
  return false;
}

bool TakeBlock(const Serialization::IReadDataStream& stream, Serialization::CMemDataObject& data,
               const char* name) {
  unsigned char* block = nullptr;
  unsigned long size = 0;
  if (stream.ReadAttribute(name, block, size)) {
    data.WriteAttribute(name, block, size);
    delete[] block;
    return true;
  }
  if (!stream.IsIncremental()) data.DeleteAttribute(name);
  return false;
}

}  // namespace

bool CVSTStateData::SerializeTo(Serialization::IWriteDataStream& stream) const {
  data_.WriteContentTo(stream);
  return true;
}

bool CVSTStateData::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  int version = 2;
  data_.ReadAttribute("version", version);
  stream.ReadAttribute("version", version);
  bool success = Take<int>(stream, data_, "version");
  success = Take<bool>(stream, data_, "bypassed") && success;
  success = Take<int>(stream, data_, "uniqueID") && success;
  TakeBlock(stream, data_, "chunk");
  if (version >= 2) {
    success = Take<int>(stream, data_, "programNumber") && success;
    success = Take<char*>(stream, data_, "programName") && success;
  }
  // A full stream replaces every value held; an incremental one changes the
  // values it holds.
  if (!stream.IsIncremental()) {
    std::vector<std::string> held;
    for (const char* name : data_.GetSortedNames())
      if (name[0] == 'p' && name[1] >= '0' && name[1] <= '9') held.emplace_back(name);
    for (const std::string& name : held) data_.DeleteAttribute(name.c_str());
  }
  // Every index is looked at: a plug-in reads each of its parameters by its
  // own index, so values after a missing one (or beside a chunk) are kept too.
  char key[16] = "p";
  for (int i = 0; i < kMaxParams; ++i) {
    *std::to_chars(key + 1, key + sizeof key - 1, i).ptr = 0;
    double value = 0;
    if (stream.ReadAttribute(key, value)) data_.WriteAttribute(key, value);
  }
  return success || stream.IsIncremental();
}

}  // namespace Omber::Audio::VSTHost
