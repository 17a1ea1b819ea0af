#pragma once
// The hosting flavour: how hosting differs between the two deliverables. The
// 64-bit flavour (quillon-player-au) suffixes the VST 2 folder preference
// with "_x64" and has no Carbon window path for VST 2 editors; the 32-bit
// flavour (quillon-player-aax) says "_x86" and has the Carbon path. The
// processor width that panels and messages name (" (64-bit)", "64-bit ") is
// the process's own in both: a 64-bit build of either hosts 64-bit plug-ins.
//
// The deliverable sets the flavour once, before any hosting runs (its module
// initialisation); until then, and in code that never sets it, the 64-bit
// flavour holds. Any thread may read it.

namespace Omber::Audio::PluginHost {

enum class EHostingFlavour {
  k64Bit = 0,  // quillon-player-au
  k32Bit = 1,  // quillon-player-aax
};

// Sets the flavour of the process. Only the first call decides: a later call
// with another flavour changes nothing and returns false.
bool SetHostingFlavour(EHostingFlavour flavour);
EHostingFlavour GetHostingFlavour();

// " (64-bit)" or " (32-bit)", by the process's processor width: appended to
// names that show it.
const char* GetProcessorWidthSuffix();
// "64-bit " or "32-bit ", by the process's width: put before texts that show it.
const char* GetProcessorWidthPrefix();
// "_x64" or "_x86": the suffix of the VST 2 plug-in folder preference.
const char* GetVSTFolderPreferenceSuffix();
// Whether VST 2 editors that take no Cocoa view get a Carbon window.
bool HasCarbonEditorPath();

}  // namespace Omber::Audio::PluginHost
