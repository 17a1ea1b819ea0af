#include <Platform/Hosts/Common/FileWrite.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace HostCommon {

COutputFiles::~COutputFiles() {
  for (const CPending& pending : pending_) std::remove(pending.part.c_str());
}

bool COutputFiles::Write(const std::string& path, const void* data, std::size_t size, std::string& error) {
  // A folder in the file's place would only refuse the rename at the commit,
  // after other outputs are in place: it is refused now.
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    error = path + ": cannot write the file (" + std::strerror(EISDIR) + ")";
    return false;
  }
  for (const CPending& pending : pending_)
    if (pending.path == path) {
      error = path + ": named for two outputs of the run";
      return false;
    }
  const std::string part = path + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": cannot write the file (" + std::strerror(errno) + ")";
    return false;
  }
  bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  int savedErrno = written ? 0 : errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    savedErrno = errno;
  }
  if (!written) {
    std::remove(part.c_str());
    error = path + ": cannot write the file (" + std::strerror(savedErrno) + ")";
    return false;
  }
  Adopt(path, part);
  return true;
}

void COutputFiles::Adopt(const std::string& path, const std::string& part) {
  pending_.push_back({path, part});
}

std::string COutputFiles::Describe() const {
  std::string text;
  for (const CPending& pending : pending_) text += (text.empty() ? "" : ", ") + pending.path;
  return text;
}

bool COutputFiles::Commit(std::string& error) {
  std::string replaced;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (std::rename(pending_[i].part.c_str(), pending_[i].path.c_str()) == 0) {
      replaced += (replaced.empty() ? "" : ", ") + pending_[i].path;
      continue;
    }
    const std::string reason = std::strerror(errno);
    error = pending_[i].path + ": cannot replace the file (" + reason + "); it keeps what it held";
    std::string kept;
    for (size_t j = i + 1; j < pending_.size(); ++j) kept += (kept.empty() ? "" : ", ") + pending_[j].path;
    if (!kept.empty()) error += "; not replaced either: " + kept;
    if (!replaced.empty()) error += "; already replaced: " + replaced;
    for (size_t j = i; j < pending_.size(); ++j) std::remove(pending_[j].part.c_str());
    pending_.clear();
    return false;
  }
  pending_.clear();
  return true;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
  COutputFiles files;
  return files.Write(path, data, size, error) && files.Commit(error);
}

}  // namespace HostCommon
