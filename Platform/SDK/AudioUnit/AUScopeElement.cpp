/*
 * Keeps the parameters, stream format, buffers and sources of a unit's elements, and the scopes
 * that own those elements. AllocateBuffer lays out the buffer list for the current format; while
 * rendering, PrepareBuffer points that list at the element's own memory, or SetBufferList fills it
 * with outside pointers. PullInput readies the list and hands it to the connected unit or the
 * callback. A format change resizes nothing, so AllocateBuffer has to run again before the next
 * render.
 */
#include <Platform/SDK/AudioUnit/AUBase.h>
#include <Platform/SDK/AudioUnit/AUScopeElement.h>
#include <Platform/SDK/AudioUnit/CAXException.h>

#include <algorithm>
#include <cstring>

AUElement::~AUElement() {
  if (mElementName) CFRelease(mElementName);
}

void AUElement::UseIndexedParameters(UInt32 count) {
  mUseIndexedParameters = true;
  // A new array resets all values to 0, also when the element was already indexed; values stored
  // by id earlier go with the map.
  mIndexedParameters = std::make_unique<std::atomic<AudioUnitParameterValue>[]>(count);
  for (UInt32 i = 0; i < count; ++i) mIndexedParameters[i].store(0.0f, std::memory_order_relaxed);
  mIndexedCount = count;
  mParameters.clear();
}

bool AUElement::HasParameterID(AudioUnitParameterID id) const {
  return mUseIndexedParameters ? id < mIndexedCount : mParameters.count(id) != 0;
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID id) const {
  if (mUseIndexedParameters)
    return id < mIndexedCount ? mIndexedParameters[id].load(std::memory_order_relaxed) : 0.0f;
  const auto found = mParameters.find(id);
  return found == mParameters.end() ? 0.0f : found->second.load(std::memory_order_relaxed);
}

bool AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
  if (mUseIndexedParameters) {
    if (id >= mIndexedCount) return false;
    mIndexedParameters[id].store(value, std::memory_order_relaxed);
    return true;
  }
  // operator[] inserts an unknown id, which changes the map itself; for an id already present this
  // is just an atomic store.
  mParameters[id].store(value, std::memory_order_relaxed);
  return true;
}

UInt32 AUElement::GetNumberOfParameters() const {
  return static_cast<UInt32>(mUseIndexedParameters ? mIndexedCount : mParameters.size());
}

void AUElement::GetParameterList(AudioUnitParameterID* outList) const {
  if (mUseIndexedParameters) {
    for (UInt32 i = 0; i < mIndexedCount; ++i) outList[i] = i;
    return;
  }
  // The map yields ids in ascending order; outList needs room for GetNumberOfParameters() entries.
  for (const auto& entry : mParameters) *outList++ = entry.first;
}

void AUElement::SetName(CFStringRef name) {
  // Retaining before releasing keeps the string alive when the same name is set again and this
  // element holds its last reference.
  if (name) CFRetain(name);
  if (mElementName) CFRelease(mElementName);
  mElementName = name;
}

AUIOElement::AUIOElement(AUBase& audioUnit) : AUElement(audioUnit) {
  mStreamFormat = AudioStreamBasicDescription{};
  mStreamFormat.mSampleRate = 44100.0;
  mStreamFormat.mFormatID = kAudioFormatLinearPCM;
  mStreamFormat.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
  // Non-interleaved sizes describe one channel's buffer: 32 bits make 4 bytes per frame, even with
  // 2 channels.
  mStreamFormat.mBytesPerPacket = 4;
  mStreamFormat.mFramesPerPacket = 1;
  mStreamFormat.mBytesPerFrame = 4;
  mStreamFormat.mChannelsPerFrame = 2;
  mStreamFormat.mBitsPerChannel = 32;
}

OSStatus AUIOElement::SetStreamFormat(const AudioStreamBasicDescription& format) {
  mStreamFormat = format;
  return noErr;
}

void AUIOElement::AllocateBuffer(UInt32 maxFrames) {
  const UInt32 channels = NumberChannels();
  const UInt32 buffers = IsInterleaved() ? 1 : channels;
  // One AudioBuffer-sized word holds the count (with padding), then the buffers.
  mBufferList.assign(static_cast<size_t>(std::max<UInt32>(buffers, 1)) + 1, AudioBuffer{});
  AudioBufferList* list = ListPtr();
  list->mNumberBuffers = buffers;
  mAllocatedFrames = mWillAllocate ? maxFrames : 0;
  // For 512 frames of non-interleaved stereo this is 1024 floats, shared by two one-channel
  // buffers whose pointers start out null.
  mMemory.assign(mWillAllocate ? static_cast<size_t>(maxFrames) * channels : 0, 0.0f);
  for (UInt32 i = 0; i < buffers; ++i) {
    list->mBuffers[i].mNumberChannels = IsInterleaved() ? channels : 1;
    list->mBuffers[i].mDataByteSize = 0;
    list->mBuffers[i].mData = nullptr;
  }
}

AudioBufferList& AUIOElement::PrepareBuffer(UInt32 frames) {
  AudioBufferList* list = GetBufferList();
  if (!list || !mWillAllocate || frames > mAllocatedFrames)
    throw CAXException("PrepareBuffer", kAudioUnitErr_InvalidPropertyValue);
  float* memory = mMemory.data();
  for (UInt32 i = 0; i < list->mNumberBuffers; ++i) {
    AudioBuffer& buffer = list->mBuffers[i];
    buffer.mData = memory;
    buffer.mDataByteSize = frames * buffer.mNumberChannels * sizeof(float);
    // The step uses the allocated frames, not the requested ones, so a channel keeps its place
    // from call to call: with 512 mono frames allocated and 256 requested, buffer 1 still starts
    // at float 512 and reports 1024 bytes.
    memory += static_cast<size_t>(mAllocatedFrames) * buffer.mNumberChannels;
  }
  return *list;
}

AudioBufferList& AUIOElement::SetBufferList(const AudioBufferList& source) {
  AudioBufferList* list = GetBufferList();
  // The null test comes first because size() - 1 would wrap on an empty vector. The limit is the
  // room allocated, not the current count, so a longer list may follow a short one.
  if (!list || source.mNumberBuffers > mBufferList.size() - 1) throw CAXException("SetBufferList", -1);
  list->mNumberBuffers = source.mNumberBuffers;
  for (UInt32 i = 0; i < source.mNumberBuffers; ++i) list->mBuffers[i] = source.mBuffers[i];
  return *list;
}

void AUIOElement::ZeroBuffers(UInt32 frames) {
  AudioBufferList* list = GetBufferList();
  if (!list) return;
  // The length follows from `frames`, not from mDataByteSize, so `frames` must not exceed what the
  // buffers hold; null buffers are skipped.
  for (UInt32 i = 0; i < list->mNumberBuffers; ++i)
    if (list->mBuffers[i].mData)
      std::memset(list->mBuffers[i].mData, 0,
                  static_cast<size_t>(frames) * list->mBuffers[i].mNumberChannels * sizeof(float));
}

UInt32 AUIOElement::GetChannelLayoutTags(AudioChannelLayoutTag*) {
  return 0;
}

UInt32 AUIOElement::GetAudioChannelLayout(AudioChannelLayout*, Boolean& outWritable) {
  outWritable = false;
  return 0;
}

OSStatus AUIOElement::SetAudioChannelLayout(const AudioChannelLayout&) {
  return kAudioUnitErr_InvalidProperty;
}

OSStatus AUIOElement::RemoveAudioChannelLayout() {
  return kAudioUnitErr_InvalidPropertyValue;
}

void AUInputElement::SetConnection(const AudioUnitConnection& connection) {
  mConnection = connection;
  // The last call wins: this also replaces a callback as the source, and a null source unit leaves
  // the input with none.
  mInputType = connection.sourceAudioUnit ? kFromConnection : kNoInput;
}

void AUInputElement::SetInputCallback(AURenderCallback proc, void* refCon) {
  mInputProc = {proc, refCon};
  mInputType = proc ? kFromCallback : kNoInput;
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioActionFlags,
                                   const AudioTimeStamp& inTimeStamp, AudioUnitElement inElement,
                                   UInt32 inNumberFrames) {
  if (mInputType == kNoInput) return kAudioUnitErr_NoConnection;
  AudioBufferList* list = GetBufferList();
  if (!list) return kAudioUnitErr_Uninitialized;
  if (WillAllocateBuffer()) {
    // Too many frames make this throw rather than return a status.
    PrepareBuffer(inNumberFrames);
  } else {
    // The source provides the memory.
    for (UInt32 i = 0; i < list->mNumberBuffers; ++i) list->mBuffers[i].mData = nullptr;
  }
  if (mInputType == kFromConnection)
    return AudioUnitRender(mConnection.sourceAudioUnit, &ioActionFlags, &inTimeStamp,
                           mConnection.sourceOutputNumber, inNumberFrames, list);
  return mInputProc.inputProc(mInputProc.inputProcRefCon, &ioActionFlags, &inTimeStamp, inElement,
                              inNumberFrames, list);
}

void AUScope::SetNumberOfElements(UInt32 count) {
  while (mElements.size() > count) mElements.pop_back();
  while (mElements.size() < count) {
    // The new index is the current size, so elements are created in order; the scope owns the
    // returned object.
    AUElement* element = mAudioUnit.CreateElement(mScope, static_cast<AudioUnitElement>(mElements.size()));
    mElements.emplace_back(element);
  }
}

AUElement* AUScope::GetElement(UInt32 index) const {
  return index < mElements.size() ? mElements[index].get() : nullptr;
}

AUIOElement* AUScope::GetIOElement(UInt32 index) const {
  // Also null when the element exists but is not an AUIOElement.
  return dynamic_cast<AUIOElement*>(GetElement(index));
}
