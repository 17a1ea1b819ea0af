// A module that leaves a mark as it loads: its initialiser creates the file named by
// OMBER_TEST_LOAD_MARK. Tests of where modules may be loaded from look for the mark: a module that
// is refused before it loads leaves none.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void LeaveMark() {
  char const* mark = std::getenv("OMBER_TEST_LOAD_MARK");
  if (mark == nullptr || *mark == '\0') return;
  int const fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace
