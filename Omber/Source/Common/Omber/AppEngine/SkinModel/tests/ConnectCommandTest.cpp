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
  // The three objects are members of this struct, so they are added as kNotOwned. "gain" goes in
  // through AddParam and can be found as a writable parameter, while "meter" goes in through
  // AddConstParam and can be found only as a read-only one.
  CLookupModel() {
    gain.GetWritableInfo().SetMax(1.0);
    meter.GetWritableInfo().SetMax(1.0);
    model.AddParam("gain", gain, nullptr, Core::kNotOwned);
    model.AddConstParam("meter", meter, nullptr, Core::kNotOwned);
    model.AddCurve("shape", shape, nullptr, Core::kNotOwned);
    // The tests compare message counts and the last message, so whatever was logged while the
    // objects were added is dropped before a test starts.
    log.Empty();
  }
  // A destructor body runs before the members are destroyed and before the base class is. Calling
  // Destroy here makes the model let go of gain, meter and shape while they still exist; left to
  // the base, it would come after they are gone.
  ~CLookupModel() { model.Destroy(); }
  // Gives an empty string when nothing is logged, so a test can compare against "" without calling
  // back() on an empty list.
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
  // The lookup returns the interface pointer of the requested type, so the expected address is
  // cast to that same interface before it is compared.
  EXPECT_EQ(objects.FindTObject<DataModel::ICaptureParam>("gain", true),
            static_cast<DataModel::ICaptureParam*>(&f.gain));
  // An object added as writable also answers to the read-only interface. The reverse does not
  // hold, as the link to "meter" in the next test shows.
  EXPECT_NE(objects.FindTObject<DataModel::IConstCaptureParam>("gain", true), nullptr);
  EXPECT_EQ(objects.FindTObject<Runtime::IDynamicObject>("gain", true), objects.FindObject("gain"));
  EXPECT_EQ(f.log.GetMessagesCount(), 0);

  // The lookup is an argument of check, so it has run and logged before the body reads the last
  // message. found is auto* because the calls below ask for different interfaces.
  auto const check = [&](char const* id, auto* found, std::string const& message) {
    SCOPED_TRACE(id != nullptr ? id : "(null)");
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(f.LastMessage(), message);
    EXPECT_EQ(f.log.GetMessages().back().type, Core::IMessageLog::kError);
  };
  // The kind named in the message is the one asked for, not the one stored: "shape" is a curve,
  // yet the text says "parameter" because a parameter was requested.
  check("shape", objects.FindTObject<DataModel::ICaptureParam>("shape", true),
        "shape: Unknown parameter identifier (wrong object type).");
  check("gain", objects.FindTObject<DataModel::ICaptureCurve>("gain", true),
        "gain: Unknown curve identifier (wrong object type).");
  check("meter", objects.FindTObject<DataModel::Objects::IConstAction>("meter", true),
        "meter: Unknown action identifier (wrong object type).");
  check("nothing", objects.FindTObject<DataModel::ICaptureParam>("nothing", true),
        "nothing: Unknown identifier (object does not exist).");
  // A null id counts as an object that does not exist, and the message then has nothing in front
  // of the colon.
  check(nullptr, objects.FindTObject<DataModel::ICaptureParam>(nullptr, true),
        ": Unknown identifier (object does not exist).");

  // With false as the second argument the same failing lookup still returns null but logs nothing,
  // so the count must stay where the checks above left it.
  int const logged = f.log.GetMessagesCount();
  EXPECT_EQ(objects.FindTObject<DataModel::ICaptureParam>("nothing", false), nullptr);
  EXPECT_EQ(f.log.GetMessagesCount(), logged);
}

TEST(ConnectCommand, ConnectsEachSideOfALinkAndAFailedSideLeavesTheOtherConnected) {
  CLookupModel f;
  auto const& objects = f.model.GetObjects();
  DataModel::Objects::CCaptureParamLink link(nullptr, nullptr);
  using Link = DataModel::Objects::CCaptureParamLink;
  // The two ends of a link ask for different interfaces: the source needs only a read-only
  // parameter, the target a writable one. Each command looks up its own id, so the failure of one
  // does not stop the other.
  TConnectCommand<Link, DataModel::IConstCaptureParam> from(objects, link, &Link::SetFrom, "missing");
  TConnectCommand<Link, DataModel::ICaptureParam> to(objects, link, &Link::SetTo, "gain");
  EXPECT_FALSE(from.Execute());
  EXPECT_EQ(f.LastMessage(), "missing: Unknown identifier (object does not exist).");
  EXPECT_TRUE(to.Execute());
  EXPECT_EQ(link.GetFrom(), nullptr);
  EXPECT_EQ(link.GetTo(), static_cast<DataModel::ICaptureParam*>(&f.gain));

  // A read-only object is no link target.
  TConnectCommand<Link, DataModel::ICaptureParam> toMeter(objects, link, &Link::SetTo, "meter");
  // A failed lookup does not call the setter with null, so the link keeps "gain", the target
  // connected before.
  EXPECT_FALSE(toMeter.Execute());
  EXPECT_EQ(f.LastMessage(), "meter: Unknown parameter identifier (wrong object type).");
  EXPECT_EQ(link.GetTo(), static_cast<DataModel::ICaptureParam*>(&f.gain));
}

// A withheld id that names nothing is no fault: nothing is logged and its command connects
// nothing; one that names an object connects it, and the other ids are reported as ever.
TEST(ConnectCommand, AWithheldIdThatNamesNothingLeavesItsTargetUnboundWithoutAFault) {
  CLookupModel f;
  // The dot belongs to the prefix. "dsp.input1" starts with "dsp." and is withheld, while the bare
  // "dsp" in the table below is not.
  f.model.GetObjects().SetWithheldPrefixes({"dsp.", "midi."});
  // The object behind "meter" gets a second id, this time through AddParam, so it can be found
  // here as a writable parameter although "meter" itself cannot.
  f.model.AddParam("dsp.input0", f.meter, nullptr, Core::kNotOwned);
  f.log.Empty();
  auto const& objects = f.model.GetObjects();
  struct CTarget {
    void ConnectTo(DataModel::ICaptureParam& param) { connected = &param; }
    // Stays null unless the command calls ConnectTo, which is how the loop tells a command that
    // succeeded from one that connected something.
    DataModel::ICaptureParam* connected = nullptr;
  };
  // Success and connection are separate columns because a withheld id that names nothing gives
  // true without connecting. "gainx" shows that ids are compared whole: the existing "gain" does
  // not match it.
  const struct {
    char const* id;
    bool executed;
    bool connected;
    char const* logged;
  } cases[] = {
      {"dsp.input1", true, false, nullptr},
      {"midi.input1.cc", true, false, nullptr},
      {"dsp.input0", true, true, nullptr},
      {"dsp", false, false, "dsp: Unknown identifier (object does not exist)."},
      {"gainx", false, false, "gainx: Unknown identifier (object does not exist)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Emptied for each case, so that an empty LastMessage means this command logged nothing and no
    // message is carried over from the case before.
    f.log.Empty();
    CTarget target;
    TConnectByRefCommand<CTarget, DataModel::ICaptureParam> command(objects, target, &CTarget::ConnectTo,
                                                                    c.id);
    EXPECT_EQ(command.Execute(), c.executed);
    EXPECT_EQ(target.connected != nullptr, c.connected);
    EXPECT_EQ(f.LastMessage(), c.logged != nullptr ? c.logged : "");
  }
  // An object of another kind is reported, withheld or not.
  f.model.AddCurve("dsp.input_curve0", f.shape, nullptr, Core::kNotOwned);
  EXPECT_EQ(objects.FindTObject<DataModel::ICaptureParam>("dsp.input_curve0", true), nullptr);
  EXPECT_EQ(f.LastMessage(), "dsp.input_curve0: Unknown parameter identifier (wrong object type).");
  // Withholding is decided at lookup from the prefixes set at that moment. Once they are cleared,
  // "dsp.input1", which passed without a message above, is reported as missing.
  f.model.GetObjects().SetWithheldPrefixes({});
  EXPECT_EQ(objects.FindTObject<DataModel::ICaptureParam>("dsp.input1", true), nullptr);
  EXPECT_EQ(f.LastMessage(), "dsp.input1: Unknown identifier (object does not exist).");
}

TEST(ConnectCommand, GroupMembersJoinUnderTheirAliasOrTheirId) {
  CLookupModel f;
  auto const& objects = f.model.GetObjects();
  DataModel::CObjectsGroup group;
  using Group = DataModel::CObjectsGroup;
  // The last argument is the name the object gets inside the group. The command below leaves it
  // out, and the object joins under the id it was looked up by.
  TConnectByRefWithIdCommand<Group, Runtime::IDynamicObject, bool> aliased(objects, group, &Group::AddObject,
                                                                           "gain", "level");
  TConnectByRefWithIdCommand<Group, Runtime::IDynamicObject, bool> plain(objects, group, &Group::AddObject,
                                                                         "meter");
  EXPECT_TRUE(aliased.Execute());
  EXPECT_TRUE(plain.Execute());
  // The group holds the same object as the model, not a copy: "level" in the group and "gain" in
  // the model give one pointer.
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
  // The group refers to objects that belong to the model, so it drops them while the model is
  // still whole.
  group.Disconnect();
}

}  // namespace
}  // namespace Omber::AppEngine
