/*
 * Exercises the host-side VST3 classes directly, with no plug-in loaded: the byte and text forms
 * of FUID, the limits of ParameterChanges and EventList, and the files PresetFile writes and
 * reads. The preset tests save a FakeComponent's bytes into a MemoryStream, then load them back or
 * load damaged copies of them. Objects made with new here are reference counted and given up with
 * release, not delete.
 */
#include <Platform/SDK/VST3/VST3HostClasses.h>

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A component whose whole state is a byte string.
class FakeComponent : public FObject, public IComponent {
 public:
  // Calls that arrive through IComponent are passed on to FObject, so the object keeps a single
  // reference count.
  tresult queryInterface(const TUID iid, void** obj) override { return FObject::queryInterface(iid, obj); }
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  tresult initialize(FUnknown*) override { return kResultOk; }
  tresult terminate() override { return kResultOk; }
  tresult getControllerClassId(TUID) override { return kResultFalse; }
  tresult setIoMode(IoMode) override { return kResultOk; }
  int32 getBusCount(MediaType, BusDirection) override { return 0; }
  tresult getBusInfo(MediaType, BusDirection, int32, BusInfo&) override { return kResultFalse; }
  tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kResultFalse; }
  tresult activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
  tresult setActive(TBool) override { return kResultOk; }
  // Replaces the state with what the stream still holds, in pieces of up to 64 bytes. A read that
  // succeeds with no bytes ends the loop too, so a stream that reports success at its end cannot
  // keep it running.
  tresult setState(IBStream* stream) override {
    state.clear();
    char buffer[64];
    int32 read = 0;
    while (stream->read(buffer, sizeof(buffer), &read) == kResultOk && read > 0) state.append(buffer, read);
    return kResultOk;
  }
  // Writes the bare bytes, with no length before them, so setState depends on the stream ending
  // where the state ends.
  tresult getState(IBStream* stream) override {
    int32 written = 0;
    return stream->write(state.data(), static_cast<int32>(state.size()), &written);
  }
  std::string state;
};

}  // namespace

TEST(VST3FUID, WordsAreStoredBigEndianAndPrintedAsUpperCaseHex) {
  const FUID id(0x0123ABCD, 0x456789EF, 0x00000000, 0xFFFFFFFF);
  EXPECT_EQ(id.data()[0], 0x01);
  // The cast matters where char is signed: 0xCD would read as -51 and never equal 205.
  EXPECT_EQ(static_cast<unsigned char>(id.data()[3]), 0xCD);
  EXPECT_EQ(id.toString(), "0123ABCD456789EF00000000FFFFFFFF");
  FUID parsed;
  ASSERT_TRUE(parsed.fromString("0123abcd456789ef00000000ffffffff"));
  EXPECT_EQ(parsed, id);
  EXPECT_EQ(parsed.getLong1(), 0x0123ABCDu);
  EXPECT_FALSE(parsed.fromString("0123ABCD456789EF00000000FFFFFFF"));  // 31 digits
  EXPECT_FALSE(parsed.fromString("XX23ABCD456789EF00000000FFFFFFFF"));
  // Neither refused string may have changed the id parsed before them.
  EXPECT_EQ(parsed, id);
}

TEST(VST3FUID, InterfaceIdsMatchThePublishedBytes) {
  // The published byte form of IComponent's id on non-COM platforms.
  const unsigned char expected[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
  // Byte order is the point here: a COM layout would store the first word as 31 FF 31 E8.
  EXPECT_EQ(std::memcmp(IComponent::iid.data(), expected, 16), 0);
}

TEST(VST3ParameterChanges, QueuesArePerParameterBoundedAndOrdered) {
  auto* changes = new ParameterChanges(2);
  int32 index = -1;
  IParamValueQueue* a = changes->addParameterData(7, index);
  ASSERT_NE(a, nullptr);
  // Asking again for parameter 7 uses up no slot, so parameter 8 still fits into the two.
  EXPECT_EQ(changes->addParameterData(7, index), a);
  ASSERT_NE(changes->addParameterData(8, index), nullptr);
  EXPECT_EQ(changes->addParameterData(9, index), nullptr);  // full: refused, nothing allocated
  int32 point = 0;
  // Added out of order on purpose: offsets 10, 2, 10 must end as two points, 2 with 0.25 and 10
  // with 0.75.
  a->addPoint(10, 0.5, point);
  a->addPoint(2, 0.25, point);
  a->addPoint(10, 0.75, point);  // same offset replaces
  ASSERT_EQ(a->getPointCount(), 2);
  int32 offset = 0;
  double value = 0;
  a->getPoint(0, offset, value);
  EXPECT_EQ(offset, 2);
  a->getPoint(1, offset, value);
  EXPECT_EQ(value, 0.75);
  changes->clearQueue();
  EXPECT_EQ(changes->getParameterCount(), 0);
  changes->release();
}

TEST(VST3EventList, RefusesEventsPastItsSize) {
  auto* list = new EventList(2);
  Event event{};
  EXPECT_EQ(list->addEvent(event), kResultOk);
  EXPECT_EQ(list->addEvent(event), kResultOk);
  EXPECT_EQ(list->addEvent(event), kResultFalse);
  EXPECT_EQ(list->getEventCount(), 2);
  list->clear();
  EXPECT_EQ(list->getEventCount(), 0);
  list->release();
}

TEST(VST3PresetFile, RoundTripRestoresTheComponentState) {
  const FUID classId(1, 2, 3, 4);
  auto* component = new FakeComponent;
  component->state = "state bytes";
  auto* stream = new MemoryStream;
  ASSERT_TRUE(PresetFile::savePreset(stream, classId, component));
  EXPECT_EQ(std::string(stream->getData(), 4), "VST3");
  // The class id's 32 characters fill offsets 8 to 39; the list offset follows at 40.
  EXPECT_EQ(std::string(stream->getData() + 8, 32), classId.toString());
  // Emptied so that the comparison below can only pass if loadPreset filled the state again.
  component->state.clear();
  ASSERT_TRUE(PresetFile::loadPreset(stream, classId, component));
  EXPECT_EQ(component->state, "state bytes");
  EXPECT_FALSE(PresetFile::loadPreset(stream, FUID(1, 2, 3, 5), component));  // another class
  stream->release();
  component->release();
}

TEST(VST3PresetFile, DamagedFilesAreRefused) {
  const FUID classId(1, 2, 3, 4);
  auto* component = new FakeComponent;
  component->state = "0123456789";
  auto* good = new MemoryStream;
  ASSERT_TRUE(PresetFile::savePreset(good, classId, component));
  // Copied before the release, since the data pointer belongs to the stream.
  const std::string bytes(good->getData(), static_cast<std::size_t>(good->getSize()));
  good->release();
  // The list sits after the 48-byte header and the 10-byte chunk: "List", count, id, offset, size.
  auto patched = [&](std::size_t at, const std::string& with) {
    // The replacement is as long as what it covers, so the file keeps its size and the later
    // fields their places.
    std::string copy = bytes;
    copy.replace(at, with.size(), with);
    return copy;
  };
  const std::size_t list = 48 + 10;
  // Numbers are little-endian: FF FF FF 7F is 0x7FFFFFFF, and 00 10 followed by zeros is 4096. The
  // explicit lengths are needed because a string built from a plain literal would stop at its
  // first zero byte.
  const std::string cases[] = {
      bytes.substr(0, 40),                                                     // truncated header
      bytes.substr(0, bytes.size() - 1),                                       // truncated list
      patched(0, "VST2"),                                                      // wrong magic
      patched(list + 4, std::string("\xFF\xFF\xFF\x7F", 4)),                   // absurd count
      patched(list + 12, std::string("\xF0\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8)),  // chunk offset past the end
      patched(list + 20, std::string("\x00\x10\x00\x00\x00\x00\x00\x00", 8)),  // chunk size past the end
      patched(40, std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8)),  // list offset inside the header
  };
  for (const std::string& data : cases) {
    auto* stream = new MemoryStream(data.data(), static_cast<TSize>(data.size()));
    EXPECT_FALSE(PresetFile::loadPreset(stream, classId, component)) << data.size();
    stream->release();
  }
  component->release();
}
