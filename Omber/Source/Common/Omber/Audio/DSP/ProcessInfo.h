#pragma once
// The concrete channel layouts of a filter: pin infos (one per audio
// channel), bus infos (consecutive pins), I/O configurations listing both for
// inputs and outputs, and the process information that lists the
// configurations a filter supports with a default one, plus the ready-made
// process informations of the framework.
//
// Bus layout rule (kept by the constructors and the storage reader, not by
// direct edits of the public collections): the busses of one direction cover
// its pins in order, bus k starting at the sum of the pins counts of busses
// 0 .. k-1. A direction with pins but no bus counts as one bus of all pins.
//
// Threads: plain values without locks; a value shared between threads is only
// read once built. Real-time safety: reading counts and items is real-time
// safe; construction, copies and assignment allocate.

#include <Omber/Audio/DSP/IOConfiguration.h>
#include <Omber/Containers/Collection.h>
#include <Omber/DataModel/ObjectInfo.h>

namespace Omber::Audio::DSP {

class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo {
 public:
  // Named "In".
  CInputInfo();
  CInputInfo(const CInputInfo& other) = default;
  CInputInfo& operator=(const CInputInfo& other) {
    CObjectInfo::operator=(other);
    return *this;
  }
};

class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo {
 public:
  // Named "Out".
  COutputInfo();
  COutputInfo(const COutputInfo& other) = default;
  COutputInfo& operator=(const COutputInfo& other) {
    CObjectInfo::operator=(other);
    return *this;
  }
};

class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo {
 public:
  // Empty name, first pin 0, no pins.
  CBusInfo() = default;
  // A named bus of `pinsCount` pins; the configuration that takes it sets
  // the first pin.
  CBusInfo(const char* name, int pinsCount);
  CBusInfo(const CBusInfo& other) = default;
  CBusInfo& operator=(const CBusInfo& other);

  // Name, comment and cloned metadata, then first pin and pins count.
  virtual void SetInfo(const IBusInfo& info);
  int GetFirstPin() const override { return firstPin; }
  int GetPinsCount() const override { return pinsCount; }

  int firstPin = 0;
  int pinsCount = 0;
};

class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration {
 public:
  using Inputs = CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo>;
  using Outputs = CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo>;
  using Busses = CoreUtilities::TDynamicCollection<CBusInfo, IBusInfo>;

  // Empty name, no pins, no busses.
  CIOConfiguration() = default;
  // Pins copied from the info arrays (or "In"/"Out"); default busses.
  CIOConfiguration(int inputsCount, int outputsCount, const char* name = nullptr,
                   const CInputInfo* inputInfos = nullptr, const COutputInfo* outputInfos = nullptr);
  // Busses copied from the arrays with first pins recomputed and as many
  // pins as they add up to; a null array gives default busses of no pin.
  CIOConfiguration(int inputBussesCount, int outputBussesCount, const CBusInfo* inputBusses,
                   const CBusInfo* outputBusses, const char* name);
  // Pins as the first form, busses as the second; the pin counts are those
  // passed. Default busses only for a direction left without bus.
  CIOConfiguration(int inputsCount, int outputsCount, const char* name, const CInputInfo* inputInfos,
                   const COutputInfo* outputInfos, int inputBussesCount, int outputBussesCount,
                   const CBusInfo* inputBusses, const CBusInfo* outputBusses);
  // Copies everything as it is: no recomputation, no default bus.
  explicit CIOConfiguration(const IIOConfiguration& other);
  CIOConfiguration(const CIOConfiguration& other) = default;
  CIOConfiguration& operator=(const CIOConfiguration& other);
  using CObjectInfo::operator==;

  const Containers::IConstVector<IInputInfo>& GetInputsInfo() const override { return inputsInfo; }
  const Containers::IConstVector<IOutputInfo>& GetOutputsInfo() const override { return outputsInfo; }
  const Containers::IConstVector<IBusInfo>& GetInputBussesInfo() const override { return inputBussesInfo; }
  const Containers::IConstVector<IBusInfo>& GetOutputBussesInfo() const override { return outputBussesInfo; }

  // Resize a collection; slots gained are fresh ("In", "Out", default bus).
  static void Resize(Inputs& pins, int count);
  static void Resize(Outputs& pins, int count);
  static void Resize(Busses& busses, int count);
  // Sets every bus's first pin by the layout rule; returns the pins covered.
  static int LayOut(Busses& busses);

  Inputs inputsInfo;
  Outputs outputsInfo;
  Busses inputBussesInfo;
  Busses outputBussesInfo;

 protected:
  void CopyLayout(const IIOConfiguration& other);
  void AddDefaultBusses();
};

class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo {
 public:
  using Configurations = CoreUtilities::TDynamicCollection<CIOConfiguration, IIOConfiguration>;

  // No name, pins or busses; empty list; no default.
  CProcessInfo() = default;
  // Own configuration "Main" from the counts and info arrays.
  CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos = nullptr,
               const COutputInfo* outputInfos = nullptr);
  // The same with busses.
  CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
               const COutputInfo* outputInfos, int inputBussesCount, int outputBussesCount,
               const CBusInfo* inputBusses, const CBusInfo* outputBusses);
  // Own configuration copied from `main`; the list copied; the default as
  // passed. The summary is not recomputed.
  CProcessInfo(const IIOConfiguration& main, int count, const CIOConfiguration* configurations,
               int defaultConfiguration);
  // Own configuration "Main" holding the largest pin counts of the list.
  CProcessInfo(int count, const CIOConfiguration* configurations, int defaultConfiguration);
  explicit CProcessInfo(const IProcessInfo& other);
  CProcessInfo(const CProcessInfo& other) = default;
  CProcessInfo& operator=(const CProcessInfo& other);

  const Containers::IConstVector<IIOConfiguration>& GetIOConfigurations() const override {
    return ioConfigurations;
  }
  int GetDefaultConfiguration() const override { return defaultConfiguration; }
  void SetDefaultConfiguration(int index) { defaultConfiguration = index; }

  // Own pin counts become the largest of the list (0 for an empty list).
  void UpdateMaxIOCount();
  // Own busses of each direction become those of the first configuration
  // with the most busses, then the most pins; nothing for an empty list.
  void UpdateMaxBussesCount();

  static CProcessInfo CreateUpToNChannelsProcessInfo(int n);
  static CProcessInfo CreateUpToNInputChannelsProcessInfo(int n);
  static CProcessInfo CreateUpToNOutputChannelsProcessInfo(int n);
  static CProcessInfo CreateUpToNChannelsWithSideChainProcessInfo(int n);
  static CProcessInfo CreateNChannelsWithSideChainProcessInfo(int n);
  static CProcessInfo CreateNChannelsWithAuxBussesProcessInfo(int n, int auxCount);

  Configurations ioConfigurations;
  int defaultConfiguration = -1;

 private:
  void CopyList(int count, const CIOConfiguration* configurations);
};

}  // namespace Omber::Audio::DSP
