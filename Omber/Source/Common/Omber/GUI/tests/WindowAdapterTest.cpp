// Adapters of foreign windows through the null backend: adoption found
// again, the adapter gone with its window, and windows given their own class
// back when an adapter detaches or the module's manager lets go.

#include <Omber/Core/tests/support/FunctionCommand.h>
#include <Omber/GUI/Native/NativeWindow.h>
#include <Omber/GUI/Native/OSUtilsImpl.h>
#include <Omber/GUI/Native/WindowAdapter.h>
#include <Omber/GUI/tests/NativeTestObjects.h>

#include <Platform/AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <string>

namespace Omber::GUI {
namespace {

using Testing::Sel;

// A window of plain NSWindow, as a host makes it (retain count 1).
id NewForeignWindow(bool releasedWhenClosed) {
  id window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc")),
      Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(100, 100, 300, 200), 3, 2, NO);
  objc::Send<void, BOOL>(window, Sel("setReleasedWhenClosed:"), releasedWhenClosed ? YES : NO);
  return window;
}

class CFrame : public CWindow {
 public:
  bool CreateWithOSRef(objc_object* parent) override { return CreateFrameWindow(parent, 0, 0); }
};

class CCount : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

TEST(WindowAdapterTest, AForeignWindowIsAdoptedOnceAndFrameworkWindowsNever) {
  const int before = CWindowAdapter::GetManager().GetCount();
  id foreign = NewForeignWindow(false);
  IWindow* adapter = CWindowAdapter::FromOSWindowRef(foreign);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(CWindowAdapter::FromOSWindowRef(foreign), adapter);
  EXPECT_EQ(Private::OSUtilsImpl::GetGUIWindowPtr(foreign), adapter);
  EXPECT_EQ(adapter->GetOSRef(), foreign);
  EXPECT_EQ(CWindowAdapter::GetManager().GetCount(), before + 1);
  // The adapter class adds methods only: the window's memory holds it.
  objc_class* cls = object_getClass(foreign);
  EXPECT_NE(std::string(class_getName(cls)).find("GUIWindowAdapter"), std::string::npos);
  EXPECT_EQ(class_getInstanceSize(cls), class_getInstanceSize(pf::appkit::WindowClass()));

  CFrame own;
  ASSERT_TRUE(own.Create(static_cast<objc_object*>(nullptr)));
  EXPECT_EQ(CWindowAdapter::FromOSWindowRef(own.GetOSRef()), &own);
  EXPECT_EQ(CWindowAdapter::FromOSWindowRef(nullptr), nullptr);
  id view = Testing::NewBareView(0, 0, 10, 10);
  EXPECT_EQ(CWindowAdapter::FromOSWindowRef(view), nullptr);
  EXPECT_EQ(CWindowAdapter::GetManager().GetCount(), before + 1);

  objc::Send<void>(view, Sel("release"));
  objc::Send<void>(foreign, Sel("release"));
  EXPECT_EQ(CWindowAdapter::GetManager().GetCount(), before);
}

TEST(WindowAdapterTest, TheAdapterGoesWithItsWindow) {
  struct Case {
    const char* name;
    bool byClose;
  };
  for (const Case& c : {Case{"deallocated", false}, Case{"closed", true}}) {
    SCOPED_TRACE(c.name);
    const int before = CWindowAdapter::GetManager().GetCount();
    id foreign = NewForeignWindow(false);
    IWindow* adapter = CWindowAdapter::FromOSWindowRef(foreign);
    ASSERT_NE(adapter, nullptr);
    CCount destroyed;
    adapter->GetDestroyEvent().AddListener(destroyed);
    if (c.byClose) {
      objc::Send<void>(foreign, Sel("close"));
      EXPECT_EQ(destroyed.count, 1);
      // Still alive: the window has its own class and no adapter.
      EXPECT_EQ(object_getClass(foreign), pf::appkit::WindowClass());
      objc::Send<void>(foreign, Sel("release"));
    } else {
      objc::Send<void>(foreign, Sel("release"));
      EXPECT_EQ(destroyed.count, 1);
    }
    EXPECT_EQ(CWindowAdapter::OSXGetAdapterForWindow(foreign), nullptr);
    EXPECT_EQ(CWindowAdapter::GetManager().GetCount(), before);
  }
}

// A listener of the destroy event may delete the adapter, however the window
// ends: it is deleted once (the sanitizer build sees no double deletion), the
// window leaves the table with its own class back, and a deallocated window
// is still freed by its class.
TEST(WindowAdapterTest, ADestroyListenerMayDeleteTheAdapter) {
  struct Case {
    const char* name;
    void (*end)(id window, IWindow& adapter);
    bool deallocates;
  };
  const Case cases[] = {
      {"deallocated", [](id window, IWindow&) { objc::Send<void>(window, Sel("release")); }, true},
      {"closed", [](id window, IWindow&) { objc::Send<void>(window, Sel("close")); }, false},
      {"Destroy", [](id, IWindow& adapter) { adapter.Destroy(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = CWindowAdapter::GetManager().GetCount();
    id foreign = NewForeignWindow(false);
    auto* adapter = dynamic_cast<CWindowAdapter*>(CWindowAdapter::FromOSWindowRef(foreign));
    ASSERT_NE(adapter, nullptr);
    CCount destroyed, deleted;
    Core::Testing::CFunctionCommand deleteAdapter([&] { delete adapter; });
    adapter->GetDestroyEvent().AddListener(destroyed);
    adapter->GetDestroyEvent().AddListener(deleteAdapter);
    adapter->GetDeleteEvent().AddListener(deleted);
    c.end(foreign, *adapter);
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_EQ(deleted.count, 1);
    EXPECT_EQ(CWindowAdapter::OSXGetAdapterForWindow(foreign), nullptr);
    EXPECT_EQ(CWindowAdapter::GetManager().GetCount(), before);
    if (c.deallocates) continue;
    EXPECT_EQ(object_getClass(foreign), pf::appkit::WindowClass());
    objc::Send<void>(foreign, Sel("release"));
  }
}

TEST(WindowAdapterTest, DetachingAndTheManagerGiveWindowsTheirOwnClassBack) {
  id first = NewForeignWindow(false);
  id second = NewForeignWindow(false);
  auto* adapter = dynamic_cast<CWindowAdapter*>(CWindowAdapter::FromOSWindowRef(first));
  ASSERT_NE(adapter, nullptr);
  ASSERT_NE(CWindowAdapter::FromOSWindowRef(second), nullptr);

  adapter->DetachFromObject();
  EXPECT_EQ(object_getClass(first), pf::appkit::WindowClass());
  EXPECT_EQ(Private::OSUtilsImpl::GetGUIWindowPtr(first), nullptr);
  EXPECT_EQ(adapter->GetOSRef(), nullptr);

  // As the module goes away: the detached adapter and the other one go too.
  CWindowAdapter::GetManager().CleanWidgets();
  EXPECT_EQ(CWindowAdapter::GetManager().GetCount(), 0);
  EXPECT_EQ(object_getClass(second), pf::appkit::WindowClass());
  EXPECT_EQ(CWindowAdapter::OSXGetAdapterForWindow(second), nullptr);
  // Both windows live on as they were and close as plain windows.
  objc::Send<void>(first, Sel("release"));
  objc::Send<void>(second, Sel("release"));
}

TEST(WindowAdapterTest, AnAdoptedHostWindowOwnsAndForwardsLikeAFrameworkWindow) {
  id host = NewForeignWindow(false);
  IWindow* adapter = CWindowAdapter::FromOSWindowRef(host);
  ASSERT_NE(adapter, nullptr);
  CCount sized;
  adapter->GetSizeChangedEvent().AddListener(sized);
  adapter->SetSize(Core::C2DSize(320, 240));
  EXPECT_EQ(sized.count, 1);
  EXPECT_EQ(adapter->GetSize(), Core::C2DSize(320, 240));

  CFrame window;
  ASSERT_TRUE(window.Create(*adapter));
  EXPECT_EQ(window.GetOwner(), adapter);
  // The host closing takes the window with it.
  adapter->Destroy();
  EXPECT_FALSE(window.IsOpened());
  EXPECT_EQ(CWindowAdapter::OSXGetAdapterForWindow(host), nullptr);
  objc::Send<void>(host, Sel("release"));
}

}  // namespace
}  // namespace Omber::GUI
