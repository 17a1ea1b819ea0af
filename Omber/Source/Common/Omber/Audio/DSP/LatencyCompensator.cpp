/*
 * Each channel writes its samples into its own ring and reads them back a set number of positions
 * later; a channel without latency is copied straight through. Process and RollBuffer write in the
 * same way, one slot past the ring position, so blocks of either kind can follow one another
 * without a gap in the delayed signal. The position is therefore the slot of the newest sample,
 * and the two must stay in step on this. tailSamples_ is shared by all channels: input sets it to
 * 0, and ProcessTail counts the silent samples played since.
 */
#include <Omber/Audio/DSP/LatencyCompensator.h>

#include <algorithm>
#include <cstring>

#include <Omber/Audio/DSP/AudioStreamsServices.h>

namespace Omber::Audio::DSP {

namespace {
int SamplesIn(const IAudioStream& stream, int n) {
  return std::min(n, stream.GetSamplesCount());
}
}  // namespace

// The latency is kept: after a reset the channel still delays, and its first outputs are zeros.
void CLatencyCompensator::Channel::Reset() {
  std::memset(ring.GetBuffer(), 0, sizeof(float) * std::size_t(ring.GetCount()));
  ring.SetPosition(0);
  empty = true;
}

CLatencyCompensator::CLatencyCompensator(int channelsCount) {
  for (int i = 0; i < channelsCount; ++i) channels_.Add(new Channel);
}

CLatencyCompensator::~CLatencyCompensator() {
  for (Channel* channel : channels_) delete channel;
}

void CLatencyCompensator::Initialize(int maximum, int channelsCount) {
  if (channelsCount >= 0) {
    // The array holds plain pointers, so surplus channels are deleted before it shrinks. Going
    // from 4 channels to 2 deletes channels 2 and 3; going from 2 to 4 creates them below.
    for (int i = channelsCount; i < channels_.GetCount(); ++i) delete channels_[i];
    const int old = channels_.GetCount();
    channels_.SetCount(channelsCount);
    for (int i = old; i < channelsCount; ++i) channels_[i] = new Channel;
  }
  // Stored before the rings are sized, because SizeRings compares its argument with this maximum.
  maximumLatency_ = maximum;
  SizeRings(maximum);
  for (Channel* channel : channels_) channel->Reset();
}

void CLatencyCompensator::SizeRings(int latency) {
  for (Channel* channel : channels_) {
    auto& ring = channel->ring;
    if (ring.GetCount() >= latency && latency <= maximumLatency_) continue;
    const int size = ring.GetCount();
    ring.SetCount(latency);
    // The mask changes with the ring size, so old samples would be read from the wrong slots; a
    // ring whose size changed starts from silence.
    if (ring.GetCount() != size) channel->Reset();
    // The ring saturates at 2^30 samples; no delay goes beyond what it holds.
    channel->latency = std::min(channel->latency, ring.GetCount());
  }
}

void CLatencyCompensator::SetLatency(int latency) {
  latency = std::max(latency, 0);
  // Stored before sizing: SizeRings then lowers it for a ring that could not grow far enough.
  for (Channel* channel : channels_) channel->latency = latency;
  SizeRings(latency);
}

void CLatencyCompensator::SetLatencyForChannel(int channel, int latency) {
  if (channel < 0 || channel >= channels_.GetCount()) return;
  Channel& target = *channels_[channel];
  target.latency = std::clamp(latency, 0, target.ring.GetCount());
}

void CLatencyCompensator::EmptyBuffer() {
  for (Channel* channel : channels_) channel->Reset();
}

// The read comes before the write, which allows a latency equal to the full ring size. With 8
// slots, position 3 and latency 8, both use slot 4: (3 + 1 - 8) & 7 = 4. With position 1 and
// latency 3, slot 7 is read, written three steps before slot 2. The mask also wraps negative
// indices.
float CLatencyCompensator::Step(Channel& channel, float x) {
  auto& ring = channel.ring;
  float* d = ring.GetBuffer();
  const int m = ring.GetMask();
  const int p = ring.GetPosition();
  const float y = d[(p + 1 - channel.latency) & m];
  const int next = (p + 1) & m;
  ring.SetPosition(next);
  d[next] = x;
  return y;
}

void CLatencyCompensator::Process(const FilterProcessData& data) {
  if (!data.inputs) {
    ProcessTail(data);
    return;
  }
  if (!data.outputs) return;
  const int n = std::max(data.samplesCount, 0);
  // Fresh input restarts the tail, so a later ProcessTail counts from the last block that had
  // input.
  tailSamples_ = 0;
  const int outputs = data.outputs->GetCount();
  const int k = std::min({data.inputs->GetCount(), outputs, channels_.GetCount()});
  for (int i = 0; i < k; ++i) {
    Channel& channel = *channels_[i];
    const IAudioStream& input = data.inputs->Item(i);
    IAudioStream& output = data.outputs->Item(i);
    const int count = SamplesIn(output, SamplesIn(input, n));
    if (channel.latency < 1) {
      // Clears what RollBuffer or an earlier latency left behind, so that raising the latency
      // later does not replay old audio. The empty flag keeps this from being repeated in every
      // block.
      if (!channel.empty) channel.Reset();
      AudioStreamsServices::CopyStream(input, output, count);
      continue;
    }
    channel.empty = false;
    const float* in = input.GetSamples();
    const int inStep = input.GetIncrement();
    const bool silentInput = input.IsSilent();
    float* out = output.GetSamples();
    const int outStep = output.GetIncrement();
    for (int s = 0; s < count; ++s) out[s * outStep] = Step(channel, silentInput ? 0.0f : in[s * inStep]);
  }
  // Outputs that have a channel but no input are marked silent; outputs beyond the channel count
  // are left alone. With 1 input, 4 outputs and 2 channels, only output 1 is marked.
  const int silentEnd = std::min(outputs, channels_.GetCount());
  for (int i = k; i < silentEnd; ++i) data.outputs->Item(i).SetSilent(true);
}

bool CLatencyCompensator::ProcessTail(const FilterProcessData& data) {
  if (!data.outputs) return false;
  const int pairs = std::min(data.outputs->GetCount(), channels_.GetCount());
  if (pairs == 0) return false;
  const int n = std::max(data.samplesCount, 0);
  bool stillComing = false;
  for (int i = 0; i < pairs; ++i) {
    Channel& channel = *channels_[i];
    IAudioStream& output = data.outputs->Item(i);
    const int count = SamplesIn(output, n);
    if (channel.latency < 1) {
      if (!channel.empty) channel.Reset();
      AudioStreamsServices::ZeroStream(output, count);
    } else {
      channel.empty = false;
      float* out = output.GetSamples();
      const int outStep = output.GetIncrement();
      for (int s = 0; s < count; ++s) out[s * outStep] = Step(channel, 0.0f);
    }
    // Compared with the count before this block. With latency 100 and blocks of 64, the counts 0
    // and 64 give true and 128 gives false, so the block holding the last delayed samples still
    // reports true.
    if (tailSamples_ < channel.latency) stillComing = true;
  }
  // Added once after the loop, since the count serves every channel of the block.
  if (stillComing) tailSamples_ += n;
  return stillComing;
}

// Channels without latency are fed too, so a latency set later finds recent input in the ring.
void CLatencyCompensator::RollBuffer(const FilterProcessData& data) {
  if (!data.inputs) return;
  tailSamples_ = 0;
  const int n = std::max(data.samplesCount, 0);
  const int k = std::min(data.inputs->GetCount(), channels_.GetCount());
  for (int i = 0; i < k; ++i) {
    Channel& channel = *channels_[i];
    const IAudioStream& input = data.inputs->Item(i);
    const int count = SamplesIn(input, n);
    const float* in = input.GetSamples();
    const int inStep = input.GetIncrement();
    const bool silentInput = input.IsSilent();
    auto& ring = channel.ring;
    float* d = ring.GetBuffer();
    const int m = ring.GetMask();
    int p = ring.GetPosition();
    for (int s = 0; s < count; ++s) {
      p = (p + 1) & m;
      d[p] = silentInput ? 0.0f : in[s * inStep];
    }
    ring.SetPosition(p);
    channel.empty = false;
  }
}

}  // namespace Omber::Audio::DSP
