#include <Omber/Audio/PluginHost/HostingFlavour.h>

#include <atomic>

namespace Omber::Audio::PluginHost {
namespace {

// -1 while unset (the 64-bit flavour holds), else the flavour set.
std::atomic<int> theFlavour{-1};

bool Is32Bit() {
  return GetHostingFlavour() == EHostingFlavour::k32Bit;
}

}  // namespace

bool SetHostingFlavour(EHostingFlavour flavour) {
  int unset = -1;
  int wanted = static_cast<int>(flavour);
  if (theFlavour.compare_exchange_strong(unset, wanted, std::memory_order_acq_rel)) return true;
  return unset == wanted;
}

EHostingFlavour GetHostingFlavour() {
  return theFlavour.load(std::memory_order_acquire) == static_cast<int>(EHostingFlavour::k32Bit)
             ? EHostingFlavour::k32Bit
             : EHostingFlavour::k64Bit;
}

// The width named is the process's own: the deliverable of the 32-bit
// flavour built for a 64-bit processor hosts 64-bit plug-ins and says so.
const char* GetProcessorWidthSuffix() {
  return sizeof(void*) == 4 ? " (32-bit)" : " (64-bit)";
}

const char* GetProcessorWidthPrefix() {
  return sizeof(void*) == 4 ? "32-bit " : "64-bit ";
}

const char* GetVSTFolderPreferenceSuffix() {
  return Is32Bit() ? "_x86" : "_x64";
}

bool HasCarbonEditorPath() {
  return Is32Bit();
}

}  // namespace Omber::Audio::PluginHost
