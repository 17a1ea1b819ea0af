#include <Omber/DataModel/CaptureValueSubStructWrapper.h>

#include <Omber/Core/2DGeometry.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <gtest/gtest.h>

#include <cmath>

namespace Omber::DataModel {
namespace {

using Objects::CParamInfo;
using Objects::IConstParamInfo;

struct CCell {
  Core::C2DSize size{100, 50};
  Core::C2DVector offset{0, 0};
  Core::C2DPoint position{7, 9};
  Core::C2DSize GetSize() const { return size; }
  void SetSize(const Core::C2DSize& value) { size = value; }
  Core::C2DVector GetOffset() const { return offset; }
  void SetOffset(const Core::C2DVector& value) { offset = value; }
  Core::C2DPoint GetPosition() const { return position; }
};

using CSizeMember =
    TCaptureValueSubStructWrapper<CCell, IConstParamInfo, CParamInfo, Core::C2DSize, int, int>;
using COffsetMember =
    TCaptureValueSubStructWrapper<CCell, IConstParamInfo, CParamInfo, Core::C2DVector, int, int>;
using CPositionMember =
    TConstCaptureValueSubStructWrapper<CCell, IConstParamInfo, CParamInfo, Core::C2DPoint, int>;

TEST(CaptureValueSubStructWrapperTest, WritesOneMemberAndKeepsTheOthers) {
  CCell cell;
  CSizeMember width(cell, &CCell::GetSize, &Core::C2DSize::GetWidth, &Core::C2DSize::SetWidth,
                    &CCell::SetSize, nullptr, nullptr);
  CSizeMember height(cell, &CCell::GetSize, &Core::C2DSize::GetHeight, &Core::C2DSize::SetHeight,
                     &CCell::SetSize, nullptr, nullptr);
  int heightNotified = 0;
  class CCount : public Core::ICommand {
   public:
    explicit CCount(int& n) : n_(n) {}
    void Execute() override { ++n_; }

   private:
    int& n_;
  } count(heightNotified);
  height.GetValueChangedEvent().AddListener(count);
  width.SetValue(80.7);
  EXPECT_EQ(cell.size.GetWidth(), 80);
  EXPECT_EQ(cell.size.GetHeight(), 50);
  EXPECT_EQ(width.GetValue(), 80);
  EXPECT_EQ(heightNotified, 0);  // only the width wrapper's own listeners
  width.SetValue(std::nan(""));
  EXPECT_EQ(cell.size.GetWidth(), 0);
  height.GetValueChangedEvent().RemoveListener(count);

  COffsetMember x(cell, &CCell::GetOffset, &Core::C2DVector::GetX, &Core::C2DVector::SetX, &CCell::SetOffset,
                  nullptr, nullptr);
  x.SetValue(-3.5);
  EXPECT_EQ(cell.offset.GetX(), -3);
}

TEST(CaptureValueSubStructWrapperTest, ReadOnlyMembersFollowTheOwnerAndNullOwnerReadsTheDefault) {
  CCell cell;
  CPositionMember y(cell, &CCell::GetPosition, &Core::C2DPoint::GetY, nullptr, nullptr);
  EXPECT_EQ(y.GetValue(), 9);
  cell.position = Core::C2DPoint(1, 2);
  EXPECT_EQ(y.GetValue(), 2);

  CSizeMember orphan(static_cast<CCell*>(nullptr), &CCell::GetSize, &Core::C2DSize::GetWidth,
                     &Core::C2DSize::SetWidth, &CCell::SetSize, nullptr, nullptr);
  orphan.GetWritableInfo().SetInfo(CParamInfo(Objects::kParamTypeInteger, 0, 500, 120));
  EXPECT_EQ(orphan.GetValue(), 120);
  orphan.SetValue(10);
  EXPECT_EQ(orphan.GetValue(), 120);
}

}  // namespace
}  // namespace Omber::DataModel
