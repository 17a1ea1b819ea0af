#pragma once
// CQuillonPlayer: the DSP filter every instance of a player plug-in runs.
// It is the scripted filter fixed to one project: built from the project,
// it always loads the project's script ("default.cxx" in the factory scripts
// folder of the data folder, else the native "default.bin") whatever the
// "Script File" property says, keeps its own copy of the project and
// reports the player's product information.
//
// Threads: as the scripted filter. Players are built and destroyed on the
// thread that asks the plug-in factory (the host's main thread); with the
// project's custom parameters the constructor waits while the script loads
// on the filter's script thread.

#include <Plugins/Filters/QuillonFilter.h>
#include <Plugins/Player/QlnPlayerProject.h>

namespace PluginsFilters {

class CQuillonPlayer : public CQuillonFilter {
 public:
  // A player for the project; the project is copied.
  explicit CQuillonPlayer(const CQlnPlayerProject& project);
  // The filter's copy (which loads its script when its first input
  // properties arrive), with the same script and project.
  CQuillonPlayer(const CQuillonPlayer& other);
  ~CQuillonPlayer() override;
  CQuillonPlayer& operator=(const CQuillonPlayer&) = delete;

  // A new player made by the copy constructor; the caller owns it.
  Omber::Audio::DSP::IFilter* Clone() const override;
  // One product information shared by every player of the process,
  // whatever its project: the names hosts show come from the project
  // through the plug-in factory.
  const Omber::Audio::DSP::IConstFilterProductInfo& GetFXInfo() const override;
  // The project's script; the properties are ignored.
  const char* GetScriptFilePath(const Omber::Audio::DSP::IConstFilterProperties& properties) override;

  // The counts the filter took from its script when it last loaded it.
  // Read them only while no load is pending.
  int GetPublishedScriptInputParamsCount() const;
  int GetPublishedScriptOutputParamsCount() const;
  int GetPublishedScriptInputStringsCount() const;
  int GetPublishedScriptOutputStringsCount() const;

  const CQlnPlayerProject& GetProject() const { return project_; }

 private:
  Omber::Core::CCharString scriptFilePath_;
  CQlnPlayerProject project_;
};

}  // namespace PluginsFilters
