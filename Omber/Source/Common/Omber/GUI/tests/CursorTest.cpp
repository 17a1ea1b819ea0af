#include <Omber/GUI/Native/Cursor.h>
#include <Omber/GUI/tests/GUITestDoubles.h>

#include <Platform/Foundation/NSObject.h>

#include <gtest/gtest.h>

#include <memory>

namespace Omber::GUI {
namespace {

// A native object whose references are counted, standing for an NSCursor.
class CNativeCursor {
 public:
  CNativeCursor() : object_(objc::Send<id>(objc_getClass("NSObject"), sel_registerName("new"))) {
    objc::Send<id>(object_, sel_registerName("retain"));  // the test's own reference
  }
  ~CNativeCursor() { objc::Send<void>(object_, sel_registerName("release")); }
  // The references others hold.
  NSUInteger Others() const { return objc::Send<NSUInteger>(object_, sel_registerName("retainCount")) - 1; }
  objc_object* get() const { return object_; }

 private:
  objc_object* object_;
};

TEST(Cursor, TwoWidgetsGivenOneCursorHoldOneNativeCursorUntilBothAreGone) {
  CNativeCursor native;
  auto first = std::make_unique<Testing::CTestWidget>(Core::C2DSize(4, 4));
  auto second = std::make_unique<Testing::CTestWidget>(Core::C2DSize(4, 4));
  {
    CCursor cursor(native.get());
    first->SetCursor(&cursor);
    second->SetCursor(&cursor);
    EXPECT_EQ(cursor.GetShareCount(), 3);
    EXPECT_EQ(second->GetCursor()->GetOSRef(), native.get());
  }
  EXPECT_EQ(native.Others(), 1u);
  first.reset();
  EXPECT_EQ(native.Others(), 1u);
  second.reset();
  EXPECT_EQ(native.Others(), 0u);
}

TEST(Cursor, AttachReleasesTheOldShareAndCopiesOfNoCursorHaveNone) {
  CNativeCursor a, b;
  CCursor cursor(a.get());
  std::unique_ptr<ICursor> copy(cursor.GetSharedCopy());
  cursor.Attach(b.get());
  EXPECT_EQ(cursor.GetOSRef(), b.get());
  EXPECT_EQ(copy->GetOSRef(), a.get());
  EXPECT_EQ(a.Others(), 1u);
  copy.reset();
  EXPECT_EQ(a.Others(), 0u);

  CCursor none(static_cast<objc_object*>(nullptr));
  std::unique_ptr<ICursor> noneCopy(none.GetSharedCopy());
  EXPECT_EQ(noneCopy->GetOSRef(), nullptr);
  CCursor empty(static_cast<CCursorHolder*>(nullptr));
  std::unique_ptr<ICursor> emptyCopy(empty.GetSharedCopy());
  EXPECT_EQ(emptyCopy->GetOSRef(), nullptr);
}

TEST(Cursor, DetachHandsTheNativeCursorOverWithoutReleasingIt) {
  CNativeCursor native;
  auto adapter = std::make_unique<CCursorAdapter>(native.get());
  std::unique_ptr<ICursor> copy(adapter->GetSharedCopy());
  objc_object* detached = adapter->Detach();
  EXPECT_EQ(detached, native.get());
  EXPECT_EQ(copy->GetOSRef(), nullptr);
  EXPECT_EQ(adapter->Detach(), nullptr);
  adapter.reset();
  copy.reset();
  EXPECT_EQ(native.Others(), 1u);  // now the caller's
  objc::Send<void>(detached, sel_registerName("release"));
}

}  // namespace
}  // namespace Omber::GUI
