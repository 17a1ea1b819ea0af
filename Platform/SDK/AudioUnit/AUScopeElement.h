#pragma once
// The elements of an Audio Unit and the scopes that hold them.
//
// AUElement: parameters (indexed, or by id) and a name. AUIOElement adds the
// stream format, the element's buffer list (its own memory, allocated at
// initialisation, or pointers the renderer sets) and the channel-layout
// operations. AUInputElement adds where its audio comes from (a connection
// to another unit's output, or a render callback) and PullInput;
// AUOutputElement is an AUIOElement.
//
// Threads: formats, names, connections and buffer allocation change on the
// host's main thread while the unit is not rendering; parameter values are
// read and written from any thread (each value is atomic; which parameters an
// element has changes only on the main thread while nothing renders); the
// buffers are used on the render thread. PrepareBuffer, SetBufferList and PullInput allocate nothing.

#include <Platform/AudioToolbox/AUComponent.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class AUBase;

class AUElement {
 public:
  explicit AUElement(AUBase& audioUnit) : mAudioUnit(audioUnit) {}
  virtual ~AUElement();
  AUElement(const AUElement&) = delete;
  AUElement& operator=(const AUElement&) = delete;

  AUBase& GetAudioUnit() const { return mAudioUnit; }

  // From now on the element holds `count` parameters with ids 0 to count - 1.
  void UseIndexedParameters(UInt32 count);
  bool UsesIndexedParameters() const { return mUseIndexedParameters; }
  bool HasParameterID(AudioUnitParameterID id) const;
  // 0 for an unknown id.
  AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
  // An unknown id joins the element unless it uses indexed parameters; then
  // false.
  bool SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
  UInt32 GetNumberOfParameters() const;
  void GetParameterList(AudioUnitParameterID* outList) const;

  // The element's name (a reference it keeps), or null.
  CFStringRef GetName() const { return mElementName; }
  void SetName(CFStringRef name);

 private:
  AUBase& mAudioUnit;
  bool mUseIndexedParameters = false;
  std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> mIndexedParameters;
  UInt32 mIndexedCount = 0;
  std::map<AudioUnitParameterID, std::atomic<AudioUnitParameterValue>> mParameters;
  CFStringRef mElementName = nullptr;
};

class AUIOElement : public AUElement {
 public:
  explicit AUIOElement(AUBase& audioUnit);

  const AudioStreamBasicDescription& GetStreamFormat() const { return mStreamFormat; }
  virtual OSStatus SetStreamFormat(const AudioStreamBasicDescription& format);
  UInt32 NumberChannels() const { return mStreamFormat.mChannelsPerFrame; }
  bool IsInterleaved() const { return (mStreamFormat.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0; }

  // Whether the element renders into memory of its own (the host may switch
  // it off with the should-allocate-buffer property before initialisation).
  bool WillAllocateBuffer() const { return mWillAllocate; }
  void SetWillAllocateBuffer(bool allocate) { mWillAllocate = allocate; }
  // Sizes the element's buffer list (and its memory, when it allocates) for
  // `maxFrames` frames of the current format. Main thread.
  void AllocateBuffer(UInt32 maxFrames);
  // Points the buffer list at the element's own memory for `frames` frames;
  // throws -10851 when the element has none (or too little).
  AudioBufferList& PrepareBuffer(UInt32 frames);
  // Copies the given list's buffers into the element's list (external
  // pointers); throws -1 when the element's list has too few buffers.
  AudioBufferList& SetBufferList(const AudioBufferList& list);
  // The current buffer list; null before AllocateBuffer.
  AudioBufferList* GetBufferList() { return mBufferList.empty() ? nullptr : ListPtr(); }
  // Zeroes every buffer of the list for `frames` frames.
  void ZeroBuffers(UInt32 frames);

  // Channel layouts. The base keeps none: no tags, no layout, refusals.
  virtual UInt32 GetChannelLayoutTags(AudioChannelLayoutTag* outLayoutTags);
  // The layout's size in bytes (0: none), copied to `outLayout` when given.
  virtual UInt32 GetAudioChannelLayout(AudioChannelLayout* outLayout, Boolean& outWritable);
  virtual OSStatus SetAudioChannelLayout(const AudioChannelLayout& layout);
  virtual OSStatus RemoveAudioChannelLayout();

 private:
  AudioBufferList* ListPtr() { return reinterpret_cast<AudioBufferList*>(mBufferList.data()); }

  AudioStreamBasicDescription mStreamFormat;
  bool mWillAllocate = true;
  std::vector<AudioBuffer> mBufferList;  // an AudioBufferList laid over AudioBuffer-sized words
  std::vector<float> mMemory;
  UInt32 mAllocatedFrames = 0;
};

class AUInputElement : public AUIOElement {
 public:
  explicit AUInputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

  void SetConnection(const AudioUnitConnection& connection);
  void SetInputCallback(AURenderCallback proc, void* refCon);
  bool HasConnection() const { return mInputType != kNoInput; }
  bool IsCallback() const { return mInputType == kFromCallback; }
  // Renders the source's audio for this element into the element's own
  // buffer: the connected unit's output, or the render callback. Render
  // thread. kAudioUnitErr_NoConnection without a source.
  OSStatus PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                     AudioUnitElement inElement, UInt32 inNumberFrames);

 private:
  enum EInputType { kNoInput, kFromConnection, kFromCallback };
  EInputType mInputType = kNoInput;
  AudioUnitConnection mConnection{};
  AURenderCallbackStruct mInputProc{};
};

class AUOutputElement : public AUIOElement {
 public:
  explicit AUOutputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}
};

class AUScope {
 public:
  AUScope(AUBase& audioUnit, AudioUnitScope scope) : mAudioUnit(audioUnit), mScope(scope) {}
  // Creates elements (through the unit's CreateElement) or drops the last ones.
  void SetNumberOfElements(UInt32 count);
  UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
  // Null for an element beyond the scope.
  AUElement* GetElement(UInt32 index) const;
  AUIOElement* GetIOElement(UInt32 index) const;

 private:
  AUBase& mAudioUnit;
  AudioUnitScope mScope;
  std::vector<std::unique_ptr<AUElement>> mElements;
};
