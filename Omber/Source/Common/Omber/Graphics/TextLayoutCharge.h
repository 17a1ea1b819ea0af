#pragma once
// The memory a text's layout takes inside one call of the drawing library
// (its glyphs, their clusters and the text converted on the way), charged
// before the call so that a long text is refused rather than taking many
// times its size where no count reaches: kLayoutBytesPerTextByte for each
// byte of its UTF-8, the same for a text a script draws and a text a widget
// shows.
//
// CTextLayoutCharge takes that much from the calling thread's current memory
// account (Core::CMemoryAccount::GetCurrent; nothing without one) for its
// life. A refused take leaves the account marked refused, so that the work it
// belongs to (a skin's load, a paint) ends and says which limit stopped it.
//
// Thread safety: one object per thread, on the stack; not real-time safe.

#include <Omber/Core/MemoryAccount.h>

#include <cstddef>

namespace Omber::Graphics {

constexpr long long kLayoutBytesPerTextByte = 40;

class CTextLayoutCharge {
 public:
  explicit CTextLayoutCharge(std::size_t textBytes)
      : account_(Core::CMemoryAccount::GetCurrent()),
        bytes_(static_cast<long long>(textBytes) * kLayoutBytesPerTextByte) {
    taken_ = account_ == nullptr || account_->Take(bytes_);
  }
  ~CTextLayoutCharge() {
    if (taken_ && account_ != nullptr) account_->Give(bytes_);
  }
  CTextLayoutCharge(CTextLayoutCharge const&) = delete;
  CTextLayoutCharge& operator=(CTextLayoutCharge const&) = delete;

  // False when the account refused the layout: the text is not laid out.
  bool IsTaken() const { return taken_; }
  long long GetBytes() const { return bytes_; }

 private:
  Core::CMemoryAccount* account_;
  long long bytes_;
  bool taken_;
};

}  // namespace Omber::Graphics
