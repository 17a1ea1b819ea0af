/*
 * Checks views that present items held elsewhere as one vector, and value vectors that store
 * values of their own. Adapters cover a range of a container, the mux joins two vectors, and the
 * mapper picks single items from several. These views do not copy the items, so tests compare
 * addresses or write through a view and read the container. Sources are declared before their
 * views, which are therefore destroyed first.
 */
#include <Omber/Containers/ValueVector.h>
#include <Omber/Containers/VectorAdapter.h>
#include <Omber/Containers/VectorMapper.h>
#include <Omber/Containers/VectorMux.h>
#include <Omber/Core/Array.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/DynamicVector.h>

#include <gtest/gtest.h>

#include <string>

using namespace Omber::Containers;
using Omber::Core::Array;
using Omber::Core::CCharString;
using Omber::Core::TDynamicVector;

namespace {

class IShape {
 public:
  virtual ~IShape() = default;
  virtual int GetSize() const = 0;
  virtual void SetSize(int size) = 0;
};

class CShape : public IShape {
 public:
  CShape() = default;
  explicit CShape(int size) : size_(size) {}
  int GetSize() const override { return size_; }
  void SetSize(int newSize) override { size_ = newSize; }

 private:
  int size_ = 0;
};

using Shapes = TDynamicVector<CShape>;

// The vector gets its full length first, so every slot exists before its size is set.
Shapes MakeShapes(std::initializer_list<int> sizes) {
  Shapes shapes(int(sizes.size()));
  int i = 0;
  for (int s : sizes) shapes[i++].SetSize(s);
  return shapes;
}

}  // namespace

TEST(VectorAdapter, CountMinusOneFollowsTheContainer) {
  Shapes shapes = MakeShapes({1, 2, 3, 4});
  TVectorAdapter<CShape, IShape, Shapes> all(shapes);
  TVectorAdapter<CShape, IShape, Shapes> three(shapes, 0, 3);
  TVectorAdapter<CShape, IShape, Shapes> tail(shapes, 1);
  EXPECT_EQ(all.GetCount(), 4);
  EXPECT_EQ(three.GetCount(), 3);
  EXPECT_EQ(tail.GetCount(), 3);  // the rest after the first index
  EXPECT_EQ(tail.Item(0).GetSize(), 2);
  // Growing may move the elements. The views hold a pointer to the container and look the element
  // up on each call, so they remain usable.
  shapes.SetCount(6);
  EXPECT_EQ(all.GetCount(), 6);
  // A count given explicitly is returned as it is, without asking the container.
  EXPECT_EQ(three.GetCount(), 3);
  EXPECT_EQ(all.Item(3).GetSize(), 4);

  all.Item(0).SetSize(10);  // writes through to the container
  EXPECT_EQ(shapes[0].GetSize(), 10);

  TVectorAdapter<CShape, IShape, Shapes> unset;
  // With no container, RangeCount returns 0 before it would ask for a count.
  EXPECT_EQ(unset.GetCount(), 0);
}

TEST(VectorAdapter, OverPointerArrayAndAbstractVector) {
  CShape a(5), b(6);
  Array<CShape*> pointers;
  pointers.Add(&a);
  pointers.Add(&b);
  TVectorAdapter<CShape, IShape, Array<CShape*>, TPointerToRefConverter<IShape, CShape*>> view(pointers);
  ASSERT_EQ(view.GetCount(), 2);
  EXPECT_EQ(&view.Item(1), &b);

  // A read-only view over another (abstract) vector.
  TConstVectorAdapter<IShape, IShape, IConstVector<IShape>, TIdentityConverter<IShape, IShape>> second(view,
                                                                                                       1, 1);
  ASSERT_EQ(second.GetCount(), 1);
  // The index passes through two views: 0 plus the first index 1 gives view.Item(1), which is b
  // with size 6.
  EXPECT_EQ(second.Item(0).GetSize(), 6);
}

TEST(ValueVectors, StringValuesAreCopies) {
  ValueVector<const char*, CCharString> texts;
  texts.SetCount(2);
  std::string source = "first";
  texts.SetValue(0, source.c_str());
  // This changes the text SetValue was given, so a slot that kept only the pointer would no longer
  // read "first".
  source = "changed";
  EXPECT_STREQ(texts.GetValue(0), "first");
  EXPECT_STREQ(texts.GetValue(1), "");
  texts.SetCount(1);
  EXPECT_EQ(texts.GetCount(), 1);
  EXPECT_STREQ(texts.GetValue(0), "first");

  ValueVector<double> numbers(3);
  numbers.SetValue(2, 1.5);
  // Starting at 1 of 3 values leaves 2: GetValue(1) reads value 2, which is 1.5, and GetValue(0)
  // reads value 1, which was never set.
  TConstValueVectorAdapter<double> view(numbers, 1);
  ASSERT_EQ(view.GetCount(), 2);
  EXPECT_EQ(view.GetValue(1), 1.5);
  EXPECT_EQ(view.GetValue(0), 0.0);
}

TEST(ValueVectors, PointersValueVectorReadsPointees) {
  CShape a(1), b(2);
  TPointersValueVector<CShape> view;
  view.GetPointers().SetCount(2);
  view.GetPointers()[0] = &b;
  view.GetPointers()[1] = &a;
  EXPECT_EQ(view.GetCount(), 2);
  // Taking this address works because GetValue hands out a reference to the pointee, not a copy.
  EXPECT_EQ(&view.GetValue(0), &b);
  EXPECT_EQ(view.GetValue(1).GetSize(), 1);
}

TEST(VectorMux, JoinsAndSwapsTwoSources) {
  Shapes first = MakeShapes({1, 2});
  Shapes second = MakeShapes({3, 4, 5});
  TConstVectorAdapter<CShape, IShape, Shapes> v1(first), v2(second);
  TConstVectorMux<IShape> mux(v1, v2);
  EXPECT_EQ(mux.GetCount(), 5);
  // The first source has 2 items, so index 2 becomes item 0 of the second.
  EXPECT_EQ(mux.Item(2).GetSize(), 3);
  EXPECT_EQ(mux.Item(1).GetSize(), 2);
  mux.Swap();
  EXPECT_EQ(mux.Item(0).GetSize(), 3);
  // After the swap the 3-item source leads, so index 3 becomes 3 - 3 = 0 in the other, the shape
  // of size 1.
  EXPECT_EQ(mux.Item(3).GetSize(), 1);
  TConstVectorMux<IShape> half(&v1, nullptr);
  EXPECT_EQ(half.GetCount(), 2);
}

TEST(VectorMapper, PicksItemsFromSeveralVectors) {
  Shapes first = MakeShapes({1, 2});
  Shapes second = MakeShapes({3, 4, 5});
  TVectorAdapter<CShape, IShape, Shapes> v1(first), v2(second);
  TVectorMapper<IShape> mapper;
  // The count is set first, because SetEntry fills an existing entry and does not add one.
  mapper.GetEntries().SetCount(2);
  mapper.SetEntry(0, v2, 2);
  mapper.SetEntry(1, v1, 0);
  ASSERT_EQ(mapper.GetCount(), 2);
  EXPECT_EQ(mapper.Item(0).GetSize(), 5);
  mapper.Item(1).SetSize(9);
  EXPECT_EQ(first[0].GetSize(), 9);
  TVectorMapper<IShape> copy(mapper);
  // Copying the mapper copies its entries, so both mappers lead to the same shape in the second
  // vector.
  EXPECT_EQ(&copy.Item(0), &second[2]);
}

TEST(ValueVectors, SharedItemSlotsRetainBeforeRelease) {
  using Item = Omber::Core::RefCountItem<const char*, CCharString>;
  ValueVector<Omber::Core::IRefCountItem<const char*>&, Omber::Core::RefCountItemPtr<const char*>> items;
  items.SetCount(2);
  auto* a = new Item("a");
  auto* b = new Item("b");
  items.SetValue(0, *a);
  items.SetValue(1, *a);
  // The test holds one reference from creation and each of the two slots adds one: 1 + 2 = 3.
  EXPECT_EQ(a->GetRefCount(), 3);
  items.SetValue(0, *a);  // the same item again: retained first, so it survives
  EXPECT_EQ(a->GetRefCount(), 3);
  EXPECT_STREQ(items.GetValue(1).Item(), "a");
  items.SetValue(1, *b);
  // Slot 1 let go of a when it took b, which leaves the test's reference and that of slot 0.
  EXPECT_EQ(a->GetRefCount(), 2);
  items.SetCount(1);  // the dropped slot releases its item
  EXPECT_EQ(b->GetRefCount(), 1);
  // The test gives up its own references. Slot 0 keeps a alive until items is destroyed, while b
  // has no other holder left.
  a->Release();
  b->Release();
}

TEST(ValueVectors, SlotsComingBackIntoUseStartEmpty) {
  ValueVector<const char*, CCharString> texts;
  texts.SetCount(3);
  texts.SetValue(2, "old");
  texts.SetCount(2);  // capacity kept (2 is not below 3 - 1)
  ASSERT_EQ(texts.GetValues().GetCapacity(), 3);
  texts.SetCount(3);
  // Slot 2 held "old" in storage that was never given up, so growing back must reset the slot and
  // not bring the old text back.
  EXPECT_STREQ(texts.GetValue(2), "");
}
