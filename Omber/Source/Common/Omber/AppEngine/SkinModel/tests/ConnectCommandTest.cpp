// Typed lookups in a model's objects and the connect commands that resolve references by id once
// a whole model exists.
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinModel/tests/support/SkinModelTestSupport.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureParamLink.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <gtest/gtest.h>

#include <string>

namespace Omber::AppEngine {
namespace {

using DataModel::Objects::CCaptureParam;
using Testing::CModelFixture;

// A model with a writable parameter "gain", a read-only parameter "meter" and a curve "shape".
struct CLookupModel : CModelFixture {
  CLookupModel() {
    gain.GetWritableInfo().SetMax(1.0);
    meter.GetWritableInfo().SetMax(1.0);
    model.AddParam("gain", gain, nullptr, Core::kNotOwned);
    model.AddConstParam("meter", meter, nullptr, Core::kNotOwned);
    model.AddCurve("shape", shape, nullptr, Core::kNotOwned);
    log.Empty();
  }
  ~CLookupModel() { model.Destroy(); }
  std::string LastMessage() const {
    return log.GetMessages().empty() ? std::string() : std::string(log.GetMessages().back().text.GetChar());
  }

  CCaptureParam gain;
  CCaptureParam meter;
  DataModel::Objects::CCaptureCurve shape;
};

TEST(FindTObject, ReportsUnknownIdsAndObjectsOfAnotherKind) {
  CLookupModel f;
  auto const& objects = f.model.GetObjects();
  EXPECT_EQ(objects.FindTObject<DataModel::ICaptureParam>("gain", true),
            static_cast<DataModel::ICaptureParam*>(&f.gain));
  EXPECT_NE(objects.FindTObject<DataModel::IConstCaptureParam>("gain", true), nullptr);
  EXPECT_EQ(objects.FindTObject<Runtime::IDynamicObject>("gain", true), objects.FindObject("gain"));
  EXPECT_EQ(f.log.GetMessagesCount(), 0);

  auto const check = [&](char const* id, auto* found, std::string const& message) {
    SCOPED_TRACE(id != nullptr ? id : "(null)");
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(f.LastMessage(), message);
    EXPECT_EQ(f.log.GetMessages().back().type, Core::IMessageLog::kError);
  };
  check("shape", objects.FindTObject<DataModel::ICaptureParam>("shape", true),
        "shape: Unknown parameter identifier (wrong object type).");
  check("gain", objects.FindTObject<DataModel::ICaptureCurve>("gain", true),
        "gain: Unknown curve identifier (wrong object type).");
  check("meter", objects.FindTObject<DataModel::Objects::IConstAction>("meter", true),
        "meter: Unknown action identifier (wrong object type).");
  check("nothing", objects.FindTObject<DataModel::ICaptureParam>("nothing", true),
        "nothing: Unknown identifier (object does not exist).");
  check(nullptr, objects.FindTObject<DataModel::ICaptureParam>(nullptr, true),
        ": Unknown identifier (object does not exist).");

  int const logged = f.log.GetMessagesCount();
  EXPECT_EQ(objects.FindTObject<DataModel::ICaptureParam>("nothing", false), nullptr);
  EXPECT_EQ(f.log.GetMessagesCount(), logged);
}

TEST(ConnectCommand, ConnectsEachSideOfALinkAndAFailedSideLeavesTheOtherConnected) {
  CLookupModel f;
  auto const& objects = f.model.GetObjects();
  DataModel::Objects::CCaptureParamLink link(nullptr, nullptr);
  using Link = DataModel::Objects::CCaptureParamLink;
  TConnectCommand<Link, DataModel::IConstCaptureParam> from(objects, link, &Link::SetFrom, "missing");
  TConnectCommand<Link, DataModel::ICaptureParam> to(objects, link, &Link::SetTo, "gain");
  EXPECT_FALSE(from.Execute());
  EXPECT_EQ(f.LastMessage(), "missing: Unknown identifier (object does not exist).");
  EXPECT_TRUE(to.Execute());
  EXPECT_EQ(link.GetFrom(), nullptr);
  EXPECT_EQ(link.GetTo(), static_cast<DataModel::ICaptureParam*>(&f.gain));

  // A read-only object is no link target.
  TConnectCommand<Link, DataModel::ICaptureParam> toMeter(objects, link, &Link::SetTo, "meter");
  EXPECT_FALSE(toMeter.Execute());
  EXPECT_EQ(f.LastMessage(), "meter: Unknown parameter identifier (wrong object type).");
  EXPECT_EQ(link.GetTo(), static_cast<DataModel::ICaptureParam*>(&f.gain));
}

TEST(ConnectCommand, GroupMembersJoinUnderTheirAliasOrTheirId) {
  CLookupModel f;
  auto const& objects = f.model.GetObjects();
  DataModel::CObjectsGroup group;
  using Group = DataModel::CObjectsGroup;
  TConnectByRefWithIdCommand<Group, Runtime::IDynamicObject, bool> aliased(objects, group, &Group::AddObject,
                                                                           "gain", "level");
  TConnectByRefWithIdCommand<Group, Runtime::IDynamicObject, bool> plain(objects, group, &Group::AddObject,
                                                                         "meter");
  EXPECT_TRUE(aliased.Execute());
  EXPECT_TRUE(plain.Execute());
  EXPECT_EQ(group.GetObjects().FindObject("level"), objects.FindObject("gain"));
  EXPECT_EQ(group.GetObjects().FindObject("meter"), objects.FindObject("meter"));

  struct CTarget {
    void ConnectTo(DataModel::ICaptureCurve& curve) { connected = &curve; }
    DataModel::ICaptureCurve* connected = nullptr;
  } target;
  TConnectByRefCommand<CTarget, DataModel::ICaptureCurve> byRef(objects, target, &CTarget::ConnectTo,
                                                                "shape");
  EXPECT_TRUE(byRef.Execute());
  EXPECT_EQ(target.connected, static_cast<DataModel::ICaptureCurve*>(&f.shape));
  group.Disconnect();
}

}  // namespace
}  // namespace Omber::AppEngine
