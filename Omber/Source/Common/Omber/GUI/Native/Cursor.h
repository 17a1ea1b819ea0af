#pragma once
// Cursors that share one native cursor (NSCursor) between several owners: a
// widget keeps its own shared copy of the cursor it is given, and the native
// cursor is released when the last copy goes.
//
// Copies join one counted holder (owns flag, event, native cursor, count).
// Dropping a share decrements the count atomically; the share that brings
// it to 0 deletes the holder, which releases the native cursor when it owns
// it. The holder's event is notified whenever a share is taken.
//
// Thread safety: shares may be taken and dropped on any thread; the event is
// notified on the thread that takes the share.

#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/WidgetBase.h>

#include <atomic>
#include <cstdint>

namespace Omber::GUI {

// The holder shared by the copies of one cursor.
class CCursorHolder {
 public:
  // One share of `cursor`, released at the end when `owns`.
  explicit CCursorHolder(objc_object* cursor, bool owns = true) : owns(owns), reference(cursor) {}
  CCursorHolder(CCursorHolder const&) = delete;
  CCursorHolder& operator=(CCursorHolder const&) = delete;

  void AddRef();
  // The last share deletes the holder.
  void Release();
  std::int32_t GetCount() const { return count_.load(std::memory_order_seq_cst); }

  bool owns;
  Core::CEventProvider event;
  objc_object* reference;

 private:
  ~CCursorHolder();

  std::atomic<std::int32_t> count_{1};
};

class CCursor : public virtual ICursor {
 public:
  // A new holder that owns the cursor (null: a holder of no cursor).
  explicit CCursor(objc_object* cursor);
  // Joins the holder (null: no holder).
  explicit CCursor(CCursorHolder* holder);
  CCursor(CCursor const&) = delete;
  CCursor& operator=(CCursor const&) = delete;
  ~CCursor() override;

  objc_object* GetOSRef() const override;
  // A cursor that joins this one's holder; without a holder, one with a new
  // holder of no cursor.
  ICursor* GetSharedCopy() const override;
  // Drops this cursor's share and takes a new holder that owns `cursor`.
  virtual void Attach(objc_object* cursor);
  // The share count of the holder (0 without one).
  std::int32_t GetShareCount() const { return holder_ != nullptr ? holder_->GetCount() : 0; }

 protected:
  void DropShare();

  CCursorHolder* holder_;
};

// A cursor over a native cursor owned elsewhere until Detach gives it back.
class CCursorAdapter : public CCursor {
 public:
  explicit CCursorAdapter(objc_object* cursor) : CCursor(cursor) {}
  void Attach(objc_object* cursor) override { CCursor::Attach(cursor); }
  // Takes the native cursor out of the holder (every copy reports null from
  // then on and it is never released), drops this cursor's share and returns
  // the cursor, which the caller now owns; null without a holder.
  objc_object* Detach();
};

}  // namespace Omber::GUI
