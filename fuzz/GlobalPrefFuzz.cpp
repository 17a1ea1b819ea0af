// The global settings file "global.pref" with the MIDI CC settings it holds:
// a refused file leaves every setting at its factory value; an accepted one
// holds only settings in range and saves a file that loads back to the same
// settings and saves the same text again.
//
// Input: the file's text.

#include "FuzzSupport.h"

#include <Omber/Audio/Plugin/AudioPluginDefaultSettings.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Omber::Audio::Plugin;
using Omber::DataModel::Objects::CParamInfo;
using Omber::DataModel::Objects::IConstParamInfo;
using namespace OmberFuzz;

namespace {

// Loads the input as a settings file and compares what the settings object reports at different
// moments. Read copies an object's state into a CRead, and Same compares two such copies. A
// refused file must match the copy taken before loading. An accepted one is checked for range,
// passed through the setters of a second object that saves it, and loaded by a third. Each
// settings object gets its SetIOParams call before it is read, loaded or saved.
constexpr int kInputs = 3;
// Both counts size the parameter lists and the controller in CRead, and bound the loops that
// compare settings, so these uses must keep to the same constants.
constexpr int kOutputs = 2;

// Owns its parameters, which all share one range. Item hands out a reference that is valid only
// while the list lives, and does not check the index.
class CInfos : public Omber::Containers::IConstVector<IConstParamInfo> {
 public:
  CInfos(int count, double minimum, double maximum) {
    for (int i = 0; i < count; ++i)
      items_.push_back(
          std::make_unique<CParamInfo>(Omber::DataModel::Objects::kParamTypeReal, minimum, maximum));
  }
  int GetCount() const override { return static_cast<int>(items_.size()); }
  IConstParamInfo const& Item(int index) const override { return *items_[static_cast<size_t>(index)]; }

 private:
  std::vector<std::unique_ptr<CParamInfo>> items_;
};

class CPaths : public CAudioPluginFilePathsBase {
 public:
  // The settings file is given apart from the folder, so two sets of paths can share a data folder
  // and still load and save different files.
  CPaths(std::string const& folder, std::string const& file) {
    pluginDataFolder_ = folder.c_str();
    factorySkinsFolder_ = (folder + "/Skins/").c_str();
    factorySkinFile_ = (folder + "/Skins/default.xml").c_str();
    userSkinsFolder_ = (folder + "/UserSkins/").c_str();
    globalSettingsFile_ = file.c_str();
  }
};

struct CRead {
  CMIDIController controller{kInputs, kOutputs};
  double rate = 0.0;
  int channel = 0;
  std::string skin;
};

void Read(CAudioPluginDefaultSettings const& settings, CRead& read) {
  settings.GetInputCCSettings(read.controller.GetInputCCSettings());
  settings.GetOutputCCSettings(read.controller.GetOutputCCSettings());
  read.rate = settings.GetOutputRefreshRate();
  read.channel = settings.GetDefaultMIDIProgramChangeChannel();
  char* skin = nullptr;
  settings.GetSkinPath(skin);
  // The text is the caller's to free with delete[], and owned keeps it alive until the function
  // ends, after the copy below. A null pointer becomes an empty path.
  std::unique_ptr<char[]> owned(skin);
  read.skin = skin ? skin : "";
}

bool Same(CRead& a, CRead& b) {
  for (int i = 0; i < kInputs; ++i)
    if (!a.controller.InputSetting(i).Equals(b.controller.InputSetting(i))) return false;
  for (int i = 0; i < kOutputs; ++i)
    if (!a.controller.OutputSetting(i).Equals(b.controller.OutputSetting(i))) return false;
  // Rates match when neither is less than the other, so two NaN rates match where == would deny
  // it.
  return !(a.rate < b.rate || a.rate > b.rate) && a.channel == b.channel && a.skin == b.skin;
}

bool InRange(IMIDICCSetting const& setting) {
  return IsMIDIChannelSetting(setting.GetChannel()) && IsMIDIControlNumberSetting(setting.GetControlNumber());
}

// Binary mode compares the bytes as they are on disk. A file that does not open gives an empty
// text.
std::string FileText(std::string const& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  // Built on the first call and reused for later inputs, which is possible because nothing changes
  // them.
  static CInfos const inputs(kInputs, 0.0, 1.0);
  static CInfos const outputs(kOutputs, -10.0, 10.0);
  std::string const file = ScratchFile("prefs/global.pref", data, size);
  // Cuts at the last match: "/a/prefs/b/prefs/global.pref" gives "/a/prefs/b".
  std::string const folder = file.substr(0, file.rfind("/prefs/"));
  CPaths const paths(folder + "/data", file);
  CAudioPluginDefaultSettings settings(paths);
  settings.SetIOParams(inputs, outputs);
  CRead factory;
  // Has to come before both the setter and Load below, since this copy is what a refused file is
  // measured against.
  Read(settings, factory);
  // A value that a refused file must not leave behind.
  settings.SetDefaultMIDIProgramChangeChannel(5);
  if (!settings.Load()) {
    CRead refused;
    Read(settings, refused);
    Check(Same(refused, factory), "a refused file leaves every setting at its factory value");
    return 0;
  }
  CRead loaded;
  Read(settings, loaded);
  for (int i = 0; i < kInputs; ++i)
    Check(InRange(loaded.controller.InputSetting(i)), "input settings in range");
  for (int i = 0; i < kOutputs; ++i)
    Check(InRange(loaded.controller.OutputSetting(i)), "output settings in range");
  Check(loaded.channel >= -1 && loaded.channel <= 16, "the program-change channel is in range");

  CPaths const savedPaths(folder + "/data", folder + "/prefs/saved.pref");
  CAudioPluginDefaultSettings saved(savedPaths);
  saved.SetIOParams(inputs, outputs);
  saved.SetInputCCSettings(loaded.controller.GetInputCCSettings());
  saved.SetOutputCCSettings(loaded.controller.GetOutputCCSettings());
  saved.SetOutputRefreshRate(loaded.rate);
  saved.SetDefaultMIDIProgramChangeChannel(loaded.channel);
  saved.SetSkinPath(loaded.skin.c_str());
  Check(saved.Save(), "accepted settings save");
  // Kept before the third object saves, because that save writes to the same path.
  std::string const text = FileText(folder + "/prefs/saved.pref");
  CAudioPluginDefaultSettings back(savedPaths);
  back.SetIOParams(inputs, outputs);
  Check(back.Load(), "saved settings load");
  CRead again;
  Read(back, again);
  Check(Same(again, loaded), "saved settings load back the same");
  // Save runs first, so the text read here is the newly written one.
  Check(back.Save() && FileText(folder + "/prefs/saved.pref") == text, "saved settings save the same again");
  return 0;
}
