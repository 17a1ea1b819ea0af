#pragma once
// The info of a curve (a function of one variable): two axis infos, X for
// the input and Y for the output, and a default curve. Without an explicit
// default, the default is a constant curve at the Y axis's default value,
// rebuilt after every change of an axis (see TFunctionInfo).
//
// A change of either axis (through SetXInfo, SetYInfo or the axis infos
// themselves) is relayed as a change of the curve info.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).

#include <Omber/DataModel/Objects/FunctionInfo.h>
#include <Omber/Math/ConstantFunction.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

class IConstCurveInfo : public virtual IConstObjectInfo {
 public:
  virtual const IConstParamInfo& GetXInfo() const = 0;
  // The form through which viewer configurations follow the axis.
  virtual IConstParamInfo& GetXInfo() = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  virtual IConstParamInfo& GetYInfo() = 0;
  virtual const Math::IFunction& GetDefault() const = 0;
};

class ICurveInfo : public virtual IConstCurveInfo {
 public:
  virtual void SetXInfo(const IConstParamInfo& info) = 0;
  virtual void SetYInfo(const IConstParamInfo& info) = 0;
  // Keeps a clone; notifies once.
  virtual void SetDefault(const Math::IFunction& function) = 0;
  // Everything of another curve info; notifies once.
  virtual void SetInfo(const IConstCurveInfo& info) = 0;
};

class CCurveInfo : public TFunctionInfo<CCurveInfo, ICurveInfo, IConstCurveInfo, Math::IFunction,
                                        Math::CConstantFunction, 2> {
 public:
  // Real axes over 0 to 0; no explicit default.
  explicit CCurveInfo(const char* name = nullptr, const char* comment = nullptr)
      : TFunctionInfo(name, comment) {}
  // Copies of the axes; a clone of the default when one is given.
  CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
             const IConstParamInfo& yInfo, const Math::IFunction* defaultCurve = nullptr)
      : TFunctionInfo(name, comment, {&xInfo, &yInfo}, defaultCurve) {}
  // The other's explicit default, when it has one, is cloned.
  CCurveInfo(const CCurveInfo& other) = default;
  // The other's GetDefault() becomes the explicit default.
  explicit CCurveInfo(const IConstCurveInfo& other) : TFunctionInfo(other) {}
  ~CCurveInfo() override = default;
  // Assigning copies everything of the other info; notifies once.
  CCurveInfo& operator=(const CCurveInfo& other) = default;
  using TFunctionInfo::operator=;

  static Axes AxesOf(const IConstCurveInfo& info) { return {&info.GetXInfo(), &info.GetYInfo()}; }
};

}  // namespace Omber::DataModel::Objects
