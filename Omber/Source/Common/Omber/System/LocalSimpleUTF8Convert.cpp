/*
 * Keeps one heap text at a time, replaced by each normalisation.
 */
#include <Omber/System/LocalSimpleUTF8Convert.h>

#include <Omber/System/OSXUtils.h>

namespace Omber::System {

LocalSimpleUTF8Convert::~LocalSimpleUTF8Convert() {
  CleanBuffers();
}

const char* LocalSimpleUTF8Convert::ConvertAndCleanupToUTF8(const char* text) {
  CleanBuffers();
  OSXUtils::UTF8ToUTF8NFC(text, buffer_);
  return buffer_;
}

void LocalSimpleUTF8Convert::CleanBuffers() {
  delete[] buffer_;
  // A later call or the destructor then deletes null, which does nothing.
  buffer_ = nullptr;
}

}  // namespace Omber::System
