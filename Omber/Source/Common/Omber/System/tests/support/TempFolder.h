#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Omber::System::Testing {

class CTempFolder {
 public:
  CTempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/omber-test-XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~CTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Creates the file (and its folders) holding `content`.
  std::string File(const std::string& relative, const std::string& content = "") const {
    std::string path = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string Folder(const std::string& relative) const {
    std::string path = *this / relative;
    std::filesystem::create_directories(path);
    return path;
  }

 private:
  std::string path_;
};

}  // namespace Omber::System::Testing
