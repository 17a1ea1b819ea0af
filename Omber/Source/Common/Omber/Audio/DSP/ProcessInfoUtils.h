#pragma once
// Services over I/O configurations and process informations: the actual view
// (a direction with pins but no bus counts as one bus of all pins; a process
// information without list is its own single configuration), maxima over all
// configurations, matching a requested layout, and the stored form.
//
// Every index is range-checked: a bus index outside a configuration reads 0
// pins and no bus, a configuration index outside the list gives the process
// information itself, and a stored form with a count outside its limit (below),
// a list count past the records the form holds, or a default configuration
// outside its list is refused before anything is sized for it.
//
// Threads: stateless functions over values the caller owns; no lock.
// Real-time safety: the view, maxima and matching functions allocate nothing;
// reading and writing stored forms allocate.

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/ProcessInfo.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::Audio::DSP::ProcessInfoUtils {

// The limits of a stored form: configurations in the list, pins ("inputs",
// "outputs" and a bus's "channels") and busses per direction.
inline constexpr int kMaxStoredConfigurations = 256;
inline constexpr int kMaxStoredPins = 1024;
inline constexpr int kMaxStoredBusses = 256;

bool WriteProcessInfo(Serialization::IWriteDataStream& stream, const char* name, const IProcessInfo& info);
// False when the attribute is absent or neither form could be read (what did
// read stays), or when the stored form is out of range (a count negative or
// above its limit, a list count past the records present, a default outside
// the list): then `info` is left unchanged.
bool ReadProcessInfo(const Serialization::IReadDataStream& stream, const char* name, CProcessInfo& info);

int GetActualInputBussesCount(const IIOConfiguration& configuration);
int GetActualOutputBussesCount(const IIOConfiguration& configuration);
int GetActualInputBusPinsCount(const IIOConfiguration& configuration, int bus);
int GetActualOutputBusPinsCount(const IIOConfiguration& configuration, int bus);
// Null when the configuration has no such bus.
const IBusInfo* GetActualInputBusInfo(const IIOConfiguration& configuration, int bus);
const IBusInfo* GetActualOutputBusInfo(const IIOConfiguration& configuration, int bus);

// Raw bus counts: a configuration with pins and no bus counts 0 here.
int GetMaxActualInputBussesCount(const IProcessInfo& info);
int GetMaxActualOutputBussesCount(const IProcessInfo& info);
int GetMaxActualInputBusPinsCount(const IProcessInfo& info, int bus);
int GetMaxActualOutputBusPinsCount(const IProcessInfo& info, int bus);

// The number of listed configurations, or 1 for an empty list.
int GetActualConfigurationsCount(const IProcessInfo& info);
// The process information itself for an empty list (and for an index
// outside the list); else the listed configuration.
const IIOConfiguration& GetActualConfiguration(const IProcessInfo& info, int index);
// -1 when the list is empty and the index is 0; else the index.
int GetActualConfigurationIndex(const IProcessInfo& info, int actualIndex);
// The listed default, or the process information itself when the default
// is negative or outside the list.
const IIOConfiguration& GetDefaultConfiguration(const IProcessInfo& info);
const IIOConfiguration& GetSafeConfiguration(const IProcessInfo& info, int index);

// Index of the listed configuration closest to the request, or -1. Negative
// inputs or outputs ask for the maximum; a bus count of 0 accepts any.
int FindClosestConfig(const IProcessInfo& info, int inputs, int outputs, int inputBusses, int outputBusses);
// Chooses the configuration for the data's requested inputs and outputs.
void ConfigureInitDataForProcess(const IProcessInfo& info, FilterInitData& data);

}  // namespace Omber::Audio::DSP::ProcessInfoUtils
