#pragma once
// Sets the process locale (the C locale of every category and the C++ global
// locale) to one whose decimal separator is a comma while it lives, so that
// tests can show that numbers in text stay in the C locale whatever the
// process sets. The previous locales come back on destruction.
//
// The test build makes such a locale in the build tree and points LOCPATH at
// it; IsActive is false only where none can be found.

#include <locale>
#include <string>

namespace Omber::Core::Testing {

class CCommaLocale {
 public:
  CCommaLocale();
  ~CCommaLocale();
  CCommaLocale(const CCommaLocale&) = delete;
  CCommaLocale& operator=(const CCommaLocale&) = delete;

  bool IsActive() const { return active_; }

 private:
  std::string previous_;
  std::locale previousGlobal_;
  bool active_ = false;
};

}  // namespace Omber::Core::Testing
