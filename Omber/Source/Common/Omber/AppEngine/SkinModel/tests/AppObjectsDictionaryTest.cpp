// The model's dictionaries: id clashes in the skin author's words, and two dictionaries seen as one.
#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

// Copies each id into a string of its own, so the list stays valid after the iterator is deleted.
// A null iterator gives an empty list.
std::vector<std::string> Ids(IConstAppObjectsDictionary const& dictionary) {
  std::vector<std::string> ids;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> iterator(dictionary.BuildIdsConstIterator());
  if (iterator)
    for (iterator->First(); !iterator->IsNull(); iterator->Next()) ids.emplace_back(iterator->Item());
  return ids;
}

TEST(AppObjectsDictionary, ClashIsRefusedAndLoggedOnceWhenALogIsAttached) {
  CoreUtilities::CMemMessageLog log;
  CAppObjectsDictionary dictionary(&log);
  Runtime::CDynamicObject first;
  EXPECT_TRUE(dictionary.AddObject("a", first, Core::kNotOwned));
  // The object is handed over with the call even though the id is refused: the test keeps no
  // pointer with which to delete it.
  EXPECT_FALSE(dictionary.AddObject("a", *new Runtime::CDynamicObject, Core::kOwned));
  // ASSERT ends the test on a wrong count, so message 0 is read below only when it exists.
  ASSERT_EQ(log.GetMessagesCount(Core::IMessageLog::kError), 1);
  EXPECT_STREQ(log.GetMessages()[0].text,
               "'a' : this object identifier already exists, use another identifier.");
  EXPECT_EQ(dictionary.FindObject("a"), &first);

  // Without a log the clash is refused silently; an empty id is no clash.
  EXPECT_EQ(dictionary.SetMessageLog(nullptr), &log);
  EXPECT_FALSE(dictionary.AddObject("a", first, Core::kNotOwned));
  dictionary.SetMessageLog(&log);
  EXPECT_FALSE(dictionary.AddObject("", first, Core::kNotOwned));
  // Still the one message of the first clash: neither the clash without a log nor the empty id
  // added another.
  EXPECT_EQ(log.GetMessagesCount(), 1);

  // Starts as the opposite of the expected value, so the check below shows that ExtractObject
  // wrote it.
  Core::EOwnership ownership = Core::kOwned;
  EXPECT_EQ(dictionary.ExtractObject("a", ownership), &first);
  EXPECT_EQ(ownership, Core::kNotOwned);
  EXPECT_EQ(dictionary.FindObject("a"), nullptr);
}

TEST(AppObjectsDictionary, MuxFindsTheFirstDictionarysObjectAndIteratesFirstThenSecond) {
  CAppObjectsDictionary first;
  CAppObjectsDictionary second;
  // Two objects share the id "a", so the address found tells which dictionary answered.
  Runtime::CDynamicObject a1;
  Runtime::CDynamicObject a2;
  Runtime::CDynamicObject b;
  first.AddObject("a", a1, Core::kNotOwned);
  second.AddObject("a", a2, Core::kNotOwned);
  second.AddObject("b", b, Core::kNotOwned);
  CConstObjectsDictionaryMux mux(first, second);
  EXPECT_EQ(mux.FindObject("a"), &a1);
  EXPECT_EQ(mux.FindObject("b"), &b);
  EXPECT_EQ(mux.FindObject("c"), nullptr);

  std::vector<std::string> ids = Ids(mux);
  // The mux keeps duplicates: one id from the first dictionary plus two from the second make 3,
  // with "a" listed twice.
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], "a");

  std::vector<Runtime::IDynamicObject const*> objects;
  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> iterator(mux.BuildConstIterator());
  for (iterator->First(); !iterator->IsNull(); iterator->Next()) objects.push_back(iterator->Item());
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0], &a1);

  // An empty first dictionary gives the second one's objects only.
  CAppObjectsDictionary empty;
  CConstObjectsDictionaryMux onlySecond(empty, second);
  ids = Ids(onlySecond);
  // Sorted first, so the check does not depend on the order in which a dictionary lists its ids.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
}

TEST(AppObjectsDictionary, MuxRelaysBothDictionariesEvents) {
  CAppObjectsDictionary first;
  CAppObjectsDictionary second;
  // Built while both dictionaries are empty: the objects added later must still be reported
  // through it.
  CConstObjectsDictionaryMux mux(first, second);
  std::vector<std::string> added;
  struct CListener : Core::TIArgCommand<Runtime::IConstDynamicObjectsDictionary::Entry&> {
    explicit CListener(std::vector<std::string>& ids) : ids(ids) {}
    void Execute(Runtime::IConstDynamicObjectsDictionary::Entry& entry) override {
      ids.emplace_back(entry.id);
    }
    std::vector<std::string>& ids;
  } listener(added);
  mux.GetObjectAddedEvent().AddListener(listener);
  Runtime::CDynamicObject object;
  first.AddObject("x", object, Core::kNotOwned);
  second.AddObject("y", object, Core::kNotOwned);
  EXPECT_EQ(added, (std::vector<std::string>{"x", "y"}));
  // The listener is declared after the mux and so destroyed before it; removing it here leaves the
  // mux no reference to a dead object.
  mux.GetObjectAddedEvent().RemoveListener(listener);
}

}  // namespace
}  // namespace Omber::AppEngine
