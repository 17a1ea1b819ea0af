#include <Omber/GUI/Native/ActionTarget.h>

#include <Platform/objc/message.h>

#include <gtest/gtest.h>

namespace Omber::GUI::Widgets {
namespace {

class CCounter : public virtual Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

void Send(objc_object* target, const char* selector, objc_object* sender) {
  objc::Send<void, id>(target, sel_registerName(selector), sender);
}

TEST(ActionTargetTest, EachTargetRunsItsOwnCommand) {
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
}

}  // namespace
}  // namespace Omber::GUI::Widgets
