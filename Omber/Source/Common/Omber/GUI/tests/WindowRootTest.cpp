/*
 * Checks that a framework window and the Cocoa window attached to it agree, whichever side a
 * change is made on. The first test attaches no Cocoa window: position, opacity and title are then
 * answered by the framework object itself, while sizes read as zero. The other tests attach real
 * Cocoa windows, change state through the framework object, OSUtils or a direct message, and read
 * it back by another route. Each test detaches with Attach(nullptr) before it destroys the Cocoa
 * window.
 */
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/WindowRoot.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/CoreFoundation/CFString.h>

#include <gtest/gtest.h>

namespace Omber::GUI {
namespace {

using Testing::CTestNativeWidget;
using Testing::CTestWindow;
using Testing::NewWindow;
using Testing::Sel;

class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

// Asks Cocoa directly, so the answer is independent of the framework's conversion; y counts up
// from the bottom of the screen here.
NSRect Frame(id object) {
  return objc::Send<NSRect>(object, Sel("frame"));
}

TEST(WindowRootTest, StateBeforeTheWindowIsKeptForItsCreation) {
  CTestWindow window;
  CCounter shown, opacity;
  window.GetShowEvent().AddListener(shown);
  window.GetOpacityChangedEvent().AddListener(opacity);

  window.SetSize(Core::C2DSize(200, 100));
  EXPECT_EQ(window.GetSize(), Core::C2DSize(0, 0));  // no window, no size
  window.MoveTo(Core::C2DPoint(30, 40));
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(30, 40));
  // A window counts as shown from the start, so the first call is a change and fires the event;
  // the second changes nothing and stays silent.
  window.Show(false);
  window.Show(false);
  EXPECT_EQ(shown.count, 1);
  // 2 is clamped to 1, the opacity already held, so no event fires. The two calls with 0.5 below
  // make one change and one event.
  window.SetOpacity(2);
  EXPECT_EQ(window.GetOpacity(), 1.0f);
  EXPECT_EQ(opacity.count, 0);
  window.SetOpacity(0.5f);
  window.SetOpacity(0.5f);
  EXPECT_EQ(opacity.count, 1);
  window.SetTitle("Settings");
  EXPECT_STREQ(window.GetTitle(), "Settings");
  EXPECT_EQ(window.GetClientSize(), Core::C2DSize(0, 0));
  EXPECT_FALSE(window.IsOpened());
  EXPECT_TRUE(window.IsTransparent());
}

TEST(WindowRootTest, LiveWindowAnswersFromCocoaAndWrapsItsContentWidget) {
  id cocoa = NewWindow(100, 300, 300, 300);
  CTestWindow window;
  window.Attach(cocoa);
  EXPECT_EQ(CWindowRoot::GetGUIWindow(cocoa), &window);
  EXPECT_EQ(OSUtils::GetWindowOwner(cocoa), nullptr);

  // The top edge stays where it is.
  const Core::C2DPoint top = window.GetPosition();
  // Cocoa keeps a window's bottom-left corner, so a new height has to move the origin: the top is
  // at 300 + 300 = 600, and a height of 200 puts the origin at 600 - 200 = 400.
  window.SetSize(Core::C2DSize(300, 200));
  EXPECT_EQ(Frame(cocoa).origin.y, 400);
  EXPECT_EQ(window.GetPosition(), top);
  EXPECT_EQ(window.GetSize(), Core::C2DSize(300, 200));

  // A point given is where the window's top-left corner is read back.
  window.MoveTo(Core::C2DPoint(50, 60));
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(50, 60));
  window.Move(Core::C2DVector(5, 5));
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(55, 65));
  EXPECT_EQ(OSUtils::GetWindowScreenPosition(cocoa), Core::C2DPoint(55, 65));

  // The content widget grows: the window's content area follows.
  auto* content = new CTestNativeWidget;
  content->SetSize(Core::C2DSize(300, 200));
  // kOwned hands the heap widget over to the window, which is why the test never deletes it.
  window.SetContentWidget(*content, Core::kOwned);
  content->SetSize(Core::C2DSize(320, 240));
  window.OnContentChildSizeChanged();  // what the size-changed listener runs
  EXPECT_EQ(window.GetClientSize(), Core::C2DSize(320, 240));
  EXPECT_EQ(window.GetClientArea(), Core::C2DRectangle(0, 0, 320, 240));
  EXPECT_EQ(window.GetPosition(), Core::C2DPoint(55, 65));

  // A title changed in Cocoa is the one read.
  window.SetTitle("Mine");
  CFStringRef theirs = CFStringCreateWithCString(nullptr, "Theirs", kCFStringEncodingUTF8);
  // Sent past the framework, so a title remembered from SetTitle would still read "Mine" below.
  objc::Send<void, CFStringRef>(cocoa, Sel("setTitle:"), theirs);
  CFRelease(theirs);
  EXPECT_STREQ(window.GetTitle(), "Theirs");
  std::string title;
  OSUtils::GetWindowTitle(cocoa, title);
  EXPECT_EQ(title, "Theirs");

  // The facade goes through the framework window.
  CCounter shown;
  window.GetShowEvent().AddListener(shown);
  OSUtils::ShowWindow(cocoa, false);
  EXPECT_EQ(shown.count, 1);
  EXPECT_FALSE(window.GetShow());
  OSUtils::SetWindowOpacity(cocoa, 0.5f);
  EXPECT_EQ(window.GetOpacity(), 0.5f);
  EXPECT_TRUE(window.IsTransparent());

  window.SetFocus(true);
  EXPECT_TRUE(window.HasFocus());
  EXPECT_EQ(OSUtils::GetActiveWindow(), cocoa);
  window.BringToTopMost();
  EXPECT_EQ(objc::Send<NSInteger>(cocoa, Sel("level")), 1000);
  window.Attach(nullptr);
  OSUtils::DestroyWindow(cocoa);
}

TEST(WindowRootTest, OwnersAndTheNullWindowMarkAreFoundFromTheCocoaWindows) {
  id owner = NewWindow(0, 0, 100, 100);
  id owned = NewWindow(0, 0, 50, 50);
  CTestWindow ownerWindow, ownedWindow;
  ownerWindow.Attach(owner);
  ownedWindow.Attach(owned);
  // Both windows must be attached by now, since the owner is recorded between the two framework
  // objects as well as in Cocoa.
  OSUtils::SetWindowOwner(owned, owner);  // through the framework window's SetOwner
  EXPECT_EQ(objc::Send<id>(owned, Sel("parentWindow")), owner);
  EXPECT_EQ(ownedWindow.GetOwner(), &ownerWindow);
  EXPECT_EQ(OSUtils::GetWindowOwner(owned), owner);

  EXPECT_FALSE(Private::OSUtilsImpl::IsNullWindow(owner));
  Private::OSUtilsImpl::SetNullWindow(owner, true);
  EXPECT_TRUE(Private::OSUtilsImpl::IsNullWindow(owner));
  Private::OSUtilsImpl::SetNullWindow(owner, false);
  EXPECT_FALSE(Private::OSUtilsImpl::IsNullWindow(owner));
  EXPECT_FALSE(Private::OSUtilsImpl::IsNullWindow(nullptr));

  ownerWindow.Attach(nullptr);
  ownedWindow.Attach(nullptr);
  OSUtils::DestroyWindow(owned);
  OSUtils::DestroyWindow(owner);
}

}  // namespace
}  // namespace Omber::GUI
