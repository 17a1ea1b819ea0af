// The GUI test binaries run on the null backend, also when started without
// PF_BACKEND on a machine with a display (the test command runs this test
// that way too).

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSApplication.h>

#include <gtest/gtest.h>

namespace {

TEST(NullBackendMain, TheTestsRunOnTheNullBackend) {
  EXPECT_NE(dynamic_cast<pf::appkit::null::CNullBackend*>(&pf::appkit::Backend()), nullptr);
}

}  // namespace
