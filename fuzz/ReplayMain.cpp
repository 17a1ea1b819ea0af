// Replays inputs through a fuzz target's entry point without a fuzzing
// engine: every file named on the command line, and every file inside every
// folder named, in name order. A target that finds a broken promise aborts,
// which fails the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size);

namespace {

bool Replay(std::filesystem::path const& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot open\n", path.c_str());
    return false;
  }
  std::vector<char> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A copy of its own, so that reading past the input is caught by sanitizers.
  std::vector<uint8_t> const input(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(input.data(), input.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::printf(
        "usage: %s <input file or folder>...\n"
        "Runs every input through the fuzz target's entry point; a broken promise aborts.\n",
        argv[0]);
    return argc < 2 ? 1 : 0;
  }
  int replayed = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path const path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> files;
      for (auto const& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (auto const& file : files) ok = Replay(file) && ok, ++replayed;
    } else if (std::filesystem::exists(path, error)) {
      ok = Replay(path) && ok;
      ++replayed;
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", path.c_str());
      ok = false;
    }
  }
  std::printf("%d inputs replayed\n", replayed);
  return ok ? 0 : 1;
}
