/*
 * Moves a small serializable note through a clipboard with an object provider and an object
 * receiver. The provider writes the note under a name built from application and type, and the
 * receiver uses the same two parts to find an entry and read it back into another note. One test
 * uses a real pasteboard; those about matching use an in-memory clipboard holding several entries.
 * They separate IsCompatible, which wants the exact name, from LoadData, which treats an empty
 * part as a wildcard.
 */
#include <Omber/GUI/ObjectClipboardTransfer.h>

#include <Platform/AppKit/NSPasteboard.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

// A note that stores its text.
class CNote : public virtual Serialization::ISerializable {
 public:
  explicit CNote(std::string text = {}) : text(std::move(text)) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return stream.WriteAttribute("text", text.c_str());
  }
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    char* value = nullptr;
    if (!stream.ReadAttribute("text", value)) return false;
    text = value;
    // The stream hands over an array that the caller must free, so the text is copied first.
    delete[] value;
    return true;
  }
  std::string text;
};

std::vector<std::string> Names(TypesIterator* iterator) {
  // The caller owns the iterator. Names are copied into strings, so they outlive it.
  std::unique_ptr<TypesIterator> owned(iterator);
  std::vector<std::string> names;
  for (owned->First(); !owned->IsNull(); owned->Next()) names.emplace_back(owned->Item());
  return names;
}

objc_object* Pasteboard(char const* name) {
  CFStringRef string = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  objc_object* pasteboard = objc::Send<id, CFStringRef>(objc_getClass("NSPasteboard"),
                                                        sel_registerName("pasteboardWithName:"), string);
  // Balances the Create call above. The pasteboard itself is returned without a reference for the
  // caller to release.
  CFRelease(string);
  return pasteboard;
}

TEST(ObjectClipboardTransfer, AnnouncesOneNameMadeOfApplicationAndType) {
  CNote note;
  EXPECT_EQ(Names(CObjectClipboardProvider(note, "Note", "Synth").BuildTypesIterator()),
            std::vector<std::string>{"_VelmoraAudio_-[Synth]-Note"});
  // A null type and an empty application both leave their place in the name blank, while the
  // brackets and dashes stay.
  EXPECT_EQ(Names(CObjectClipboardReceiver(note, nullptr, "").BuildTypesIterator()),
            std::vector<std::string>{"_VelmoraAudio_-[]-"});
}

TEST(ObjectClipboardTransfer, CarriesAnObjectFromAProviderToAReceiverOverAPasteboard) {
  System::CClipboard clipboard(Pasteboard("test.transfer"));
  // A pasteboard is shared by its name and may hold earlier contents, which would upset the checks
  // that nothing is there yet.
  ASSERT_TRUE(clipboard.Empty());
  CNote original("hello");
  CNote copy;
  CObjectClipboardProvider provider(original, "Note", "Synth");
  CObjectClipboardReceiver receiver(copy, "Note", "Synth");
  EXPECT_FALSE(receiver.IsCompatible(clipboard));
  EXPECT_FALSE(receiver.LoadData(clipboard));
  // The type asked for is not consulted: the object goes under its own name.
  ASSERT_TRUE(provider.SaveDataForType(clipboard, "public.utf8-plain-text"));
  EXPECT_FALSE(clipboard.IsTypeAvailable("public.utf8-plain-text"));
  EXPECT_TRUE(receiver.IsCompatible(clipboard));
  ASSERT_TRUE(receiver.LoadData(clipboard));
  EXPECT_EQ(copy.text, "hello");
}

TEST(ObjectClipboardTransfer, EmptyNamesLoadAnyMatchButAreCompatibleOnlyWithTheirExactName) {
  System::CMemClipboard clipboard;
  CNote first("first"), second("second");
  ASSERT_TRUE(CObjectClipboardProvider(first, "Note", "Synth").SaveDataForType(clipboard, nullptr));
  ASSERT_TRUE(CObjectClipboardProvider(second, "Note", "Drums").SaveDataForType(clipboard, nullptr));

  struct Case {
    char const* type;
    char const* application;
    bool compatible;
    char const* loaded;  // null: nothing loads
  };
  // With "Note" and a null application both stored entries match, so LoadData takes the earlier
  // one, "first". IsCompatible is false there, because neither entry was stored with an empty
  // application. With a null type and "Drums" only the later entry matches, giving "second".
  Case const cases[] = {
      {"Note", "Drums", true, "second"},   {"Note", nullptr, false, "first"},
      {nullptr, "Drums", false, "second"}, {"Other", "Synth", false, nullptr},
      {"Note", "Bass", false, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.type ? c.type : "-") + "/" + (c.application ? c.application : "-"));
    CNote note;
    CObjectClipboardReceiver receiver(note, c.type, c.application);
    EXPECT_EQ(receiver.IsCompatible(clipboard), c.compatible);
    EXPECT_EQ(receiver.LoadData(clipboard), c.loaded != nullptr);
    if (c.loaded) {
      EXPECT_EQ(note.text, c.loaded);
    }
  }
}

TEST(ObjectClipboardTransfer, TheFirstMatchingEntryThatDoesNotReadFailsTheLoad) {
  System::CMemClipboard clipboard;
  // Two bytes, the letter and its terminator, stored under a name that matches but not readable as
  // a note.
  ASSERT_TRUE(clipboard.SetDataForType("x", 2, "_VelmoraAudio_-[Synth]-Note"));
  CNote good("good");
  ASSERT_TRUE(CObjectClipboardProvider(good, "Note", "Drums").SaveDataForType(clipboard, nullptr));
  CNote note;
  // The null application matches the unreadable entry first, and the load stops there without
  // trying the good one. Naming "Drums" below passes over it.
  EXPECT_FALSE(CObjectClipboardReceiver(note, "Note", nullptr).LoadData(clipboard));
  EXPECT_TRUE(CObjectClipboardReceiver(note, "Note", "Drums").LoadData(clipboard));
  EXPECT_EQ(note.text, "good");
}

}  // namespace
}  // namespace Omber::GUI
