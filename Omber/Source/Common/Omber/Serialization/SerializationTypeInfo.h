// Run-time type records of the serialization interfaces. Their ids name the
// interfaces at run time (CastTo) and in the object factory registry.
#pragma once

#include <Omber/Runtime/TypeInfo.h>
#include <Omber/Serialization/DataHolder.h>

OMBER_DECLARE_TYPE_INFO(Omber::Serialization::ISerialize);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::IDeSerialize);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::IValueSerialize);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::IValueDeSerialize);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::IValueSerializable);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::IReadDataStream);
OMBER_DECLARE_TYPE_INFO(Omber::Serialization::IWriteDataStream);
