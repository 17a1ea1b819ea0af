#pragma once
// The report of a skin load: the messages that the parser and the builders
// logged into one in-memory log, shown to the user in a message box (at most
// 100 listed messages) or written to a log file.
//
// The box itself belongs to the GUI, which installs a presenter
// (SetMessageBoxPresenter); BuildLogReport gives the box's kind, title and
// text, so the decision and the text do not depend on the GUI. Without a
// presenter nothing is shown.
//
// Thread safety: the report functions use the log given, one thread at a
// time; the presenter is installed once at start-up, before any report.
// Not real-time safe (allocates, writes files, shows modal boxes).

#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/System/FileConfinement.h>

#include <string>

struct objc_object;

namespace Omber::AppEngine::SkinUtils {

enum class EReportKind { kError, kWarning, kInformation };

struct CLogReport {
  // False when no box is to be shown.
  bool show = false;
  EReportKind kind = EReportKind::kInformation;
  std::string title;
  std::string text;
};

// Shows one message box; implemented by the GUI.
class IMessageBoxPresenter {
 public:
  virtual void Show(EReportKind kind, char const* title, char const* text, objc_object* parent) = 0;
  virtual ~IMessageBoxPresenter() = default;
};

// The presenter that DisplayLogWindow uses (not owned; null removes it).
void SetMessageBoxPresenter(IMessageBoxPresenter* presenter);

// What DisplayLogWindow shows for this log: the errors (and, when asked,
// warnings and information) under "OUIML Loading Error"; else the warnings
// under "OUIML Warning" when warnings are shown; else the Info "Skin loading
// successful" is added to the log and, when information is shown, the Info
// messages under "OUIML Info". `skinPath` names the skin by its file name
// ("the skin" without one).
CLogReport BuildLogReport(CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInformation,
                          char const* skinPath);

// Builds the report and shows it through the presenter.
void DisplayLogWindow(CoreUtilities::CMemMessageLog& log, objc_object* parent, bool showWarnings,
                      bool showInformation, char const* skinPath);

// Writes the messages to `path` (created, or emptied), one text per line:
// with errors a header and every message; else, with warnings included, a
// header and every Warning and Info; else (the success Info is added to the
// log) every Info when information is included. A file that cannot be opened
// gets nothing.
void WriteLogFile(CoreUtilities::CMemMessageLog& log, char const* path, bool includeWarnings,
                  bool includeInformation, char const* skinPath);

// Opens the log file a skin names (a relative path is taken below `skinFolder`) for
// WriteLogFile: only a path that ends with ".log" and that `confinement` opens for writing (a
// regular file inside the skin's folders, emptied, or a new one; never through a link out, never a
// FIFO). Otherwise a Warning in `log` names the file and the reason and nothing is opened:
//   The log file /etc/x.log is not written: it lies outside the allowed folders
System::CFileDescriptor OpenLogFile(CoreUtilities::CMemMessageLog& log, std::string const& path,
                                    std::string const& skinFolder,
                                    System::CFileConfinement const& confinement);

}  // namespace Omber::AppEngine::SkinUtils
