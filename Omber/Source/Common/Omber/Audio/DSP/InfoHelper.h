#pragma once
// Builds the infos of a filter that repeats the same few outputs (or inputs)
// once per channel: the infos of one channel are copied for every channel,
// their names followed by a channel text such as "(2)".
//
// Threads: none of its own; the collection is the caller's. Not real-time
// safe: it allocates.

#include <charconv>
#include <climits>
#include <string>

namespace Omber::Audio::DSP::InfoHelper {

// Fills `collection` with N x channelsCount copies of `infos` (SetInfo):
// item N x c + k is a copy of infos[k]. With one channel the names stay as
// they are; with more, each name is followed by prefix, c + 1 in decimal and
// suffix. No channel (zero or a negative count), or more channels than a
// collection can count, leaves the collection empty.
template <int N, class Info, class Collection>
void BuildMultipleChannelsInfo(const Info (&infos)[N], Collection& collection, int channelsCount,
                               const char* prefix, const char* suffix) {
  if (channelsCount < 1 || channelsCount > INT_MAX / N) {
    collection.SetCount(0, true);
    return;
  }
  collection.SetCount(N * channelsCount, true);
  for (int c = 0; c < channelsCount; ++c) {
    std::string channelText;
    if (channelsCount > 1) {
      char digits[16];
      const auto written = std::to_chars(digits, digits + sizeof digits, c + 1);
      channelText.append(prefix ? prefix : "").append(digits, written.ptr).append(suffix ? suffix : "");
    }
    for (int k = 0; k < N; ++k) {
      auto& item = collection[N * c + k];
      item.SetInfo(infos[k]);
      if (channelsCount > 1) item.SetName((std::string(infos[k].GetName()) + channelText).c_str());
    }
  }
}

}  // namespace Omber::Audio::DSP::InfoHelper
