#pragma once
// Writing a whole file for a stand-in host (saved states, chunks): the bytes go
// to "<path>.part" beside the target and are renamed over it only once they
// are all written, so a failed write leaves the file the user had whole.
//
// Threads: any; one writer per path.

#include <cstddef>
#include <string>

namespace HostCommon {

// Writes `size` bytes to `path`. On failure sets `error` to the path and the
// reason, removes the part file and leaves `path` as it was.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error);

}  // namespace HostCommon
