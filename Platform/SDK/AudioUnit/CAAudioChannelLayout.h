#pragma once
// CAAudioChannelLayout: an owned AudioChannelLayout record of any size, made
// from a tag or a channel count.
//
// Threads: a plain value, used by one thread.

#include <Platform/AudioToolbox/CoreAudioTypes.h>

#include <cstddef>
#include <vector>

class CAAudioChannelLayout {
 public:
  CAAudioChannelLayout() = default;
  // The default layout for `channels` channels: mono, stereo and, when
  // `surround` is true, the usual surround layouts up to 8 channels; else
  // channels in order.
  CAAudioChannelLayout(UInt32 channels, bool surround);
  // A copy of the record (with its channel descriptions).
  explicit CAAudioChannelLayout(const AudioChannelLayout& layout);

  bool IsValid() const { return !bytes_.empty(); }
  UInt32 NumberChannels() const;
  AudioChannelLayoutTag Tag() const { return IsValid() ? Layout().mChannelLayoutTag : 0; }
  const AudioChannelLayout& Layout() const {
    return *reinterpret_cast<const AudioChannelLayout*>(bytes_.data());
  }
  UInt32 Size() const { return static_cast<UInt32>(bytes_.size()); }

  // The record size for `descriptions` channel descriptions.
  static UInt32 CalculateByteSize(UInt32 descriptions);
  static UInt32 NumberChannels(const AudioChannelLayout& layout);

 private:
  // The record's bytes (heap memory is aligned for it).
  std::vector<std::byte> bytes_;
};
