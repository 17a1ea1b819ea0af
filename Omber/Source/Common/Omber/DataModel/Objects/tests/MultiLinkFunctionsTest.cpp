/*
 * Tests the functions that combine the values of a multi-link into one number, and the lookup that
 * picks one by keyword. CValues plays the link's iterator: a function walks it from First through
 * Next until IsNull, reading each value through Item. Tables cover ordinary, equal, single, NaN
 * and absent values, and the read count shows when an order test stops early.
 */
#include <Omber/DataModel/Objects/MultiLinkFunctions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Functions = Omber::DataModel::Objects::MultiLinkFunctions;

namespace {

// Values as the link hands them to a combination function; counts how many
// values the function read.
class CValues : public virtual Functions::TValueIterator {
 public:
  explicit CValues(std::vector<double> values) : values_(std::move(values)) {}
  bool IsNull() const override { return index_ >= values_.size(); }
  void Null() override { index_ = values_.size(); }
  void First() override { Load(0); }
  void Next() override { Load(index_ + 1); }
  // The same cell is returned at each position and Next overwrites it, so a function that compares
  // neighbours must copy the number before moving on.
  const Omber::Core::TIConstValue<double>* Item() const override { return &cell_; }
  int reads = 0;

 private:
  struct CCell : Omber::Core::TIConstValue<double> {
    double GetValue() const override { return value; }
    Omber::Core::IEventProvider& GetValueChangedEvent() override { return event; }
    double value = 0;
    Omber::Core::CEventProvider event;
  };
  void Load(std::size_t index) {
    index_ = index;
    // Past the end nothing is loaded or counted, so First on an empty list leaves the iterator
    // null with no reads.
    if (IsNull()) return;
    cell_.value = values_[index_];
    ++reads;
  }
  std::vector<double> values_;
  std::size_t index_ = 0;
  CCell cell_;
};

}  // namespace

TEST(MultiLinkFunctions, CombineTheValuesInOrder) {
  struct Case {
    const char* name;
    Functions::TComputeFunction function;
    std::vector<double> values;
    double expected;
  };
  // The expected means are exact in binary, (0.25 + 0.5) / 2 = 0.375, so plain equality is enough.
  // Order tests return 1 or 0, and a single value passes because there is no pair to fail.
  const Case cases[] = {
      {"max", &Functions::Max, {0.5, 0.8, 0.3}, 0.8},
      {"min", &Functions::Min, {0.5, 0.8, 0.3}, 0.3},
      {"mean", &Functions::Mean, {0.25, 0.5}, 0.375},
      {"-max", &Functions::MinusMax, {0.5, 0.8, 0.3}, -0.8},
      {"-min", &Functions::MinusMin, {0.5, 0.8, 0.3}, -0.3},
      {"-mean", &Functions::MinusMean, {0.25, 0.5}, -0.375},
      {"< rising", &Functions::Inferior, {1, 2, 3}, 1},
      {"< not rising", &Functions::Inferior, {1, 3, 2}, 0},
      {"< equal neighbours", &Functions::Inferior, {1, 1, 2}, 0},
      {"<= equal neighbours", &Functions::InferiorEqual, {1, 1, 2}, 1},
      {"<= falling", &Functions::InferiorEqual, {2, 1}, 0},
      {"> falling", &Functions::Superior, {3, 2, 1}, 1},
      {"> equal neighbours", &Functions::Superior, {3, 3, 1}, 0},
      {">= equal neighbours", &Functions::SuperiorEqual, {3, 3, 1}, 1},
      {"= all equal", &Functions::Equal, {0.5, 0.5, 0.5}, 1},
      {"= one differs", &Functions::Equal, {0.5, 0.5, 0.6}, 0},
      {"= single value", &Functions::Equal, {7}, 1},
      {"< single value", &Functions::Inferior, {7}, 1},
      {"< with NaN", &Functions::Inferior, {1, NAN, 3}, 0},
      {"constant", &Functions::TConstant<0>, {0.5, 0.8}, 0},
      {"constant 3", &Functions::TConstant<3>, {}, 3},
      {"max of none", &Functions::Max, {}, 0},
      {"mean of none", &Functions::Mean, {}, 0},
  };
  for (const Case& c : cases) {
    CValues values(c.values);
    EXPECT_EQ(c.function(values), c.expected) << c.name;
  }
}

TEST(MultiLinkFunctions, NegationsOfNoValueAreNegativeZero) {
  for (Functions::TComputeFunction function :
       {&Functions::MinusMax, &Functions::MinusMin, &Functions::MinusMean}) {
    CValues none({});
    const double result = function(none);
    EXPECT_EQ(result, 0.0);
    // Negative zero equals 0.0, so the comparison above cannot tell them apart; only the sign bit
    // can.
    EXPECT_TRUE(std::signbit(result));
  }
}

TEST(MultiLinkFunctions, OrderTestsStopAtTheFirstFailingPair) {
  CValues values({3, 1, 2, 5, 6});
  EXPECT_EQ(Functions::Inferior(values), 0);
  // The first pair, 3 and 1, already fails, so 2, 5 and 6 are never read.
  EXPECT_EQ(values.reads, 2);
}

// Keywords match exactly: "MAX" and " max" are unknown, and anything unknown, empty or null falls
// back to Mean.
TEST(MultiLinkFunctions, SkinKeywordsNameTheFunctions) {
  const std::pair<const char*, Functions::TComputeFunction> cases[] = {
      {"max", &Functions::Max},       {"min", &Functions::Min},
      {"mean", &Functions::Mean},     {"-max", &Functions::MinusMax},
      {"-min", &Functions::MinusMin}, {"-mean", &Functions::MinusMean},
      {"<", &Functions::Inferior},    {"<=", &Functions::InferiorEqual},
      {">", &Functions::Superior},    {">=", &Functions::SuperiorEqual},
      {"=", &Functions::Equal},       {"MAX", &Functions::Mean},
      {" max", &Functions::Mean},     {"", &Functions::Mean},
      {"median", &Functions::Mean},   {nullptr, &Functions::Mean},
  };
  // Null is replaced in the message because streaming a null char pointer is undefined.
  for (const auto& [keyword, function] : cases)
    EXPECT_EQ(Functions::FromKeyword(keyword), function) << (keyword != nullptr ? keyword : "(null)");
}
