#pragma once

// LocalSimpleUTF8Convert: the text conversions that the platform needs
// between the framework's texts and the system's.
//
// Texts are UTF-8 throughout, so ConvertToUTF8 and ConvertFromUTF8 return
// their argument. ConvertAndCleanupToUTF8 returns the text in Unicode
// normalisation form C (composed characters), as names shown by hosts and
// compared by the system expect.
//
// Thread safety: a converter is used by one thread at a time; the free
// functions keep no state. ConvertAndCleanupToUTF8 allocates.

namespace Omber::System {

class LocalSimpleUTF8Convert {
 public:
  LocalSimpleUTF8Convert() = default;
  LocalSimpleUTF8Convert(const LocalSimpleUTF8Convert&) = delete;
  LocalSimpleUTF8Convert& operator=(const LocalSimpleUTF8Convert&) = delete;
  ~LocalSimpleUTF8Convert();

  const char* ConvertToUTF8(const char* text) const { return text; }
  const char* ConvertFromUTF8(const char* text) const { return text; }
  // Frees the previous result and returns `text` in normalisation form C,
  // owned by the converter until the next call, CleanBuffers or destruction;
  // null gives null.
  const char* ConvertAndCleanupToUTF8(const char* text);
  // Frees the held result.
  void CleanBuffers();

 private:
  char* buffer_ = nullptr;
};

inline const char* ConvertToUTF8(const char* text) {
  return text;
}
inline const char* ConvertFromUTF8(const char* text) {
  return text;
}

}  // namespace Omber::System
