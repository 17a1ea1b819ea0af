#include <Omber/System/tests/support/AllocationCounter.h>

#include <Omber/System/CriticalSection.h>

#include <cstdlib>
#include <new>

// The replaced operators pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace Omber::System::Testing {

namespace {
thread_local CAllocationCounter* active = nullptr;
thread_local CAllocationProbe* probe = nullptr;
}  // namespace

// Records the request for the probe, if any; false when the probe refuses it.
bool AdmitAllocation(std::size_t size) {
  if (probe == nullptr) return true;
  if (size > probe->largestRequest_) probe->largestRequest_ = size;
  return size <= probe->refuseAbove_;
}

CAllocationProbe::CAllocationProbe(std::size_t refuseAbove) : refuseAbove_(refuseAbove) {
  probe = this;
}

CAllocationProbe::~CAllocationProbe() {
  if (probe == this) probe = nullptr;
}

void CountAllocation() {
  if (active != nullptr) ++active->allocations_;
}

void CountLockAcquisition(bool blocking) {
  if (active == nullptr) return;
  ++active->locks_;
  if (blocking) ++active->blockingLocks_;
}

void CAllocationCounter::Start() {
  SetLockAcquiredHook(&CountLockAcquisition);
  active = this;
}

void CAllocationCounter::Stop() {
  if (active == this) active = nullptr;
}

}  // namespace Omber::System::Testing

void* operator new(std::size_t size) {
  Omber::System::Testing::CountAllocation();
  if (!Omber::System::Testing::AdmitAllocation(size)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
// The nothrow forms too: every form that frees with the replaced deletes
// must allocate with malloc (a sanitizer's own forms do not pair with free).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Omber::System::Testing::CountAllocation();
  if (!Omber::System::Testing::AdmitAllocation(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
