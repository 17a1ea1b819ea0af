#pragma once
// The read-only interfaces through which a filter describes its channels:
// pins (one per audio channel), busses (consecutive pins: main, side chain,
// auxiliaries), I/O configurations and the process information that lists
// them. The bypass manager and the base filter read them; the concrete
// configurations and their storage come with the process information classes.
//
// Threads and real-time safety: plain read-only values; reading counts and
// items is real-time safe.

#include <Omber/Containers/Vector.h>
#include <Omber/DataModel/ObjectInfo.h>

namespace Omber::Audio::DSP {

class IInputInfo : public virtual DataModel::IConstObjectInfo {};
class IOutputInfo : public virtual DataModel::IConstObjectInfo {};

class IBusInfo : public virtual DataModel::IConstObjectInfo {
 public:
  // Index of the bus's first pin among the pins of its direction.
  virtual int GetFirstPin() const = 0;
  // The bus's channel count.
  virtual int GetPinsCount() const = 0;
};

class IIOConfiguration : public virtual DataModel::IConstObjectInfo {
 public:
  virtual const Containers::IConstVector<IInputInfo>& GetInputsInfo() const = 0;
  virtual const Containers::IConstVector<IOutputInfo>& GetOutputsInfo() const = 0;
  virtual const Containers::IConstVector<IBusInfo>& GetInputBussesInfo() const = 0;
  virtual const Containers::IConstVector<IBusInfo>& GetOutputBussesInfo() const = 0;
};

// The process information is itself the filter's default configuration.
class IProcessInfo : public virtual IIOConfiguration {
 public:
  virtual const Containers::IConstVector<IIOConfiguration>& GetIOConfigurations() const = 0;
  // Index into GetIOConfigurations(), -1 for none.
  virtual int GetDefaultConfiguration() const = 0;
};

}  // namespace Omber::Audio::DSP
