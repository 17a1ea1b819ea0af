#pragma once
// Type records of the data model's interfaces. Objects are found by interface type id, not by
// language casts: a dynamic object answers CastTo with one of these ids, metadata builds an
// item's interface from one, proxy factories and the object factory registry are keyed by them.
// The ids are stored in files and compared byte for byte, letter case included: never change one.
//
// The capture-object interfaces are templates; the aliases below give each kind its short name
// (ICaptureParam is TICaptureObject<double, IConstParamInfo>), which is also its record's name.
//
// Thread safety: records are immutable and may be read from any thread.

#include <Omber/DataModel/CaptureObject.h>
#include <Omber/Runtime/BaseTypeInfo.h>

namespace Omber::DataModel {

class IConstObjectInfo;
class IConstObjectsGroup;
class IObjectsGroup;
class IConstCollection;
class ICollection;
class IFileLoader;
class IFileSaver;

template <class IConstCaptureObject>
class TIConstCaptureObjectProxy;
template <class IConstCaptureObject, class ICaptureObject>
class TICaptureObjectProxy;

namespace Objects {
class IConstAction;
class IDynamicPropertyValueLoader;
class IDynamicPropertyValueSaver;
}  // namespace Objects

using ICaptureParam = TICaptureObject<double, Objects::IConstParamInfo>;
using IConstCaptureParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using ICaptureCurve = TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
using IConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
using ICaptureSurface = TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using IConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using ICaptureString = TICaptureObject<const char*, Objects::IConstStringInfo>;
using IConstCaptureString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using ICaptureCustomProperty =
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
using IConstCaptureCustomProperty =
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

using ICaptureParamProxy = TICaptureObjectProxy<IConstCaptureParam, ICaptureParam>;
using IConstCaptureParamProxy = TIConstCaptureObjectProxy<IConstCaptureParam>;
using ICaptureCurveProxy = TICaptureObjectProxy<IConstCaptureCurve, ICaptureCurve>;
using IConstCaptureCurveProxy = TIConstCaptureObjectProxy<IConstCaptureCurve>;
using ICaptureSurfaceProxy = TICaptureObjectProxy<IConstCaptureSurface, ICaptureSurface>;
using IConstCaptureSurfaceProxy = TIConstCaptureObjectProxy<IConstCaptureSurface>;
using ICaptureStringProxy = TICaptureObjectProxy<IConstCaptureString, ICaptureString>;
using IConstCaptureStringProxy = TIConstCaptureObjectProxy<IConstCaptureString>;
using ICaptureCustomPropertyProxy = TICaptureObjectProxy<IConstCaptureCustomProperty, ICaptureCustomProperty>;
using IConstCaptureCustomPropertyProxy = TIConstCaptureObjectProxy<IConstCaptureCustomProperty>;

}  // namespace Omber::DataModel

OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureParam);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureParam);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureCurve);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureCurve);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureSurface);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureSurface);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureString);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureString);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureCustomProperty);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureCustomProperty);

OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureParamProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureParamProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureCurveProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureCurveProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureSurfaceProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureSurfaceProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureStringProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureStringProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICaptureCustomPropertyProxy);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCaptureCustomPropertyProxy);

OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstObjectInfo);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::IConstParamInfo);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::IConstAction);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstObjectsGroup);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IObjectsGroup);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IConstCollection);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::ICollection);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::IDynamicPropertyValueLoader);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::Objects::IDynamicPropertyValueSaver);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IFileLoader);
OMBER_DECLARE_TYPE_INFO(Omber::DataModel::IFileSaver);
