// Watches the heap requests of the calling thread while it lives: it records
// the largest one and refuses every request above a limit as if memory were
// exhausted (nothrow forms give null, the others throw std::bad_alloc). A test
// uses it to show that a reader sizes nothing by a stored number before that
// number is checked against what is stored. The operators of this test binary
// (NoAllocationTest.cpp) do the watching.
#pragma once

#include <cstddef>

class CAllocationProbe {
 public:
  explicit CAllocationProbe(std::size_t refuseAbove);
  CAllocationProbe(const CAllocationProbe&) = delete;
  CAllocationProbe& operator=(const CAllocationProbe&) = delete;
  ~CAllocationProbe();

  std::size_t GetLargestRequest() const;
};
