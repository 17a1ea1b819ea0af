#pragma once
// ComponentBase: the root of every Audio Unit object of the stand-in SDK. It
// keeps the component instance the object was opened for and its
// description, and offers the process-wide open lock under which every
// object of the module is constructed.
//
// Threads: constructed and destroyed on the host's main thread, under the
// open lock.

#include <Platform/AudioToolbox/AudioComponent.h>

#include <mutex>

class ComponentBase {
 public:
  explicit ComponentBase(AudioComponentInstance inInstance);
  virtual ~ComponentBase();
  ComponentBase(const ComponentBase&) = delete;
  ComponentBase& operator=(const ComponentBase&) = delete;

  // Called after construction, and before destruction, by the dispatch.
  virtual void PostConstructor() {}
  virtual void PreDestructor() {}

  AudioComponentInstance GetComponentInstance() const { return mComponentInstance; }
  // The description of the component the instance was made from (zeros when
  // the instance belongs to no registered component).
  AudioComponentDescription GetComponentDescription() const;

  // The recursive lock, made once per module, held while objects are built.
  static std::recursive_mutex& GetOpenLock();

 private:
  AudioComponentInstance mComponentInstance;
};
