/*
 * Formats printf-style messages and delivers them to the installed log or to standard error. One
 * non-recursive mutex covers both the pointer and the delivery, so once SetDiagnosticLog returns,
 * no message is still inside the previous log; an installed log must not call back into these
 * functions from LogMessage.
 */
#include <Omber/CoreUtilities/DiagnosticLog.h>

#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Platform/objc/runtime.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace Omber::CoreUtilities {

namespace {

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

Core::IMessageLog* installed = nullptr;  // guarded by LogMutex()

void ForwardPlatformDiagnostic(const char* text) {
  // Passed as an argument, so that a '%' in the text is not read as a conversion.
  LogDiagnostic(Core::IMessageLog::kWarning, "%s", text);
}

}  // namespace

Core::IMessageLog* SetDiagnosticLog(Core::IMessageLog* log) {
  std::lock_guard<std::mutex> guard(LogMutex());
  Core::IMessageLog* previous = installed;
  installed = log;
  objc::SetDiagnosticSink(log != nullptr ? &ForwardPlatformDiagnostic : nullptr);
  return previous;
}

void LogDiagnostic(Core::IMessageLog::EMessageType type, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  // Measuring uses up a va_list, hence the copy; a negative length (a format error) leaves the
  // text empty.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);

  std::lock_guard<std::mutex> guard(LogMutex());
  if (installed != nullptr) {
    installed->LogMessage(type, text.c_str(), 0);
    return;
  }
  // A text that says its kind already (a script engine's "Error: ...") is not given it twice.
  const std::string kind = std::string(CMemMessageLog::TypeToString(type)) + ": ";
  std::fprintf(stderr, "%s%s\n", text.rfind(kind, 0) == 0 ? "" : kind.c_str(), text.c_str());
}

}  // namespace Omber::CoreUtilities
