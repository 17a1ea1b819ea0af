#include <Omber/Serialization/SerializationTypeInfo.h>

OMBER_DEFINE_TYPE_INFO(Omber::Serialization::ISerialize, "Serialization::ISerialize",
                       "{E7814C1C-DB6D-48FA-8D2B-67DC13DBC0DA}");
OMBER_DEFINE_TYPE_INFO(Omber::Serialization::IDeSerialize, "Serialization::IDeSerialize",
                       "{0BF16DF5-090B-4790-BA52-56969B108685}");
OMBER_DEFINE_TYPE_INFO(Omber::Serialization::IValueSerialize, "Serialization::IValueSerialize",
                       "{953AB8FA-6848-432F-8E73-D4F694BF659F}");
OMBER_DEFINE_TYPE_INFO(Omber::Serialization::IValueDeSerialize, "Serialization::IValueDeSerialize",
                       "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}");
OMBER_DEFINE_TYPE_INFO(Omber::Serialization::IValueSerializable, "Serialization::IValueSerializable",
                       "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}");
OMBER_DEFINE_TYPE_INFO(Omber::Serialization::IReadDataStream, "Serialization::IReadDataStream",
                       "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}");
OMBER_DEFINE_TYPE_INFO(Omber::Serialization::IWriteDataStream, "Serialization::IWriteDataStream",
                       "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}");
