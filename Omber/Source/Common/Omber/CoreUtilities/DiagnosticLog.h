#pragma once

// The process's diagnostic log: where framework code that has no log of its
// own reports what a developer should see (a refused real-time priority, a
// formula the parser refuses). By default each message goes to the standard
// error stream as one line, "<Type>: <text>"; a host or a test installs its
// own log instead. While a log is installed, the platform layers'
// diagnostics (Platform/objc/runtime.h) go to it too, as warnings.
//
// Thread safety: every function may be called from any thread; messages are
// passed to the installed log one at a time. The installed log must outlive
// its installation. Not real-time safe (formats, locks and writes): never
// report from the audio thread.

#include <Omber/Core/MessageLog.h>

namespace Omber::CoreUtilities {

// Installs `log` as the diagnostic log and returns the one installed before
// (null for the standard error stream); null goes back to the standard error
// stream. A plug-in module that installs a log installs null again before it
// is unloaded (the platform layers are shared by every module).
Core::IMessageLog* SetDiagnosticLog(Core::IMessageLog* log);

// Formats a message (printf conventions) and passes it to the diagnostic
// log at level 0.
void LogDiagnostic(Core::IMessageLog::EMessageType type, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace Omber::CoreUtilities
