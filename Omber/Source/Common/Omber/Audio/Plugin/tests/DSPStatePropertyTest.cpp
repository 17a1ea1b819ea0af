/*
 * Checks how a filter's own persistent state is exposed as a property and stored within the
 * plug-in state. A stateful test filter serializes a counter and a name; the property reads that
 * state afresh when asked for its value and pushes a set value back through the filter's
 * DeSerializeFrom. The tests cover the property alone, then its value type, then the whole path
 * through a host driver that saves and restores.
 */
#include <Omber/Audio/Plugin/DSPStateProperty.h>
#include <Omber/Audio/Plugin/tests/support/HostDriver.h>
#include <Omber/Audio/Plugin/tests/support/TestFilters.h>
#include <Omber/Audio/Plugin/tests/support/TestSettings.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Serialization/SerializationTypeInfo.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Omber;
using namespace Omber::Audio;
using namespace Omber::Audio::Plugin;
using DataModel::Objects::IDynamicPropertyValue;
using Plugin::Testing::CHostDriver;
using Plugin::Testing::CTestSettings;

namespace {

// A filter that keeps a counter and a name of its own.
class CStatefulFilter : public Plugin::Testing::CPassThroughFilter {
 public:
  struct CState : Serialization::ISerializable {
    // The counter is written before the name, and the saved plug-in state is later searched for
    // the two attributes in just this order.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
      return stream.WriteAttribute("counter", counter) && stream.WriteAttribute("name", name.c_str());
    }
    // The result depends on the counter alone. A missing name leaves the present one in place and
    // the read still succeeds, which is how a document with just a counter can be applied.
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
      ++reads;
      char* text = nullptr;
      if (stream.ReadAttribute("name", text)) name = text != nullptr ? text : "";
      // The stream hands over an array the reader must free. If no name was found the pointer is
      // still null, and delete[] does nothing.
      delete[] text;
      return stream.ReadAttribute("counter", counter);
    }
    int counter = 0;
    std::string name = "start";
    int reads = 0;
  } state;
  Serialization::ISerializable* GetPersistentState() override { return &state; }
};

// Gives the value in its stored form. The state's document is itself held as attribute text, so
// its quotes come out escaped, and searches have to look for &quot; around a number.
std::string Text(const IDynamicPropertyValue& value) {
  Serialization::CXmlDataObject data("Value", Serialization::CXmlBaseDataObject::kXmlAttributes);
  EXPECT_TRUE(value.SerializeTo(data));
  char* text = nullptr;
  data.SaveToString(text);
  std::string result(text);
  delete[] text;
  return result;
}

struct CCount : Core::ICommand {
  void Execute() override { ++count; }
  int count = 0;
};

}  // namespace

TEST(DSPStateProperty, ReadsFollowTheFilterAndSetsReachIt) {
  CStatefulFilter filter;
  CDSPStateProperty property(filter, nullptr);
  // Building the property reads into the filter once, before a value has been set. That document
  // has no counter or name, so the filter keeps its starting values.
  EXPECT_EQ(filter.state.reads, 1);  // the initial empty document
  filter.state.counter = 3;
  const std::string first = Text(property.GetValue());
  EXPECT_EQ(Text(property.GetValue()), first);
  EXPECT_NE(first.find("counter=&quot;3&quot;"), std::string::npos) << first;
  filter.state.counter = 4;
  EXPECT_NE(Text(property.GetValue()).find("counter=&quot;4&quot;"), std::string::npos);

  // The second SetValue passes the same value and still notifies, so the count is 2: the property
  // does not compare before it sets.
  CDSPStatePropertyValue value;
  value.GetDocument().WriteAttribute("counter", 9);
  CCount changes;
  property.GetValueChangedEvent().AddListener(changes);
  property.SetValue(value);
  property.SetValue(value);
  EXPECT_EQ(filter.state.counter, 9);
  EXPECT_EQ(filter.state.name, "start");  // left to the filter's own reading
  EXPECT_EQ(changes.count, 2);
  // The listener is declared after the property and is destroyed first, so it is detached while
  // both still exist.
  property.GetValueChangedEvent().RemoveListener(changes);
}

TEST(DSPStateProperty, ValueIsStoredAsTextAndRebuiltFromItsType) {
  CDSPStatePropertyValue value;
  value.GetDocument().WriteAttribute("gain", 0.5);
  Serialization::CXmlDataObject stored("Value", Serialization::CXmlBaseDataObject::kXmlAttributes);
  ASSERT_TRUE(value.SerializeTo(stored));
  CDSPStatePropertyValue read;
  ASSERT_TRUE(read.DeSerializeFrom(stored));
  double gain = 0.0;
  EXPECT_TRUE(read.GetDocument().ReadAttribute("gain", gain));
  EXPECT_EQ(gain, 0.5);
  // Equals answers false even though both values hold a gain of 0.5, so it can't be used to detect
  // equal states.
  EXPECT_FALSE(value.Equals(read));

  Serialization::CXmlDataObject empty("Value", Serialization::CXmlBaseDataObject::kXmlAttributes);
  empty.WriteAttribute("data", "");
  EXPECT_FALSE(read.DeSerializeFrom(empty));
  // A failed read does not keep the earlier document: the gain that was found above is gone.
  EXPECT_FALSE(read.GetDocument().ReadAttribute("gain", gain));

  const char* type = Runtime::TTypeInfo<CDSPStatePropertyValue>::id;
  EXPECT_STREQ(type, "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}");
  // The value type can be built from its id alone, as loading stored data requires. The result is
  // a void pointer to the interface asked for, so the cast must name that same interface, and the
  // caller owns the object. Asking for an interface the type doesn't offer gives null.
  std::unique_ptr<IDynamicPropertyValue> built(static_cast<IDynamicPropertyValue*>(
      Runtime::Utils::BuildObjectWithType(type, Runtime::TTypeInfo<IDynamicPropertyValue>::id)));
  ASSERT_NE(built, nullptr);
  EXPECT_STREQ(built->GetType(), type);
  EXPECT_EQ(Runtime::Utils::BuildObjectWithType(type, Runtime::TTypeInfo<Serialization::IReadDataStream>::id),
            nullptr);
}

// The filter's persistent state travels with the plug-in state, and the
// editor reaches it as a property.
TEST(DSPStateProperty, FilterStateTravelsWithThePluginState) {
  CTestSettings settings;
  // The raw pointer is kept so that the test can change and inspect the state from outside while
  // the host uses the filter.
  auto* filter = new CStatefulFilter();
  CHostDriver host(Plugin::Testing::DataWithFilter(filter), "Test", &settings);
  filter->state.counter = 12;
  filter->state.name = "saved";
  std::string state;
  ASSERT_TRUE(host.SaveState(state));
  EXPECT_NE(state.find("<internalDSPState counter=\"12\" name=\"saved\"/>"), std::string::npos) << state;

  auto* other = new CStatefulFilter();
  CHostDriver restored(Plugin::Testing::DataWithFilter(other), "Test", &settings);
  ASSERT_TRUE(restored.RestoreState(state));
  EXPECT_EQ(other->state.counter, 12);
  EXPECT_EQ(other->state.name, "saved");

  // A version 3 state carries no filter state.
  std::string old = state;
  // The text version="4" is 11 characters long, so the replacement swaps exactly that attribute
  // and leaves the rest of the state, including the filter's element, as it was.
  old.replace(old.find("version=\"4\""), 11, "version=\"3\"");
  // A value other than the stored 12 shows whether the restore touched the filter. It stays 1
  // although the restore itself succeeds.
  other->state.counter = 1;
  ASSERT_TRUE(restored.RestoreState(old));
  EXPECT_EQ(other->state.counter, 1);

  ICustomPropertyFactory* factory = restored.Internals().GetConnections().GetDSPStatePropertyFactory();
  ASSERT_NE(factory, nullptr);
  std::unique_ptr<DataModel::Objects::CCaptureCustomProperty> property(factory->BuildProperty());
  ASSERT_NE(property, nullptr);
  // The state changes after the property was built, so finding 5 proves that the property reads
  // the running filter and not a copy taken at creation.
  other->state.counter = 5;
  EXPECT_NE(Text(property->GetValue()).find("counter=&quot;5&quot;"), std::string::npos);
}
