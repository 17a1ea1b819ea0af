#pragma once
// AUBase: the Audio Unit base class of the stand-in SDK. It keeps the
// global, input and output scopes with their elements, answers the standard
// properties (class info, connections, formats, element counts, parameters,
// latency, tail, frames per slice, render callbacks, presets, host
// callbacks, element names, buffer allocation), stores parameters, keeps
// property listeners, and runs a render call per output bus through the
// virtual RenderBus.
//
// Components override the virtual operations; a property the base does not
// know goes to the virtual GetPropertyInfo / GetProperty / SetProperty,
// which refuse it with kAudioUnitErr_InvalidProperty.
//
// Threads: properties, initialisation and state on the host's main thread;
// DoRender, parameters and MIDI on the render thread. The base takes no
// lock for those: the host never renders while it initialises or changes
// formats. Property listeners are the exception: the unit reports changes
// from any thread (its render thread, timers, message loop) while the host
// adds and removes listeners, so the list is kept under a lock of its own,
// held only to change the list or to pick the next listener out of it.
// Listeners run on the reporting thread, outside the lock. A report calls
// each listener that was there when it began and is still there when its
// turn comes, once; a listener added during a report waits for the next
// one. Removing a listener waits for its calls in flight on other threads,
// so that its user data may be freed once the removal returns; a call on
// the removing thread itself (a listener removing itself) is not waited for.
// A listener that removes itself from its calls on several threads at once
// does not wait for its other calls that have removed it too (each of them
// goes on past its removal, as its own call does); a removal from outside
// the listener's calls waits for all of them. Two different listeners that
// remove each other from their calls on two threads wait for each other for
// ever: a host must not make them.

#include <Platform/AudioToolbox/AUComponent.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFPropertyList.h>
#include <Platform/SDK/AudioUnit/AUScopeElement.h>
#include <Platform/SDK/AudioUnit/CAXException.h>
#include <Platform/SDK/AudioUnit/ComponentBase.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class AUBase : public ComponentBase {
 public:
  AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements);
  ~AUBase() override;

  // Builds the elements of the counts given at construction (once).
  void CreateElements();
  // An element for the scope; the base makes AUInputElement,
  // AUOutputElement and AUElement.
  virtual AUElement* CreateElement(AudioUnitScope scope, AudioUnitElement element);

  // Life cycle ---------------------------------------------------------------
  OSStatus DoInitialize();
  void DoCleanup();
  virtual OSStatus Initialize() { return noErr; }
  virtual void Cleanup() {}
  virtual OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement);
  bool IsInitialized() const { return mInitialized; }

  // Properties ---------------------------------------------------------------
  OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable);
  OSStatus DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               void* outData);
  OSStatus DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               const void* inData, UInt32 inDataSize);
  OSStatus DispatchRemovePropertyValue(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                       AudioUnitElement inElement);
  virtual OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable);
  virtual OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               void* outData);
  virtual OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               const void* inData, UInt32 inDataSize);
  // Calls the property listeners of the property (any thread; see above).
  void PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement);
  OSStatus AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc proc, void* userData);
  OSStatus RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc proc,
                                  void* userData);

  // Parameters -----------------------------------------------------------------
  virtual OSStatus GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                AudioUnitParameterValue& outValue);
  virtual OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames);
  virtual OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inID,
                                    AudioUnitParameterInfo& outInfo);
  virtual OSStatus GetParameterList(AudioUnitScope inScope, AudioUnitParameterID* outList, UInt32& outCount);

  // State and presets ----------------------------------------------------------
  // A new dictionary (the caller releases it): version, type, subtype,
  // manufacturer, the global parameters as "data" and the preset name.
  virtual OSStatus SaveState(CFPropertyListRef* outData);
  // Refuses a dictionary of another component with -10851.
  virtual OSStatus RestoreState(CFPropertyListRef inData);
  // noErr with no output means presets are supported; the base has none.
  virtual OSStatus GetPresets(CFArrayRef* outData) const;
  virtual OSStatus NewFactoryPresetSet(const AUPreset& inNewFactoryPreset);
  // Keeps the number and a reference to the name as the current preset.
  OSStatus SetAFactoryPresetAsCurrent(const AUPreset& inPreset);

  // Description ----------------------------------------------------------------
  virtual OSStatus Version() { return 0; }
  virtual bool BusCountWritable(AudioUnitScope) { return false; }
  // kAudioUnitErr_Initialized once initialised.
  virtual OSStatus SetBusCount(AudioUnitScope inScope, UInt32 inCount);
  virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);
  virtual bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) { return !IsInitialized(); }
  virtual OSStatus ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                      const AudioStreamBasicDescription& inPrevFormat,
                                      const AudioStreamBasicDescription& inNewFormat);
  virtual Float64 GetLatency() { return 0.0; }
  virtual Float64 GetTailTime() { return 0.0; }
  virtual bool SupportsTail() { return false; }
  virtual UInt32 GetNumCustomUIComponents() { return 0; }
  virtual void GetUIComponentDescs(AudioComponentDescription*) {}

  // Render ---------------------------------------------------------------------
  // The render entry: checks the call, prepares the output element (its own
  // memory when it allocates, else the caller's buffers), calls RenderBus
  // and hands the result back (copied into the caller's buffers, or their
  // pointers set when they are null). An OSStatus or CAXException thrown inside gives
  // its status, any other exception -1.
  OSStatus DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData);
  virtual OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                             UInt32 inBusNumber, UInt32 inNumberFrames);
  const AudioTimeStamp& CurrentRenderTime() const { return mCurrentRenderTime; }
  void SetCurrentRenderTime(const AudioTimeStamp& time) { mCurrentRenderTime = time; }
  UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }

  // Elements -------------------------------------------------------------------
  AUScope& GetScope(AudioUnitScope inScope);
  AUScope& Globals() { return mGlobal; }
  AUScope& Inputs() { return mInputs; }
  AUScope& Outputs() { return mOutputs; }
  // Null when missing.
  AUElement* GetElement(AudioUnitScope inScope, AudioUnitElement inElement);
  AUInputElement* GetInput(AudioUnitElement inElement) {
    return dynamic_cast<AUInputElement*>(mInputs.GetElement(inElement));
  }
  AUOutputElement* GetOutput(AudioUnitElement inElement) {
    return dynamic_cast<AUOutputElement*>(mOutputs.GetElement(inElement));
  }
  // Throw kAudioUnitErr_InvalidElement when missing.
  AUIOElement* GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement);
  AUInputElement& Input(AudioUnitElement inElement);
  AUOutputElement& Output(AudioUnitElement inElement);
  AUElement& Globals(AudioUnitElement inElement);

 protected:
  HostCallbackInfo mHostCallbackInfo{};

 private:
  struct PropertyListener {
    AudioUnitPropertyID property;
    AudioUnitPropertyListenerProc proc;
    void* userData;
    UInt64 serial;  // the order of addition: a report walks the list by it
  };
  // A listener being called, kept on the reporting thread's stack and
  // listed while the call lasts, so that a removal can wait for it.
  struct PropertyListenerCall {
    PropertyListener listener;
    std::thread::id thread;
    PropertyListenerCall* next;
    bool removedItself = false;  // the call has removed its own listener
  };
  class EndOfListenerCall;
  // Whether a call of the listener runs on another thread; with
  // `fromItsOwnCall`, calls that have removed the listener themselves do not count.
  bool IsListenerCalledElsewhere(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc proc, void* userData,
                                 bool fromItsOwnCall) const;

  AUScope mGlobal;
  AUScope mInputs;
  AUScope mOutputs;
  UInt32 mInitialInputs;
  UInt32 mInitialOutputs;
  bool mElementsCreated = false;
  bool mInitialized = false;
  UInt32 mMaxFramesPerSlice = 1156;
  AudioTimeStamp mCurrentRenderTime{};
  AUPreset mCurrentPreset{-1, nullptr};
  std::mutex mPropertyListenersLock;
  std::condition_variable mPropertyListenerCallEnded;
  std::vector<PropertyListener> mPropertyListeners;  // in the order of their serials
  UInt64 mNextListenerSerial = 0;
  PropertyListenerCall* mPropertyListenerCalls = nullptr;
  int mListenerRemovalsWaiting = 0;
};
