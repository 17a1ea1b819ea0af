/*
 * Tests a factory that looks up an object by name in a dictionary and wraps it in a proxy for use
 * from another thread. The type id of a request selects both the kind of object and the interface
 * the proxy answers through, and the same id must be given back to destroy the proxy.
 * Serialisation runs through the invoker given to the factory, while change events are queued on
 * the invoker given with the request. The model fills the dictionary, and manual invokers let a
 * test decide when queued events arrive.
 */
#include <Omber/DataModel/Objects/NamedObjectsMTProxyFactory.h>

#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/DataModel/CaptureObjectMTProxy.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>
#include <Omber/DataModel/tests/support/NumberPropertyValue.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Serialization/DataHolder.h>
#include <Omber/Serialization/SerializationTypeInfo.h>
#include <Omber/System/MessageLoop.h>
#include <Omber/System/MutexThreadInvoker.h>
#include <Omber/System/tests/support/ManualInvoker.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::DataModel::Objects {
namespace {

using Omber::Core::Testing::CEventRecorder;
using Omber::System::Testing::CManualInvoker;
using Runtime::TTypeInfo;
using Testing::CNumberPropertyValue;

// Holders that the serialisation proxies pass through untouched.
class CNoReadHolder : public Serialization::IReadDataHolder {
 public:
  // The value under test does not read from the holder; just its address matters, so each method
  // may simply report failure.
  bool IsIncremental() const override { return false; }
  bool GetValue(bool&) const override { return false; }
  bool GetValue(int&) const override { return false; }
  bool GetValue(long long&) const override { return false; }
  bool GetValue(float&) const override { return false; }
  bool GetValue(double&) const override { return false; }
  bool GetValue(char*&) const override { return false; }
  bool GetValue(unsigned char*&, int&) override { return false; }
  bool GetValue(unsigned char*&, unsigned long&) override { return false; }
  bool GetValue(Serialization::IDeSerialize&) const override { return false; }
  const Containers::IConstNamedAttributes* GetReadMetadata() const override { return nullptr; }
};

class CNoWriteHolder : public Serialization::IWriteDataHolder {
 public:
  bool SetValue(const bool&) override { return false; }
  bool SetValue(const int&) override { return false; }
  bool SetValue(const long long&) override { return false; }
  bool SetValue(const float&) override { return false; }
  bool SetValue(const double&) override { return false; }
  bool SetValue(const char*) override { return false; }
  bool SetValue(const unsigned char*, unsigned long) override { return false; }
  bool SetValue(const Serialization::ISerialize&) override { return false; }
};

// Records the holders it was given and on which invoker's thread it ran.
class CRecordingValue : public virtual Serialization::IValueSerializable {
 public:
  bool SerializeValueTo(Serialization::IWriteDataHolder& holder) const override {
    written = &holder;
    // Without an invoker set, the flag stays false; a test that checks the thread has to set one
    // first.
    onObjectThread = invoker != nullptr && invoker->IsCurrentThread();
    return result;
  }
  bool DeSerializeValueFrom(const Serialization::IReadDataHolder& holder) override {
    read = &holder;
    onObjectThread = invoker != nullptr && invoker->IsCurrentThread();
    return result;
  }
  // Mutable because SerializeValueTo is const and still has to record its call. The pointer is
  // kept for comparison and not followed.
  mutable const void* written = nullptr;
  mutable bool onObjectThread = false;
  const void* read = nullptr;
  // Returned by both methods, so a test can tell whether the proxy hands on the object's own
  // answer.
  bool result = true;
  const System::IThreadInvoker* invoker = nullptr;
};

// An invoker whose thread has stopped: it runs nothing.
class CRefusingInvoker : public System::IThreadInvoker {
 public:
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override {
    // An owned command was handed over with the call, so it is deleted even though it was not run;
    // otherwise it would leak.
    if (ownership == Core::kOwned) delete &command;
    return false;
  }
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override {
    return InvokeAndWait(command, ownership);
  }
  // Answering false keeps a caller from taking the current thread for the object's and skipping
  // the invoker.
  bool IsCurrentThread() const override { return false; }
};

// The interface is named explicitly at each call, so the pointer is converted to it and filed
// under the matching id; deducing the type would pick the concrete class instead. The object stays
// owned by the model.
template <class I>
void Offer(Runtime::CDynamicObject& object, I* pointer) {
  object.AddObject(new Core::TOwnership<I>(pointer, Core::kNotOwned), TTypeInfo<I>::id);
}

// A dictionary with one object of every kind the factory serves.
struct Model {
  // param offers the writable, the readable and the event interface, constParam just the readable
  // one. That difference lets a test ask for writing on an object that exists but does not offer
  // it.
  Model() {
    CParamInfo paramInfo;
    // The maximum of 10 is set before the values, so that 3, 4 and the later 7 and 9 do not exceed
    // it.
    paramInfo.SetMax(10);
    param.SetInfo(paramInfo);
    param.SetValue(3);
    constParam.SetInfo(paramInfo);
    constParam.SetValue(4);
    text.SetValue("text");
    property.SetValue(CNumberPropertyValue(5));
    info.SetName("Info");
    Add("param", [&](auto& o) {
      Offer<ICaptureParam>(o, &param);
      Offer<IConstCaptureParam>(o, &param);
      Offer<Core::IValueChangedEventProvider>(o, &param);
    });
    Add("constParam", [&](auto& o) { Offer<IConstCaptureParam>(o, &constParam); });
    Add("string", [&](auto& o) {
      Offer<ICaptureString>(o, &text);
      Offer<IConstCaptureString>(o, &text);
    });
    Add("curve", [&](auto& o) {
      Offer<ICaptureCurve>(o, &curve);
      Offer<IConstCaptureCurve>(o, &curve);
    });
    Add("surface", [&](auto& o) {
      Offer<ICaptureSurface>(o, &surface);
      Offer<IConstCaptureSurface>(o, &surface);
    });
    Add("property", [&](auto& o) {
      Offer<ICaptureCustomProperty>(o, &property);
      Offer<IConstCaptureCustomProperty>(o, &property);
    });
    Add("action", [&](auto& o) { Offer<IConstAction>(o, &action); });
    Add("value", [&](auto& o) {
      Offer<Serialization::IValueSerialize>(o, &value);
      Offer<Serialization::IValueDeSerialize>(o, &value);
      Offer<Serialization::IValueSerializable>(o, &value);
    });
    Add("info", [&](auto& o) { Offer<IConstObjectInfo>(o, &info); });
  }
  template <class F>
  void Add(const char* name, F offer) {
    // Goes to the dictionary as owned, while the interfaces inside it point to members of the
    // model that it does not own.
    auto* object = new Runtime::CDynamicObject();
    offer(*object);
    dictionary.AddObject(name, *object, Core::kOwned);
  }

  CMTCaptureParam param, constParam;
  CMTCaptureString text;
  CMTCaptureCurve curve;
  CMTCaptureSurface surface;
  CMTCaptureCustomProperty property;
  CAction action;
  CRecordingValue value;
  CObjectInfo info;
  // Last member, so it is destroyed first, while the objects its entries refer to are still there.
  Runtime::CDynamicObjectsDictionary dictionary;
};

// Factories built and used on several threads at once (first in this file,
// so that the table is filled here): it is filled once and only read
// afterwards (a data race shows under the thread
// sanitizer).
TEST(NamedObjectsMTProxyFactoryTest, ConcurrentFirstUse) {
  Model model;
  System::CMutexThreadInvoker objectInvoker;
  std::vector<std::thread> threads;
  // Counted atomically because four threads add to it; the check waits until they have been
  // joined.
  std::atomic<int> built{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Each thread has a factory of its own, so what they share is the model, the invoker and the
      // table behind the factory class.
      CNamedObjectsMTProxyFactory factory(model.dictionary, objectInvoker);
      const char* id = TTypeInfo<IConstCaptureParamProxy>::id;
      void* proxy = factory.BuildObjectWithType("constParam", id, nullptr);
      if (proxy != nullptr) ++built;
      factory.DestroyObjectWithType(proxy, id);
    });
  }
  // Joined before the model and the invoker go out of scope, because the threads hold references
  // to them.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(built.load(), 4);
}

TEST(NamedObjectsMTProxyFactoryTest, ServesTheTypeIdsInTableOrder) {
  const std::vector<std::string> expected = {
      "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}",
      "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "{BAC12AE3-7DDA-424B-A108-5576161281A6}",
      "{1D41C51D-D802-4836-BFC9-14D33EDE6974}", "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}",
      "{30196F3F-B5D5-4571-930A-83D3F0E32D16}", "{38FB6757-9CDB-44F1-AAF0-873477AE0819}",
      "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}", "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}",
      "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}",
      "{98B642F9-935C-4f63-94FD-66A23E6E11B2}", "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}",
      "{72BCFC64-1048-4321-BA13-3A56808BD2F3}", "{91338A77-B291-40CF-8C1F-05E09722D0B5}",
      "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}", "{2224A92F-9E26-465A-910E-FEF1186B5FF1}",
      "{3DBC9638-F75F-40c4-866D-74377031ECC8}", "{EF6F657A-84DA-4B14-B207-16850C0956A4}",
      "{4C631B07-8FDD-4987-9124-736B79C0F3E0}", "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}",
      "{953AB8FA-6848-432F-8E73-D4F694BF659F}", "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}",
      "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}", "{DC3A7CEB-F679-4717-9E05-43AA308C0208}",
  };
  int count = 0;
  // Fills in count along with the returned array. The comparison covers order and letter case, so
  // adding, moving or respelling an id means changing the expected list too.
  const char* const* ids = CNamedObjectsMTProxyFactory::GetServedTypeIds(count);
  EXPECT_EQ(std::vector<std::string>(ids, ids + count), expected);
}

// Builds the four rows of one kind over the named object, reads the value
// through each interface, and destroys each proxy with its type id.
template <class ICapture, class IConstCapture, class Check>
void CheckKindRows(const CNamedObjectsMTProxyFactory& factory, System::IThreadInvoker* proxyInvoker,
                   const char* name, Check check) {
  using IProxy = TICaptureObjectProxy<IConstCapture, ICapture>;
  using IConstProxy = TIConstCaptureObjectProxy<IConstCapture>;
  auto run = [&]<class I>(const char* typeId) {
    void* built = factory.BuildObjectWithType(name, typeId, proxyInvoker);
    // A failed ASSERT leaves just this lambda, so the remaining rows of the kind are still
    // checked.
    ASSERT_NE(built, nullptr) << name << " " << typeId;
    check(static_cast<I*>(built)->GetValue());
    EXPECT_TRUE(factory.DestroyObjectWithType(built, typeId)) << typeId;
  };
  // The interface appears in no argument and cannot be deduced, hence the explicit call of the
  // lambda's operator.
  run.template operator()<ICapture>(TTypeInfo<ICapture>::id);
  run.template operator()<IProxy>(TTypeInfo<IProxy>::id);
  run.template operator()<IConstCapture>(TTypeInfo<IConstCapture>::id);
  run.template operator()<IConstProxy>(TTypeInfo<IConstProxy>::id);
}

TEST(NamedObjectsMTProxyFactoryTest, EveryRowBuildsAndDestroys) {
  Model model;
  CManualInvoker objectThread, proxyThread;
  CNamedObjectsMTProxyFactory factory(model.dictionary, objectThread);
  // The rows are tried with a proxy thread and with null for none. The casts give both entries one
  // type, which the braced list needs.
  for (System::IThreadInvoker* proxyInvoker :
       {static_cast<System::IThreadInvoker*>(&proxyThread), static_cast<System::IThreadInvoker*>(nullptr)}) {
    CheckKindRows<ICaptureParam, IConstCaptureParam>(factory, proxyInvoker, "param",
                                                     [](double v) { EXPECT_EQ(v, 3); });
    CheckKindRows<ICaptureString, IConstCaptureString>(factory, proxyInvoker, "string",
                                                       [](const char* v) { EXPECT_STREQ(v, "text"); });
    CheckKindRows<ICaptureCurve, IConstCaptureCurve>(
        factory, proxyInvoker, "curve", [](const Math::IFunction& v) { EXPECT_EQ(v.f(0.25), 0.25); });
    // Compared with the surface's own answer, as the model does not give it a known function.
    CheckKindRows<ICaptureSurface, IConstCaptureSurface>(
        factory, proxyInvoker, "surface", [&](const Math::IBinaryFunction& v) {
          EXPECT_EQ(v.f(0.5, 0.25), model.surface.GetValue().f(0.5, 0.25));
        });
    CheckKindRows<ICaptureCustomProperty, IConstCaptureCustomProperty>(
        factory, proxyInvoker, "property",
        [](const IDynamicPropertyValue& v) { EXPECT_EQ(CNumberPropertyValue::NumberOf(v), 5); });

    const char* id = TTypeInfo<IConstAction>::id;
    auto* action = static_cast<IConstAction*>(factory.BuildObjectWithType("action", id, proxyInvoker));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->IsEnabled());
    EXPECT_TRUE(factory.DestroyObjectWithType(action, id));

    CNoReadHolder readHolder;
    CNoWriteHolder writeHolder;
    id = TTypeInfo<Serialization::IValueDeSerialize>::id;
    auto* reader = static_cast<Serialization::IValueDeSerialize*>(
        factory.BuildObjectWithType("value", id, proxyInvoker));
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->DeSerializeValueFrom(readHolder));
    // The same address shows that the proxy passed on the caller's holder and not a substitute.
    EXPECT_EQ(model.value.read, &readHolder);
    EXPECT_TRUE(factory.DestroyObjectWithType(reader, id));
    id = TTypeInfo<Serialization::IValueSerialize>::id;
    auto* writer =
        static_cast<Serialization::IValueSerialize*>(factory.BuildObjectWithType("value", id, proxyInvoker));
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->SerializeValueTo(writeHolder));
    EXPECT_EQ(model.value.written, &writeHolder);
    EXPECT_TRUE(factory.DestroyObjectWithType(writer, id));
    id = TTypeInfo<Serialization::IValueSerializable>::id;
    auto* both = static_cast<Serialization::IValueSerializable*>(
        factory.BuildObjectWithType("value", id, proxyInvoker));
    ASSERT_NE(both, nullptr);
    // With the object answering false, a proxy that reported success on its own would be caught.
    // The answer goes back to true because the next round expects it.
    model.value.result = false;
    EXPECT_FALSE(both->SerializeValueTo(writeHolder));
    EXPECT_FALSE(both->DeSerializeValueFrom(readHolder));
    model.value.result = true;
    EXPECT_TRUE(factory.DestroyObjectWithType(both, id));

    id = TTypeInfo<IConstObjectInfo>::id;
    auto* info = static_cast<IConstObjectInfo*>(factory.BuildObjectWithType("info", id, proxyInvoker));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(), "Info");
    EXPECT_TRUE(factory.DestroyObjectWithType(info, id));

    id = TTypeInfo<Core::IValueChangedEventProvider>::id;
    auto* event = static_cast<Core::IValueChangedEventProvider*>(
        factory.BuildObjectWithType("param", id, proxyInvoker));
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(factory.DestroyObjectWithType(event, id));
  }
  // Runs what the first round may have left queued. The proxies are gone by now, so nothing queued
  // may still touch them.
  proxyThread.RunAll();
}

TEST(NamedObjectsMTProxyFactoryTest, LookupFailuresAndDestroyAnswers) {
  Model model;
  CManualInvoker objectThread;
  CNamedObjectsMTProxyFactory factory(model.dictionary, objectThread);
  const char* writable = TTypeInfo<ICaptureParamProxy>::id;
  const char* readable = TTypeInfo<IConstCaptureParamProxy>::id;
  struct Case {
    const char* name;
    const char* typeId;
  };
  // Each entry has to give null rather than a proxy that fails later. Ids are compared with letter
  // case, and an object of the right name is refused when it does not offer the interface.
  const Case refused[] = {
      {"constParam", writable},                                 // only readable
      {"constParam", TTypeInfo<ICaptureParam>::id},             // only readable
      {"missing", readable},                                    // no such name
      {"param", nullptr},                                       // no type id
      {"param", "{0edf723e-2cf6-4a83-a57a-8bea35a7c866}"},      // letter case differs
      {"param", TTypeInfo<IConstCaptureString>::id},            // another kind
      {"param", TTypeInfo<IConstObjectInfo>::id},               // not offered
      {"param", TTypeInfo<Runtime::INamedObjectsFactory>::id},  // not in the table
  };
  for (const Case& c : refused) {
    EXPECT_EQ(factory.BuildObjectWithType(c.name, c.typeId, nullptr), nullptr)
        << c.name << " " << (c.typeId ? c.typeId : "null");
  }
  void* constProxy = factory.BuildObjectWithType("constParam", readable, nullptr);
  ASSERT_NE(constProxy, nullptr);
  EXPECT_EQ(static_cast<IConstCaptureParamProxy*>(constProxy)->GetValue(), 4);
  // The refused calls must leave the proxy alive, as the call with the right id then still has to
  // destroy it.
  EXPECT_FALSE(factory.DestroyObjectWithType(constProxy, "{0edf723e-2cf6-4a83-a57a-8bea35a7c866}"));
  EXPECT_FALSE(factory.DestroyObjectWithType(constProxy, nullptr));
  EXPECT_TRUE(factory.DestroyObjectWithType(constProxy, readable));
  EXPECT_TRUE(factory.DestroyObjectWithType(nullptr, writable));

  // The plain and the proxy type id give two proxies, each through its
  // own interface.
  void* plain = factory.BuildObjectWithType("param", TTypeInfo<ICaptureParam>::id, nullptr);
  void* proxy = factory.BuildObjectWithType("param", writable, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(proxy, nullptr);
  // Both sides are brought to ICaptureParam before comparing. The proxy is first cast to the
  // interface it was built for, because the address of its ICaptureParam part may differ from that
  // of the whole.
  EXPECT_NE(static_cast<void*>(static_cast<ICaptureParam*>(static_cast<ICaptureParamProxy*>(proxy))),
            static_cast<ICaptureParam*>(plain));
  static_cast<ICaptureParam*>(plain)->SetValue(7);
  EXPECT_EQ(static_cast<ICaptureParamProxy*>(proxy)->GetValue(), 7);
  EXPECT_TRUE(factory.DestroyObjectWithType(plain, TTypeInfo<ICaptureParam>::id));
  EXPECT_TRUE(factory.DestroyObjectWithType(proxy, writable));

  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory.BuildIdsConstIterator());
  EXPECT_NE(names, nullptr);
}

TEST(NamedObjectsMTProxyFactoryTest, ObjectInfoProxy) {
  Model model;
  CManualInvoker objectThread, proxyThread;
  CNamedObjectsMTProxyFactory factory(model.dictionary, objectThread);
  const char* id = TTypeInfo<IConstObjectInfo>::id;
  auto* info = static_cast<IConstObjectInfo*>(factory.BuildObjectWithType("info", id, &proxyThread));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetMetadata(), model.info.GetMetadata());
  CEventRecorder events;
  events.Listen(info->GetInfoChangedEvent(), "info");

  model.info.SetName("Read early");
  EXPECT_STREQ(info->GetName(), "Read early");  // refreshed by the read
  proxyThread.RunAll();                         // nothing left to announce
  EXPECT_EQ(events.Count("info"), 0);

  // This time no read comes before the queue runs, so the queued work finds a difference and
  // raises the event.
  model.info.SetComment("Announced");
  proxyThread.RunAll();
  EXPECT_EQ(events.Count("info"), 1);
  EXPECT_STREQ(info->GetComment(), "Announced");

  // Queued announcements do not reach a destroyed proxy.
  model.info.SetName("Late");
  // The recorder lets go before the proxy is destroyed, as the event it listens to was obtained
  // from the proxy.
  events.StopAll();
  EXPECT_TRUE(factory.DestroyObjectWithType(info, id));
  proxyThread.RunAll();
  // The destroyed proxy has to have left the model's event as well, so this change queues nothing.
  model.info.SetName("After");
  EXPECT_EQ(proxyThread.GetPendingCount(), 0u);
}

TEST(NamedObjectsMTProxyFactoryTest, ValueChangedEventArrivesOnTheProxyThread) {
  Model model;
  CManualInvoker objectThread, proxyThread;
  CNamedObjectsMTProxyFactory factory(model.dictionary, objectThread);
  const char* id = TTypeInfo<Core::IValueChangedEventProvider>::id;
  auto* event =
      static_cast<Core::IValueChangedEventProvider*>(factory.BuildObjectWithType("param", id, &proxyThread));
  ASSERT_NE(event, nullptr);
  CEventRecorder events;
  events.Listen(event->GetValueChangedEvent(), "changed");
  // The parameter changes on the calling thread, but the proxy's event waits in the queue: zero
  // before RunAll, one after it.
  model.param.SetValue(9);
  EXPECT_EQ(events.Count("changed"), 0);
  proxyThread.RunAll();
  EXPECT_EQ(events.Count("changed"), 1);
  events.StopAll();
  EXPECT_TRUE(factory.DestroyObjectWithType(event, id));
}

TEST(NamedObjectsMTProxyFactoryTest, SerialisationRunsOnTheObjectThread) {
  Model model;
  System::CMessageLoopThread objectLoop;
  // Lets the recorded value compare the running thread with the loop's own; it must be set before
  // the first call.
  model.value.invoker = &objectLoop;
  CNamedObjectsMTProxyFactory factory(model.dictionary, objectLoop);
  const char* id = TTypeInfo<Serialization::IValueSerializable>::id;
  auto* value =
      static_cast<Serialization::IValueSerializable*>(factory.BuildObjectWithType("value", id, nullptr));
  ASSERT_NE(value, nullptr);
  CNoWriteHolder holder;
  // The call returns after the work has run on the loop's thread, so the flag can be read right
  // away.
  EXPECT_TRUE(value->SerializeValueTo(holder));
  EXPECT_TRUE(model.value.onObjectThread);
  EXPECT_TRUE(factory.DestroyObjectWithType(value, id));
  objectLoop.Stop();

  // A stopped object thread runs nothing: the call fails, whatever an
  // earlier call answered.
  CRefusingInvoker stopped;
  CNamedObjectsMTProxyFactory stoppedFactory(model.dictionary, stopped);
  value = static_cast<Serialization::IValueSerializable*>(
      stoppedFactory.BuildObjectWithType("value", id, nullptr));
  ASSERT_NE(value, nullptr);
  // Cleared so that a call reaching the object would show. The object would still answer true, so
  // the false below comes from the failed invocation.
  model.value.written = nullptr;
  EXPECT_FALSE(value->SerializeValueTo(holder));
  EXPECT_EQ(model.value.written, nullptr);
  // Destroying does not depend on the object's thread, so it works with an invoker that runs
  // nothing.
  EXPECT_TRUE(stoppedFactory.DestroyObjectWithType(value, id));
}

}  // namespace
}  // namespace Omber::DataModel::Objects
