/*
 * Tests the factories that pass strings and property values between an editing side and an audio
 * side. An input factory holds a reference-counted current item; a replaced item moves to a
 * garbage list and is freed by a sweep once nobody else retains it. Output factories refer to an
 * object owned elsewhere and hand copies to readers. Live-object counts show that nothing leaks,
 * and a stress test runs writers, a retaining reader and a sweeper against each other.
 */
#include <Omber/Audio/Plugin/MTCaptureObjectFactory.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Omber;
using namespace Omber::Audio::Plugin;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Testing::CNumberPropertyValue;

namespace {

// Owns its items through unique_ptr, so a reference returned by Item stays valid when the vector
// grows. It can be moved but not copied, which is enough for returning it from a function.
template <class I, class C>
class CInfos : public Containers::IConstVector<I> {
 public:
  int GetCount() const override { return static_cast<int>(items.size()); }
  const I& Item(int index) const override { return *items[index]; }
  std::vector<std::unique_ptr<C>> items;
};

class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  std::atomic<int> count{0};
};

CInfos<IConstStringInfo, CStringInfo> StringInfos(std::initializer_list<const char*> defaults) {
  CInfos<IConstStringInfo, CStringInfo> infos;
  for (const char* text : defaults) {
    infos.items.push_back(std::make_unique<CStringInfo>());
    infos.items.back()->SetDefault(text);
  }
  return infos;
}

// BuildValue returns a new array that belongs to the caller; the unique_ptr frees it after the
// text has been copied.
std::string Built(const CInputStringFactories::Element& factory) {
  std::unique_ptr<char[]> text(factory.BuildValue());
  return text.get();
}

struct CustomFixture {
  CustomFixture() {
    infos.items.push_back(std::make_unique<CCustomPropertyInfo>());
    infos.items.back()->SetDefault(CNumberPropertyValue(7));
  }
  CInfos<IConstCustomPropertyInfo, CCustomPropertyInfo> infos;
};

}  // namespace

TEST(MTRefCountCaptureObjectFactory, StringSetsKeepReplacedItemsUntilNothingElseHoldsThem) {
  auto infos = StringInfos({"a"});
  System::CCriticalSection lock;
  CInputStringFactories factories(infos, &lock);
  auto& factory = factories.Factory(0);
  CCounter changed;
  factory.GetValueChangedEvent().AddListener(changed);
  EXPECT_EQ(Built(factory), "a");
  // A new factory starts out marked as changed, so the audio side picks up the default on its
  // first look. TakeChanged reads the mark and clears it, whereas IsChanged leaves it alone.
  EXPECT_TRUE(factory.TakeChanged());

  // An equal text builds nothing, notifies nothing and leaves the flag.
  factory.SetValue("a");
  EXPECT_EQ(changed.count, 0);
  EXPECT_FALSE(factory.IsChanged());

  // The audio side holds the current item; a new value replaces it.
  auto* held = factory.RetainCurrent();
  factory.SetValue("b");
  EXPECT_EQ(changed.count, 1);
  EXPECT_TRUE(factory.IsChanged());
  EXPECT_EQ(Built(factory), "b");
  EXPECT_EQ(factory.GetGarbageCount(), 1);  // still held: the sweep keeps it
  EXPECT_STREQ(held->Item(), "a");
  // Release drops just the reference; the item stays in the garbage list until the next sweep
  // finds that nobody else holds it.
  held->Release();
  factory.ReleaseGarbage();
  EXPECT_EQ(factory.GetGarbageCount(), 0);

  // A handed-over equal buffer is freed by the same call's sweep.
  char* same = new char[2]{'b', 0};
  factory.SetValueNoCopy(same);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(factory.GetGarbageCount(), 0);
  // The factory takes over the buffer, so the test must not delete it, whether the text turns out
  // equal or new.
  char* other = new char[2]{'c', 0};
  factory.SetValueNoCopy(other);
  EXPECT_EQ(Built(factory), "c");
  EXPECT_EQ(changed.count, 2);
}

TEST(MTRefCountCaptureObjectFactory, AnEmptyOrNullDefaultBuildsAnEmptyText) {
  auto infos = StringInfos({nullptr});
  // The lock is optional. With a null pointer Lock and UnLock can still be called, and values are
  // built as usual.
  CInputStringFactories factories(infos, nullptr);
  EXPECT_EQ(Built(factories.Factory(0)), "");
  // Without external lock the factory works all the same.
  factories.Factory(0).Lock();
  factories.Factory(0).UnLock();
  EXPECT_EQ(factories.GetCount(), 1);
  CInfos<IConstStringInfo, CStringInfo> none;
  EXPECT_EQ(CInputStringFactories(none, nullptr).GetCount(), 0);
}

TEST(MTRefCountCaptureObjectFactory, ObjectCopiesRunThePostCreateCallbackAndCompareByEquals) {
  CustomFixture fixture;
  CInputCustomPropertyFactories factories(fixture.infos, nullptr);
  auto& factory = factories.Factory(0);
  // Sets a mark on the value it is given, which lets the test see that the copy handed out by
  // BuildValue has been through the callback.
  struct CPrepare : Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*> {
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override {
      static_cast<CNumberPropertyValue*>(value->CastTo(CNumberPropertyValue::kId))->prepared = 1;
    }
  };
  factory.SetPostCreateCallback(new CPrepare);
  CCounter changed;
  factory.GetValueChangedEvent().AddListener(changed);

  factory.SetValue(CNumberPropertyValue(7));  // equal by Equals: nothing happens
  EXPECT_EQ(changed.count, 0);
  factory.SetValue(CNumberPropertyValue(8));
  EXPECT_EQ(changed.count, 1);
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(factory.BuildValue());
  EXPECT_EQ(CNumberPropertyValue::NumberOf(*copy), 8);
  EXPECT_EQ(static_cast<CNumberPropertyValue*>(copy->CastTo(CNumberPropertyValue::kId))->prepared, 1);
}

TEST(MTRefCountCaptureObjectFactory, ARestrictedFactorySweepsOnlyOnItsCollectorThread) {
  CustomFixture fixture;
  // Taken after the fixture is built, so its own default value is part of the baseline. The inner
  // scope destroys the factories before the count is compared again.
  const int before = CNumberPropertyValue::alive;
  {
    CInputCustomPropertyFactories factories(fixture.infos, nullptr);
    auto& factory = factories.Factory(0);
    factory.SetRestricted(true, System::Threading::GetCurrentThreadId());
    // The worker replaces the default 7 by 1 and then 1 by 2, which leaves two items in the
    // garbage. Its own ReleaseGarbage frees nothing, because the collector is the thread that
    // called SetRestricted; the same call made there empties the list.
    std::thread([&] {
      factory.SetValue(CNumberPropertyValue(1));
      factory.SetValue(CNumberPropertyValue(2));
      factory.ReleaseGarbage();
    }).join();
    EXPECT_EQ(factory.GetGarbageCount(), 2);
    factory.ReleaseGarbage();
    EXPECT_EQ(factory.GetGarbageCount(), 0);
    factory.SetRestricted(false);
  }
  EXPECT_EQ(CNumberPropertyValue::alive, before);
}

TEST(MTCaptureObjectFactory, OutputsReferToTheFilterObjectAndReadersGetCopies) {
  auto infos = StringInfos({"x", "y"});
  struct CValues : Containers::IConstValueVector<const char*> {
    int GetCount() const override { return 2; }
    const char* GetValue(int index) const override { return texts[index].c_str(); }
    std::string texts[2] = {"first", "second"};
  } values;
  System::CCriticalSection lock;
  COutputStringFactories outputs(infos, values, &lock);
  auto& factory = outputs.Factory(1);
  // The copy holds the second output's current text, not the default "y" from the infos.
  std::unique_ptr<char[]> copy(factory.BuildValue());
  EXPECT_STREQ(copy.get(), "second");
  EXPECT_TRUE(factory.TakeChanged());

  CCounter changed;
  factory.GetValueChangedEvent().AddListener(changed);
  // Differs from the input factories, where an equal value is dropped without a mark or a
  // notification.
  factory.SetValue("second");  // an equal value still marks and notifies
  EXPECT_EQ(changed.count, 1);
  EXPECT_TRUE(factory.TakeChanged());

  // Assigning to the string may invalidate the pointer the factory refers to, so it is given the
  // new one before the next BuildValue. The pointer is swapped under the lock the factories were
  // built with, so that a reader can't copy from it midway.
  values.texts[1] = "third";
  lock.Lock();
  factory.ReferToOutput(values.GetValue(1));
  lock.UnLock();
  copy.reset(factory.BuildValue());
  EXPECT_STREQ(copy.get(), "third");
  EXPECT_TRUE(factory.IsChanged());

  // Captures nest: two begins need two ends, and the end event fires once for the pair.
  factory.BeginCapture();
  factory.BeginCapture();
  CCounter ended;
  factory.GetEndCaptureEvent().AddListener(ended);
  factory.EndCapture();
  factory.EndCapture();
  EXPECT_EQ(ended.count, 1);
}

// Writers on two threads, an audio-like reader that retains and releases the
// current item, a copier and a sweeper: every value made is freed once, none
// early (run under ThreadSanitizer and AddressSanitizer).
TEST(MTRefCountCaptureObjectFactoryStress, ReferenceCountsAndSweepsHoldUnderContention) {
  CustomFixture fixture;
  const int before = CNumberPropertyValue::alive;
  {
    System::CCriticalSection inputLock;
    CInputCustomPropertyFactories factories(fixture.infos, &inputLock);
    auto& factory = factories.Factory(0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
      threads.emplace_back([&, w] {
        // The writers use separate, non-negative ranges and alternate between the copying and the
        // owning call. Readers can thus take a negative number as a sign of a damaged value.
        for (int i = 0; i < 2000; ++i) {
          if (i % 2 == 0)
            factory.SetValue(CNumberPropertyValue(w * 10000 + i));
          else
            factory.SetValueNoCopy(new CNumberPropertyValue(w * 10000 + i));
        }
      });
    threads.emplace_back([&] {
      Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>* held = nullptr;
      while (!stop) {
        // Tries the lock instead of waiting for it, as an audio thread would, and simply goes
        // round again on failure.
        if (!inputLock.TryLock()) continue;
        if (factory.TakeChanged()) {
          // The new item is retained before the old one is released, and both happen under the
          // input lock, so held refers to a retained item at all times.
          auto* fresh = factory.RetainCurrent();
          if (held != nullptr) held->Release();
          held = fresh;
        }
        inputLock.UnLock();
        // The item is read after the lock is gone; the reference alone must keep a sweep on the
        // other thread from freeing it.
        if (held != nullptr) {
          EXPECT_GE(CNumberPropertyValue::NumberOf(held->Item()), 0);
        }
      }
      // Without this last release the item could stay in the garbage list, and the final count
      // would not reach zero.
      if (held != nullptr) held->Release();
    });
    threads.emplace_back([&] {
      while (!stop) {
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(factory.BuildValue());
        EXPECT_GE(CNumberPropertyValue::NumberOf(*copy), 0);
        factory.ReleaseGarbage();
      }
    });
    // The writers are joined first and stop is set afterwards, so the reader and the sweeper keep
    // running for as long as values are being replaced.
    threads[0].join();
    threads[1].join();
    stop = true;
    for (size_t i = 2; i < threads.size(); ++i) threads[i].join();
    // With all threads finished and no reference held outside the factory, one sweep must empty
    // the list.
    factory.ReleaseGarbage();
    EXPECT_EQ(factory.GetGarbageCount(), 0);
  }
  EXPECT_EQ(CNumberPropertyValue::alive, before);
}
