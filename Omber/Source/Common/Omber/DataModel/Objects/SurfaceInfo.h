#pragma once
// The info of a surface (a function of two variables, z = f(x, y)): three
// axis infos, X and Y for the inputs and Z for the value, and a default
// surface. Without an explicit default, the default is a constant surface at
// the Z axis's default value, rebuilt after every change of an axis (see
// TFunctionInfo).
//
// A change of any axis is relayed as a change of the surface info.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).

#include <Omber/DataModel/Objects/FunctionInfo.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/Function.h>

namespace Omber::DataModel::Objects {

class IConstSurfaceInfo : public virtual IConstObjectInfo {
 public:
  virtual const IConstParamInfo& GetXInfo() const = 0;
  // The non-constant forms are those viewer configurations follow.
  virtual IConstParamInfo& GetXInfo() = 0;
  virtual const IConstParamInfo& GetYInfo() const = 0;
  virtual IConstParamInfo& GetYInfo() = 0;
  virtual const IConstParamInfo& GetZInfo() const = 0;
  virtual IConstParamInfo& GetZInfo() = 0;
  virtual const Math::IBinaryFunction& GetDefault() const = 0;
};

class ISurfaceInfo : public virtual IConstSurfaceInfo {
 public:
  virtual void SetXInfo(const IConstParamInfo& info) = 0;
  virtual void SetYInfo(const IConstParamInfo& info) = 0;
  virtual void SetZInfo(const IConstParamInfo& info) = 0;
  // Keeps a clone; notifies once.
  virtual void SetDefault(const Math::IBinaryFunction& function) = 0;
  // Everything of another surface info; notifies once.
  virtual void SetInfo(const IConstSurfaceInfo& info) = 0;
};

class CSurfaceInfo : public TFunctionInfo<CSurfaceInfo, ISurfaceInfo, IConstSurfaceInfo,
                                          Math::IBinaryFunction, Math::CConstantBinaryFunction, 3> {
 public:
  // Real axes over 0 to 0; no explicit default.
  explicit CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr)
      : TFunctionInfo(name, comment) {}
  // Copies of the axes; no explicit default.
  CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
               const IConstParamInfo& yInfo, const IConstParamInfo& zInfo)
      : TFunctionInfo(name, comment, {&xInfo, &yInfo, &zInfo}, nullptr) {}
  // The other's explicit default, when it has one, is cloned.
  CSurfaceInfo(const CSurfaceInfo& other) = default;
  // The other's GetDefault() becomes the explicit default.
  explicit CSurfaceInfo(const IConstSurfaceInfo& other) : TFunctionInfo(other) {}
  ~CSurfaceInfo() override = default;
  // Assigning copies everything of the other info; notifies once.
  CSurfaceInfo& operator=(const CSurfaceInfo& other) = default;
  using TFunctionInfo::operator=;

  // The value axis.
  const IConstParamInfo& GetZInfo() const override { return axes_[2]; }
  IConstParamInfo& GetZInfo() override { return axes_[2]; }
  void SetZInfo(const IConstParamInfo& info) override { axes_[2].SetInfo(info); }
  // The value axis itself, for the surface's creator.
  CParamInfo& GetWritableZInfo() { return axes_[2]; }

  static Axes AxesOf(const IConstSurfaceInfo& info) {
    return {&info.GetXInfo(), &info.GetYInfo(), &info.GetZInfo()};
  }
};

}  // namespace Omber::DataModel::Objects
