#pragma once
// A fresh folder for one test (or one test binary), removed with everything
// in it afterwards. The one temporary-folder helper of the tree: the
// framework's tests reach it as Omber::System::Testing::CTempFolder.
//
// Each folder has a name of its own (mkdtemp), so that test binaries running
// in parallel, or several folders of one test, never share one; a folder
// that cannot be made fails the test at once instead of leaving files in the
// working folder.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pf::testing {

class CTempFolder {
 public:
  CTempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/omber-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
  }
  ~CTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a file or folder inside this one.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Creates the file (and its folders) holding `content`; returns its path.
  std::string File(const std::string& relative, const std::string& content = "") const {
    std::string path = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Creates the folder (and its parents); returns its path.
  std::string Folder(const std::string& relative) const {
    std::string path = *this / relative;
    std::filesystem::create_directories(path);
    return path;
  }

 private:
  std::string path_;
};

}  // namespace pf::testing
