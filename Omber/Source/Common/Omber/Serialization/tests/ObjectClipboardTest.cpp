/*
 * These tests cover CObjectClipboard, which stores objects on a clipboard as XML text under names
 * built from an application and a type, and finds them again by those names. They run on an
 * in-memory clipboard, so raw entries can be planted and inspected directly. Copying writes a
 * ClipboardData root with the object below it as Data, and pasting reads that Data into an object
 * the caller supplies. For typed objects the root also carries a type id, from which a new object
 * can be built before its content is pasted.
 */
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Serialization/ObjectClipboard.h>

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Omber::Serialization {
namespace {

using Testing::CCircle;
using Testing::CSettings;
using Testing::CSquare;
using Testing::ITestShape;

// The string is built from pointer and size, so a terminating zero in the entry stays visible to
// the comparison. The clipboard hands over an access object that the caller must delete, or null
// when there is no such entry.
std::string Entry(System::IClipboard const& clipboard, char const* name) {
  std::unique_ptr<Core::IConstBuffer> data(clipboard.BuildDataAccessForType(name));
  if (!data) return "<none>";
  return std::string(static_cast<char const*>(data->GetData()), data->GetSize());
}

std::string FirstName(System::IClipboard const& clipboard) {
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(clipboard.BuildTypesIterator());
  // The iterator has to be placed on the first name before IsNull and Item are asked.
  names->First();
  return names->IsNull() ? "<none>" : names->Item();
}

TEST(ObjectClipboard, NamesEntriesAfterApplicationAndType) {
  Core::CCharString format;
  // The type is the first argument but ends up last in the name, after the application in its
  // brackets. Null counts as empty text for both, which leaves the bare frame checked below.
  CObjectClipboard::CreateClipboardObjectFormat("Preset", "Synth", format);
  EXPECT_STREQ(format, "_VelmoraAudio_-[Synth]-Preset");
  CObjectClipboard::CreateClipboardObjectFormat(nullptr, nullptr, format);
  EXPECT_STREQ(format, "_VelmoraAudio_-[]-");
}

TEST(ObjectClipboard, CopiesTheObjectsXmlTextWithItsTerminatingZero) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  CSettings settings;
  settings.gain = 0.5;
  settings.title = "Lead";
  settings.curve.count = 2;
  ASSERT_TRUE(objects.CopyAs(settings, "Settings", "Synth"));
  std::string const payload = Entry(clipboard, "_VelmoraAudio_-[Synth]-Settings");
  std::string const text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData><Data gain=\"0.5\" enabled=\"0\" "
      "title=\"Lead\" "
      "blob=\"\"><curve count=\"2\"/></Data></ClipboardData>";
  // The stored size includes one zero byte after the text. Leaving it out of either side would
  // make the lengths differ.
  EXPECT_EQ(payload, text + '\0');

  CSettings pasted;
  EXPECT_TRUE(objects.PasteAs(pasted, "Settings", "Synth"));
  EXPECT_EQ(pasted.gain, 0.5);
  EXPECT_EQ(pasted.title, "Lead");
  EXPECT_EQ(pasted.curve.count, 2);
}

TEST(ObjectClipboard, ATypedObjectCarriesItsTypeIdAndIsRebuiltFromIt) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  CSquare square(6);
  // The cast picks the overload for typed objects. With a null type name, the entry is named after
  // the object's own type id.
  ASSERT_TRUE(objects.CopyAs(static_cast<ITypeSerializable const&>(square), nullptr, "App"));
  std::string const name = std::string("_VelmoraAudio_-[App]-") + square.GetType();
  EXPECT_EQ(FirstName(clipboard), name);
  EXPECT_EQ(Entry(clipboard, name.c_str()),
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ClipboardData DataType=\"") +
                square.GetType() + "\"><Data side=\"6\"/></ClipboardData>" + '\0');

  char const* shape = Runtime::TTypeInfo<ITestShape>::id;
  EXPECT_TRUE(objects.IsTypeAvailable(shape, "App"));  // the stored type builds the interface
  EXPECT_TRUE(objects.CanBuildCompatibleObject(shape, "App"));
  // The caller owns the object that was built; its content is read by the separate PasteAs call
  // below.
  std::unique_ptr<ITestShape> built(static_cast<ITestShape*>(objects.BuildCompatibleObject(shape, "App")));
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->GetType(), square.GetType());
  EXPECT_TRUE(objects.PasteAs(*built, shape, "App"));
  EXPECT_EQ(built->GetSize(), 6);
}

TEST(ObjectClipboard, CanBuildFromTheDataTypeOfAnEntryNamedAfterTheInterface) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  char const* shape = Runtime::TTypeInfo<ITestShape>::id;
  CCircle circle(2);
  // The entry is named after the interface, so its name does not tell which class to build. The
  // DataType in the XML does.
  ASSERT_TRUE(objects.CopyAs(static_cast<ITypeSerializable const&>(circle), shape, "App"));
  EXPECT_TRUE(objects.CanBuildCompatibleObject(shape, "App"));
  std::unique_ptr<ITestShape> built(static_cast<ITestShape*>(objects.BuildCompatibleObject(shape, "App")));
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->GetType(), circle.GetType());

  // An untyped object under the interface's name has no "DataType" to build from.
  System::CMemClipboard other;
  CObjectClipboard untyped(other);
  // The same circle, copied through the untyped overload, gets the same entry name but no
  // DataType.
  ASSERT_TRUE(untyped.CopyAs(static_cast<ISerialize const&>(circle), shape, "App"));
  EXPECT_FALSE(untyped.CanBuildCompatibleObject(shape, "App"));
  EXPECT_EQ(untyped.BuildCompatibleObject(shape, "App"), nullptr);
  EXPECT_FALSE(untyped.CanBuildCompatibleObject(nullptr, "App"));
}

TEST(ObjectClipboard, MatchesNamesByApplicationAndType) {
  // A null type or application in a case matches whatever the name contains, while an empty one
  // matches only an empty part.
  struct Case {
    char const* name;
    char const* type;
    char const* application;
    bool matches;
  };
  // The application ends at the first "]-" after the opening bracket. "[A]-x]-T" is therefore
  // application "A" with type "x]-T", and never application "A]-x" with type "T". A name without
  // the full frame matches nothing, even when both filters are null.
  Case const cases[] = {
      {"_VelmoraAudio_-[A]-T", "T", "A", true},         {"_VelmoraAudio_-[A]-T", nullptr, "A", true},
      {"_VelmoraAudio_-[A]-T", "T", nullptr, true},     {"_VelmoraAudio_-[A]-T", nullptr, nullptr, true},
      {"_VelmoraAudio_-[A]-T", "U", "A", false},        {"_VelmoraAudio_-[A]-T", "T", "B", false},
      {"_VelmoraAudio_-[A]-T", "T", "", false},         {"_VelmoraAudio_-[]-T", "T", "", true},
      {"_VelmoraAudio_-[A]-", "", "A", true},           {"_VelmoraAudio_-[A]-", nullptr, "A", true},
      {"_VelmoraAudio_-[A]-T", "T", "A]-T", false},     {"_VelmoraAudio_-[A]-x]-T", "x]-T", "A", true},
      {"_VelmoraAudio_-[A]-x]-T", "T", "A]-x", false},  {"_VelmoraAudio_-[AT", nullptr, nullptr, false},
      {"_VelmoraAudio_-AT]-", nullptr, nullptr, false}, {"public.utf8-plain-text", nullptr, nullptr, false},
  };
  for (Case const& c : cases) {
    // Null filters are replaced by a word here, because streaming a null char pointer is not
    // allowed.
    EXPECT_EQ(CObjectClipboard::CheckFullType(c.name, c.type, c.application), c.matches)
        << c.name << " / " << (c.type ? c.type : "null") << " / " << (c.application ? c.application : "null");
  }
}

TEST(ObjectClipboard, PastesFromTheFirstMatchingEntryEvenWhenItIsDamaged) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  // The text breaks off inside an attribute, so it can't be parsed. The entry goes in first and so
  // comes before the two good ones added below.
  char const damaged[] = "<?xml version=\"1.0\"?><ClipboardData><Data gain=";
  clipboard.SetDataForType(damaged, sizeof damaged, "_VelmoraAudio_-[A]-T");
  CSettings settings;
  settings.gain = 3;
  // A null application stores the entry under empty brackets, as "_VelmoraAudio_-[]-T".
  ASSERT_TRUE(objects.CopyAs(settings, "T", nullptr));
  ASSERT_TRUE(objects.CopyAs(settings, "T", "B"));
  CSettings target;
  target.gain = 7;
  // All three entries match a null application, and the first one decides. The paste fails on the
  // damaged entry instead of moving on to the next, and the target keeps its 7.
  EXPECT_FALSE(objects.PasteAs(target, "T", nullptr));
  EXPECT_EQ(target.gain, 7);
  EXPECT_TRUE(objects.PasteAs(target, "T", "B"));
  EXPECT_EQ(target.gain, 3);
  EXPECT_FALSE(objects.PasteAs(target, "T", "C"));
}

TEST(ObjectClipboard, ReadsTextNoFurtherThanTheDataAndAcceptsAnyRoot) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  std::string const text = "<Other><Data count=\"5\"/></Other>";
  // The size leaves out the terminating zero, so the reader has to stop at the size given and
  // can't rely on finding a zero byte.
  clipboard.SetDataForType(text.data(), static_cast<int>(text.size()), "_VelmoraAudio_-[A]-T");
  CSettings::CPart part;
  // The root is called "Other", but the object is still found, because it is looked up as "Data"
  // below whatever root there is.
  EXPECT_TRUE(objects.PasteAs(part, "T", "A"));
  EXPECT_EQ(part.count, 5);
}

TEST(ObjectClipboard, EmptyAndEmptyClipboards) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  CSettings settings;
  // Null filters match every well-formed name, so this false means that the clipboard has no entry
  // at all.
  EXPECT_FALSE(objects.IsTypeAvailable(nullptr, nullptr));
  EXPECT_FALSE(objects.PasteAs(settings, nullptr, nullptr));
  ASSERT_TRUE(objects.CopyAs(settings, "T", "A"));
  EXPECT_TRUE(objects.IsTypeAvailable("T", "A"));
  EXPECT_TRUE(objects.Empty());
  EXPECT_FALSE(objects.IsTypeAvailable("T", "A"));
}

TEST(ObjectClipboard, AFailedWriteCopiesNothing) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  struct CFailing : public virtual ISerialize {
    bool SerializeTo(IWriteDataStream&) const override { return false; }
  } failing;
  EXPECT_FALSE(objects.CopyAs(failing, "T", "A"));
  // The object is written before the clipboard is touched, so a failed write leaves no entry
  // behind, not even an empty one.
  EXPECT_FALSE(clipboard.IsTypeAvailable("_VelmoraAudio_-[A]-T"));
}

TEST(ObjectClipboard, HandsItsMetadataToTheObjects) {
  System::CMemClipboard clipboard;
  CObjectClipboard objects(clipboard);
  Containers::CNamedAttributes metadata;
  metadata.SetAttribute("ApplicativeContext", "Preset");
  objects.SetMetadata(&metadata);
  struct CProbe : public virtual ISerializable {
    // Has to be mutable because SerializeTo is const and still records what it saw.
    mutable std::string written;
    std::string read;
    bool SerializeTo(IWriteDataStream& s) const override {
      // The metadata pointer is used without a check, so this probe works only with streams that
      // carry metadata. That is what the test relies on: both the copy and the paste must pass on
      // the pointer set above.
      written = s.GetWriteMetadata()->GetAttribute("ApplicativeContext");
      return true;
    }
    bool DeSerializeFrom(IReadDataStream const& s) override {
      read = s.GetReadMetadata()->GetAttribute("ApplicativeContext");
      return true;
    }
  } probe;
  ASSERT_TRUE(objects.CopyAs(static_cast<ISerialize const&>(probe), "T", "A"));
  ASSERT_TRUE(objects.PasteAs(probe, "T", "A"));
  EXPECT_EQ(probe.written, "Preset");
  EXPECT_EQ(probe.read, "Preset");
}

}  // namespace
}  // namespace Omber::Serialization
