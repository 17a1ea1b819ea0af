/*
 * Builds and measures channel layout records held as raw bytes, since a record ends in a variable
 * number of channel descriptions. CalculateByteSize gives the size, and the constructors that take
 * arguments use it for their storage.
 */
#include <Platform/SDK/AudioUnit/CAAudioChannelLayout.h>

#include <cstddef>
#include <cstring>

UInt32 CAAudioChannelLayout::CalculateByteSize(UInt32 descriptions) {
  const size_t size = offsetof(AudioChannelLayout, mChannelDescriptions) +
                      static_cast<size_t>(descriptions) * sizeof(AudioChannelDescription);
  // Never less than the declared struct, which includes one description: none gives 12 bytes,
  // raised to 32, while two give 12 + 2 * 20 = 52.
  return static_cast<UInt32>(size < sizeof(AudioChannelLayout) ? sizeof(AudioChannelLayout) : size);
}

UInt32 CAAudioChannelLayout::NumberChannels(const AudioChannelLayout& layout) {
  if (layout.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelDescriptions)
    return layout.mNumberChannelDescriptions;
  return AudioChannelLayoutTag_GetNumberOfChannels(layout.mChannelLayoutTag);
}

CAAudioChannelLayout::CAAudioChannelLayout(UInt32 channels, bool surround) {
  // The low 16 bits of a tag carry the channel count, so 5 channels without surround still count
  // as 5 in NumberChannels.
  AudioChannelLayoutTag tag = kAudioChannelLayoutTag_DiscreteInOrder | channels;
  switch (channels) {
    case 1:
      tag = kAudioChannelLayoutTag_Mono;
      break;
    case 2:
      tag = kAudioChannelLayoutTag_Stereo;
      break;
    case 3:
      tag = surround ? kAudioChannelLayoutTag_MPEG_3_0_A : tag;
      break;
    case 4:
      tag = surround ? kAudioChannelLayoutTag_Quadraphonic : tag;
      break;
    case 5:
      tag = surround ? kAudioChannelLayoutTag_MPEG_5_0_A : tag;
      break;
    case 6:
      tag = surround ? kAudioChannelLayoutTag_MPEG_5_1_A : tag;
      break;
    case 7:
      tag = surround ? kAudioChannelLayoutTag_MPEG_6_1_A : tag;
      break;
    case 8:
      tag = surround ? kAudioChannelLayoutTag_MPEG_7_1_A : tag;
      break;
    default:
      break;
  }
  bytes_.assign(CalculateByteSize(0), std::byte{0});
  reinterpret_cast<AudioChannelLayout*>(bytes_.data())->mChannelLayoutTag = tag;
}

CAAudioChannelLayout::CAAudioChannelLayout(const AudioChannelLayout& layout) {
  const UInt32 size = CalculateByteSize(layout.mNumberChannelDescriptions);
  bytes_.resize(size);
  // The size comes from the record's own count, so the source must really hold that many
  // descriptions.
  std::memcpy(bytes_.data(), &layout, size);
}

UInt32 CAAudioChannelLayout::NumberChannels() const {
  return IsValid() ? NumberChannels(Layout()) : 0;
}
