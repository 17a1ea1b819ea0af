// The main of the GUI test binaries that drive AppKit through the null
// backend. AppKit chooses its backend on first use from PF_BACKEND and,
// without it, takes GTK wherever a display is set: run directly from a
// desktop, these tests would open real windows and fail. A PF_BACKEND that the
// caller sets is kept.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("PF_BACKEND", "null", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
