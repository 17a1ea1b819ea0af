#pragma once
// CAXException: an exception that carries an OSStatus, thrown by the Audio
// Unit base classes and by components built on them; the dispatch entries
// turn it back into the call's status.

#include <Platform/AudioToolbox/CoreAudioTypes.h>

class CAXException {
 public:
  CAXException(const char* operation, OSStatus error) : mOperation(operation), mError(error) {}
  const char* mOperation;
  OSStatus mError;
};

// Throws a CAXException with `error` when `error` is not noErr.
inline void ThrowIfError(OSStatus error, const char* operation) {
  if (error != noErr) throw CAXException(operation, error);
}
