/*
 * Drives the dictionary of dynamic objects through additions, removals, extraction, clearing and
 * destruction, and checks what is announced, what is deleted and what remains. The fixture holds
 * the dictionary and its listeners: two write ids and objects into vectors, and one runs an action
 * chosen by the test. Tracked objects write their names into a shared tally as they are deleted,
 * so announcements and deletions can be compared by name. The later tests use the action to change
 * the dictionary in the middle of a removal.
 */
#include <Omber/Runtime/DynamicObjectsDictionary.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Omber::Core::EOwnership;
using Omber::Core::kNotOwned;
using Omber::Core::kOwned;
using Omber::Runtime::CDynamicObject;
using Omber::Runtime::CDynamicObjectsDictionary;
using Omber::Runtime::IDynamicObject;
using Entry = Omber::Runtime::IConstDynamicObjectsDictionary::Entry;
using Names = std::multiset<std::string>;

// A dynamic object that records its name in a tally when it is deleted.
class CTracked : public CDynamicObject {
 public:
  CTracked(std::string name, Names* deleted) : name_(std::move(name)), deleted_(deleted) {}
  ~CTracked() override { deleted_->insert(name_); }

 private:
  std::string name_;
  Names* deleted_;
};

// A listener that runs an action with each entry it receives.
class CListener : public Omber::Core::TIArgCommand<Entry&> {
 public:
  explicit CListener(std::function<void(Entry&)> action = {}) : action_(std::move(action)) {}
  // The check is needed because onRemoval_ starts with no action, and calling an empty
  // std::function throws.
  void Execute(Entry& entry) override {
    if (action_) action_(entry);
  }
  void SetAction(std::function<void(Entry&)> action) { action_ = std::move(action); }

 private:
  std::function<void(Entry&)> action_;
};

// A dictionary with a recorder on each event. A listener is never re-entered by its own event,
// so the listeners that change the dictionary (`onRemoval_`) come after the recorders, which hear
// of every departure, nested ones included.
class DynamicObjectsDictionaryTest : public testing::Test {
 protected:
  DynamicObjectsDictionaryTest() {
    dictionary_->GetObjectAddedEvent().AddListener(addedRecorder_);
    dictionary_->GetObjectWillBeRemovedEvent().AddListener(removedRecorder_);
    dictionary_->GetObjectWillBeRemovedEvent().AddListener(onRemoval_);
  }
  // Detaches the listeners before the members are destroyed. The actions set by tests capture
  // local variables by reference, and those are gone by now, so the departures of objects still
  // held must not reach them; these last departures are therefore not recorded.
  ~DynamicObjectsDictionaryTest() override {
    // A test that destroyed the dictionary itself has left no events to detach from.
    if (dictionary_ == nullptr) return;
    dictionary_->GetObjectAddedEvent().RemoveListener(addedRecorder_);
    dictionary_->GetObjectWillBeRemovedEvent().RemoveListener(removedRecorder_);
    dictionary_->GetObjectWillBeRemovedEvent().RemoveListener(onRemoval_);
  }

  IDynamicObject* NewObject(std::string const& name) { return new CTracked(name, &deleted_); }

  // Adds an owned object named after its id.
  IDynamicObject* Add(std::string const& id) {
    IDynamicObject* const object = NewObject(id);
    EXPECT_TRUE(dictionary_->AddObject(id.c_str(), *object, kOwned)) << id;
    return object;
  }

  // The dictionary's content as id -> object, read through the three iterators in step.
  std::map<std::string, IDynamicObject*> Content() {
    std::unique_ptr<Omber::Containers::IIterator<IDynamicObject>> objects(dictionary_->BuildIterator());
    std::unique_ptr<Omber::Containers::IConstIterator<IDynamicObject>> constObjects(
        dictionary_->BuildConstIterator());
    std::unique_ptr<Omber::Containers::IConstValueIterator<char const*>> ids(
        dictionary_->BuildIdsConstIterator());
    std::map<std::string, IDynamicObject*> content;
    objects->First();
    constObjects->First();
    for (ids->First(); !ids->IsNull(); ids->Next(), objects->Next(), constObjects->Next()) {
      EXPECT_FALSE(objects->IsNull());
      EXPECT_EQ(objects->Item(), constObjects->Item());
      // Looking the id up again proves that the id and the object at this position belong to one
      // entry.
      EXPECT_EQ(dictionary_->FindObject(ids->Item()), objects->Item());
      EXPECT_TRUE(content.emplace(ids->Item(), objects->Item()).second);
    }
    // Both must end with the ids; an object left over here would be an entry that the walk over
    // the ids missed.
    EXPECT_TRUE(objects->IsNull());
    EXPECT_TRUE(constObjects->IsNull());
    return content;
  }

  // Declared before the dictionary, so destroyed after it: objects deleted with the dictionary
  // still write their names here.
  Names deleted_;
  std::vector<std::string> addedIds_;
  std::vector<IDynamicObject*> addedObjects_;
  std::vector<std::string> removedIds_;
  std::vector<IDynamicObject*> removedObjects_;
  CListener addedRecorder_{[this](Entry& entry) {
    addedIds_.emplace_back(entry.id);
    addedObjects_.push_back(entry.object);
  }};
  CListener removedRecorder_{[this](Entry& entry) {
    removedIds_.emplace_back(entry.id);
    removedObjects_.push_back(entry.object);
    // Announced while the object is still in the dictionary and alive (also from the dictionary's
    // destructor, when dictionary_ no longer points to it).
    EXPECT_EQ(watched_->FindObject(entry.id), entry.object);
    // The tally is searched by id, so a test has to name each object it adds after its id, and
    // must not remove a second object under an id whose first object was deleted: the earlier name
    // would still be in the tally and fail this check.
    EXPECT_EQ(deleted_.count(entry.id), 0u);
  }};
  CListener onRemoval_;
  std::unique_ptr<CDynamicObjectsDictionary> dictionary_ = std::make_unique<CDynamicObjectsDictionary>();
  CDynamicObjectsDictionary* watched_ = dictionary_.get();
};

TEST_F(DynamicObjectsDictionaryTest, AddAnnouncesTheObjectUnderTheDictionarysCopyOfItsId) {
  IDynamicObject* const object = NewObject("knob");
  char id[] = "knob";
  char const* announcedId = nullptr;
  CListener check([&](Entry& entry) {
    announcedId = entry.id;
    EXPECT_EQ(dictionary_->FindObject("knob"), object);
  });
  dictionary_->GetObjectAddedEvent().AddListener(check);
  EXPECT_TRUE(dictionary_->AddObject(id, *object, kOwned));
  // The listener is a local variable, so it has to leave the event before it goes out of scope.
  dictionary_->GetObjectAddedEvent().RemoveListener(check);

  // Compares addresses, not text: a different pointer shows that listeners do not get the caller's
  // buffer.
  EXPECT_NE(announcedId, id);
  EXPECT_EQ(addedIds_, std::vector<std::string>{"knob"});
  EXPECT_EQ(addedObjects_, std::vector<IDynamicObject*>{object});
  EXPECT_EQ(dictionary_->FindObject("knob"), object);
  EXPECT_EQ(dictionary_->FindObject("Knob"), nullptr);
  EXPECT_EQ(dictionary_->FindObject(nullptr), nullptr);
  EXPECT_TRUE(removedIds_.empty());
}

TEST_F(DynamicObjectsDictionaryTest, AddingATakenIdFailsAndDeletesAnOwnedNewcomer) {
  IDynamicObject* const first = Add("a");
  CTracked borrowed("borrowed", &deleted_);
  // The newcomer's name differs from the id so that the tally shows which of the two was deleted:
  // it holds "owned" and not "a".
  EXPECT_FALSE(dictionary_->AddObject("a", *NewObject("owned"), kOwned));
  EXPECT_FALSE(dictionary_->AddObject("a", borrowed, kNotOwned));
  EXPECT_EQ(deleted_, Names{"owned"});
  EXPECT_EQ(dictionary_->FindObject("a"), first);
  EXPECT_EQ(addedIds_.size(), 1u);
}

TEST_F(DynamicObjectsDictionaryTest, AddingUnderANullOrEmptyIdFails) {
  EXPECT_FALSE(dictionary_->AddObject(nullptr, *NewObject("null"), kOwned));
  EXPECT_FALSE(dictionary_->AddObject("", *NewObject("empty"), kOwned));
  EXPECT_EQ(deleted_, (Names{"null", "empty"}));
  EXPECT_TRUE(addedIds_.empty());
  EXPECT_TRUE(Content().empty());
}

TEST_F(DynamicObjectsDictionaryTest, DeleteAnnouncesThenDeletesTheObjectWhenOwned) {
  IDynamicObject* const owned = Add("owned");
  CTracked borrowed("borrowed", &deleted_);
  dictionary_->AddObject("borrowed", borrowed, kNotOwned);

  dictionary_->DeleteObject("owned");
  EXPECT_EQ(removedIds_, std::vector<std::string>{"owned"});
  EXPECT_EQ(removedObjects_, std::vector<IDynamicObject*>{owned});
  EXPECT_EQ(deleted_, Names{"owned"});
  EXPECT_EQ(dictionary_->FindObject("owned"), nullptr);

  dictionary_->DeleteObject("borrowed");
  EXPECT_EQ(deleted_, Names{"owned"});
  EXPECT_TRUE(Content().empty());
}

TEST_F(DynamicObjectsDictionaryTest, RemovingANullOrAbsentIdDoesNothing) {
  IDynamicObject* const object = Add("a");
  // A marker value that the failed extractions must leave alone; starting from kOwned or kNotOwned
  // could hide a write of that same value.
  auto ownership = static_cast<EOwnership>(7);
  dictionary_->DeleteObject(nullptr);
  dictionary_->DeleteObject("b");
  dictionary_->DeleteObject("A");
  EXPECT_EQ(dictionary_->ExtractObject(nullptr, ownership), nullptr);
  EXPECT_EQ(dictionary_->ExtractObject("b", ownership), nullptr);
  EXPECT_EQ(ownership, static_cast<EOwnership>(7));
  EXPECT_TRUE(removedIds_.empty());
  EXPECT_EQ(dictionary_->FindObject("a"), object);
}

TEST_F(DynamicObjectsDictionaryTest, ExtractHandsTheObjectAndItsOwnershipToTheCaller) {
  IDynamicObject* const owned = Add("owned");
  CTracked borrowed("borrowed", &deleted_);
  dictionary_->AddObject("borrowed", borrowed, kNotOwned);

  EOwnership ownership = kNotOwned;
  // The caller owns the object from here, so a unique_ptr takes it; the tally stays empty until
  // reset() below deletes it.
  std::unique_ptr<IDynamicObject> extracted(dictionary_->ExtractObject("owned", ownership));
  EXPECT_EQ(extracted.get(), owned);
  EXPECT_EQ(ownership, kOwned);
  EXPECT_TRUE(deleted_.empty());
  EXPECT_EQ(removedIds_, std::vector<std::string>{"owned"});
  EXPECT_EQ(dictionary_->FindObject("owned"), nullptr);

  // The variable still holds kOwned from the first extraction, so kNotOwned afterwards shows that
  // it was written again.
  EXPECT_EQ(dictionary_->ExtractObject("borrowed", ownership), &borrowed);
  EXPECT_EQ(ownership, kNotOwned);

  extracted.reset();
  EXPECT_EQ(deleted_, Names{"owned"});
}

TEST_F(DynamicObjectsDictionaryTest, ClearAnnouncesEachObjectAndDeletesExactlyTheOwnedOnes) {
  Add("a");
  Add("b");
  CTracked borrowed("c", &deleted_);
  dictionary_->AddObject("c", borrowed, kNotOwned);

  dictionary_->Clear();
  // Removal order is not part of what is checked, so the ids are compared as multisets.
  EXPECT_EQ(Names(removedIds_.begin(), removedIds_.end()), (Names{"a", "b", "c"}));
  EXPECT_EQ(deleted_, (Names{"a", "b"}));
  EXPECT_TRUE(Content().empty());
  EXPECT_EQ(addedIds_.size(), 3u);
}

TEST_F(DynamicObjectsDictionaryTest, DestructionAnnouncesAndDeletesLikeClear) {
  Add("a");
  CTracked borrowed("b", &deleted_);
  dictionary_->AddObject("b", borrowed, kNotOwned);
  // This runs while the borrowed object is still alive; left to the fixture, the dictionary would
  // outlive it and hold a dangling pointer.
  dictionary_.reset();
  EXPECT_EQ(Names(removedIds_.begin(), removedIds_.end()), (Names{"a", "b"}));
  EXPECT_EQ(deleted_, Names{"a"});
}

TEST_F(DynamicObjectsDictionaryTest, IteratorsWalkObjectsAndIdsInStep) {
  std::map<std::string, IDynamicObject*> expected;
  for (int i = 0; i < 30; ++i) {
    std::string const id = "object" + std::to_string(i);
    expected[id] = Add(id);
  }
  // Maps compare in key order, so the hash order of the 30 entries does not matter; Content()
  // itself checks that the three walks agree.
  EXPECT_EQ(Content(), expected);
}

// Listeners of the will-be-removed event may change the dictionary while it announces.

TEST_F(DynamicObjectsDictionaryTest, ListenerMayDeleteOtherObjectsDuringARemoval) {
  Add("a");
  Add("b");
  IDynamicObject* const c = Add("c");
  onRemoval_.SetAction([&](Entry& entry) {
    if (std::string(entry.id) == "a") dictionary_->DeleteObject("b");
  });

  dictionary_->DeleteObject("a");
  // The order is fixed: the recorder hears of "a" before onRemoval_ runs and deletes "b". That
  // listener is not re-entered for "b", but the recorder, which has already returned, hears of it.
  EXPECT_EQ(removedIds_, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(deleted_, (Names{"a", "b"}));
  EXPECT_EQ(Content(), (std::map<std::string, IDynamicObject*>{{"c", c}}));
}

TEST_F(DynamicObjectsDictionaryTest, RemovingTheLeavingObjectAgainFromAListenerDoesNothing) {
  IDynamicObject* const a = Add("a");
  IDynamicObject* extractedInListener = a;
  auto ownership = static_cast<EOwnership>(7);
  onRemoval_.SetAction([&](Entry& entry) {
    dictionary_->DeleteObject(entry.id);
    extractedInListener = dictionary_->ExtractObject("a", ownership);
    // Clear passes over the leaving object, so it returns here with "a" still in the dictionary,
    // as the next lookup shows.
    dictionary_->Clear();
    EXPECT_EQ(dictionary_->FindObject("a"), a);
  });

  dictionary_->DeleteObject("a");
  EXPECT_EQ(removedIds_, std::vector<std::string>{"a"});
  EXPECT_EQ(extractedInListener, nullptr);
  EXPECT_EQ(ownership, static_cast<EOwnership>(7));
  EXPECT_EQ(deleted_, Names{"a"});
  EXPECT_TRUE(Content().empty());
}

TEST_F(DynamicObjectsDictionaryTest, ListenerMayAddObjectsDuringARemoval) {
  IDynamicObject* const a = Add("a");
  std::map<std::string, IDynamicObject*> expected;
  bool sameIdAdded = true;
  onRemoval_.SetAction([&](Entry&) {
    // Enough objects to make the table grow while the removal is under way.
    for (int i = 0; i < 200; ++i) {
      std::string const id = "new" + std::to_string(i);
      expected[id] = Add(id);
    }
    // The leaving object still holds its id.
    sameIdAdded = dictionary_->AddObject("a", *NewObject("second a"), kOwned);
  });

  EOwnership ownership = kNotOwned;
  EXPECT_EQ(dictionary_->ExtractObject("a", ownership), a);
  EXPECT_EQ(ownership, kOwned);
  delete a;
  EXPECT_FALSE(sameIdAdded);
  EXPECT_EQ(deleted_, (Names{"second a", "a"}));
  EXPECT_EQ(Content(), expected);
  // One for "a" and 200 for the new objects; the refused second "a" is not announced.
  EXPECT_EQ(addedIds_.size(), 201u);
}

TEST_F(DynamicObjectsDictionaryTest, ListenerMayClearTheDictionaryDuringARemoval) {
  for (char const* id : {"a", "b", "c", "d"}) Add(id);
  onRemoval_.SetAction([&](Entry& entry) {
    // The nested Clear takes "a", "c" and "d" and passes over "b", whose removal the outer
    // DeleteObject completes after the listener returns.
    if (std::string(entry.id) == "b") dictionary_->Clear();
  });

  dictionary_->DeleteObject("b");
  ASSERT_FALSE(removedIds_.empty());
  EXPECT_EQ(removedIds_.front(), "b");
  EXPECT_EQ(Names(removedIds_.begin(), removedIds_.end()), (Names{"a", "b", "c", "d"}));
  EXPECT_EQ(deleted_, (Names{"a", "b", "c", "d"}));
  EXPECT_TRUE(Content().empty());
}

TEST_F(DynamicObjectsDictionaryTest, ClearAlsoRemovesWhatItsListenersAdd) {
  for (char const* id : {"a", "b", "c"}) Add(id);
  int additions = 0;
  onRemoval_.SetAction([&](Entry& entry) {
    // The first departures bring in replacements; the departure of "a" also takes "c" along.
    if (additions < 3) {
      Add(std::string(entry.id) + "+");
      ++additions;
    }
    // This listener does not hear of "c" leaving this way, so that departure brings in no
    // replacement; if "c" has already left, the call does nothing.
    if (std::string(entry.id) == "a") dictionary_->DeleteObject("c");
  });

  dictionary_->Clear();
  EXPECT_TRUE(Content().empty());
  // Three initial ids plus three additions. If "a" leaves first, for example, it adds "a+" and
  // takes "c" along; "b" can then add "b+", and the departure of "a+" can add "a++" as the third.
  EXPECT_EQ(addedIds_.size(), 6u);
  Names const all(addedIds_.begin(), addedIds_.end());
  EXPECT_EQ(Names(removedIds_.begin(), removedIds_.end()), all);
  EXPECT_EQ(deleted_, all);
}

}  // namespace
