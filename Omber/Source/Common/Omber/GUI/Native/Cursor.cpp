/*
 * Implements counted sharing of a native cursor: each CCursor holds one share of a holder, and
 * dropping the last share deletes it.
 */
#include <Omber/GUI/Native/Cursor.h>

#include <Platform/Foundation/NSObject.h>

namespace Omber::GUI {

void CCursorHolder::AddRef() {
  count_.fetch_add(1, std::memory_order_seq_cst);
  event.Notify();
}

void CCursorHolder::Release() {
  // fetch_sub returns the count before the subtraction, so 1 means this was the last share.
  if (count_.fetch_sub(1, std::memory_order_seq_cst) == 1) delete this;
}

CCursorHolder::~CCursorHolder() {
  if (reference != nullptr && owns) objc::Send<void>(reference, sel_registerName("release"));
}

// A new holder starts with a count of 1, which is this cursor's share; no AddRef is needed.
CCursor::CCursor(objc_object* cursor) : holder_(new CCursorHolder(cursor)) {}

CCursor::CCursor(CCursorHolder* holder) : holder_(holder) {
  if (holder_ != nullptr) holder_->AddRef();
}

CCursor::~CCursor() {
  DropShare();
}

objc_object* CCursor::GetOSRef() const {
  return holder_ != nullptr ? holder_->reference : nullptr;
}

ICursor* CCursor::GetSharedCopy() const {
  if (holder_ == nullptr) return new CCursor(static_cast<objc_object*>(nullptr));
  return new CCursor(holder_);
}

void CCursor::Attach(objc_object* cursor) {
  DropShare();
  holder_ = new CCursorHolder(cursor);
}

void CCursor::DropShare() {
  if (holder_ != nullptr) holder_->Release();
  holder_ = nullptr;
}

objc_object* CCursorAdapter::Detach() {
  if (holder_ == nullptr) return nullptr;
  objc_object* cursor = holder_->reference;
  // Must be cleared before the share is dropped, or the last share would release the cursor being
  // handed to the caller.
  holder_->reference = nullptr;
  DropShare();
  return cursor;
}

}  // namespace Omber::GUI
