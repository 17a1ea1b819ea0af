#pragma once
// One text field on one line of a record file (the crash journal's records,
// the allowed plug-in folders): a backslash and the line breaks are escaped
// ("\\", "\n", "\r"), so that no field, whatever it holds, reads back as more
// than one line, and every field reads back as it was written.
//
// Threads: any (no state).

#include <string>

namespace Omber::Audio::PluginHost::RecordLines {

inline std::string Escaped(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '\\')
      escaped += "\\\\";
    else if (c == '\n')
      escaped += "\\n";
    else if (c == '\r')
      escaped += "\\r";
    else
      escaped += c;
  }
  return escaped;
}

inline std::string Unescaped(const std::string& line) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
      continue;
    }
    const char next = line[++i];
    text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return text;
}

}  // namespace Omber::Audio::PluginHost::RecordLines
