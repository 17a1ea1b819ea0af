/*
 * Runs one Audio Unit instance on top of the plug-in internals. The constructor builds the filter,
 * editor and model from the factory's functions, shapes buses and parameters after them, and lists
 * the channel pairs that ChangeStreamFormat and Initialize later test against. Initialize then
 * picks the filter configuration closest to the host's formats and starts the internals with it.
 * Each parameter lives twice, as a position in the global element and as a real value in its
 * adapter; SetParameter and OnOutputRefresh carry changes between the two.
 */
#include <Omber/Audio/DSP/AudioStreams.h>
#include <Omber/Audio/DSP/AudioStreamsServices.h>
#include <Omber/Audio/DSP/ProcessInfoUtils.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/Audio/Plugin/PluginStatusReport.h>
#include <Omber/Audio/PluginModel/PluginModel.h>
#include <Omber/Containers/VectorAdapter.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/CodeModule.h>
#include <Platform/AudioToolbox/MIDIServices.h>
#include <Platform/CoreFoundation/CFArray.h>
#include <Platform/CoreFoundation/CFData.h>
#include <Platform/CoreFoundation/CFDictionary.h>
#include <Plugins/AU/AUCocoaView.h>
#include <Plugins/AU/AUPlug.h>
#include <Plugins/AU/AUPluginFactory.h>
#include <Plugins/AU/AUTransportInfo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace OmberExt::AUPlugin {

namespace DSP = Omber::Audio::DSP;
namespace PIU = Omber::Audio::DSP::ProcessInfoUtils;
namespace PluginUtils = Omber::Audio::Plugin::AudioPluginUtils;

namespace {

constexpr UInt32 kMIDIOutputCallbackSize = sizeof(AUMIDIOutputCallbackStruct);
constexpr int kMaxMIDIEvents = 2048;
// GetPropertyInfo describes this id as four read-only bytes, while GetProperty has no case for it
// and passes it to the base class.
constexpr AudioUnitPropertyID kUnansweredProperty = 1000;

// The hosts of one family need their elements to answer channel-layout
// queries: those whose application file name begins with "live" or "Live".
bool NeedsOwnLayoutElements() {
  const Omber::System::CCodeModule application = Omber::System::CCodeModule::GetCurrentApplication();
  const char* name = application.GetFileName();
  return name != nullptr && (std::strncmp(name, "live", 4) == 0 || std::strncmp(name, "Live", 4) == 0);
}

// The caller owns the returned string and has to release it or hand it on to someone who will.
// Null text gives an empty string.
CFStringRef MakeString(const char* text) {
  return CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingUTF8);
}

void SetElementName(AUElement& element, const char* name) {
  CFStringRef text = MakeString(name);
  element.SetName(text);
  CFRelease(text);
}

// The channel layout queries of the two element classes share one body.
UInt32 CopyTags(const std::vector<AudioChannelLayoutTag>& tags, AudioChannelLayoutTag* out) {
  // Callers ask twice: with a null pointer for the count alone, then with an array that has room
  // for that many tags.
  if (out != nullptr) std::copy(tags.begin(), tags.end(), out);
  return static_cast<UInt32>(tags.size());
}

// Returns the layout's size in bytes and copies it only when out is given, so a size query and a
// fetch share this path. A cached layout for another channel count is dropped first; without that,
// a host would get the old layout after a format change.
UInt32 GetLayout(std::unique_ptr<CAAudioChannelLayout>& layout, UInt32 channels, AudioChannelLayout* out,
                 Boolean& writable) {
  if (layout && layout->NumberChannels() != channels) layout.reset();
  if (!layout) layout = std::make_unique<CAAudioChannelLayout>(channels, true);
  if (out != nullptr) std::memcpy(out, &layout->Layout(), layout->Size());
  writable = true;
  return layout->Size();
}

OSStatus SetLayout(std::unique_ptr<CAAudioChannelLayout>& layout, UInt32 channels,
                   const AudioChannelLayout& value) {
  if (!layout) layout = std::make_unique<CAAudioChannelLayout>(channels, true);
  // A layout tag carries its channel count in the low 16 bits: the stereo tag, (101 << 16) | 2,
  // gives 2 and passes on a two-channel element. A refused value leaves the layout held so far, or
  // the default one made just above.
  if ((value.mChannelLayoutTag & 0xFFFF) != channels) return kAudioUnitErr_InvalidPropertyValue;
  layout = std::make_unique<CAAudioChannelLayout>(value);
  return noErr;
}

}  // namespace

// Version ------------------------------------------------------------------------

bool PackAUVersion(const char* text, std::uint32_t& version) {
  // Cleared first, so a refused text leaves 0 and not the caller's old number.
  version = 0;
  const std::string value = text != nullptr ? text : "";
  std::vector<std::string> tokens;
  size_t start = 0;
  // Splits at each dot. There is at least one token even for null or empty text, which is why
  // tokens[0] can be read without a test below; "1." gives "1" and an empty token.
  for (;;) {
    const size_t dot = value.find('.', start);
    tokens.push_back(value.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Reads the leading digits and stops at the first other character, so "3b2" counts as 3 and an
  // empty token as 0. The cap keeps long digit runs from overflowing and is still far above 255,
  // so such a component is refused.
  const auto number = [](const std::string& token) {
    unsigned long parsed = 0;
    for (char c : token) {
      if (c < '0' || c > '9') break;
      parsed = std::min(parsed * 10 + static_cast<unsigned long>(c - '0'), 1000000ul);
    }
    return parsed;
  };
  std::uint32_t packed = 0;
  if (tokens.size() >= 3) {
    for (int i = 0; i < 3; ++i) {
      const unsigned long component = number(tokens[static_cast<size_t>(i)]);
      // A component above 255 would spill into its neighbour: refused.
      if (component > 255) return false;
      // The shifts are 16, 8 and 0: "1.2.3" packs to 0x010203. A fourth component and those after
      // it are ignored.
      packed |= static_cast<std::uint32_t>(component) << (16 - 8 * i);
    }
  } else {
    // With one or two components the part after the dot is read digit by digit, one byte per digit
    // and at most two: "1.23" gives 0x010203 and "2.5" gives 0x020500. So "1.10" packs to
    // 0x010100, while "1.10.0" takes the branch above and packs to 0x010A00.
    const unsigned long major = number(tokens[0]);
    if (major > 255) return false;
    packed = static_cast<std::uint32_t>(major) << 16;
    if (tokens.size() == 2) {
      int shift = 8;
      for (char c : tokens[1]) {
        if (c < '0' || c > '9' || shift < 0) break;
        packed |= static_cast<std::uint32_t>(c - '0') << shift;
        shift -= 8;
      }
    }
  }
  version = packed;
  return true;
}

// MIDI output ------------------------------------------------------------------------

bool CAUHostMIDITarget::WriteEvent(const Omber::Audio::MIDI::IConstMIDIEvent& event) {
  if (callback_.midiOutputCallback == nullptr) return false;
  // One event goes into one packet on the stack, so sending allocates nothing here.
  // MIDIPacketListAdd returns null when the event does not fit, and then nothing is sent and the
  // result is false.
  alignas(8) Byte buffer[268];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* packet = MIDIPacketListInit(list);
  if (MIDIPacketListAdd(list, sizeof buffer, packet, 0, static_cast<size_t>(event.GetSize()),
                        event.GetData()) == nullptr)
    return false;
  AudioTimeStamp time{};
  // The event's own time counts samples from the start of the block: in a block starting at sample
  // 48000, an event at 12 is sent for 48012. The packet's time stamp stays 0, as the timing
  // travels in this structure.
  time.mSampleTime = timeStamp_.mSampleTime + event.GetTimeStamp();
  time.mFlags = kAudioTimeStampSampleTimeValid;
  return callback_.midiOutputCallback(callback_.userData, &time, 0, list) == noErr;
}

// Stops at the first event that cannot be delivered, so the ones after it are not sent. An empty
// list counts as success.
bool CAUHostMIDITarget::WriteEvents(
    const Omber::Containers::IConstVector<Omber::Audio::MIDI::IConstMIDIEvent>& events) {
  bool result = true;
  for (int i = 0; i < events.GetCount(); ++i) {
    result = WriteEvent(events.Item(i));
    if (!result) break;
  }
  return result;
}

// Elements ------------------------------------------------------------------------------

UInt32 CAUPlug::CAUPlugInputElement::GetChannelLayoutTags(AudioChannelLayoutTag* out) {
  return CopyTags(tags_, out);
}
// The current channel count is passed with each query, which lets GetLayout notice that the
// element's format has changed since the layout was made.
UInt32 CAUPlug::CAUPlugInputElement::GetAudioChannelLayout(AudioChannelLayout* out, Boolean& writable) {
  return GetLayout(layout_, NumberChannels(), out, writable);
}
OSStatus CAUPlug::CAUPlugInputElement::SetAudioChannelLayout(const AudioChannelLayout& layout) {
  return SetLayout(layout_, NumberChannels(), layout);
}
OSStatus CAUPlug::CAUPlugInputElement::RemoveAudioChannelLayout() {
  // Only forgets the layout; the next query builds a default one for the channel count the element
  // has by then.
  layout_.reset();
  return noErr;
}
UInt32 CAUPlug::CAUPlugOutputElement::GetChannelLayoutTags(AudioChannelLayoutTag* out) {
  return CopyTags(tags_, out);
}
UInt32 CAUPlug::CAUPlugOutputElement::GetAudioChannelLayout(AudioChannelLayout* out, Boolean& writable) {
  return GetLayout(layout_, NumberChannels(), out, writable);
}
OSStatus CAUPlug::CAUPlugOutputElement::SetAudioChannelLayout(const AudioChannelLayout& layout) {
  return SetLayout(layout_, NumberChannels(), layout);
}
OSStatus CAUPlug::CAUPlugOutputElement::RemoveAudioChannelLayout() {
  layout_.reset();
  return noErr;
}

// Serves the CreateElements call in the constructor. Only input and output elements are ever
// replaced; the other scopes use the base class's elements with either kind of host. The scope
// that asked takes ownership of the new element.
AUElement* CAUPlug::CreateElement(AudioUnitScope scope, AudioUnitElement element) {
  if (NeedsOwnLayoutElements()) {
    if (scope == kAudioUnitScope_Input) return new CAUPlugInputElement(*this, inputLayoutTags_);
    if (scope == kAudioUnitScope_Output) return new CAUPlugOutputElement(*this, outputLayoutTags_);
  }
  return AUMIDIEffectBase::CreateElement(scope, element);
}

// Construction ----------------------------------------------------------------------------

CAUPlug::CAUPlug(AudioComponentInstance inInstance) : AUMIDIEffectBase(inInstance, false) {
  // buildFilter, getProductInfo, getPackageInfo, getOutputDataSampleRate and getFeatures are
  // called without a test, so a factory has to supply them. buildGUI may be null: the instance
  // then has no editor, and the Cocoa view property is left to the base class.
  const CAUFactoryFunctions& factory = GetAUFactoryFunctions();
  Omber::Audio::Plugin::CAudioPluginData data;
  data.filter = factory.buildFilter();
  data.editor = factory.buildGUI != nullptr ? factory.buildGUI() : nullptr;
  data.productInfo = factory.getProductInfo();
  data.packageInfo = factory.getPackageInfo();
  data.outputDataRate = factory.getOutputDataSampleRate();
  data.features = factory.getFeatures();
  data.modelFactoryCallback = factory.registerModelFactories;
  data.model = new Omber::Audio::Plugin::CAudioPluginModel(factory.registerModelFactories);
  internals_ = std::make_unique<Omber::Audio::Plugin::CAudioPluginInternals>(data, "AU");
  isMIDIProcessor_ = GetComponentDescription().componentType == kAudioUnitType_MIDIProcessor;

  DSP::IFilter* filter = internals_->GetFilter();
  // Everything below reads the filter's process info, so construction ends here without a filter.
  // The internals already sit in a unique_ptr member and are freed as the exception leaves the
  // constructor.
  if (filter == nullptr) throw CAXException("BuildFilter", -1);
  const DSP::IProcessInfo& info = filter->GetProcessInfo();

  // Has to run in this constructor's body: only from here on does the virtual call reach
  // CAUPlug::CreateElement. During the base constructor it would still get the base version.
  CreateElements();
  // At least one bus per side, even for a filter without inputs, because MatchConfiguration and
  // Initialize read Input(0) and Output(0) without asking whether they exist.
  SetBusCount(kAudioUnitScope_Input,
              static_cast<UInt32>(std::max(1, PIU::GetMaxActualInputBussesCount(info))));
  SetBusCount(kAudioUnitScope_Output,
              static_cast<UInt32>(std::max(1, PIU::GetMaxActualOutputBussesCount(info))));

  // Stream formats from the default configuration.
  const DSP::IIOConfiguration& defaults = PIU::GetDefaultConfiguration(info);
  // Bus 0's pin count replaces the configuration's overall count where the side has buses.
  // MatchConfiguration puts its main pair through the same two-count GetUnifiedIOCount before
  // comparing it with the elements' channels, so a change to that step belongs in both places.
  int inputs = 0, outputs = 0;
  PluginUtils::GetUnifiedIOCount(defaults, inputs, outputs);
  if (defaults.GetInputBussesInfo().GetCount() > 0) inputs = PIU::GetActualInputBusPinsCount(defaults, 0);
  if (defaults.GetOutputBussesInfo().GetCount() > 0) outputs = PIU::GetActualOutputBusPinsCount(defaults, 0);
  PluginUtils::GetUnifiedIOCount(inputs, outputs);
  // A count of zero or less leaves the element's format as it was. Samples take four bytes:
  // interleaved stereo has 8 bytes per frame, and the same per packet, since a packet is one
  // frame. In a non-interleaved format each buffer carries one channel, so the byte sizes do not
  // depend on the count.
  const auto setChannels = [](AUIOElement& element, int channels) {
    if (channels <= 0) return;
    AudioStreamBasicDescription format = element.GetStreamFormat();
    format.mChannelsPerFrame = static_cast<UInt32>(channels);
    if (element.IsInterleaved())
      format.mBytesPerFrame = format.mBytesPerPacket = 4 * format.mChannelsPerFrame;
    element.SetStreamFormat(format);
  };
  for (UInt32 i = 0; i < Inputs().GetNumberOfElements(); ++i)
    setChannels(*GetIOElement(kAudioUnitScope_Input, i),
                i == 0 ? inputs : PIU::GetActualInputBusPinsCount(defaults, static_cast<int>(i)));
  for (UInt32 i = 0; i < Outputs().GetNumberOfElements(); ++i)
    setChannels(*GetIOElement(kAudioUnitScope_Output, i),
                i == 0 ? outputs : PIU::GetActualOutputBusPinsCount(defaults, static_cast<int>(i)));

  // In-place processing lets input and output share buffers. It is allowed only for a single bus
  // on each side with equal stream counts; otherwise writing an output could overwrite input that
  // has yet to be read, or an output would have no matching buffer.
  SetProcessesInPlace(Inputs().GetNumberOfElements() == 1 && Outputs().GetNumberOfElements() == 1 &&
                      info.GetInputsInfo().GetCount() == info.GetOutputsInfo().GetCount());

  const ParamInfos& inputInfos = internals_->GetInputParamsInfo();
  const ParamInfos& outputInfos = internals_->GetOutputParamsInfo();
  const int inputCount = inputInfos.GetCount();
  const int outputCount = outputInfos.GetCount();
  // Parameter ids run without gaps from 0, which lets the element keep them in an array indexed by
  // id. With 5 inputs and 3 outputs there are 8 slots: inputs have ids 0 to 4, outputs 5 to 7.
  Globals().GetElement(0)->UseIndexedParameters(static_cast<UInt32>(inputCount + outputCount));
  initialValues_.assign(static_cast<size_t>(inputCount + outputCount), 0.0);
  Omber::Audio::Plugin::IMIDIController& midi = internals_->GetMIDIController();
  inputParams_.ConnectParameters(GetComponentInstance(), kAudioUnitScope_Global, 0, inputInfos,
                                 midi.GetInputCCSettings(), 0);
  outputParams_.ConnectParameters(GetComponentInstance(), kAudioUnitScope_Global, 0, outputInfos,
                                  midi.GetOutputCCSettings(), static_cast<AudioUnitParameterID>(inputCount));
  // Visits each adapter together with its AU id, inputs first, so the numbering used by
  // ConnectParameters is repeated in just this one place of the constructor.
  const auto forEachAdapter = [&](auto&& each) {
    for (int i = 0; i < inputCount; ++i) each(inputParams_.Adapter(i), i);
    for (int j = 0; j < outputCount; ++j) each(outputParams_.Adapter(j), inputCount + j);
  };
  // The positions are written straight into the global element and not through SetParameter, so
  // nothing travels back to the adapters. Each slot holds its parameter's default before the
  // internals are connected.
  forEachAdapter([&](CAUParamAdapter& adapter, int id) {
    Globals(0).SetParameter(
        static_cast<AudioUnitParameterID>(id),
        static_cast<AudioUnitParameterValue>(adapter.PositionOf(adapter.GetInfo().GetDefault())));
  });

  internals_->MakeConnections(inputParams_, outputParams_, nullptr, &outputRefresh_);
  // Every write of an input parameter's value goes through its adapter,
  // which reports it: a block then compares only the changed parameters.
  inputParams_.ReportChangesTo(*internals_);
  // Switched on only after the input adapters have been told where to report. The other way round,
  // the internals would rely on reports that no adapter was sending yet.
  internals_->SetHostInputsReportChanges(true);
  // Reporting already works at this point, so input values changed by loading the preset are noted
  // like later changes.
  internals_->LoadDefaultPreset();

  // A second pass, because the preset may have moved values away from their defaults. The values
  // held now are also kept in initialValues_, and GetParameterInfo publishes them as the
  // parameters' defaults: the host's default is the state after the preset, not the one in the
  // parameter info.
  forEachAdapter([&](CAUParamAdapter& adapter, int id) {
    Globals(0).SetParameter(static_cast<AudioUnitParameterID>(id),
                            static_cast<AudioUnitParameterValue>(adapter.PositionOf(adapter.GetValue())));
    initialValues_[static_cast<size_t>(id)] = adapter.GetValue();
  });

  // Sized for the filter's full stream counts, so Initialize replaces these arrays only if the
  // chosen configuration has more streams.
  inputStreamsCapacity_ = std::max(info.GetInputsInfo().GetCount(), 0);
  outputStreamsCapacity_ = std::max(info.GetOutputsInfo().GetCount(), 0);
  inputStreams_ = std::make_unique<DSP::CAudioStream[]>(static_cast<size_t>(inputStreamsCapacity_));
  outputStreams_ = std::make_unique<DSP::CAudioStream[]>(static_cast<size_t>(outputStreamsCapacity_));
  inputStreamsCount_ = inputStreamsCapacity_;
  outputStreamsCount_ = outputStreamsCapacity_;
  scratchEvent_.SetSize(3);
  // Room is taken in advance, so that holding up to kMaxMIDIEvents events needs no further
  // allocation for the list itself.
  midiEvents_.reserve(kMaxMIDIEvents);

  BuildChannelInfo();
  // Added last, so that loading the preset above does not call the follower on an instance still
  // being built. Input 0 is the bypass; without input parameters there is nothing to follow.
  if (inputCount > 0) inputParams_.Item(0).GetValueChangedEvent().AddListener(&bypassFollower_);
}

CAUPlug::~CAUPlug() {
  // The view factory keeps the container it opened the editor in while the
  // editor lives: it goes with the editor.
  const void* editor = internals_->GetEditor();
  // The follower leaves first, so that a value change during the disconnect no longer reaches this
  // half-dismantled object.
  if (inputParams_.GetCount() > 0) {
    Omber::Core::ICommand* follower = &bypassFollower_;
    inputParams_.Item(0).GetValueChangedEvent().RemoveListener(follower, false);
  }
  internals_->Disconnect();
  midiEvents_.clear();
  inputStreams_.reset();
  outputStreams_.reset();
  // The presets own their name strings, so each is released before the list is emptied.
  for (AUPreset& preset : presets_)
    if (preset.presetName != nullptr) CFRelease(preset.presetName);
  presets_.clear();
  // Destroyed by hand while the adapters and the refresh command, which were handed to the
  // internals, still exist as members. The editor's address was read at the top because there is
  // nothing left to ask for it after this line.
  internals_.reset();
  ReleaseEditorContainer(editor);
}

// Builds the list of main channel pairs that SupportedNumChannels hands out. It stays empty for a
// music device with a single configuration and no mono support; ChangeStreamFormat then tests
// against the default configuration, and MatchConfiguration demands an exact match.
void CAUPlug::BuildChannelInfo() {
  const DSP::IProcessInfo& info = internals_->GetFilter()->GetProcessInfo();
  const int count = PIU::GetActualConfigurationsCount(info);
  const CAUFactoryFunctions& factory = GetAUFactoryFunctions();
  const bool canMono = factory.canMono != nullptr && factory.canMono();
  channelInfo_.clear();
  if (count > 1 || canMono || GetComponentDescription().componentType != kAudioUnitType_MusicDevice) {
    for (int k = 0; k < count; ++k) {
      const DSP::IIOConfiguration& configuration = PIU::GetActualConfiguration(info, k);
      int inputs = 0, outputs = 0;
      PluginUtils::GetUnifiedIOCount(configuration, inputs, outputs);
      if (configuration.GetInputBussesInfo().GetCount() > 0)
        inputs = PIU::GetActualInputBusPinsCount(configuration, 0);
      if (configuration.GetOutputBussesInfo().GetCount() > 0)
        outputs = PIU::GetActualOutputBusPinsCount(configuration, 0);
      channelInfo_.push_back({static_cast<SInt16>(inputs), static_cast<SInt16>(outputs)});
    }
    // The mono pair need not belong to any configuration. With a filter that only has 2 in and 2
    // out on one bus each, a 1/1 host scores 20000 in MatchConfiguration for its bus counts alone
    // and still gets that configuration, as a filled list allows inexact matches.
    if (canMono) channelInfo_.push_back({1, 1});
  }
  inputLayoutTags_.clear();
  outputLayoutTags_.clear();
  if (NeedsOwnLayoutElements()) {
    inputLayoutTags_.push_back(kAudioChannelLayoutTag_UseChannelDescriptions);
    outputLayoutTags_.push_back(kAudioChannelLayoutTag_UseChannelDescriptions);
  }
}

UInt32 CAUPlug::SupportedNumChannels(const AUChannelInfo** outInfo) {
  // The host gets a pointer into this object's own list, valid until the list is rebuilt. For an
  // empty list outInfo is left untouched and the count is 0.
  if (outInfo != nullptr && !channelInfo_.empty()) *outInfo = channelInfo_.data();
  return static_cast<UInt32>(channelInfo_.size());
}

OSStatus CAUPlug::ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                     const AudioStreamBasicDescription& inPrevFormat,
                                     const AudioStreamBasicDescription& inNewFormat) {
  const bool input = inScope == kAudioUnitScope_Input;
  if (input || inScope == kAudioUnitScope_Output) {
    const int channels = static_cast<int>(inNewFormat.mChannelsPerFrame);
    bool offered = false;
    if (!channelInfo_.empty()) {
      // Each side is tested on its own, because a host changes input and output one after the
      // other. With the pairs 1/1 and 2/2, the input may go to 1 while the output is still at 2;
      // Initialize refuses the mixed pair if it is left that way.
      for (const AUChannelInfo& entry : channelInfo_)
        offered = offered || (input ? entry.inChannels : entry.outChannels) == channels;
    } else {
      const DSP::IIOConfiguration& defaults =
          PIU::GetDefaultConfiguration(internals_->GetFilter()->GetProcessInfo());
      const int element = static_cast<int>(inElement);
      const int buses =
          input ? PIU::GetActualInputBussesCount(defaults) : PIU::GetActualOutputBussesCount(defaults);
      // The bus test comes first, so pins are never looked up for an element the default
      // configuration has no bus for; such an element's format is refused.
      offered = element < buses && (input ? PIU::GetActualInputBusPinsCount(defaults, element)
                                          : PIU::GetActualOutputBusPinsCount(defaults, element)) == channels;
    }
    if (!offered) return kAudioUnitErr_FormatNotSupported;
    // A layout describes a fixed number of channels, so it goes when the count changes. A change
    // of sample rate alone keeps it.
    if (inPrevFormat.mChannelsPerFrame != inNewFormat.mChannelsPerFrame)
      GetIOElement(inScope, inElement)->RemoveAudioChannelLayout();
  }
  return AUMIDIEffectBase::ChangeStreamFormat(inScope, inElement, inPrevFormat, inNewFormat);
}

// Initialisation ------------------------------------------------------------------------------

int CAUPlug::MatchConfiguration(bool& exact) {
  // Scores each configuration against the host's elements and returns the index of the best one,
  // or -1. A main bus with the right channel count is worth 1000000, an equal number of buses on a
  // side 10000, and each further bus with matching channels 10, so the extra buses only decide
  // between otherwise equal candidates.
  const DSP::IProcessInfo& info = internals_->GetFilter()->GetProcessInfo();
  const int inputElements = static_cast<int>(Inputs().GetNumberOfElements());
  const int outputElements = static_cast<int>(Outputs().GetNumberOfElements());
  const int input0 = static_cast<int>(Input(0).NumberChannels());
  const int output0 = static_cast<int>(Output(0).NumberChannels());
  int best = -1;
  long bestScore = 0;
  exact = false;
  // Runs from the last configuration to the first and accepts equal scores below, so the lowest
  // index wins a tie.
  for (int k = PIU::GetActualConfigurationsCount(info) - 1; k >= 0; --k) {
    const DSP::IIOConfiguration& configuration = PIU::GetActualConfiguration(info, k);
    const int inputBuses = PIU::GetActualInputBussesCount(configuration);
    const int outputBuses = PIU::GetActualOutputBussesCount(configuration);
    int mainIn = inputBuses > 0 ? PIU::GetActualInputBusPinsCount(configuration, 0) : 0;
    int mainOut = outputBuses > 0 ? PIU::GetActualOutputBusPinsCount(configuration, 0) : 0;
    PluginUtils::GetUnifiedIOCount(mainIn, mainOut);
    long score = 0;
    bool equal = true;
    if (mainIn == input0)
      score += 1000000;
    else
      equal = false;
    if (mainOut == output0)
      score += 1000000;
    else
      equal = false;
    // A different number of buses costs points but leaves the match exact. A host with one stereo
    // bus per side scores 2020000 on a plain stereo configuration and 2010000 on one with an extra
    // input bus; both count as equal, and the plain one is preferred.
    if (inputBuses == inputElements) score += 10000;
    if (outputBuses == outputElements) score += 10000;
    for (int i = 1; i < std::min(inputBuses, inputElements); ++i) {
      if (PIU::GetActualInputBusPinsCount(configuration, i) ==
          static_cast<int>(Input(static_cast<UInt32>(i)).NumberChannels()))
        score += 10;
      else
        equal = false;
    }
    for (int i = 1; i < std::min(outputBuses, outputElements); ++i) {
      if (PIU::GetActualOutputBusPinsCount(configuration, i) ==
          static_cast<int>(Output(static_cast<UInt32>(i)).NumberChannels()))
        score += 10;
      else
        equal = false;
    }
    // A configuration that matches in nothing scores 0 and is never chosen. The exact flag is
    // taken over together with the index, so it describes the configuration returned and not the
    // last one looked at.
    if (score != 0 && score >= bestScore) {
      best = k;
      bestScore = score;
      exact = equal;
    }
  }
  // With published channel pairs the nearest configuration will do, since Initialize has already
  // checked the pair against the list. Without them only an exact match is accepted.
  return best >= 0 && (!channelInfo_.empty() || exact) ? best : -1;
}

OSStatus CAUPlug::Initialize() {
  OSStatus status = AUMIDIEffectBase::Initialize();
  if (status != noErr) return status;
  // ChangeStreamFormat looked at each side separately; here both counts have to appear in the same
  // entry.
  if (!channelInfo_.empty()) {
    const auto in = static_cast<SInt16>(Input(0).NumberChannels());
    const auto out = static_cast<SInt16>(Output(0).NumberChannels());
    const bool listed = std::any_of(
        channelInfo_.begin(), channelInfo_.end(),
        [&](const AUChannelInfo& entry) { return entry.inChannels == in && entry.outChannels == out; });
    if (!listed) return kAudioUnitErr_FormatNotSupported;
  }
  bool exact = false;
  const int index = MatchConfiguration(exact);
  if (index < 0) return kAudioUnitErr_FormatNotSupported;

  DSP::IFilter& filter = *internals_->GetFilter();
  const DSP::IProcessInfo& info = filter.GetProcessInfo();
  const DSP::IIOConfiguration& configuration = PIU::GetActualConfiguration(info, index);
  int inputs = 0, outputs = 0;
  // Only buses that both the configuration and the host have are counted. For a stereo main input
  // with a stereo second input bus, a host with one input element gives 2 inputs and not 4. The
  // totals are then held to the configuration's stream counts.
  const int inputBuses = std::min(PIU::GetActualInputBussesCount(configuration),
                                  static_cast<int>(Inputs().GetNumberOfElements()));
  const int outputBuses = std::min(PIU::GetActualOutputBussesCount(configuration),
                                   static_cast<int>(Outputs().GetNumberOfElements()));
  for (int i = 0; i < inputBuses; ++i) inputs += PIU::GetActualInputBusPinsCount(configuration, i);
  for (int i = 0; i < outputBuses; ++i) outputs += PIU::GetActualOutputBusPinsCount(configuration, i);
  inputs = std::min(inputs, configuration.GetInputsInfo().GetCount());
  outputs = std::min(outputs, configuration.GetOutputsInfo().GetCount());

  DSP::FilterInitData init;
  init.resetToDefaults = false;
  init.maxBlockSize = static_cast<int>(GetMaxFramesPerSlice());
  init.maxDerivatives = 1;
  // MatchConfiguration returns a position among the actual configurations, which is not the
  // numbering the filter is initialised with, so it is translated here.
  init.ioConfigIndex = PIU::GetActualConfigurationIndex(info, index);
  init.inputsCount = inputs;
  init.outputsCount = outputs;
  internals_->Initialize(GetSampleRate(), init);

  // Read after the internals are initialised, because only then is the chosen configuration the
  // current one. The arrays only ever grow: a smaller configuration keeps the larger array, and
  // the two counts say how much of it is in use.
  const DSP::IIOConfiguration& current = filter.GetCurrentIOConfiguration();
  const int inputStreams = current.GetInputsInfo().GetCount();
  const int outputStreams = current.GetOutputsInfo().GetCount();
  if (inputStreams > inputStreamsCapacity_) {
    inputStreams_ = std::make_unique<DSP::CAudioStream[]>(static_cast<size_t>(inputStreams));
    inputStreamsCapacity_ = inputStreams;
  }
  if (outputStreams > outputStreamsCapacity_) {
    outputStreams_ = std::make_unique<DSP::CAudioStream[]>(static_cast<size_t>(outputStreams));
    outputStreamsCapacity_ = outputStreams;
  }
  inputStreamsCount_ = inputStreams;
  outputStreamsCount_ = outputStreams;
  // Cached, so that GetLatency need not call the filter and OnOutputRefresh has a value to compare
  // with before it tells the host of a change.
  latency_.store(internals_->GetBypassManager().GetFilterLatency(), std::memory_order_relaxed);
  tail_ = filter.GetTailSize();
  finishedBuses_ = 0;
  NameElements();
  return noErr;
}

// Runs at the end of Initialize, as the names come from the current configuration. A bus without a
// name gets an empty one; an element without a bus is called "Main" if it is the first and "Not
// Used" otherwise.
void CAUPlug::NameElements() {
  const DSP::IIOConfiguration& current = internals_->GetFilter()->GetCurrentIOConfiguration();
  const auto name = [](const DSP::IBusInfo* bus, UInt32 element) -> const char* {
    if (bus != nullptr) return bus->GetName() != nullptr ? bus->GetName() : "";
    return element == 0 ? "Main" : "Not Used";
  };
  for (UInt32 i = 0; i < Inputs().GetNumberOfElements(); ++i)
    SetElementName(*Inputs().GetElement(i),
                   name(PIU::GetActualInputBusInfo(current, static_cast<int>(i)), i));
  for (UInt32 i = 0; i < Outputs().GetNumberOfElements(); ++i)
    SetElementName(*Outputs().GetElement(i),
                   name(PIU::GetActualOutputBusInfo(current, static_cast<int>(i)), i));
}

void CAUPlug::Cleanup() {
  // The internals are left as they are: their streams and filter state stay until the next
  // Initialize or the destructor.
  AUMIDIEffectBase::Cleanup();
}

OSStatus CAUPlug::Reset(AudioUnitScope inScope, AudioUnitElement inElement) {
  // The whole filter is reset whatever scope and element the host names. The lock keeps the reset
  // apart from other code that takes it for the filter state, and it is given back before the base
  // class runs.
  internals_->LockFilterState();
  internals_->GetFilter()->ResetState();
  internals_->UnLockFilterState();
  return AUMIDIEffectBase::Reset(inScope, inElement);
}

OSStatus CAUPlug::Version() {
  // Once per process: every instance reports the same product.
  static const OSStatus version = [this] {
    // The result of PackAUVersion can be ignored: a version text it refuses leaves 0, and that is
    // what gets reported. The captured instance is used only while the static is first set.
    std::uint32_t packed = 0;
    PackAUVersion(internals_->GetFXInfo().GetVersion(), packed);
    return static_cast<OSStatus>(packed);
  }();
  return version;
}

Float64 CAUPlug::GetLatency() {
  const Float64 rate = GetSampleRate();
  // Samples become seconds: 480 samples at 48000 Hz are 0.01. Without a usable rate the answer is
  // 0 and no division takes place.
  return rate > 0.0 ? latency_.load(std::memory_order_relaxed) / rate : 0.0;
}

Float64 CAUPlug::GetTailTime() {
  const Float64 rate = GetSampleRate();
  // A negative tail, like a missing rate, yields this fixed number of seconds. The negated
  // comparison also catches a rate that is not a number. Otherwise 24000 samples at 48000 Hz give
  // 0.5.
  if (tail_ < 0 || !(rate > 0.0)) return 86401.0;
  return tail_ / rate;
}

// Properties -------------------------------------------------------------------------------------

namespace {

// The steps of a parameter that has a few (on, off; a choice of modes): their count, or 0 for a
// parameter of continuous values or of too many steps to list.
int StepsOf(const Omber::DataModel::Objects::IConstParamInfo& info) {
  constexpr double kMostListed = 256.0;
  switch (info.GetType()) {
    case Omber::DataModel::Objects::kParamTypeBoolean:
    case Omber::DataModel::Objects::kParamTypeTrigger:
      return 2;
    case Omber::DataModel::Objects::kParamTypeInteger: {
      // Both ends count as steps: a range from -3 to 4 has 8. The absolute value accepts a range
      // given the wrong way round, and the finite test comes before the cast, which would be
      // undefined for an infinite range. From 0 to 255 all 256 steps are listed; from 0 to 256 the
      // result is 0.
      const double count = std::fabs(info.GetMax() - info.GetMin()) + 1.0;
      return std::isfinite(count) && count <= kMostListed ? static_cast<int>(count + 0.5) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

// Announces the size and access of the properties answered here; the host makes its buffer from
// that size, so each case has to agree with what GetProperty writes. Cases that break out go to
// the base class.
OSStatus CAUPlug::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable) {
  if (inScope == kAudioUnitScope_Global) {
    const auto parameterCount =
        static_cast<AudioUnitElement>(inputParams_.GetCount() + outputParams_.GetCount());
    switch (inID) {
      case kAudioUnitProperty_ParameterStringFromValue:
      case kAudioUnitProperty_ParameterValueFromString:
        if (inElement >= parameterCount) return kAudioUnitErr_InvalidElement;
        // Both request structures take 24 bytes with 64-bit pointers: the id padded to 8, a
        // pointer, and then either a second pointer or a float padded to 8.
        outDataSize = 24;
        outWritable = false;
        return noErr;
      case kAudioUnitProperty_ParameterValueStrings: {
        if (inElement >= parameterCount) return kAudioUnitErr_InvalidElement;
        const auto inputs = static_cast<AudioUnitElement>(inputParams_.GetCount());
        CAUParamAdapter& adapter = inElement < inputs
                                       ? inputParams_.Adapter(static_cast<int>(inElement))
                                       : outputParams_.Adapter(static_cast<int>(inElement - inputs));
        // The same test as in GetProperty, so a parameter with continuous values is refused at the
        // first question and not when the host comes for the list.
        if (StepsOf(adapter.GetInfo()) < 2) return kAudioUnitErr_InvalidProperty;
        outDataSize = sizeof(CFArrayRef);
        outWritable = false;
        return noErr;
      }
      case kAudioUnitProperty_MIDIOutputCallbackInfo:
        outDataSize = sizeof(CFArrayRef);
        outWritable = false;
        return noErr;
      case kAudioUnitProperty_MIDIOutputCallback:
        outDataSize = kMIDIOutputCallbackSize;
        outWritable = true;
        return noErr;
      case kAudioUnitProperty_CocoaUI:
        if (internals_->GetEditor() == nullptr) break;
        outDataSize = sizeof(AudioUnitCocoaViewInfo);
        outWritable = false;
        return noErr;
      case kAUPlugEditorProperty:
        outDataSize = sizeof(void*);
        outWritable = false;
        return noErr;
      case kAUPlugStatusProperty:
        outDataSize = sizeof(CFStringRef);
        outWritable = false;
        return noErr;
      case kUnansweredProperty:
        outDataSize = 4;
        outWritable = false;
        return noErr;
      default:
        break;
    }
  }
  return AUMIDIEffectBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus CAUPlug::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              void* outData) {
  if (inScope == kAudioUnitScope_Global) {
    const int inputCount = inputParams_.GetCount();
    // Turns an AU id into its adapter, or null when it is out of range. With 3 inputs and 2
    // outputs, id 4 is output 1 and id 5 gives null.
    const auto adapterOf = [&](AudioUnitParameterID id) -> CAUParamAdapter* {
      if (id < static_cast<AudioUnitParameterID>(inputCount))
        return &inputParams_.Adapter(static_cast<int>(id));
      if (id < static_cast<AudioUnitParameterID>(inputCount + outputParams_.GetCount()))
        return &outputParams_.Adapter(static_cast<int>(id) - inputCount);
      return nullptr;
    };
    switch (inID) {
      case kAudioUnitProperty_ParameterStringFromValue: {
        auto& request = *static_cast<AudioUnitParameterStringFromValue*>(outData);
        CAUParamAdapter* adapter = adapterOf(request.inParamID);
        if (adapter == nullptr) return kAudioUnitErr_InvalidElement;
        // The host passes a position, which is turned into the real value before it is written as
        // text. A null pointer asks for the text of the current value.
        const double value =
            request.inValue != nullptr ? adapter->ValueOf(*request.inValue) : adapter->GetValue();
        char* text = nullptr;
        adapter->GetInfo().GetTextValueBuilder().ParamValueToText(value, text);
        request.outString = nullptr;
        if (text != nullptr) {
          std::string full = text;
          // The builder allocates the text and leaves it to the caller to free with delete[]. If
          // it gives none, outString stays null and the call still succeeds.
          delete[] text;
          const char* unit = adapter->GetInfo().GetUnit();
          if (unit != nullptr && *unit != '\0') full += std::string(" ") + unit;
          request.outString = MakeString(full.c_str());
        }
        return noErr;
      }
      case kAudioUnitProperty_ParameterValueStrings: {
        CAUParamAdapter* adapter = adapterOf(inElement);
        if (adapter == nullptr) return kAudioUnitErr_InvalidElement;
        const Omber::DataModel::Objects::IConstParamInfo& info = adapter->GetInfo();
        const int steps = StepsOf(info);
        // Besides refusing continuous parameters, this keeps the division by steps - 1 below from
        // dividing by zero for a range with a single value.
        if (steps < 2) return kAudioUnitErr_InvalidProperty;
        // The texts of the values at the steps' positions, as the unit shows them.
        CFMutableArrayRef texts = CFArrayCreateMutable(nullptr, steps, &kCFTypeArrayCallBacks);
        const char* unit = info.GetUnit();
        for (int i = 0; i < steps; ++i) {
          char* text = nullptr;
          // The steps are spread evenly over the positions and not over the values: with 5 steps
          // they are 0, 0.25, 0.5, 0.75 and 1. Each then goes through ValueOf, as a position set
          // by the host would.
          info.GetTextValueBuilder().ParamValueToText(adapter->ValueOf(static_cast<double>(i) / (steps - 1)),
                                                      text);
          std::string full = text != nullptr ? text : std::to_string(i);
          delete[] text;
          if (unit != nullptr && *unit != '\0') full += std::string(" ") + unit;
          CFStringRef string = MakeString(full.c_str());
          CFArrayAppendValue(texts, string);
          // The array holds its own reference to the string, so this one is dropped. The array
          // itself is not released here; it belongs to the host once it is stored in outData.
          CFRelease(string);
        }
        *static_cast<CFArrayRef*>(outData) = texts;
        return noErr;
      }
      case kAudioUnitProperty_ParameterValueFromString: {
        auto& request = *static_cast<AudioUnitParameterValueFromString*>(outData);
        CAUParamAdapter* adapter = adapterOf(request.inParamID);
        if (adapter == nullptr) return kAudioUnitErr_InvalidElement;
        if (request.inString == nullptr) return kAudioUnitErr_InvalidPropertyValue;
        // The worst-case UTF-8 length plus one byte for the terminating zero, so the conversion
        // below does not fail for lack of room.
        const CFIndex size =
            CFStringGetMaximumSizeForEncoding(CFStringGetLength(request.inString), kCFStringEncodingUTF8) + 1;
        std::string text(static_cast<size_t>(size), '\0');
        double value = 0.0;
        if (!CFStringGetCString(request.inString, text.data(), size, kCFStringEncodingUTF8) ||
            !Omber::DataModel::Objects::ParamValueTextUtils::ReadValueWithUnit(
                adapter->GetInfo().GetTextValueBuilder(), adapter->GetInfo().GetUnit(), text.c_str(), value,
                nullptr))
          return kAudioUnitErr_InvalidPropertyValue;
        request.outValue = static_cast<AudioUnitParameterValue>(adapter->PositionOf(value));
        return noErr;
      }
      case kAudioUnitProperty_MIDIOutputCallbackInfo: {
        // One name stands for one MIDI output, which is the output number 0 that WriteEvent passes
        // to the callback.
        const void* names[] = {CFSTR("MIDI Out")};
        *static_cast<CFArrayRef*>(outData) = CFArrayCreate(nullptr, names, 1, &kCFTypeArrayCallBacks);
        return noErr;
      }
      case kAudioUnitProperty_CocoaUI:
        if (internals_->GetEditor() == nullptr) break;
        return GetCocoaViewInfo(*static_cast<AudioUnitCocoaViewInfo*>(outData));
      case kAUPlugEditorProperty: {
        // A plain pointer to an object this instance goes on owning, null if there is no editor.
        // It must not be used after the instance is gone.
        void* editor = internals_->GetEditor();
        std::memcpy(outData, &editor, sizeof editor);
        return noErr;
      }
      case kAUPlugStatusProperty: {
        // A new string on each call, handed over to the caller, who has to release it.
        CFStringRef report = MakeString(Omber::Audio::Plugin::ComposeStatusReport(*internals_).c_str());
        std::memcpy(outData, &report, sizeof report);
        return noErr;
      }
      default:
        break;
    }
  }
  return AUMIDIEffectBase::GetProperty(inID, inScope, inElement, outData);
}

OSStatus CAUPlug::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              const void* inData, UInt32 inDataSize) {
  if (inScope == kAudioUnitScope_Global && inID == kAudioUnitProperty_MIDIOutputCallback) {
    // The size must fit exactly, as the structure is then copied whole, function and user data
    // together.
    if (inDataSize != kMIDIOutputCallbackSize) return kAudioUnitErr_InvalidParameter;
    std::memcpy(&midiOutputCallback_, inData, kMIDIOutputCallbackSize);
    return noErr;
  }
  return AUMIDIEffectBase::SetProperty(inID, inScope, inElement, inData, inDataSize);
}

// Parameters -------------------------------------------------------------------------------------

OSStatus CAUPlug::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                               AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames) {
  // Values are positions from 0 to 1 (the published range): anything outside
  // is brought into it, as every parameter keeps its value in its range; a
  // value that is not a number is refused.
  if (std::isnan(inValue)) return kAudioUnitErr_InvalidParameter;
  // The test for NaN has to come first: the comparisons in std::clamp would let one through.
  inValue = std::clamp(inValue, 0.0f, 1.0f);
  const OSStatus status =
      AUMIDIEffectBase::SetParameter(inID, inScope, inElement, inValue, inBufferOffsetInFrames);
  // The base class has stored the position; the adapter now takes over the real value. If the call
  // began in SetValueToHost, the adapter already holds this position and does nothing, which ends
  // the round trip. The buffer offset reaches only the base class, so the adapter changes at once.
  if (inScope == kAudioUnitScope_Global) {
    const auto inputs = static_cast<AudioUnitParameterID>(inputParams_.GetCount());
    const auto outputs = static_cast<AudioUnitParameterID>(outputParams_.GetCount());
    if (inID < inputs)
      inputParams_.Adapter(static_cast<int>(inID)).SetValueFromHost(inValue);
    else if (inID < inputs + outputs)
      outputParams_.Adapter(static_cast<int>(inID - inputs)).SetValueFromHost(inValue);
  }
  return status;
}

OSStatus CAUPlug::GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inID,
                                   AudioUnitParameterInfo& outInfo) {
  outInfo = AudioUnitParameterInfo{};
  outInfo.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_CanRamp |
                  kAudioUnitParameterFlag_IsHighResolution | kAudioUnitParameterFlag_ValuesHaveStrings;
  if (outputParams_.GetCount() > 0) outInfo.flags |= kAudioUnitParameterFlag_IsElementMeta;
  if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidParameter;
  const auto inputs = static_cast<AudioUnitParameterID>(inputParams_.GetCount());
  const auto outputs = static_cast<AudioUnitParameterID>(outputParams_.GetCount());
  CAUParamAdapter* adapter = nullptr;
  const char* prefix = "";
  if (inID < inputs) {
    adapter = &inputParams_.Adapter(static_cast<int>(inID));
  } else if (inID < inputs + outputs) {
    adapter = &outputParams_.Adapter(static_cast<int>(inID - inputs));
    prefix = "OUT:";
  } else {
    return kAudioUnitErr_InvalidParameter;
  }
  outInfo.flags |= kAudioUnitParameterFlag_IsWritable;
  const char* name = adapter->GetInfo().GetName();
  const std::string full = std::string(prefix) + (name != nullptr ? name : "");
  outInfo.cfNameString = MakeString(full.c_str());
  // The release flag passes ownership of the name made above to the host, so it is not released
  // here.
  outInfo.flags |= kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
  // At most 52 bytes, the terminating zero included.
  const size_t copied = std::min(full.size(), sizeof outInfo.name - 1);
  std::memcpy(outInfo.name, full.data(), copied);
  outInfo.name[copied] = '\0';
  if (adapter->GetInfo().GetType() == Omber::DataModel::Objects::EParamType(0)) {
    outInfo.unit = kAudioUnitParameterUnit_Boolean;
  } else {
    outInfo.unit = kAudioUnitParameterUnit_CustomUnit;
    outInfo.unitName = CFSTR("");
  }
  outInfo.minValue = 0.0f;
  outInfo.maxValue = 1.0f;
  // The lookup by id is in range, because ids beyond the last output have already been turned
  // away. The stored number is a real value and has to become a position, like the published
  // range.
  outInfo.defaultValue = static_cast<AudioUnitParameterValue>(adapter->PositionOf(initialValues_[inID]));
  return noErr;
}

// Bypass ------------------------------------------------------------------------------------------

void CAUPlug::OnBypassChanged() {
  const bool bypass = inputParams_.Adapter(0).GetValue() > 0.5;
  // Stops the circle between flag and parameter: SetBypassEffect sets the flag first, so the event
  // of the parameter it then writes finds both equal here. Below, the base version is called on
  // purpose, as this class's own would write the parameter again.
  if (bypass == IsBypassEffect()) return;
  AUMIDIEffectBase::SetBypassEffect(bypass);
  PropertyChanged(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0);
}

void CAUPlug::SetBypassEffect(bool inFlag) {
  AUMIDIEffectBase::SetBypassEffect(inFlag);
  // Goes through the adapter's framework side, so the AU parameter follows as well and a host
  // showing parameter 0 sees the new state. Without input parameters only the flag changes.
  if (inputParams_.GetCount() > 0) inputParams_.Adapter(0).SetValue(inFlag ? 1.0 : 0.0);
}

void CAUPlug::OnOutputRefresh() {
  DSP::IFilter* filter = internals_->GetFilter();
  if (filter == nullptr) return;
  tail_ = filter->GetTailSize();
  const int latency = filter->GetLatency();
  // The exchange returns the old latency, so a change is announced once: going from 0 to 256
  // samples notifies the host, and the next refresh with 256 stays silent.
  if (latency_.exchange(latency, std::memory_order_relaxed) != latency)
    PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
  const auto& values = filter->GetOutputParamsValues();
  // Bounded by both counts, since the filter may deliver fewer values than there are output
  // parameters. Unchanged values cost the host nothing, as SetValueToHost returns early for the
  // value already held.
  for (int i = 0; i < outputParams_.GetCount() && i < values.GetCount(); ++i)
    outputParams_.Adapter(i).SetValueToHost(values.GetValue(i));
}

}  // namespace OmberExt::AUPlugin
