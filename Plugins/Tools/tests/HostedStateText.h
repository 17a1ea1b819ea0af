#pragma once
// The editor's state text inside the states that the stand-in hosts save, for tests that write
// states of their own: au-host's --save-state is a property list whose "VLM_PluginState" data
// (base64) holds it, aax-host's --state-out chunk holds it after its header.

#include <Platform/tests/support/Base64.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace pf::testing {

inline std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A host's saved state and the editor's state text in it: au-host's property list holds the
// text as "VLM_PluginState" data (base64), aax-host's chunk holds it after its header and
// before its trailer, with the chunk's size in its first four bytes.
struct SSavedState {
  bool aax = false;
  std::string file;

  // Where the text (its base64 form in a property list) starts and ends; npos when not found.
  std::pair<std::size_t, std::size_t> Span() const {
    std::size_t start = std::string::npos;
    if (aax) {
      start = file.find("<?xml");
    } else if (const std::size_t key = file.find("<key>VLM_PluginState</key>"); key != std::string::npos) {
      start = file.find("<data>", key);
      if (start != std::string::npos) start += 6;
    }
    const std::size_t end = start == std::string::npos ? start : file.find(aax ? '\0' : '<', start);
    return {end == std::string::npos ? end : start, end};
  }

  std::string Text() const {
    const auto [start, end] = Span();
    if (start == std::string::npos) return {};
    const std::string text = file.substr(start, end - start);
    return aax ? text : pf::testing::Base64Decoded(text);
  }

  // The same state with `text` in place of the editor's state text.
  std::string With(const std::string& text) const {
    const auto [start, end] = Span();
    std::string changed =
        file.substr(0, start) + (aax ? text : pf::testing::Base64Encoded(text)) + file.substr(end);
    if (aax) {
      const std::int32_t size = static_cast<std::int32_t>(changed.size());
      std::memcpy(changed.data(), &size, sizeof size);
    }
    return changed;
  }
};

// `text` with the first `from` replaced by `to`; unchanged when there is none.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The stored form of the slot (its "p0" element) in an editor's state text; empty when none.
inline std::string SlotElement(const std::string& text) {
  const std::size_t start = text.find("<p0 name=\"slot\">");
  const std::size_t end = start == std::string::npos ? start : text.find("</p0>", start);
  return end == std::string::npos ? std::string() : text.substr(start, end + 5 - start);
}

}  // namespace pf::testing
