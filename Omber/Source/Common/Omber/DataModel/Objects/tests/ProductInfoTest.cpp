#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/Objects/ProductInfo.h>

#include <gtest/gtest.h>

namespace Omber::DataModel::Objects {
namespace {

using Omber::Core::Testing::CEventRecorder;

TEST(ProductInfo, ShortNameFallsBackToTheName) {
  CProductInfo product("Maker", "Product", "1.0", "(c) Maker", "comment");
  EXPECT_STREQ(product.GetShortName(), "Product");
  product.SetShortName("Prod");
  EXPECT_STREQ(product.GetShortName(), "Prod");
  product.SetShortName("");
  EXPECT_STREQ(product.GetShortName(), "Product");
  EXPECT_STREQ(product.GetManufacturerName(), "Maker");
  EXPECT_STREQ(product.GetVersion(), "1.0");
  EXPECT_STREQ(product.GetCopyright(), "(c) Maker");
}

TEST(ProductInfo, CopiesTakeTheShortNameThroughTheGetterAndKeepAbsentTexts) {
  CProductInfo product(nullptr, "Product", nullptr, nullptr, nullptr);
  EXPECT_STREQ(product.GetManufacturerName(), "");

  CProductInfo copied(product);
  CProductInfo fromInterface(static_cast<const IConstProductInfo&>(product));
  CProductInfo assigned("Other", "Other", "2", "c");
  assigned = product;
  for (CProductInfo* copy : {&copied, &fromInterface, &assigned}) {
    copy->SetName("Renamed");
    EXPECT_STREQ(copy->GetName(), "Renamed");
    EXPECT_STREQ(copy->GetShortName(), "Product");
    EXPECT_EQ(copy->GetVersion(), nullptr);
    EXPECT_EQ(copy->GetCopyright(), nullptr);
  }
  EXPECT_STREQ(assigned.GetManufacturerName(), "");
}

TEST(ProductInfo, NotificationsFollowEachSetter) {
  CProductInfo product("Maker", "Product", "1.0", nullptr, nullptr);
  CEventRecorder recorder;
  recorder.Listen(product.GetInfoChangedEvent(), "changed");
  product.SetVersion("1.0");
  EXPECT_EQ(recorder.Count("changed"), 1);
  product.SetManufacturerName("Maker");
  product.SetShortName("Product2");
  product.SetShortName("Product2");
  EXPECT_EQ(recorder.Count("changed"), 2);
  product.SetCopyright(nullptr);
  EXPECT_EQ(recorder.Count("changed"), 3);
  recorder.StopAll();
}

}  // namespace
}  // namespace Omber::DataModel::Objects
