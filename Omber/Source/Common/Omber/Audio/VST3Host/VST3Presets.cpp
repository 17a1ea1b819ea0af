/*
 * Turns the program list of a plug-in's root unit into selectable presets, and reads and writes
 * preset files through the SDK's PresetFile. Scan does the lookups once and stores the parameter
 * id, normalized value, controller and handler in the presets, so UsePreset needs no further
 * query. These pointers are held without addRef, here and in the file object, so the plug-in must
 * stay alive until Clear or Disconnect has dropped them.
 */
#include <Omber/Audio/VST3Host/VST3Presets.h>
#include <Omber/Audio/VST3Host/VST3Strings.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Shell.h>

#include <string>

namespace Omber::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

void CVST3Preset::UsePreset() {
  if (parameterId < 0) return;
  const auto id = static_cast<ParamID>(parameterId);
  if (controller) controller->setParamNormalized(id, value);
  if (componentHandler) componentHandler->performEdit(id, value);
}

void CVST3Presets::Scan(IEditController* controller, IComponentHandler* handler) {
  // Cleared before the checks, so an early return leaves an empty list instead of the previous
  // programs. References from Item or Get end here.
  presets_.clear();
  if (!controller) return;
  const int32 count = controller->getParameterCount();
  if (count < 1) return;
  int32 programParameter = -1;
  ParamID programId = 0;
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    if (controller->getParameterInfo(i, info) == kResultOk &&
        (info.flags & ParameterInfo::kIsProgramChange) && info.unitId == kRootUnitId) {
      programParameter = i;
      programId = info.id;
      break;
    }
  }
  // A program-change parameter at index 0 is not used.
  if (programParameter < 1) return;
  void* pointer = nullptr;
  if (controller->queryInterface(IUnitInfo::iid.data(), &pointer) != kResultOk || !pointer) return;
  auto* unitInfo = static_cast<IUnitInfo*>(pointer);
  ProgramListID listId = kNoProgramListId;
  const int32 units = unitInfo->getUnitCount();
  for (int32 u = 0; u < units; ++u) {
    UnitInfo unit{};
    if (unitInfo->getUnitInfo(u, unit) == kResultOk && unit.id == kRootUnitId) {
      listId = unit.programListId;
      break;
    }
  }
  if (listId != kNoProgramListId) {
    const int32 lists = unitInfo->getProgramListCount();
    for (int32 l = 0; l < lists; ++l) {
      ProgramListInfo list{};
      if (unitInfo->getProgramListInfo(l, list) != kResultOk || list.id != listId) continue;
      for (int32 p = 0; p < list.programCount; ++p) {
        auto preset = std::make_unique<CVST3Preset>();
        String128 name{};
        // A program whose name cannot be read is still added, which keeps the preset index equal
        // to the program number.
        if (unitInfo->getProgramName(listId, p, name) == kResultOk)
          preset->SetName(UTF16ToUTF8(name).c_str());
        preset->controller = controller;
        preset->componentHandler = handler;
        preset->parameterId = static_cast<int32>(programId);
        // Spreads the programs evenly over 0 to 1: of 5 programs, number 1 gets 1/4 = 0.25 and
        // number 4 gets 1.0. A single program gets 0.0, avoiding a division by zero.
        preset->value = list.programCount >= 2 ? static_cast<double>(p) / (list.programCount - 1) : 0.0;
        presets_.push_back(std::move(preset));
      }
      break;
    }
  }
  unitInfo->release();
}

CVST3PresetFile::CVST3PresetFile(const FUID& classId, IComponent* component, IEditController* controller)
    : component_(component), controller_(controller), classId_(classId) {
  char* library = nullptr;
  System::Shell::OSXGetUserLibraryFolderPath(library);
  std::string base = library ? library : "";
  delete[] library;
  if (!base.empty() && base.back() != '/') base += '/';
  const std::string presets = base + "Audio/Presets";
  defaultDirectory_ = (System::FileUtils::IsDirectory(presets.c_str()) ? presets : base + "Audio").c_str();
}

bool CVST3PresetFile::LoadFile(const char* path) {
  if (!component_) return false;
  FileStream* stream = FileStream::open(path, "rb");
  if (!stream) return false;
  const bool loaded = PresetFile::loadPreset(stream, classId_, component_, controller_);
  stream->release();
  return loaded;
}

bool CVST3PresetFile::SaveFile(const char* path) {
  if (!component_) return false;
  FileStream* stream = FileStream::open(path, "wb");
  if (!stream) return false;
  // Called once the file is open, so a path that cannot be opened triggers no callback, and before
  // savePreset, which reads the states.
  if (beforeSave_) beforeSave_();
  const bool saved = PresetFile::savePreset(stream, classId_, component_, controller_);
  stream->release();
  return saved;
}

}  // namespace Omber::Audio::VST3Host
