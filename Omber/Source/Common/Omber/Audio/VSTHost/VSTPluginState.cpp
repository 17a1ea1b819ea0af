// The stored state of a hosted VST 2 plug-in (CVSTPluginAdapter's SerializeTo
// and DeSerializeFrom): "version" 2, "bypassed", "uniqueID", the plug-in's
// bank "chunk" (plug-ins with program chunks) or one "p<index>" value per
// parameter, "programNumber" and "programName". An incremental stream changes
// only what it holds.

#include <Omber/Audio/VSTHost/VSTPluginAdapter.h>

#include <string>

namespace Omber::Audio::VSTHost {
namespace {

std::string ParamKey(int index) {
  return "p" + std::to_string(index);
}

}  // namespace

bool CVSTPluginAdapter::SerializeTo(Serialization::IWriteDataStream& stream) const {
  bool ok = stream.WriteAttribute("version", 2);
  ok = stream.WriteAttribute("bypassed", processor_->IsBypassed()) && ok;
  ok = stream.WriteAttribute("uniqueID", effect_->uniqueID) && ok;
  if (effect_->flags & effFlagsProgramChunks) {
    void* chunk = nullptr;
    VstIntPtr size = effect_->dispatcher(effect_, effGetChunk, 0, 0, &chunk, 0);
    // A plug-in that gives no block has no state to store: no "chunk", and the
    // write does not count as done.
    if (chunk && size > 0)
      ok = stream.WriteAttribute("chunk", static_cast<const unsigned char*>(chunk),
                                 static_cast<unsigned long>(size)) &&
           ok;
    else
      ok = false;
  } else {
    const CVSTHostParamsAdapter& params =
        const_cast<CVSTPluginAdapter*>(this)->processor_->GetParamsAdapter();
    for (int i = 0; i < params.GetCount(); ++i)
      ok = stream.WriteAttribute(ParamKey(i).c_str(), params.GetAt(i).GetValue()) && ok;
  }
  int program = static_cast<int>(effect_->dispatcher(effect_, effGetProgram, 0, 0, nullptr, 0));
  ok = stream.WriteAttribute("programNumber", program) && ok;
  char name[96] = {};
  effect_->dispatcher(effect_, effGetProgramName, 0, 0, name, 0);
  name[95] = 0;
  ok = stream.WriteAttribute("programName", static_cast<const char*>(name)) && ok;
  return ok;
}

bool CVSTPluginAdapter::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  if (!stream.ReadAttribute("version", stateVersion_) && !stream.IsIncremental()) stateVersion_ = 1;
  bool bypassed = false;
  bool hasBypassed = stream.ReadAttribute("bypassed", bypassed);
  if (hasBypassed) processor_->SetBypass(bypassed);
  int uniqueID = 0;
  bool hasID = stream.ReadAttribute("uniqueID", uniqueID);
  if (hasID && uniqueID != effect_->uniqueID) return false;
  bool success = hasBypassed && hasID;

  if (effect_->flags & effFlagsProgramChunks) {
    unsigned char* chunk = nullptr;
    unsigned long size = 0;
    bool hasChunk = stream.ReadAttribute("chunk", chunk, size);
    if (hasChunk && size > 0 && chunk)
      effect_->dispatcher(effect_, effSetChunk, stateVersion_ < 2 ? 1 : 0, static_cast<VstIntPtr>(size),
                          chunk, 0);
    delete[] chunk;
    success = success && hasChunk;
  }
  if (stateVersion_ >= 2) {
    int program = 0;
    if (stream.ReadAttribute("programNumber", program))
      effect_->dispatcher(effect_, effSetProgram, 0, program, nullptr, 0);
    char* name = nullptr;
    if (stream.ReadAttribute("programName", name) && name) VSTSetProgramName(*effect_, name);
    delete[] name;
  }
  if (!(effect_->flags & effFlagsProgramChunks)) {
    // A full state sets every parameter (a missing value to its default); an
    // incremental one (an undo step) holds only the values that differ, and
    // the others stay as they are.
    CVSTHostParamsAdapter& params = processor_->GetParamsAdapter();
    for (int i = 0; i < params.GetCount(); ++i) {
      double value = 0;
      if (stream.ReadAttribute(ParamKey(i).c_str(), value))
        params.GetAt(i).SetValue(value);
      else if (!stream.IsIncremental())
        params.GetAt(i).SetValue(params.GetAt(i).GetInfo().GetDefault());
    }
  }
  return success || stream.IsIncremental();
}

}  // namespace Omber::Audio::VSTHost
