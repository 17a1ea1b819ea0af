#pragma once
// Type records of the basic types and of the Foundation interfaces and classes that serve as
// dynamic-object keys. Their ids are stored in files and matched across modules: they are
// reproduced exactly, letter case included.
//
// The Foundation registers a factory for float, double and char (type id = interface id = the
// type's own id) while the module loads.

#include <Omber/Runtime/TypeInfo.h>

namespace Omber::Core {
class IEventProvider;
class IValueChangedEventProvider;
class IConstCapture;
class ICapture;
class IRefreshTime;
}  // namespace Omber::Core

namespace Omber::Runtime {
class IDynamicObject;
class CDynamicObject;
class INamedObjectsFactory;
}  // namespace Omber::Runtime

OMBER_DECLARE_TYPE_INFO(float);
OMBER_DECLARE_TYPE_INFO(double);
OMBER_DECLARE_TYPE_INFO(int);
OMBER_DECLARE_TYPE_INFO(unsigned int);
OMBER_DECLARE_TYPE_INFO(char);
OMBER_DECLARE_TYPE_INFO(unsigned char);
OMBER_DECLARE_TYPE_INFO(long);
OMBER_DECLARE_TYPE_INFO(unsigned long);
OMBER_DECLARE_TYPE_INFO(bool);
OMBER_DECLARE_TYPE_INFO(float*);
OMBER_DECLARE_TYPE_INFO(double*);
OMBER_DECLARE_TYPE_INFO(int*);
OMBER_DECLARE_TYPE_INFO(unsigned int*);
OMBER_DECLARE_TYPE_INFO(unsigned char*);
OMBER_DECLARE_TYPE_INFO(char*);
OMBER_DECLARE_TYPE_INFO(long*);
OMBER_DECLARE_TYPE_INFO(unsigned long*);
OMBER_DECLARE_TYPE_INFO(bool*);

OMBER_DECLARE_TYPE_INFO(Omber::Runtime::IDynamicObject);
OMBER_DECLARE_TYPE_INFO(Omber::Runtime::CDynamicObject);
OMBER_DECLARE_TYPE_INFO(Omber::Runtime::INamedObjectsFactory);
OMBER_DECLARE_TYPE_INFO(Omber::Core::IEventProvider);
OMBER_DECLARE_TYPE_INFO(Omber::Core::IValueChangedEventProvider);
OMBER_DECLARE_TYPE_INFO(Omber::Core::IConstCapture);
OMBER_DECLARE_TYPE_INFO(Omber::Core::ICapture);
OMBER_DECLARE_TYPE_INFO(Omber::Core::IRefreshTime);
