#include <Omber/CoreUtilities/FileMessageLog.h>

#include <Omber/CoreUtilities/MemMessageLog.h>

namespace Omber::CoreUtilities {

CFileMessageLog::CFileMessageLog(const char* name) : fileName(name) {
  if (name) Open();
}

CFileMessageLog::~CFileMessageLog() {
  Close();
}

void CFileMessageLog::Open() {
  file = fopen(fileName.GetChar(), "w");
}

void CFileMessageLog::Close() {
  if (file) fclose(file);
  file = nullptr;
}

void CFileMessageLog::LogMessage(EMessageType type, const char* text, int /*level*/) {
  written = true;
  lastMessage.Copy(text ? text : "", false);
  if (file) fprintf(file, "%s\n", lastMessage.GetChar());
  switch (type) {
    case kError:
      hasErrors = true;
      break;
    case kWarning:
      hasWarnings = true;
      break;
    case kInfo:
      hasInfos = true;
      break;
    default:
      break;
  }
}

void CFileMessageLog::Flush() {
  if (file) fflush(file);
}

void CFileMessageLog::SetFileName(const char* name) {
  Close();
  if (!name) return;
  fileName.Copy(name, false);
  Open();
  written = false;
}

void CFileMessageLog::Clear() {
  if (written) {
    // Only the file this log has open is emptied: after SetFileName(null),
    // or when the file could not be opened, the name is not ours to truncate.
    if (file) {
      Close();
      Open();
    }
    written = false;
    lastMessage.Empty(false);
  }
  hasErrors = hasWarnings = hasInfos = false;
}

bool CFileMessageLog::HasMessages(EMessageType type) const {
  switch (type) {
    case kError:
      return hasErrors;
    case kWarning:
      return hasWarnings;
    case kInfo:
      return hasInfos;
    default:
      return false;
  }
}

const char* CFileMessageLog::TypeToString(EMessageType type) {
  return CMemMessageLog::TypeToString(type);
}

}  // namespace Omber::CoreUtilities
