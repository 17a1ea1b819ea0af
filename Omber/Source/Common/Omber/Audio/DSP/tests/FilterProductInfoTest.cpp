/*
 * Pins down how a product info stores its texts and category, and when it notifies listeners. Most
 * tests start from the info built by Meter, which has no short name, so the fallback to the full
 * name can be seen. Notifications are measured with a listener that counts calls during its
 * lifetime. Copies are checked separately because they store the source's effective short name,
 * not its empty one.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Core/Command.h>

#include <gtest/gtest.h>

using namespace Omber::Audio::DSP;

namespace {
// Counts the notifications of one event while it lives.
class CNotificationCounter : public Omber::Core::ICommand {
 public:
  // Registers itself with the event and unregisters in the destructor, so the event must outlive
  // the counter. The tests ensure this by declaring the counter after the info it watches.
  explicit CNotificationCounter(Omber::Core::IEventProvider& event) : event_(event) {
    event.AddListener(*this);
  }
  ~CNotificationCounter() override { event_.RemoveListener(*this); }
  void Execute() override { ++count; }
  int count = 0;

 private:
  Omber::Core::IEventProvider& event_;
};

// The empty last argument is the short name, which makes GetShortName return "Meter" until one is
// set.
CFilterProductInfo Meter() {
  return CFilterProductInfo("Maker", "Meter", "1.0", "(c) Maker", "Level meter", FilterCategory::kAnalysis,
                            "");
}
}  // namespace

TEST(FilterProductInfo, CategoryNamesRoundTrip) {
  EXPECT_STREQ(FilterCategory::GetName(FilterCategory::kMIDIEffect), "MIDI Effect");
  EXPECT_STREQ(FilterCategory::GetName(FilterCategory::kUndefined), "Undefined");
  EXPECT_STREQ(FilterCategory::GetName(FilterCategory::kOther), "Other");
  // Values outside the name table give a null pointer, not the name of a default category.
  EXPECT_EQ(FilterCategory::GetName(static_cast<FilterCategory::EType>(15)), nullptr);
  EXPECT_EQ(FilterCategory::GetName(static_cast<FilterCategory::EType>(-1)), nullptr);
  // The position in FilterCategoryNames must equal the enum value, so reordering either one alone
  // breaks this loop.
  for (int i = 0; i < FilterCategory::kCount; ++i) {
    FilterCategory::EType category = FilterCategory::kUndefined;
    ASSERT_TRUE(FilterCategory::FromName(FilterCategoryNames[i], category));
    EXPECT_EQ(category, i);
  }
  // A failed lookup, by wrong letter case or by null, must leave the caller's variable as it was.
  FilterCategory::EType untouched = FilterCategory::kEQ;
  EXPECT_FALSE(FilterCategory::FromName("midi effect", untouched));
  EXPECT_FALSE(FilterCategory::FromName(nullptr, untouched));
  EXPECT_EQ(untouched, FilterCategory::kEQ);
}

TEST(FilterProductInfo, FieldsAndShortNameFallback) {
  CFilterProductInfo info = Meter();
  EXPECT_STREQ(info.GetName(), "Meter");
  EXPECT_STREQ(info.GetComment(), "Level meter");
  EXPECT_STREQ(info.GetManufacturerName(), "Maker");
  EXPECT_STREQ(info.GetVersion(), "1.0");
  EXPECT_STREQ(info.GetCopyright(), "(c) Maker");
  EXPECT_EQ(info.GetCategory(), FilterCategory::kAnalysis);
  EXPECT_STREQ(info.GetShortName(), "Meter");
  info.SetShortName("Mtr");
  EXPECT_STREQ(info.GetShortName(), "Mtr");

  // Null texts are stored as empty strings, so the getters can be handed straight to string
  // functions.
  CFilterProductInfo nulls(nullptr, nullptr, nullptr, nullptr, nullptr, FilterCategory::kUndefined, nullptr);
  for (const char* text : {nulls.GetName(), nulls.GetComment(), nulls.GetManufacturerName(),
                           nulls.GetVersion(), nulls.GetCopyright(), nulls.GetShortName()})
    EXPECT_STREQ(text, "");
}

TEST(FilterProductInfo, CopiesKeepTheSourceNameAsTheirShortName) {
  const CFilterProductInfo source = Meter();
  CFilterProductInfo copied(source);
  // The cast picks the constructor that takes the interface; without it the copy constructor would
  // run again.
  CFilterProductInfo fromInterface(static_cast<const IConstFilterProductInfo&>(source));
  CFilterProductInfo assigned("Other", "Other", "2.0", "", "", FilterCategory::kDelay, "O");
  assigned = source;
  for (CFilterProductInfo* copy : {&copied, &fromInterface, &assigned}) {
    EXPECT_STREQ(copy->GetComment(), "Level meter");
    EXPECT_STREQ(copy->GetVersion(), "1.0");
    EXPECT_EQ(copy->GetCategory(), FilterCategory::kAnalysis);
    // Renaming exposes the stored short name: had the copy kept the empty one, the fallback would
    // now return "Renamed".
    copy->SetName("Renamed");
    EXPECT_STREQ(copy->GetShortName(), "Meter");
  }
  // Setting an info from itself stores its name as its short name and keeps
  // every text intact.
  CFilterProductInfo self = Meter();
  self.SetInfo(self);
  EXPECT_STREQ(self.GetShortName(), "Meter");
  EXPECT_STREQ(self.GetCopyright(), "(c) Maker");
}

TEST(FilterProductInfo, SettersNotifyOnlyRealChanges) {
  CFilterProductInfo info = Meter();
  CNotificationCounter counter(info.GetInfoChangedEvent());
  info.SetVersion("1.0");
  info.SetCategory(FilterCategory::kAnalysis);
  info.SetManufacturerName("Maker");
  info.SetCopyright("(c) Maker");
  // Null equals the stored empty short name, so this too counts as no change.
  info.SetShortName(nullptr);
  EXPECT_EQ(counter.count, 0);
  info.SetVersion("1.1");
  EXPECT_EQ(counter.count, 1);
  // The raw value 14 reads back as kOther, and the change is notified once.
  info.SetCategory(static_cast<FilterCategory::EType>(14));
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(info.GetCategory(), FilterCategory::kOther);
  EXPECT_STREQ(FilterCategory::GetName(info.GetCategory()), "Other");
  // The inherited setters reach the same event.
  info.SetName("Meter 2");
  EXPECT_EQ(counter.count, 3);
}

TEST(FilterProductInfo, SetInfoNotifiesPerChangedFieldAndOnceMore) {
  // Short names are given so that the source's GetShortName equals the
  // target's stored one.
  CFilterProductInfo target("Maker", "Meter", "1.0", "(c)", "", FilterCategory::kAnalysis, "M");
  // Without a given short name the stored text would be empty while the source reports "Meter",
  // and that difference would add a notification.
  CNotificationCounter counter(target.GetInfoChangedEvent());
  const CFilterProductInfo equal("Maker", "Meter", "1.0", "(c)", "", FilterCategory::kAnalysis, "M");
  target.SetInfo(equal);
  // No field differs, so this single call is the closing notification that SetInfo sends
  // regardless.
  EXPECT_EQ(counter.count, 1);
  const CFilterProductInfo newer("Maker", "Meter", "2.0", "(c)", "", FilterCategory::kUtility, "M");
  target.SetInfo(newer);
  // Version and category each notify, then the closing call follows: 1 + 2 + 1 = 4.
  EXPECT_EQ(counter.count, 4);
  EXPECT_STREQ(target.GetVersion(), "2.0");
  EXPECT_EQ(target.GetCategory(), FilterCategory::kUtility);
}
