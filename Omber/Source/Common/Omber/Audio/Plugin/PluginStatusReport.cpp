/*
 * Turns the filter's published status outputs into a line-based text report, parses that text back
 * into a status record, and from it collects the error messages of a failed script.
 * GetScriptFailure drives the chain: ReadPluginStatus calls ComposeStatusReport, and
 * ReadScriptErrors then works on the resulting copy. The locks are released once the report is
 * composed, so reading the log and waiting for it hold none of them.
 */
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/PluginStatusReport.h>
#include <Omber/System/FileUtils.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace Omber::Audio::Plugin {

namespace {

// A log of a script that did not run holds the messages of its one load; one
// larger than this is read no further.
constexpr unsigned long long kMaxLogSize = 1 << 20;
constexpr std::size_t kMaxErrors = 32;

template <class Infos>
int FindByName(const Infos& infos, const char* name) {
  for (int i = 0; i < infos.GetCount(); ++i)
    if (std::strcmp(infos.Item(i).GetName(), name) == 0) return i;
  return -1;
}

// One line of text: line breaks inside a value become spaces.
std::string Line(const char* key, const char* value) {
  std::string text = std::string(key) + ": " + (value != nullptr ? value : "");
  // The report is parsed line by line, so a break left in a value would cut it short and could
  // pass the rest off as another key.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text + "\n";
}

}  // namespace

std::string ComposeStatusReport(CAudioPluginInternalsBase& internals) {
  DSP::IFilter* filter = internals.GetFilter();
  if (filter == nullptr) return std::string();
  // The process lock is taken first and released last; the filter state is locked just for the
  // computation, and the output data stays locked while its values are read below.
  internals.GetProcessLock().Lock();
  internals.LockFilterState();
  filter->ComputeOutputData();
  internals.UnLockFilterState();
  internals.CopyOutputData(true);
  internals.LockOutputData();
  std::string report;
  const int status = FindByName(filter->GetPrivateOutputParamsInfo(), "Status");
  if (status >= 0 && status < filter->GetPrivateOutputParamsValues().GetCount()) {
    const double value = filter->GetPrivateOutputParamsValues().GetValue(status);
    static const char* const kTexts[] = {"Running", "Warning", "Error", "Loading"};
    // Rounds to the nearest entry: 1.8 gives "2 Error", while 7 gives "7 Unknown".
    const long whole = std::lround(value);
    report +=
        Line("status",
             (std::to_string(whole) + " " + (whole >= 0 && whole < 4 ? kTexts[whole] : "Unknown")).c_str());
  }
  const auto& strings = filter->GetOutputStringsInfo();
  const auto& texts = filter->GetOutputStringsValues();
  const std::pair<const char*, const char*> keys[] = {
      {"Status", "message"}, {"Script File", "script"}, {"Log File", "log"}};
  for (const auto& [name, key] : keys) {
    const int index = FindByName(strings, name);
    if (index >= 0 && index < texts.GetCount()) report += Line(key, texts.GetValue(index));
  }
  internals.UnLockOutputData();
  internals.GetProcessLock().UnLock();
  return report;
}

CPluginStatus ReadPluginStatus(CAudioPluginInternalsBase& internals) {
  CPluginStatus status;
  std::istringstream lines(ComposeStatusReport(internals));
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the first separator, so "message: Error: x" gives the key "message" and the value
    // "Error: x".
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 2);
    if (key == "status")
      status.status = std::atoi(value.c_str());
    else if (key == "message")
      status.message = std::move(value);
    else if (key == "script")
      status.script = std::move(value);
    else if (key == "log")
      status.log = std::move(value);
  }
  return status;
}

std::vector<std::string> ReadScriptErrors(const CPluginStatus& status, int waitMs) {
  std::vector<std::string> errors;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!status.log.empty()) {
    errors.clear();
    std::string content;
    std::string reason;
    System::FileUtils::ReadRegularFile(status.log.c_str(), kMaxLogSize, content, reason);
    std::istringstream lines(content);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      last = line;
      if (line.compare(0, 5, "Error") == 0 && errors.size() < kMaxErrors) errors.push_back(line);
    }
    // The log counts as complete once its last non-empty line equals the status message; until
    // then it is read again from the start, with 10 ms pauses, up to the deadline. Without a
    // message to compare, one read is enough.
    if (status.message.empty() || last == status.message || std::chrono::steady_clock::now() >= deadline)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Falls back on the status message when there is no log or none of its lines starts with
  // "Error".
  if (errors.empty() && !status.message.empty()) errors.push_back(status.message);
  return errors;
}

bool CAudioPluginInternalsBase::GetScriptFailure(std::string& script, std::vector<std::string>& errors) {
  const CPluginStatus status = ReadPluginStatus(*this);
  // Only 2, "Error" in the table above, is a failure; a warning or loading script returns before
  // either output is touched.
  if (status.status != 2) return false;
  script = status.script;
  errors = ReadScriptErrors(status);
  return true;
}

}  // namespace Omber::Audio::Plugin
