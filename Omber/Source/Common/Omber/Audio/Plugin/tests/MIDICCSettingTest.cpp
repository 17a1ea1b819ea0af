/*
 * Covers the MIDI controller message, the settings that bind a parameter to a controller, and the
 * learner that fills a setting from incoming messages. Recorders append a letter per event to a
 * shared log, which makes the number and order of notifications visible in one string. Settings
 * are read from small XML texts to pin down how old versions, unknown names and numbers out of
 * range are treated. A last test reads a setting on one thread while another replaces it.
 */
#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/Plugin/MIDIController.h>
#include <Omber/Audio/Plugin/MIDILearner.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/XmlDataObject.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace Omber;
using namespace Omber::Audio::Plugin;

namespace {

// Records the names of the events it is attached to, in order.
class CRecorder {
 public:
  // Several entries write to one recorder, so their letters interleave in the order the events
  // fire. The name is held as a pointer and must outlive the entry; string literals do.
  class CEntry : public Core::ICommand {
   public:
    CEntry(CRecorder& recorder, const char* name) : recorder_(recorder), name_(name) {}
    void Execute() override { recorder_.log += name_; }

   private:
    CRecorder& recorder_;
    const char* name_;
  };
  std::string log;
};

Serialization::CXmlDataObject Parse(const std::string& text) {
  Serialization::CXmlDataObject data("s", Serialization::CXmlBaseDataObject::kXmlAttributes);
  EXPECT_TRUE(data.LoadFromString(text.c_str()));
  return data;
}

}  // namespace

// The calls add MU, U, MU, U and MU. A new message fires modify and then update, an equal one just
// update, and the force flag brings modify back for an equal message. SetValue follows the same
// rule: 100 is no change, 101 is.
TEST(MIDICCMessage, SameMessageNotifiesUpdateOnlyUnlessForced) {
  CMIDICCMessage message;
  CRecorder recorder;
  CRecorder::CEntry modify(recorder, "M"), update(recorder, "U");
  message.GetModifyEvent().AddListener(modify);
  message.GetUpdateEvent().AddListener(update);
  message.SetMessage(CMIDICCMessageData{1, 7, 100}, false);
  message.SetMessage(CMIDICCMessageData{1, 7, 100}, false);
  message.SetMessage(CMIDICCMessageData{1, 7, 100}, true);
  message.SetValue(100);
  message.SetValue(101);
  EXPECT_EQ(recorder.log, "MUUMUUMU");
  EXPECT_EQ(message.GetValue(), 101);
}

// Three messages before a tick are merged into one pair of notifications, and the second tick adds
// nothing because no message came in between. The order is the reverse of the message's own, which
// fires modify first.
TEST(MIDICCMessage, TheTimerProxyNotifiesOncePerTickUpdateBeforeModify) {
  CMIDICCMessage message;
  System::Testing::CManualTimerProvider timer;
  CRecorder recorder;
  CRecorder::CEntry modify(recorder, "M"), update(recorder, "U");
  {
    CConstMIDICCMessageTimerProxy proxy(message, timer);
    EXPECT_EQ(timer.GetPeriod(), 50);
    proxy.GetModifyEvent().AddListener(modify);
    proxy.GetUpdateEvent().AddListener(update);
    message.SetMessage(CMIDICCMessageData{2, 3, 4}, false);
    message.SetMessage(CMIDICCMessageData{2, 3, 4}, false);
    message.SetMessage(CMIDICCMessageData{2, 3, 4}, false);
    EXPECT_EQ(recorder.log, "");
    // Getters on the proxy bypass the timer: the control number is already 3 while the log is
    // still empty.
    EXPECT_EQ(proxy.GetControlNumber(), 3);  // read at once
    timer.TickAll();
    timer.TickAll();
    EXPECT_EQ(recorder.log, "UM");
    proxy.SetRefreshTime(20);
    EXPECT_EQ(timer.GetPeriod(), 20);
  }
  // Destroying the proxy must give its timer back and detach it from the message; otherwise the
  // SetValue below would notify an object that no longer exists.
  EXPECT_EQ(timer.GetTimerCount(), 0u);
  message.SetValue(9);  // the proxy's listeners are gone
}

TEST(MIDICCSetting, ReadsEachVersionAsItWasWritten) {
  const struct {
    const char* text;
    bool incremental;
    bool input;
    bool midi, automation;
    IMIDICCSetting::EEventTrigger type;
  } cases[] = {
      // Version 2: "enabled", automation from the default, the type is read.
      {"<s version='2' channel='3' number='4' enabled='1' curve='Exp' min='0' max='1' type='Note'/>", false,
       true, true, true, IMIDICCSetting::kNote},
      {"<s version='2' channel='3' number='4' enabled='1' curve='Exp' min='0' max='1' type='Note'/>", false,
       false, true, false, IMIDICCSetting::kNote},
      // Version 1 also keeps the type it had.
      {"<s version='1' channel='3' number='4' enabled='1' curve='Exp' min='0' max='1' type='Note'/>", false,
       true, true, true, IMIDICCSetting::kNoteOnOff},
      // Version 3: the current keys.
      {"<s version='3' channel='3' number='4' midiEnabled='1' automationEnabled='0' curve='Exp' min='0' "
       "max='1' "
       "type='Note'/>",
       false, true, true, false, IMIDICCSetting::kNote},
  };
  for (const auto& c : cases) {
    // The constructor argument is the automation default. Version 2 has no automation key, so the
    // first two cases, which differ just in this argument, end with automation on and off.
    CMIDICCSetting setting(c.input);
    // Set before reading so that a kept type can be told from a read one: version 1 leaves
    // kNoteOnOff standing although its text says Note, while versions 2 and 3 replace it.
    setting.SetEventType(IMIDICCSetting::kNoteOnOff);
    auto data = Parse(c.text);
    EXPECT_TRUE(setting.DeSerializeFrom(data)) << c.text;
    EXPECT_EQ(setting.GetChannel(), 3);
    EXPECT_EQ(setting.GetControlNumber(), 4);
    EXPECT_EQ(setting.IsMIDIEnabled(), c.midi) << c.text;
    EXPECT_EQ(setting.IsAutomationEnabled(), c.automation) << c.text;
    EXPECT_EQ(setting.GetEventType(), c.type) << c.text;
    EXPECT_EQ(setting.GetValueCurve(), DataModel::Objects::kParamValueCurveExp);
  }
}

// The two unknown names are handled differently. An unknown curve falls back to linear, even
// though Exp3 was set before, while an unknown event type leaves the previous type in place. Both
// make the read return false.
TEST(MIDICCSetting, UnknownNamesFailTheReadAndKeepSafeValues) {
  CMIDICCSetting setting;
  setting.SetValueCurve(DataModel::Objects::kParamValueCurveExp3);
  setting.SetEventType(IMIDICCSetting::kNote);
  auto data = Parse(
      "<s version='3' channel='1' number='2' midiEnabled='0' automationEnabled='0' curve='Wobbly' min='0' "
      "max='1' type='Pitch'/>");
  EXPECT_FALSE(setting.DeSerializeFrom(data));
  EXPECT_EQ(setting.GetValueCurve(), DataModel::Objects::kParamValueCurveLinear);
  EXPECT_EQ(setting.GetEventType(), IMIDICCSetting::kNote);

  CMIDIActionTriggerSetting trigger;
  trigger.SetEventType(IMIDIActionTriggerSetting::kNoteOn);
  auto triggerData = Parse("<s channel='2' number='5' midiEnabled='1' type='Pitch'/>");
  EXPECT_FALSE(trigger.DeSerializeFrom(triggerData));
  EXPECT_EQ(trigger.GetEventType(), IMIDIActionTriggerSetting::kNoteOn);
  // The read fails on the type, yet the control number 5 has been taken over. A false result
  // therefore doesn't mean that the setting is unchanged.
  EXPECT_EQ(trigger.GetControlNumber(), 5);
}

// Unlike an unknown name, a bad channel or controller number stops the read before anything is
// applied. The preset 4 and 9 survive, and the enable flag and maximum given in the same text are
// not taken either.
TEST(MIDICCSetting, AChannelOrControllerOutOfRangeRefusesTheWholeSetting) {
  const char* const cases[] = {
      "channel='-7' number='100'", "channel='17' number='1'",      "channel='2' number='128'",
      "channel='2' number='-1'",   "channel='-7' number='100000'",
  };
  for (const char* values : cases) {
    CMIDICCSetting setting;
    setting.SetChannel(4);
    setting.SetControlNumber(9);
    auto data = Parse(std::string("<s version='3' ") + values +
                      " midiEnabled='1' automationEnabled='1' curve='Exp' min='2' max='3' type='Note'/>");
    EXPECT_FALSE(setting.DeSerializeFrom(data)) << values;
    EXPECT_EQ(setting.GetChannel(), 4) << values;
    EXPECT_EQ(setting.GetControlNumber(), 9) << values;
    EXPECT_FALSE(setting.IsMIDIEnabled()) << values;
    EXPECT_EQ(setting.GetMax(), 0.0) << values;

    CMIDIActionTriggerSetting trigger;
    trigger.SetControlNumber(5);
    auto triggerData = Parse(std::string("<s ") + values + " midiEnabled='1' type='CC'/>");
    EXPECT_FALSE(trigger.DeSerializeFrom(triggerData)) << values;
    EXPECT_EQ(trigger.GetControlNumber(), 5) << values;
    EXPECT_FALSE(trigger.IsMIDIEnabled()) << values;
  }
  // The upper limits themselves are accepted: channel 16 and controller 127 pass where 17 and 128
  // are refused above.
  CMIDICCSetting edges;
  auto data = Parse(
      "<s version='3' channel='16' number='127' midiEnabled='1' automationEnabled='1' "
      "curve='Exp' min='2' max='3' type='Note'/>");
  EXPECT_TRUE(edges.DeSerializeFrom(data));
  EXPECT_EQ(edges.GetChannel(), 16);
  EXPECT_EQ(edges.GetControlNumber(), 127);
}

TEST(MIDICCSetting, RoundTripsAndNotifiesOnlyRealChanges) {
  CMIDICCSetting setting(true);
  setting.SetChannel(16);
  setting.SetControlNumber(74);
  setting.EnableMIDI(true);
  setting.SetMin(-2.5);
  setting.SetMax(8.0);
  setting.SetValueCurve(DataModel::Objects::kParamValueCurveLog2);
  setting.SetEventType(IMIDICCSetting::kNoteOnOff);
  Serialization::CMemDataObject stored;
  ASSERT_TRUE(setting.SerializeTo(stored));

  CMIDICCSetting read;
  CRecorder recorder;
  CRecorder::CEntry changed(recorder, "C");
  read.GetSettingChangedEvent().AddListener(changed);
  // Many fields change in this read, but the listener hears of it once, after which the setting
  // equals the source.
  EXPECT_TRUE(read.DeSerializeFrom(stored));
  EXPECT_TRUE(read.Equals(setting));
  EXPECT_EQ(recorder.log, "C");
  EXPECT_TRUE(read.DeSerializeFrom(stored));  // equal data: nothing
  // The minimum is already -2.5 from the read, so neither call counts as a change and the log
  // stays at one entry.
  read.SetMin(-2.5);
  read.SetMin(-2.5);
  EXPECT_EQ(recorder.log, "C");

  CMIDICCSetting copy(read);
  // Assignment brings over the automation default that setting was built with, along with its
  // values, and adds nothing to the log of read.
  copy = setting;
  EXPECT_TRUE(copy.GetAutomationDefault());
  EXPECT_EQ(recorder.log, "C");
}

TEST(MIDILearner, AnEnabledLearnerCopiesEachMessageIntoTheSetting) {
  CMIDICCMessage message;
  CMIDICCSetting setting;
  setting.SetEventType(IMIDICCSetting::kNote);
  // The learner starts disabled, so the first message passes by and the control number stays 0.
  CMIDILearner learner(message, setting, false);
  message.SetMessage(CMIDICCMessageData{4, 20, 1}, false);
  EXPECT_EQ(setting.GetControlNumber(), 0);

  CRecorder recorder;
  CRecorder::CEntry changed(recorder, "C");
  setting.GetSettingChangedEvent().AddListener(changed);
  learner.Enable(true);
  message.SetMessage(CMIDICCMessageData{5, 21, 1}, false);
  EXPECT_EQ(setting.GetEventType(), IMIDICCSetting::kControlChange);
  EXPECT_EQ(setting.GetChannel(), 5);
  EXPECT_EQ(setting.GetControlNumber(), 21);
  EXPECT_FALSE(setting.IsMIDIEnabled());
  // One notification for each field that changed: the event type, the channel and the control
  // number. Learning doesn't switch MIDI on; that stays with the user of the setting.
  EXPECT_EQ(recorder.log, "CCC");
  // Even a forced repeat leaves the log alone, since all three fields already hold these values.
  message.SetMessage(CMIDICCMessageData{5, 21, 1}, true);
  EXPECT_EQ(recorder.log, "CCC");

  CMIDIActionTriggerSetting trigger;
  CMIDITriggerLearner triggerLearner(message, trigger, true);
  message.SetMessage(CMIDICCMessageData{6, 22, 1}, false);
  EXPECT_EQ(trigger.GetControlNumber(), 22);
}

// A reader on another thread never sees a setting half rewritten.
TEST(MIDICCSettingStress, ReadersSeeWholeSettings) {
  // The writer keeps two relations between the fields; for i = 35 the channel is 3, the controller
  // 35 and the range -35 to 35. A snapshot that mixed two settings could break one of them. The
  // reader may also run before the first assignment, so the defaults have to satisfy both
  // relations as well.
  CMIDICCSetting setting;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const CMIDICCSettingValues values = setting.Snapshot();
      EXPECT_EQ(values.channel, values.controlNumber % 16);
      EXPECT_EQ(values.minimum, -values.maximum);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    // The new values are gathered in a local setting and published by one assignment. Calling the
    // setters on the shared setting would let the reader see the steps between.
    CMIDICCSetting next;
    next.SetChannel(i % 16);
    next.SetControlNumber(i);
    next.SetMin(-i);
    next.SetMax(i);
    setting = next;
  }
  // The reader loops until this flag is set, so it has to come before the join.
  stop = true;
  reader.join();
}
