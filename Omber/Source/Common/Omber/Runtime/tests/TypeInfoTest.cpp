#include <Omber/Runtime/BaseTypeInfo.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Omber::Runtime::IRTTypeInfo;
using Omber::Runtime::TTypeInfo;

struct Record {
  IRTTypeInfo const& record;
  char const* name;
  char const* id;
};

// The records' names and ids are stored vocabulary: each must be exactly this text.
TEST(TypeInfo, RecordsOfTheBaseTypesHaveTheirExactNamesAndIds) {
  Record const records[] = {
      {TTypeInfo<float>::GetInstance(), "Float32", "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}"},
      {TTypeInfo<double>::GetInstance(), "Float64", "{78341601-E4A6-4c98-88F4-79B2619C9AE1}"},
      {TTypeInfo<int>::GetInstance(), "Int32", "{3D11DCDA-619C-4c63-A566-527B32603438}"},
      {TTypeInfo<unsigned int>::GetInstance(), "Uint32", "{5F2EE21E-8567-4bd1-8775-4D11BF81D15E}"},
      {TTypeInfo<char>::GetInstance(), "char", "{48317915-FFB3-43b3-BE98-21A9441D79C3}"},
      {TTypeInfo<unsigned char>::GetInstance(), "unsigned char", "{A96B382D-2DC3-43b7-81EA-659C058052E3}"},
      {TTypeInfo<long>::GetInstance(), "long", "{A898C9B1-23FF-4e0f-B553-1C42BB381B19}"},
      {TTypeInfo<unsigned long>::GetInstance(), "unsigned long", "{E92FC8A6-9D03-477b-A398-00C2F51CED99}"},
      {TTypeInfo<bool>::GetInstance(), "bool", "{6E9BB86C-F5DD-4a4e-BEC5-1085271310E1}"},
      {TTypeInfo<float*>::GetInstance(), "Float32*", "{BA2F0DD1-981B-4e8f-B591-D73382EBE196}"},
      {TTypeInfo<double*>::GetInstance(), "Float64*", "{F0CDC7F7-652A-4060-9F5C-0F90E981AE6E}"},
      {TTypeInfo<int*>::GetInstance(), "Int32*", "{0F264C9C-BBCC-4ae1-839A-F8BD15EEC075}"},
      {TTypeInfo<unsigned char*>::GetInstance(), "unsigned char*", "{CBB2F3DB-5FBB-4e6c-A371-58431A03953D}"},
      {TTypeInfo<char*>::GetInstance(), "char*", "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}"},
      {TTypeInfo<long*>::GetInstance(), "long*", "{2733C1C6-A8B6-4b33-9705-3E531A47E993}"},
      {TTypeInfo<unsigned long*>::GetInstance(), "unsigned long*", "{DA1D5872-B240-47a7-B673-13255E112184}"},
      {TTypeInfo<bool*>::GetInstance(), "bool*", "{99E4F6D8-436A-43f2-A427-80D5CB6EDAC2}"},
      {TTypeInfo<Omber::Runtime::IDynamicObject>::GetInstance(), "Runtime::IDynamicObject",
       "{D8677D56-C42F-4831-BB39-F0F1036244A9}"},
      {TTypeInfo<Omber::Runtime::INamedObjectsFactory>::GetInstance(), "Runtime::INamedObjectsFactory",
       "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}"},
      {TTypeInfo<Omber::Runtime::CDynamicObject>::GetInstance(), "CDynamicObject",
       "{333790A5-1B99-4191-9302-B44A3503D4E4}"},
      {TTypeInfo<Omber::Core::IEventProvider>::GetInstance(), "IEventProvider",
       "{BC06277B-720E-490E-A863-C52138618F0B}"},
      {TTypeInfo<Omber::Core::IValueChangedEventProvider>::GetInstance(), "IValueChangedEventProvider",
       "{DC3A7CEB-F679-4717-9E05-43AA308C0208}"},
      {TTypeInfo<Omber::Core::IConstCapture>::GetInstance(), "IConstCapture",
       "{40047891-EDD1-426A-877A-93CEEF991585}"},
      {TTypeInfo<Omber::Core::ICapture>::GetInstance(), "ICapture", "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}"},
      {TTypeInfo<Omber::Core::IRefreshTime>::GetInstance(), "IRefreshTime",
       "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}"},
  };
  for (Record const& r : records) {
    EXPECT_STREQ(r.record.GetName(), r.name);
    EXPECT_STREQ(r.record.GetId(), r.id);
  }
}

TEST(TypeInfo, EveryBaseRecordHasADistinctWellFormedId) {
  IRTTypeInfo const* const records[] = {
      &TTypeInfo<float>::GetInstance(),
      &TTypeInfo<double>::GetInstance(),
      &TTypeInfo<int>::GetInstance(),
      &TTypeInfo<unsigned int>::GetInstance(),
      &TTypeInfo<char>::GetInstance(),
      &TTypeInfo<unsigned char>::GetInstance(),
      &TTypeInfo<long>::GetInstance(),
      &TTypeInfo<unsigned long>::GetInstance(),
      &TTypeInfo<bool>::GetInstance(),
      &TTypeInfo<float*>::GetInstance(),
      &TTypeInfo<double*>::GetInstance(),
      &TTypeInfo<int*>::GetInstance(),
      &TTypeInfo<unsigned int*>::GetInstance(),
      &TTypeInfo<unsigned char*>::GetInstance(),
      &TTypeInfo<char*>::GetInstance(),
      &TTypeInfo<long*>::GetInstance(),
      &TTypeInfo<unsigned long*>::GetInstance(),
      &TTypeInfo<bool*>::GetInstance(),
  };
  std::set<std::string> ids;
  for (IRTTypeInfo const* record : records) {
    std::string const id = record->GetId();
    SCOPED_TRACE(record->GetName());
    ASSERT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');
    for (std::size_t i : {9u, 14u, 19u, 24u}) EXPECT_EQ(id[i], '-');
    EXPECT_TRUE(ids.insert(id).second) << "shared id " << id;
  }
  EXPECT_STREQ(TTypeInfo<unsigned int*>::name, "Uint32*");
}

TEST(TypeInfo, GetInstanceGivesOneRecordPerType) {
  EXPECT_EQ(&TTypeInfo<float>::GetInstance(), &TTypeInfo<float>::GetInstance());
  EXPECT_NE(static_cast<IRTTypeInfo const*>(&TTypeInfo<float>::GetInstance()),
            static_cast<IRTTypeInfo const*>(&TTypeInfo<double>::GetInstance()));
  EXPECT_EQ(TTypeInfo<float>::GetInstance().GetId(), TTypeInfo<float>::id);
}

}  // namespace
