/*
 * Checks how a widget open list runs, retries, resets and drops its entries, which are single
 * requests or nested lists. Scripted requests append their names to a shared log, so the log's
 * contents show which entries ran and in what order. A second test counts destructor calls to tell
 * what the list owns.
 */
#include <Omber/AppEngine/SkinUI/WidgetOpenList.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {
namespace {

// A request that records its runs under its name and answers from a script
// of results (the last one repeats).
class CRecordedRequest : public virtual Core::TIReturnCommand<bool> {
 public:
  CRecordedRequest(std::vector<std::string>& log, std::string name, std::vector<bool> results,
                   int* deleted = nullptr)
      : log_(log), name_(std::move(name)), results_(std::move(results)), deleted_(deleted) {}
  ~CRecordedRequest() override {
    if (deleted_ != nullptr) ++*deleted_;
  }
  bool Execute() override {
    log_.push_back(name_);
    // `results` must not be empty. With {false, true} the runs give false, true, true: the third
    // has runs_ = 2, capped to index 1.
    const bool result = results_[std::min(runs_, results_.size() - 1)];
    ++runs_;
    return result;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  std::vector<bool> results_;
  std::size_t runs_ = 0;
  int* deleted_;
};

TEST(WidgetOpenList, RunsPendingEntriesInOrderAndRetriesFailedOnes) {
  std::vector<std::string> log;
  CWidgetOpenList list;
  CWidgetOpenList inner;
  EXPECT_TRUE(list.Execute()) << "an enabled empty list";
  EXPECT_TRUE(list.ExecuteNext());
  list.AddOpenRequest(*new CRecordedRequest(log, "a", {true}));
  list.AddOpenRequest(*new CRecordedRequest(log, "b", {false, true}));
  inner.AddOpenRequest(*new CRecordedRequest(log, "inner", {true}));
  inner.Enable(false);
  list.AddAndExecuteOpenRequestList(inner);
  EXPECT_TRUE(log.empty()) << "queued requests do not run, a disabled sub-list does not run";
  list.AddOpenRequest(*new CRecordedRequest(log, "c", {true}));

  list.Enable(true);  // enables the sub-list too
  // The result is false because "b" fails its first run, yet "inner" and "c" still run after it.
  EXPECT_FALSE(list.Execute());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "inner", "c"}));
  log.clear();
  EXPECT_TRUE(list.Execute()) << "only the failed request runs again";
  EXPECT_EQ(log, std::vector<std::string>{"b"});
  log.clear();

  list.ResetExecutedFlag();
  EXPECT_TRUE(list.ExecuteNext());
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  // The log is not cleared after ExecuteNext, so "a" appearing once shows that Execute skipped it
  // as already run.
  EXPECT_TRUE(list.Execute());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "inner", "c"})) << "sub-lists are reset too";

  list.Enable(false);
  EXPECT_FALSE(list.Execute());
  EXPECT_FALSE(list.ExecuteNext());
  EXPECT_FALSE(inner.IsEnabled());
}

TEST(WidgetOpenList, RemoveTakesTheFirstEntryOfASubListAndClearDeletesOnlyRequests) {
  std::vector<std::string> log;
  int deleted = 0;
  CWidgetOpenList list;
  CWidgetOpenList inner;
  list.AddOpenRequest(*new CRecordedRequest(log, "a", {true}, &deleted));
  list.AddAndExecuteOpenRequestList(inner);
  // Adding the same list twice makes two entries, so with the request there are 3, and one removal
  // leaves 2.
  list.AddAndExecuteOpenRequestList(inner);
  EXPECT_EQ(list.GetEntryCount(), 3);
  list.RemoveOpenRequestList(inner);
  EXPECT_EQ(list.GetEntryCount(), 2);
  list.Clear();
  EXPECT_EQ(list.GetEntryCount(), 0);
  EXPECT_EQ(deleted, 1);
  // `inner` lives on the stack, so Clear may only drop its entry; the heap request is deleted.
  inner.AddOpenRequest(*new CRecordedRequest(log, "still alive", {true}));
  EXPECT_TRUE(inner.Execute());
}

}  // namespace
}  // namespace Omber::AppEngine
