#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/PluginStatusReport.h>

#include <cmath>
#include <cstring>

namespace Omber::Audio::Plugin {

namespace {

template <class Infos>
int FindByName(const Infos& infos, const char* name) {
  for (int i = 0; i < infos.GetCount(); ++i)
    if (std::strcmp(infos.Item(i).GetName(), name) == 0) return i;
  return -1;
}

// One line of text: line breaks inside a value become spaces.
std::string Line(const char* key, const char* value) {
  std::string text = std::string(key) + ": " + (value != nullptr ? value : "");
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text + "\n";
}

}  // namespace

std::string ComposeStatusReport(CAudioPluginInternalsBase& internals) {
  DSP::IFilter* filter = internals.GetFilter();
  if (filter == nullptr) return std::string();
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

}  // namespace Omber::Audio::Plugin
