/*
 * Checks CBufferMIDITarget from the caller's side: events go in through WriteEvent or WriteEvents
 * and are read back through GetMIDIEvents. Events are recognised mainly by the time stamps that
 * Stamped sets and Stamps collects into a vector, so a whole buffer can be compared in one line.
 * CEvents supplies batches stamped 0, 1, 2 and so on, so a stamp also tells which item of a batch
 * was stored. Each test builds its own buffers and shares no state with the others.
 */
#include <Omber/Audio/MIDI/BufferMIDITarget.h>
#include <gtest/gtest.h>

#include <vector>

namespace Omber::Audio::MIDI {
namespace {

CMIDIEvent Stamped(double time, int note = 60) {
  CMIDIEvent event;
  event.GetData()[0] = 0x90;
  event.GetData()[1] = std::uint8_t(note);
  event.SetTimeStamp(time);
  return event;
}

class CEvents : public Containers::IConstVector<IConstMIDIEvent> {
 public:
  explicit CEvents(int count) : events_(count) {
    for (int i = 0; i < count; ++i) events_[i] = Stamped(i);
  }
  int GetCount() const override { return int(events_.size()); }
  const IConstMIDIEvent& Item(int index) const override { return events_[index]; }

 private:
  std::vector<CMIDIEvent> events_;
};

std::vector<double> Stamps(const Containers::IConstVector<IConstMIDIEvent>& events) {
  std::vector<double> stamps;
  for (int i = 0; i < events.GetCount(); ++i) stamps.push_back(events.Item(i).GetTimeStamp());
  return stamps;
}

TEST(BufferMIDITargetTest, BoundedWritesDropWhatDoesNotFit) {
  CBufferMIDITarget buffer(2048);
  for (int i = 0; i < 2040; ++i) ASSERT_TRUE(buffer.WriteEvent(Stamped(i)));
  // Ascending writes do not count as sorted: the flag stays false until Sort or Empty.
  EXPECT_FALSE(buffer.IsSorted());
  EXPECT_FALSE(buffer.WriteEvents(CEvents(10)));
  EXPECT_EQ(buffer.GetCount(), 2048);
  // 2040 events leave room for 8 of the batch of 10, so stamps 0 to 7 are stored and slot 2040 + 7
  // = 2047 holds 7. A false result therefore means "not all taken", not "nothing taken".
  EXPECT_EQ(buffer.GetMIDIEvents().Item(2047).GetTimeStamp(), 7.0);
  EXPECT_FALSE(buffer.WriteEvent(Stamped(1)));
  EXPECT_FALSE(buffer.WriteEvents(CEvents(1)));
  // An empty batch succeeds even in a full buffer, since nothing is dropped.
  EXPECT_TRUE(buffer.WriteEvents(CEvents(0)));
  EXPECT_EQ(buffer.GetCount(), 2048);
  EXPECT_EQ(buffer.GetCapacity(), 2048);

  CBufferMIDITarget none(0);
  EXPECT_FALSE(none.WriteEvent(Stamped(0)));
  EXPECT_FALSE(none.WriteEvents(CEvents(3)));
  EXPECT_EQ(none.GetMIDIEvents().GetCount(), 0);
}

TEST(BufferMIDITargetTest, UnboundedGrows) {
  CBufferMIDITarget buffer(1);
  buffer.SetUnbounded(true);
  EXPECT_TRUE(buffer.WriteEvent(Stamped(0)));
  EXPECT_TRUE(buffer.WriteEvents(CEvents(5)));
  EXPECT_EQ(buffer.GetCount(), 6);
}

TEST(BufferMIDITargetTest, SortFlushAndHide) {
  CBufferMIDITarget buffer(16);
  for (double t : {5.0, 1.0, 3.0}) buffer.WriteEvent(Stamped(t));
  buffer.Sort();
  EXPECT_TRUE(buffer.IsSorted());
  EXPECT_EQ(Stamps(buffer.GetMIDIEvents()), (std::vector<double>{1, 3, 5}));

  buffer.HideEventsAfter(2);
  EXPECT_EQ(Stamps(buffer.GetMIDIEvents()), (std::vector<double>{1}));
  // A negative time lifts the limit instead of hiding everything.
  buffer.HideEventsAfter(-1);
  EXPECT_EQ(buffer.GetMIDIEvents().GetCount(), 3);
  buffer.HideEventsAfter(10);
  EXPECT_EQ(buffer.GetMIDIEvents().GetCount(), 3);

  buffer.FlushEventsBefore(3);
  // Flushing also rebases what remains: 1 is dropped, 3 becomes 0 and 5 becomes 2. An event
  // exactly at the flush time is kept.
  EXPECT_EQ(Stamps(buffer.GetMIDIEvents()), (std::vector<double>{0, 2}));
  EXPECT_EQ(buffer.GetWritableMIDIEvents().GetCount(), 2);
}

TEST(BufferMIDITargetTest, VisibleCountFollowsFlushAndEmpty) {
  CBufferMIDITarget buffer(16);
  for (double t : {1.0, 2.0, 3.0, 4.0}) buffer.WriteEvent(Stamped(t));
  buffer.HideEventsAfter(3.5);  // shows 1, 2, 3
  ASSERT_EQ(buffer.GetMIDIEvents().GetCount(), 3);

  // Two of the visible events go: the later visible one moves to the front.
  buffer.FlushEventsBefore(2.5);
  // 3 - 2.5 gives 0.5. Event 4, now at 1.5, must stay hidden, so the visible count has to shrink
  // with the two events removed.
  EXPECT_EQ(Stamps(buffer.GetMIDIEvents()), (std::vector<double>{0.5}));

  // Flushing everything leaves nothing readable.
  buffer.FlushEventsBefore(100);
  EXPECT_EQ(buffer.GetMIDIEvents().GetCount(), 0);

  // A limit set before Empty must not hide what is written afterwards, here an event at 7.
  buffer.HideEventsAfter(0);
  buffer.Empty();
  EXPECT_TRUE(buffer.IsSorted());
  buffer.WriteEvent(Stamped(7));
  EXPECT_EQ(buffer.GetMIDIEvents().GetCount(), 1);
}

TEST(BufferMIDITargetTest, CopiesKeepCapacityFlagsAndEvents) {
  CBufferMIDITarget buffer(8);
  buffer.WriteEvent(Stamped(2, 61));
  buffer.WriteEvent(Stamped(1, 62));
  CBufferMIDITarget copy(buffer);
  EXPECT_EQ(copy.GetCapacity(), 8);
  EXPECT_FALSE(copy.IsSorted());
  ASSERT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetMIDIEvents().Item(1).GetData()[1], 62);

  CBufferMIDITarget assigned(1);
  assigned = buffer;
  EXPECT_EQ(assigned.GetCapacity(), 8);
  EXPECT_EQ(Stamps(assigned.GetMIDIEvents()), (std::vector<double>{2, 1}));
  // Changing the assigned buffer must not reach the source: the events are copied, not shared.
  assigned.GetWritableMIDIEvents().Item(0).SetTimeStamp(9);
  EXPECT_EQ(buffer.GetMIDIEvents().Item(0).GetTimeStamp(), 2);
}

}  // namespace
}  // namespace Omber::Audio::MIDI
