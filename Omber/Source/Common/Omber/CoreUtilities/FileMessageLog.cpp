/*
 * Writes messages to a text file while tracking the last text and the types seen. `file_` is null
 * whenever no file is open, and each use tests it, so a failed fopen costs only the output.
 * `written_` tells Clear whether there is anything to empty.
 */
#include <Omber/CoreUtilities/FileMessageLog.h>

#include <Omber/CoreUtilities/MemMessageLog.h>

namespace Omber::CoreUtilities {

CFileMessageLog::CFileMessageLog(const char* name) : fileName_(name) {
  if (name) Open();
}

CFileMessageLog::~CFileMessageLog() {
  Close();
}

void CFileMessageLog::Open() {
  file_ = fopen(fileName_.GetChar(), "w");
}

void CFileMessageLog::Close() {
  if (file_) fclose(file_);
  // Keeps a second Close, such as the destructor's after SetFileName(nullptr), from closing the
  // same file twice.
  file_ = nullptr;
}

void CFileMessageLog::LogMessage(EMessageType type, const char* text, int /*level*/) {
  written_ = true;
  lastMessage_.Copy(text ? text : "", false);
  if (file_) fprintf(file_, "%s\n", lastMessage_.GetChar());
  switch (type) {
    case kError:
      hasErrors_ = true;
      break;
    case kWarning:
      hasWarnings_ = true;
      break;
    case kInfo:
      hasInfos_ = true;
      break;
    default:
      break;
  }
}

void CFileMessageLog::Flush() {
  if (file_) fflush(file_);
}

void CFileMessageLog::SetFileName(const char* name) {
  Close();
  // The old name stays stored, so GetFilename still returns it although no file is open.
  if (!name) return;
  fileName_.Copy(name, false);
  Open();
  written_ = false;
}

void CFileMessageLog::Clear() {
  if (written_) {
    // Only the file this log has open is emptied: after SetFileName(null),
    // or when the file could not be opened, the name is not ours to truncate.
    if (file_) {
      // Opening with "w" is what truncates the file.
      Close();
      Open();
    }
    written_ = false;
    lastMessage_.Empty(false);
  }
  hasErrors_ = hasWarnings_ = hasInfos_ = false;
}

bool CFileMessageLog::HasMessages(EMessageType type) const {
  switch (type) {
    case kError:
      return hasErrors_;
    case kWarning:
      return hasWarnings_;
    case kInfo:
      return hasInfos_;
    default:
      return false;
  }
}

const char* CFileMessageLog::TypeToString(EMessageType type) {
  return CMemMessageLog::TypeToString(type);
}

}  // namespace Omber::CoreUtilities
