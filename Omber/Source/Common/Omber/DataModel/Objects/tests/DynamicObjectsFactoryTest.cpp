/*
 * Wraps data-model objects in dynamic objects and checks which interfaces these answer through
 * CastTo. What is answered depends on the interface passed to the factory: a constant one gives
 * the reading keys, and for the value kinds a writable one adds keys for changing and
 * deserialising. Further tests follow the returned pointers back to the parameter, its info, its
 * writer and its reader. The last ones count destructor runs to pin down who owns the wrapped
 * object and the initialisers built for it.
 */
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/FileLoader.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/ObjectsGroup.h>
#include <Omber/Math/Function.h>
#include <Omber/Serialization/DataStreamAttribute.h>
#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

using Runtime::TTypeInfo;
using Keys = std::set<std::string>;

// Every key a dynamic object of the data model may answer, by its record's name.
const std::vector<std::pair<std::string, const char*>>& AllKeys() {
  // Names go with the ids so that a failed comparison prints readable sets. Answered can see only
  // what is listed here, so a key missing from this table goes unnoticed in every case.
  static const std::vector<std::pair<std::string, const char*>> keys = {
      {"IConstCaptureParam", TTypeInfo<IConstCaptureParam>::id},
      {"ICaptureParam", TTypeInfo<ICaptureParam>::id},
      {"IConstCaptureCurve", TTypeInfo<IConstCaptureCurve>::id},
      {"ICaptureCurve", TTypeInfo<ICaptureCurve>::id},
      {"IConstCaptureSurface", TTypeInfo<IConstCaptureSurface>::id},
      {"ICaptureSurface", TTypeInfo<ICaptureSurface>::id},
      {"IConstCaptureString", TTypeInfo<IConstCaptureString>::id},
      {"ICaptureString", TTypeInfo<ICaptureString>::id},
      {"IConstCaptureCustomProperty", TTypeInfo<IConstCaptureCustomProperty>::id},
      {"ICaptureCustomProperty", TTypeInfo<ICaptureCustomProperty>::id},
      {"IValueChangedEventProvider", TTypeInfo<Core::IValueChangedEventProvider>::id},
      {"IConstCapture", TTypeInfo<Core::IConstCapture>::id},
      {"ICapture", TTypeInfo<Core::ICapture>::id},
      {"IConstObjectInfo", TTypeInfo<IConstObjectInfo>::id},
      {"IConstAction", TTypeInfo<IConstAction>::id},
      {"IConstCollection", TTypeInfo<IConstCollection>::id},
      {"ICollection", TTypeInfo<ICollection>::id},
      {"IConstObjectsGroup", TTypeInfo<IConstObjectsGroup>::id},
      {"IObjectsGroup", TTypeInfo<IObjectsGroup>::id},
      {"IFileLoader", TTypeInfo<IFileLoader>::id},
      {"IFileSaver", TTypeInfo<IFileSaver>::id},
      {"IValueSerialize", TTypeInfo<Serialization::IValueSerialize>::id},
      {"IValueSerializable", TTypeInfo<Serialization::IValueSerializable>::id},
      {"IValueDeSerialize", TTypeInfo<Serialization::IValueDeSerialize>::id},
  };
  return keys;
}

// Asks for each listed id and keeps the names that give a non-null pointer. Whether the pointer
// leads to the right object is not looked at here; EntriesReachTheObjectItsInfoAndOneReader does
// that for a parameter.
Keys Answered(const Runtime::IDynamicObject& object) {
  Keys answered;
  for (const auto& [name, id] : AllKeys())
    if (object.CastTo(id) != nullptr) answered.insert(name);
  return answered;
}

// Answered by parameters, strings, curves, surfaces, custom properties and groups in both forms,
// but not by actions or collections. IValueSerialize belongs here because writing a value out
// leaves the object unchanged.
const Keys kValueCommon = {"IValueChangedEventProvider", "IConstCapture", "IConstObjectInfo",
                           "IValueSerialize"};
// Expected only when the writable interface was passed, since each of these keys allows the object
// to be changed.
const Keys kWritableCommon = {"ICapture", "IValueSerializable", "IValueDeSerialize"};

// The parts are merged as sets, so a key named in two of them counts once.
Keys Join(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// The least a collection needs in order to be wrapped: it has no items, and SetCount stores the
// number without raising either event.
class CCountedCollection : public virtual ICollection {
 public:
  int GetCount() const override { return count_; }
  Core::TIArgEventProvider<int>& GetCountWillChangeEvent() override { return willChange_; }
  Core::IEventProvider& GetCountChangedEvent() override { return changed_; }
  ICollectionItem* Item(int) override { return nullptr; }
  void SetCount(int count) override { count_ = count; }

 private:
  int count_ = 0;
  Core::TArgEventProvider<int> willChange_;
  Core::CEventProvider changed_;
};

TEST(DynamicObjectsFactory, EachKindAnswersItsOwnKeys) {
  // These objects live on the stack and the lambdas capture them by reference, so each build
  // passes kNotOwned; an owning dynamic object would delete a local variable.
  CCaptureParam param;
  CCaptureString text;
  CCaptureCurve curve;
  CCaptureSurface surface;
  CCaptureCustomProperty property;
  CAction action;
  CCountedCollection collection;
  CObjectsGroup group;
  CDynamicObjectsFactory factory;

  struct Case {
    const char* kind;
    // Building is put off until the loop, so a failure falls under the trace of its kind and each
    // dynamic object lives for one case only.
    std::function<Runtime::IDynamicObject*()> build;
    Keys expected;
  };
  // The casts decide which interface the factory receives, and with it the keys. The same
  // parameter gives 1 + 4 = 5 keys as a constant and 2 + 4 + 3 = 9 as a writable object.
  const std::vector<Case> cases = {
      {"constant parameter",
       [&] { return factory.BuildDynamicObject(static_cast<IConstCaptureParam&>(param), Core::kNotOwned); },
       Join({{"IConstCaptureParam"}, kValueCommon})},
      {"parameter",
       [&] { return factory.BuildDynamicObject(static_cast<ICaptureParam&>(param), Core::kNotOwned); },
       Join({{"IConstCaptureParam", "ICaptureParam"}, kValueCommon, kWritableCommon})},
      {"constant string",
       [&] { return factory.BuildDynamicObject(static_cast<IConstCaptureString&>(text), Core::kNotOwned); },
       Join({{"IConstCaptureString"}, kValueCommon})},
      {"string",
       [&] { return factory.BuildDynamicObject(static_cast<ICaptureString&>(text), Core::kNotOwned); },
       Join({{"IConstCaptureString", "ICaptureString"}, kValueCommon, kWritableCommon})},
      {"constant curve",
       [&] { return factory.BuildDynamicObject(static_cast<IConstCaptureCurve&>(curve), Core::kNotOwned); },
       Join({{"IConstCaptureCurve"}, kValueCommon})},
      {"curve",
       [&] { return factory.BuildDynamicObject(static_cast<ICaptureCurve&>(curve), Core::kNotOwned); },
       Join({{"IConstCaptureCurve", "ICaptureCurve"}, kValueCommon, kWritableCommon})},
      {"constant surface",
       [&] {
         return factory.BuildDynamicObject(static_cast<IConstCaptureSurface&>(surface), Core::kNotOwned);
       },
       Join({{"IConstCaptureSurface"}, kValueCommon})},
      {"surface",
       [&] { return factory.BuildDynamicObject(static_cast<ICaptureSurface&>(surface), Core::kNotOwned); },
       Join({{"IConstCaptureSurface", "ICaptureSurface"}, kValueCommon, kWritableCommon})},
      {"constant custom property",
       [&] {
         // Saving to a file only reads the property, so the constant form can offer IFileSaver.
         return factory.BuildDynamicObject(static_cast<IConstCaptureCustomProperty&>(property),
                                           Core::kNotOwned);
       },
       Join({{"IConstCaptureCustomProperty", "IFileSaver"}, kValueCommon})},
      {"custom property",
       [&] {
         // The writable form answers IFileLoader but not IFileSaver, so unlike the other kinds
         // that have two forms, its keys do not include all those of the constant form.
         return factory.BuildDynamicObject(static_cast<ICaptureCustomProperty&>(property), Core::kNotOwned);
       },
       Join({{"IConstCaptureCustomProperty", "ICaptureCustomProperty", "IFileLoader"},
             kValueCommon,
             kWritableCommon})},
      {"action",
       [&] { return factory.BuildDynamicObject(static_cast<IConstAction&>(action), Core::kNotOwned); },
       {"IConstAction"}},
      {"constant collection",
       [&] {
         return factory.BuildDynamicObject(static_cast<IConstCollection&>(collection), Core::kNotOwned);
       },
       {"IConstCollection"}},
      {"collection",
       [&] { return factory.BuildDynamicObject(static_cast<ICollection&>(collection), Core::kNotOwned); },
       {"IConstCollection", "ICollection"}},
      {"constant group",
       [&] { return factory.BuildDynamicObject(static_cast<IConstObjectsGroup&>(group), Core::kNotOwned); },
       Join({{"IConstObjectsGroup"}, kValueCommon})},
      {"group",
       [&] { return factory.BuildDynamicObject(static_cast<IObjectsGroup&>(group), Core::kNotOwned); },
       Join({{"IConstObjectsGroup", "IObjectsGroup"}, kValueCommon, kWritableCommon})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<Runtime::IDynamicObject> object(c.build());
    // Must stop the test on null, because the next line dereferences the object.
    ASSERT_NE(object, nullptr);
    // The whole sets are compared, so a surplus key fails just as a missing one does.
    EXPECT_EQ(Answered(*object), c.expected);
  }
}

TEST(DynamicObjectsFactory, EntriesReachTheObjectItsInfoAndOneReader) {
  CCaptureParam param;
  // Puts the maximum above the 0.75 that is stored further down.
  param.GetWritableInfo().SetMax(1.0);
  std::unique_ptr<Runtime::IDynamicObject> object(
      CDynamicObjectsFactory().BuildDynamicObject(static_cast<ICaptureParam&>(param), Core::kNotOwned));
  // CastTo returns a void pointer, so it has to be the address of the very interface asked for.
  // The casts on the right yield that address, which can differ from &param when a class has
  // several bases.
  EXPECT_EQ(object->CastTo(TTypeInfo<ICaptureParam>::id), static_cast<ICaptureParam*>(&param));
  EXPECT_EQ(object->CastTo(TTypeInfo<Core::ICapture>::id), static_cast<Core::ICapture*>(&param));
  EXPECT_EQ(object->CastTo(TTypeInfo<IConstObjectInfo>::id),
            static_cast<IConstObjectInfo*>(&param.GetWritableInfo()));
  auto* serializable = static_cast<Serialization::IValueSerializable*>(
      object->CastTo(TTypeInfo<Serialization::IValueSerializable>::id));
  // Both keys must lead to one reader. IValueSerializable converts to IValueDeSerialize, so the
  // converted pointer has to match; two separate readers would have different addresses.
  EXPECT_EQ(object->CastTo(TTypeInfo<Serialization::IValueDeSerialize>::id),
            static_cast<Serialization::IValueDeSerialize*>(serializable));

  // The writer and the reader are attached to the parameter.
  param.SetValue(0.75);
  Serialization::CMemDataObject stream;
  // The attribute name "p" links the two directions: reading below has to use the same name on the
  // same stream.
  Serialization::CWriteDataStreamAttribute out(stream, "p");
  auto* writer = static_cast<Serialization::IValueSerialize*>(
      object->CastTo(TTypeInfo<Serialization::IValueSerialize>::id));
  ASSERT_TRUE(writer->SerializeValueTo(out));
  // Overwrites the value so that the 0.75 expected at the end can come only from the stream.
  param.SetValue(0.0);
  EXPECT_TRUE(serializable->DeSerializeValueFrom(Serialization::CReadDataStreamAttribute(stream, "p")));
  EXPECT_EQ(param.GetValue(), 0.75);
}

// The counter is a reference to a variable outside the object, so it can still be read after the
// object has been destroyed.
struct CountedParam : CCaptureParam {
  explicit CountedParam(int& deleted) : deleted(deleted) {}
  ~CountedParam() override { ++deleted; }
  int& deleted;
};

TEST(DynamicObjectsFactory, AnOwnedObjectIsDeletedOnceWhateverItsKeys) {
  int deleted = 0;
  auto* param = new CountedParam(deleted);
  // Deleting the dynamic object deletes the parameter it owns. The parameter is reachable under
  // nine keys, so releasing it once per key would count more than 1.
  delete CDynamicObjectsFactory().BuildDynamicObject(static_cast<ICaptureParam&>(*param), Core::kOwned);
  EXPECT_EQ(deleted, 1);

  // Declared before the parameter because that one's destructor still increments it at the end of
  // the scope, after the check for 0.
  int kept = 0;
  CountedParam local(kept);
  delete CDynamicObjectsFactory().BuildDynamicObject(static_cast<ICaptureParam&>(local), Core::kNotOwned);
  EXPECT_EQ(kept, 0);
}

// An initialiser factory that counts what it builds.
struct CountingInitFactory : ICustomPropertyInitFactory {
  struct Init : ICustomPropertyInit {
    // Keeps a reference to the factory's counter, so the factory must outlive each initialiser it
    // has built.
    explicit Init(int& alive) : alive(alive) { ++alive; }
    ~Init() override { --alive; }
    void ConnectTo(const IConstCustomPropertyInfo&) override {}
    void Execute(IDynamicPropertyValue*) override {}
    int& alive;
  };
  // The caller takes over the returned object. The first counter only grows, while the second
  // drops again as initialisers are destroyed.
  ICustomPropertyInit* BuildPropertyInit() const override {
    ++built;
    return new Init(alive);
  }
  // Both counters are mutable because BuildPropertyInit is const.
  mutable int built = 0;
  mutable int alive = 0;
};

TEST(DynamicObjectsFactory, AWritableCustomPropertyGetsOneInitialiserForItsLoaderAndOneForItsReader) {
  CCaptureCustomProperty property;
  // Declared outside the inner block because the initialisers write to its counter when they are
  // destroyed at the end of that block.
  CountingInitFactory inits;
  {
    std::unique_ptr<Runtime::IDynamicObject> object(
        CDynamicObjectsFactory(nullptr, &inits)
            .BuildDynamicObject(static_cast<ICaptureCustomProperty&>(property), Core::kNotOwned));
    EXPECT_EQ(inits.built, 2);
    // The temporary object factory no longer exists at this point, so the two live initialisers
    // are held by the dynamic object it built.
    EXPECT_EQ(inits.alive, 2);
  }
  // Destroying the dynamic object must release both initialisers, the loader's and the reader's.
  EXPECT_EQ(inits.alive, 0);
  // Without an init factory the loader and the reader are there all the same.
  std::unique_ptr<Runtime::IDynamicObject> plain(CDynamicObjectsFactory().BuildDynamicObject(
      static_cast<ICaptureCustomProperty&>(property), Core::kNotOwned));
  EXPECT_NE(plain->CastTo(TTypeInfo<IFileLoader>::id), nullptr);
  EXPECT_NE(plain->CastTo(TTypeInfo<Serialization::IValueDeSerialize>::id), nullptr);
}

}  // namespace
}  // namespace Omber::DataModel::Objects
