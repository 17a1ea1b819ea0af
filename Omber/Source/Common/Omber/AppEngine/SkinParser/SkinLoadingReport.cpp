/*
 * Turns the messages collected during a skin load into a message box or a log file. Both outputs
 * choose by severity in the same order: errors first, then warnings if they are asked for, and
 * otherwise success. Only the success route changes the log, by adding an Info before the Info
 * messages are listed or written. The box text is built apart from its display, which goes through
 * one presenter pointer shared by the whole process. A log file that the skin itself names is
 * checked and opened separately, and a refusal becomes a Warning in the same log.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>

#include <Omber/CoreUtilities/FileMessageLog.h>
#include <Omber/System/FilePath.h>

#include <memory>

namespace Omber::AppEngine::SkinUtils {

using Core::IMessageLog;
using CoreUtilities::CMemMessageLog;

namespace {

constexpr int kMaxListedMessages = 100;
constexpr char kSuccess[] = "Skin loading successful";

IMessageBoxPresenter* presenter = nullptr;

std::string SkinName(char const* skinPath, char const* fallback) {
  // The name comes back as an array owned here; a null or empty one gives way to the fallback.
  std::unique_ptr<char[]> name(System::CFilePath(skinPath).BuildFileName());
  return name && name[0] ? std::string(name.get()) : std::string(fallback);
}

// Appends "\n- " + prefix + text for each message that `prefix` gives a
// prefix for (null: not listed), at most 100 of them, then the closing line
// when messages remain after the last one examined.
template <class Prefix>
void AppendMessages(CMemMessageLog const& log, std::string& text, Prefix prefix) {
  auto const& messages = log.GetMessages();
  int listed = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    char const* kind = prefix(messages[i].type);
    // Messages passed over here do not count towards the limit.
    if (!kind) continue;
    text += "\n- ";
    text += kind;
    text += messages[i].text.GetChar();
    if (++listed == kMaxListedMessages) {
      // With exactly 100 listed messages in the log, i is 99 at the last one and no closing line
      // follows; with 101 it does.
      if (i + 1 < messages.size()) text += "\nToo many messages emitted, stopping now.";
      return;
    }
  }
}

}  // namespace

void SetMessageBoxPresenter(IMessageBoxPresenter* newPresenter) {
  presenter = newPresenter;
}

CLogReport BuildLogReport(CMemMessageLog& log, bool showWarnings, bool showInformation,
                          char const* skinPath) {
  CLogReport report;
  std::string const name = SkinName(skinPath, "the skin");
  if (log.GetMessagesCount(IMessageLog::kError) > 0) {
    report = {true, EReportKind::kError, "OUIML Loading Error",
              "There were errors while loading " + name + ":"};
    AppendMessages(log, report.text, [&](IMessageLog::EMessageType type) -> char const* {
      if (type == IMessageLog::kError) return "error: ";
      if (type == IMessageLog::kWarning && showWarnings) return "warning: ";
      if (type == IMessageLog::kInfo && showInformation) return "info: ";
      return nullptr;
    });
    return report;
  }
  // Warnings that are not to be shown do not hold back success: a log with warnings alone then
  // goes on to the success message.
  if (showWarnings && log.GetMessagesCount(IMessageLog::kWarning) > 0) {
    report = {true, EReportKind::kWarning, "OUIML Warning",
              "There were warnings while loading " + name + ":"};
    AppendMessages(log, report.text, [&](IMessageLog::EMessageType type) -> char const* {
      if (type == IMessageLog::kWarning) return "warning: ";
      if (type == IMessageLog::kInfo && showInformation) return "info: ";
      return nullptr;
    });
    return report;
  }
  // Logged before the list is built, so the new Info comes last in it; after 100 earlier Infos the
  // limit cuts it off.
  log.LogMessage(IMessageLog::kInfo, kSuccess, 0);
  if (!showInformation) return report;
  report = {true, EReportKind::kInformation, "OUIML Info", "Information logged while loading " + name + ":"};
  AppendMessages(log, report.text, [](IMessageLog::EMessageType type) -> char const* {
    return type == IMessageLog::kInfo ? "" : nullptr;
  });
  return report;
}

void DisplayLogWindow(CMemMessageLog& log, objc_object* parent, bool showWarnings, bool showInformation,
                      char const* skinPath) {
  CLogReport const report = BuildLogReport(log, showWarnings, showInformation, skinPath);
  // The strings belong to the local report, so the pointers are valid only until this function
  // returns.
  if (report.show && presenter)
    presenter->Show(report.kind, report.title.c_str(), report.text.c_str(), parent);
}

void WriteLogFile(CMemMessageLog& log, char const* path, bool includeWarnings, bool includeInformation,
                  char const* skinPath) {
  CoreUtilities::CFileMessageLog file(path);
  // Keeps the log's order and, unlike the box, has no limit on the number of messages.
  auto const writeAll = [&](auto keep) {
    for (auto const& message : log.GetMessages())
      if (keep(message.type)) file.LogMessage(message.type, message.text, 0);
  };
  if (log.GetMessagesCount(IMessageLog::kError) > 0) {
    std::string const header =
        "There were errors while loading " + SkinName(skinPath, "the OUIML file") + ":";
    file.LogMessage(IMessageLog::kError, header.c_str(), 0);
    // With errors present, both include flags are ignored, so the file can hold more than the box
    // shows.
    writeAll([](IMessageLog::EMessageType) { return true; });
    return;
  }
  if (includeWarnings && log.GetMessagesCount(IMessageLog::kWarning) > 0) {
    std::string const header = "There were warnings while loading " + SkinName(skinPath, "the skin") + ":";
    file.LogMessage(IMessageLog::kWarning, header.c_str(), 0);
    writeAll([](IMessageLog::EMessageType type) {
      return type == IMessageLog::kWarning || type == IMessageLog::kInfo;
    });
    return;
  }
  log.LogMessage(IMessageLog::kInfo, kSuccess, 0);
  if (includeInformation) writeAll([](IMessageLog::EMessageType type) { return type == IMessageLog::kInfo; });
}

System::CFileDescriptor OpenLogFile(CMemMessageLog& log, std::string const& path,
                                    std::string const& skinFolder,
                                    System::CFileConfinement const& confinement) {
  // "logs/a.log" below "/skins/x" becomes "/skins/x/logs/a.log"; an empty path stays empty and
  // fails the next test.
  std::string const file = !path.empty() && path[0] != '/' ? skinFolder + "/" + path : path;
  std::string why;
  System::CFileDescriptor fd;
  // The length test comes first because size() - 4 would wrap around on a shorter name. The
  // comparison is case-sensitive: "a.LOG" is refused.
  if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".log") != 0)
    why = "its name must end with \".log\"";
  else
    fd = confinement.OpenToWrite(file.c_str(), why);
  // Both refusals end here, since a descriptor that was never assigned is not open either. The
  // message quotes the path as the skin wrote it, not the joined one.
  if (!fd.IsOpen())
    log.LogMessage(IMessageLog::kWarning, ("The log file " + path + " is not written: " + why).c_str(), 0);
  return fd;
}

}  // namespace Omber::AppEngine::SkinUtils
