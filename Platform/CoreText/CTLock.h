#pragma once
// Inside pfsystem only: the lock that serialises Core Text's use of
// fontconfig, whose configuration changes while fonts are registered.

#include <mutex>

namespace pf::ct {
std::recursive_mutex& FontConfigLock();
}
