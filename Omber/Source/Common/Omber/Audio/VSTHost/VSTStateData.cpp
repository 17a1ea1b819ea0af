#include <Omber/Audio/VSTHost/VSTStateData.h>

#include <string>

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
  bool hasChunk = TakeBlock(stream, data_, "chunk");
  if (version >= 2) {
    success = Take<int>(stream, data_, "programNumber") && success;
    success = Take<char*>(stream, data_, "programName") && success;
  }
  if (!hasChunk) {
    for (int i = 0; i < kMaxParams; ++i) {
      std::string key = "p" + std::to_string(i);
      double value = 0;
      if (!stream.ReadAttribute(key.c_str(), value)) {
        if (!stream.IsIncremental()) data_.DeleteAttribute(key.c_str());
        break;
      }
      data_.WriteAttribute(key.c_str(), value);
    }
  }
  return success || stream.IsIncremental();
}

}  // namespace Omber::Audio::VSTHost
