// A stand-in for the helper process in the compile trial's tests: it greets
// as this build's helper, then answers every request on every connection it
// is given with the frame that PF_STAND_IN_ANSWER holds (as hexadecimal
// digits), whatever the request asked.
#include <Platform/HelperMessage.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Answer() {
  const char* hex = std::getenv("PF_STAND_IN_ANSWER");
  std::string bytes;
  for (std::size_t i = 0; hex != nullptr && hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
    bytes += static_cast<char>(std::strtol(std::string(hex + i, 2).c_str(), nullptr, 16));
  return bytes;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Answers each request of one connection until it closes.
void Serve(int connection, const std::string& answer) {
  for (;;) {
    std::uint32_t size = 0;
    if (!ReadAll(connection, reinterpret_cast<char*>(&size), sizeof size)) break;
    std::string request(size, '\0');
    if (!ReadAll(connection, request.data(), size)) break;
    if (!LinuxSpecifics::SendHelperFrame(connection, answer)) break;
  }
  close(connection);
}

}  // namespace

int main() {
  constexpr int kControl = 3;
  const std::string answer = Answer();
  if (!LinuxSpecifics::SendHelperFrame(kControl, LinuxSpecifics::kHelperGreeting)) return 1;
  for (;;) {
    int descriptors[LinuxSpecifics::kMostHelperDescriptors];
    const int count = LinuxSpecifics::ReceiveHelperDescriptors(kControl, descriptors);
    if (count < 0) return 0;
    for (int i = 0; i < count; ++i) Serve(descriptors[i], answer);
  }
}
