#include <Omber/GUI/ActionTarget.h>
#include <Omber/GUI/Menu.h>

#include <gtest/gtest.h>

namespace Omber::GUI::Widgets {
namespace {

class CCounter : public virtual Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

class CIndexRecorder : public virtual Core::TIArgCommand<int> {
 public:
  void Execute(int index) override { last = index; }
  int last = -1;
};

void Send(objc_object* target, const char* selector, objc_object* sender) {
  objc::Send<void, id>(target, sel_registerName(selector), sender);
}

TEST(ActionTargetTest, EachTargetRunsItsOwnCommandAndMenuTargetsNeedTheirMenu) {
  CCounter first;
  CCounter second;
  objc_object* a = COSXActionTarget::CreateInstance(first);
  objc_object* b = COSXActionTarget::CreateInstance(second);
  ASSERT_NE(nullptr, a);
  Send(a, "onAction:", nullptr);
  Send(a, "onAction:", nullptr);
  Send(b, "onAction:", nullptr);
  EXPECT_EQ(2, first.count);
  EXPECT_EQ(1, second.count);
  EXPECT_EQ(COSXActionTarget::GetClass(), object_getClass(a));
  objc::Send<void>(a, sel_registerName("release"));
  objc::Send<void>(b, sel_registerName("release"));

  // A menu item target answers the sender's index in its menu, and nothing
  // once its menu is taken away.
  CMenu menu("Menu");
  menu.AddItem("zero", nullptr);
  menu.AddItem("one", nullptr);
  CIndexRecorder recorder;
  objc_object* target = Private::COSXMenuItemTarget::CreateInstance(&recorder, menu.GetOSRef());
  id item = objc::Send<id, NSInteger>(menu.GetOSRef(), sel_registerName("itemAtIndex:"), 1);
  Send(target, "menuItemSelected:", item);
  EXPECT_EQ(1, recorder.last);
  recorder.last = -1;
  Private::COSXMenuItemTarget::SetMenu(target, nullptr);
  Send(target, "menuItemSelected:", item);
  EXPECT_EQ(-1, recorder.last);
  objc::Send<void>(target, sel_registerName("release"));
}

}  // namespace
}  // namespace Omber::GUI::Widgets
