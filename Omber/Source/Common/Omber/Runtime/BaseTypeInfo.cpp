/*
 * Defines the type records, a name and an id for each type, that the header declares for the basic
 * types, their pointers and the dynamic-object interfaces, then registers factories for three of
 * the basic types. Code elsewhere reaches an id through TTypeInfo<T>::id and uses it as a key, for
 * example in CDynamicObject::CastTo. A new type needs a declaration in the header and a definition
 * here with an id not yet in use.
 */
#include <Omber/Runtime/BaseTypeInfo.h>

#include <Omber/Runtime/ObjectFactory.h>

OMBER_DEFINE_TYPE_INFO(float, "Float32", "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}");
OMBER_DEFINE_TYPE_INFO(double, "Float64", "{78341601-E4A6-4c98-88F4-79B2619C9AE1}");
OMBER_DEFINE_TYPE_INFO(int, "Int32", "{3D11DCDA-619C-4c63-A566-527B32603438}");
OMBER_DEFINE_TYPE_INFO(unsigned int, "Uint32", "{5F2EE21E-8567-4bd1-8775-4D11BF81D15E}");
OMBER_DEFINE_TYPE_INFO(char, "char", "{48317915-FFB3-43b3-BE98-21A9441D79C3}");
OMBER_DEFINE_TYPE_INFO(unsigned char, "unsigned char", "{A96B382D-2DC3-43b7-81EA-659C058052E3}");
// C++ treats long and int as distinct types even where both have 32 bits, so each needs a record
// of its own.
OMBER_DEFINE_TYPE_INFO(long, "long", "{A898C9B1-23FF-4e0f-B553-1C42BB381B19}");
OMBER_DEFINE_TYPE_INFO(unsigned long, "unsigned long", "{E92FC8A6-9D03-477b-A398-00C2F51CED99}");
OMBER_DEFINE_TYPE_INFO(bool, "bool", "{6E9BB86C-F5DD-4a4e-BEC5-1085271310E1}");
// A pointer type shares nothing with the record of the type it points to; its id is independent
// and cannot be derived from the other.
OMBER_DEFINE_TYPE_INFO(float*, "Float32*", "{BA2F0DD1-981B-4e8f-B591-D73382EBE196}");
OMBER_DEFINE_TYPE_INFO(double*, "Float64*", "{F0CDC7F7-652A-4060-9F5C-0F90E981AE6E}");
OMBER_DEFINE_TYPE_INFO(int*, "Int32*", "{0F264C9C-BBCC-4ae1-839A-F8BD15EEC075}");
// No stored data uses this type; it has an id of its own so that no lookup can mistake it for
// unsigned int.
OMBER_DEFINE_TYPE_INFO(unsigned int*, "Uint32*", "{71ABDD82-BDA4-4CA5-B1C1-FA5A3F02C37C}");
OMBER_DEFINE_TYPE_INFO(unsigned char*, "unsigned char*", "{CBB2F3DB-5FBB-4e6c-A371-58431A03953D}");
OMBER_DEFINE_TYPE_INFO(char*, "char*", "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}");
OMBER_DEFINE_TYPE_INFO(long*, "long*", "{2733C1C6-A8B6-4b33-9705-3E531A47E993}");
OMBER_DEFINE_TYPE_INFO(unsigned long*, "unsigned long*", "{DA1D5872-B240-47a7-B673-13255E112184}");
OMBER_DEFINE_TYPE_INFO(bool*, "bool*", "{99E4F6D8-436A-43f2-A427-80D5CB6EDAC2}");

// The name strings do not follow one pattern: this one carries a namespace prefix, CDynamicObject
// below does not. Copy them as they are instead of building them from the C++ name.
OMBER_DEFINE_TYPE_INFO(Omber::Runtime::IDynamicObject, "Runtime::IDynamicObject",
                       "{D8677D56-C42F-4831-BB39-F0F1036244A9}");
OMBER_DEFINE_TYPE_INFO(Omber::Runtime::CDynamicObject, "CDynamicObject",
                       "{333790A5-1B99-4191-9302-B44A3503D4E4}");
OMBER_DEFINE_TYPE_INFO(Omber::Runtime::INamedObjectsFactory, "Runtime::INamedObjectsFactory",
                       "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}");
OMBER_DEFINE_TYPE_INFO(Omber::Core::IEventProvider, "IEventProvider",
                       "{BC06277B-720E-490E-A863-C52138618F0B}");
OMBER_DEFINE_TYPE_INFO(Omber::Core::IValueChangedEventProvider, "IValueChangedEventProvider",
                       "{DC3A7CEB-F679-4717-9E05-43AA308C0208}");
OMBER_DEFINE_TYPE_INFO(Omber::Core::IConstCapture, "IConstCapture", "{40047891-EDD1-426A-877A-93CEEF991585}");
OMBER_DEFINE_TYPE_INFO(Omber::Core::ICapture, "ICapture", "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}");
OMBER_DEFINE_TYPE_INFO(Omber::Core::IRefreshTime, "IRefreshTime", "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}");

// Static objects in one source file are initialized from top to bottom, so the registrations stay
// below the records whose ids they use.
OMBER_REGISTER_FACTORY(float, float);
OMBER_REGISTER_FACTORY(double, double);
OMBER_REGISTER_FACTORY(char, char);
