// The null window: hidden, recognised as the null window by its Cocoa
// window, and refused as the parent of other windows.

#include <Omber/GUI/Native/GenericWindow.h>
#include <Omber/GUI/Native/NullWindow.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>

#include <Platform/AppKit/NSWindow.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>

namespace Omber::GUI {
namespace {

TEST(NullWindowTest, IsCreatedHiddenMarkedAndRefusedAsParent) {
  CNullWindow null;
  ASSERT_TRUE(null.Create(static_cast<objc_object*>(nullptr)));
  id window = null.GetOSRef();
  EXPECT_FALSE(null.IsVisible());
  EXPECT_FALSE(objc::Send<BOOL>(window, sel_registerName("isVisible")));
  EXPECT_TRUE(Private::OSUtilsImpl::IsNullWindow(window));
  EXPECT_EQ(Private::OSUtilsImpl::GetGUIWindowPtr(window), &null);

  CGenericWindow generic;
  generic.style = CWindow::kClose | CWindow::kTitleBar;
  EXPECT_FALSE(generic.Create(static_cast<IWindow&>(null)));
  EXPECT_FALSE(generic.IsOpened());

  // A window of its own is no null window, and takes its style bits.
  ASSERT_TRUE(generic.Create(static_cast<objc_object*>(nullptr)));
  EXPECT_FALSE(Private::OSUtilsImpl::IsNullWindow(generic.GetOSRef()));
  EXPECT_EQ(objc::Send<NSWindowStyleMask>(generic.GetOSRef(), sel_registerName("styleMask")), 3u);
}

}  // namespace
}  // namespace Omber::GUI
