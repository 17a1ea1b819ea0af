#include <Platform/Hosts/Common/FileWrite.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace HostCommon {

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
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
  if (written && std::rename(part.c_str(), path.c_str()) != 0) {
    written = false;
    savedErrno = errno;
  }
  if (!written) {
    std::remove(part.c_str());
    error = path + ": cannot write the file (" + std::strerror(savedErrno) + ")";
  }
  return written;
}

}  // namespace HostCommon
