/*
 * Defines the plain data that hosts and components exchange through pointers, so field order,
 * widths and enum values are a binary contract. Two structures end in a one-element array that
 * stands for a longer run, with the real length in a count field before it.
 */
#pragma once
// The Core Audio types the Audio Unit stand-in uses, with their published
// layouts on a 64-bit system: status codes, stream formats, buffers and time
// stamps.

#include <cstdint>

typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef unsigned char Boolean;
typedef uint8_t Byte;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef float Float32;
typedef double Float64;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus fnfErr = -43;
inline constexpr OSStatus memFullErr = -108;
// The value does not fit a signed 32-bit integer, so the cast turns it into the negative status
// -2147450878.
inline constexpr OSStatus badComponentSelector = static_cast<OSStatus>(0x80008002);
inline constexpr OSStatus badComponentInstance = static_cast<OSStatus>(0x80008001);

// For linear PCM a packet is one frame. The byte counts cover one channel when the format is
// non-interleaved: stereo Float32 has 4 bytes per frame then, and 8 when interleaved.
struct AudioStreamBasicDescription {
  Float64 mSampleRate;
  UInt32 mFormatID;
  UInt32 mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
};

enum : UInt32 {
  kAudioFormatLinearPCM = 0x6C70636D,  // 'lpcm'
  kAudioFormatFlagIsFloat = 1u << 0,
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
  kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
};

struct AudioBuffer {
  UInt32 mNumberChannels;
  UInt32 mDataByteSize;
  void* mData;
};

// Allocate for the real count: on a 64-bit system two buffers take 8 + 2 * 16 = 40 bytes, more
// than sizeof gives.
struct AudioBufferList {
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[1];
};

struct SMPTETime {
  SInt16 mSubframes;
  SInt16 mSubframeDivisor;
  UInt32 mCounter;
  UInt32 mType;
  UInt32 mFlags;
  SInt16 mHours;
  SInt16 mMinutes;
  SInt16 mSeconds;
  SInt16 mFrames;
};

// A time field has meaning only when its bit is set in mFlags; sample and host time together give
// 3.
struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  UInt32 mFlags;
  UInt32 mReserved;
};

enum : UInt32 {
  kAudioTimeStampSampleTimeValid = 1u << 0,
  kAudioTimeStampHostTimeValid = 1u << 1,
  kAudioTimeStampSMPTETimeValid = 1u << 4,
};

typedef UInt32 AudioChannelLayoutTag;

struct AudioChannelDescription {
  UInt32 mChannelLabel;
  UInt32 mChannelFlags;
  Float32 mCoordinates[3];
};

// The descriptions follow the 12-byte header at 20 bytes each, so two channels need 52 bytes.
struct AudioChannelLayout {
  AudioChannelLayoutTag mChannelLayoutTag;
  UInt32 mChannelBitmap;
  UInt32 mNumberChannelDescriptions;
  AudioChannelDescription mChannelDescriptions[1];
};

// Layout tags carry their channel count in the low 16 bits.
enum : AudioChannelLayoutTag {
  kAudioChannelLayoutTag_UseChannelDescriptions = 0,
  kAudioChannelLayoutTag_Mono = (100u << 16) | 1,
  kAudioChannelLayoutTag_Stereo = (101u << 16) | 2,
  kAudioChannelLayoutTag_Quadraphonic = (108u << 16) | 4,
  kAudioChannelLayoutTag_MPEG_3_0_A = (113u << 16) | 3,
  kAudioChannelLayoutTag_MPEG_5_0_A = (117u << 16) | 5,
  kAudioChannelLayoutTag_MPEG_5_1_A = (121u << 16) | 6,
  kAudioChannelLayoutTag_MPEG_6_1_A = (125u << 16) | 7,
  kAudioChannelLayoutTag_MPEG_7_1_A = (126u << 16) | 8,
  // Has a count of 0 by itself; the user ORs the number of channels into the low bits.
  kAudioChannelLayoutTag_DiscreteInOrder = 147u << 16,
};

// The 5.1 tag is 0x790006, which gives 6. UseChannelDescriptions gives 0, and the count is then in
// mNumberChannelDescriptions.
inline UInt32 AudioChannelLayoutTag_GetNumberOfChannels(AudioChannelLayoutTag tag) {
  return tag & 0xFFFF;
}
