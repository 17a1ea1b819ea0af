/*
 * Checks the iterators over standard containers and C arrays, and the muxes that chain several
 * iterators into one. An iterator starts out null; First puts it on the first item, Next moves it
 * on, and passing the end makes it null again. The two walk helpers follow that order and collect
 * what they see, so a test can compare a whole pass with a literal list.
 */
#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/Containers/IteratorMux.h>
#include <Omber/Containers/StdIterator.h>
#include <Omber/Core/CharString.h>

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

using namespace Omber::Containers;
using Omber::Core::CCharString;

namespace {

template <class Iterator>
std::vector<int> Walk(Iterator& it) {
  std::vector<int> items;
  for (it.First(); !it.IsNull(); it.Next()) items.push_back(*it.Item());
  return items;
}

// Each text is copied into a std::string, so the comparison is by content and not by address.
std::vector<std::string> WalkTexts(IConstValueIterator<const char*>& it) {
  std::vector<std::string> items;
  for (it.First(); !it.IsNull(); it.Next()) items.push_back(it.Item());
  return items;
}

using Texts = std::vector<CCharString>;
using TextIterator = TStdConstValueIterator<const char*, Texts>;

}  // namespace

TEST(StdIterators, ForwardReverseAndTwoWays) {
  std::list<int> values{1, 2, 3};
  TStdIterator<int, std::list<int>> forward(values);
  EXPECT_TRUE(forward.IsNull());  // null until First
  EXPECT_EQ(Walk(forward), (std::vector<int>{1, 2, 3}));
  forward.Next();  // stays null at the end
  EXPECT_TRUE(forward.IsNull());
  forward.First();
  *forward.Item() = 10;
  EXPECT_EQ(values.front(), 10);
  forward.Null();
  EXPECT_TRUE(forward.IsNull());

  TStdReverseIterator<int, std::list<int>> reverse(values);
  // The front of the list became 10 through the forward iterator above, so the reverse pass ends
  // with 10 instead of 1.
  EXPECT_EQ(Walk(reverse), (std::vector<int>{3, 2, 10}));

  const std::list<int>& constValues = values;
  TStdConstIterator<int, std::list<int>> constForward(constValues);
  EXPECT_EQ(Walk(constForward), (std::vector<int>{10, 2, 3}));

  TStd2WaysIterator<int, std::list<int>> twoWays(values);
  twoWays.Last();
  EXPECT_EQ(*twoWays.Item(), 3);
  twoWays.Previous();
  twoWays.Previous();
  EXPECT_EQ(*twoWays.Item(), 10);
  twoWays.Previous();  // back from the first: null
  EXPECT_TRUE(twoWays.IsNull());
  twoWays.Previous();  // back from null: the last
  EXPECT_EQ(*twoWays.Item(), 3);

  std::list<int> empty;
  TStd2WaysIterator<int, std::list<int>> none(empty);
  none.Last();
  EXPECT_TRUE(none.IsNull());
  // An empty list has no last item to go back to, so Previous from null stays null here.
  none.Previous();
  EXPECT_TRUE(none.IsNull());
}

TEST(StdIterators, PointersAndMapKeys) {
  int a = 1, b = 2;
  std::vector<int*> pointers{&a, &b};
  // The vector stores int*, and the converter turns each into the int it points to, so Walk
  // collects 1 and 2 and not addresses.
  TStdIterator<int, std::vector<int*>, TPointerToRefConverter<int, int*>> it(pointers);
  EXPECT_EQ(Walk(it), (std::vector<int>{1, 2}));

  std::map<CCharString, int> map{{"beta", 2}, {"alpha", 1}};
  TStdConstValueIterator<const char*, std::map<CCharString, int>, TMapKeyConverter<const char*>> keys(map);
  // The map keeps its keys sorted, so alpha comes first although beta is listed first above.
  EXPECT_EQ(WalkTexts(keys), (std::vector<std::string>{"alpha", "beta"}));
}

TEST(IteratorMux, ChainsTwoIterators) {
  Texts first{"a", "b"}, second{"c"}, empty;
  // kOwned hands both new iterators to the mux, which is why the test never deletes them.
  TConstValueIteratorMux<const char*> both(new TextIterator(first), new TextIterator(second),
                                           Omber::Core::kOwned);
  EXPECT_EQ(WalkTexts(both), (std::vector<std::string>{"a", "b", "c"}));
  TConstValueIteratorMux<const char*> firstEmpty(new TextIterator(empty), new TextIterator(second),
                                                 Omber::Core::kOwned);
  EXPECT_EQ(WalkTexts(firstEmpty), (std::vector<std::string>{"c"}));
  TConstValueIteratorMux<const char*> secondEmpty(new TextIterator(first), new TextIterator(empty),
                                                  Omber::Core::kOwned);
  EXPECT_EQ(WalkTexts(secondEmpty), (std::vector<std::string>{"a", "b"}));
  TConstValueIteratorMux<const char*> missing(nullptr, new TextIterator(first), Omber::Core::kOwned);
  EXPECT_EQ(WalkTexts(missing), (std::vector<std::string>{"a", "b"}));
  both.First();
  both.Null();
  EXPECT_TRUE(both.IsNull());

  std::list<int> x{1}, y{2, 3};
  // These iterators are locals and end with this scope, so the mux must leave their deletion
  // alone. It is declared after them and is therefore destroyed first.
  TStdIterator<int, std::list<int>> xi(x), yi(y);
  TIteratorMux<int> objects(&xi, &yi);  // not owned
  EXPECT_EQ(Walk(objects), (std::vector<int>{1, 2, 3}));
  objects.First();
  *objects.Item() = 5;
  EXPECT_EQ(x.front(), 5);
}

TEST(IteratorMux, StdMuxRunsThroughEveryEntryWithItems) {
  Texts first{"a"}, empty, second{"b", "c"};
  TConstValueIteratorStdMux<const char*> mux;
  EXPECT_TRUE(mux.IsNull());
  mux.First();
  EXPECT_TRUE(mux.IsNull());         // no entries: reads as empty
  mux.Add(new TextIterator(empty));  // an empty first iterator does not hide the rest
  mux.Add(nullptr);
  mux.Add(new TextIterator(first));
  mux.Add(new TextIterator(empty));
  mux.Add(nullptr);
  mux.Add(new TextIterator(second));
  // Two of the six entries are null and two are empty. The pass must skip them both before the
  // first item and between "a" and "b", without taking an empty entry for the end.
  EXPECT_EQ(WalkTexts(mux), (std::vector<std::string>{"a", "b", "c"}));
  mux.First();
  mux.Null();
  EXPECT_TRUE(mux.IsNull());
  // Next on a null mux must not start a new pass; that takes First.
  mux.Next();
  EXPECT_TRUE(mux.IsNull());
}

TEST(CArrayAdapter, WalksArrayOfStrings) {
  const CCharString texts[] = {"x", "y"};
  TConstValueIteratorCArrayAdapter<const char*, CCharString> it(texts, 2);
  EXPECT_TRUE(it.IsNull());
  EXPECT_EQ(WalkTexts(it), (std::vector<std::string>{"x", "y"}));
  it.Null();
  it.Next();  // stays null
  EXPECT_TRUE(it.IsNull());

  // The count says 3 but there is no array: the null pointer wins, and First must not read an
  // item.
  TConstValueIteratorCArrayAdapter<const char*, CCharString> none(nullptr, 3);
  none.First();
  EXPECT_TRUE(none.IsNull());
}
