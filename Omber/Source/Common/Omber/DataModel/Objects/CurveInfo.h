#pragma once
// The info of a curve (a function of one variable): two axis infos, X for
// the input and Y for the output, and a default curve. Without an explicit
// default, the default is a constant curve at the Y axis's default value,
// rebuilt after every change of an axis.
//
// A change of either axis (through SetXInfo, SetYInfo or the axis infos
// themselves) is relayed as a change of the curve info.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).

#include <Omber/Core/Command.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/FunctionInfoDefault.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::Math {
class IFunction;
class CConstantFunction;
}  // namespace Omber::Math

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

class CCurveInfo : public CObjectInfo, public virtual ICurveInfo {
 public:
  // Real axes over 0 to 0; no explicit default.
  explicit CCurveInfo(const char* name = nullptr, const char* comment = nullptr);
  // Copies of the axes; a clone of the default when one is given.
  CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
             const IConstParamInfo& yInfo, const Math::IFunction* defaultCurve = nullptr);
  // The other's explicit default, when it has one, is cloned.
  CCurveInfo(const CCurveInfo& other);
  // The other's GetDefault() becomes the explicit default.
  explicit CCurveInfo(const IConstCurveInfo& other);
  ~CCurveInfo() override;

  CCurveInfo& operator=(const CCurveInfo& other);
  CCurveInfo& operator=(const IConstCurveInfo& other);
  void SetObjectInfo(const IConstObjectInfo& info) override;
  CObjectInfo& operator=(const CObjectInfo& other) override;

  const IConstParamInfo& GetXInfo() const override { return xInfo_; }
  IConstParamInfo& GetXInfo() override { return xInfo_; }
  const IConstParamInfo& GetYInfo() const override { return yInfo_; }
  IConstParamInfo& GetYInfo() override { return yInfo_; }
  // The explicit default, or a constant curve at the Y default.
  const Math::IFunction& GetDefault() const override;
  void SetXInfo(const IConstParamInfo& info) override { xInfo_.SetInfo(info); }
  void SetYInfo(const IConstParamInfo& info) override { yInfo_.SetInfo(info); }
  void SetDefault(const Math::IFunction& function) override;
  void SetInfo(const IConstCurveInfo& info) override;

  // The axes themselves, for the curve's creator.
  CParamInfo& GetWritableXInfo() { return xInfo_; }
  CParamInfo& GetWritableYInfo() { return yInfo_; }

 protected:
  void _SetDefault(const Math::IFunction& function);

 private:
  void OnXYInfoChanged();
  void _Register();
  void _UnRegister();

  CParamInfo xInfo_;
  CParamInfo yInfo_;
  Core::TCommand<CCurveInfo> axisListener_;
  TFunctionInfoDefault<Math::IFunction, Math::CConstantFunction> default_;
};

}  // namespace Omber::DataModel::Objects
