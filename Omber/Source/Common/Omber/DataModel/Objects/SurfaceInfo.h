#pragma once
// The info of a surface (a function of two variables, z = f(x, y)): three
// axis infos, X and Y for the inputs and Z for the value, and a default
// surface. Without an explicit default, the default is a constant surface at
// the Z axis's default value, rebuilt after every change of an axis.
//
// A change of any axis is relayed as a change of the surface info.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).

#include <Omber/Core/Command.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/FunctionInfoDefault.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::Math {
class IBinaryFunction;
class CConstantBinaryFunction;
}  // namespace Omber::Math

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

class CSurfaceInfo : public CObjectInfo, public virtual ISurfaceInfo {
 public:
  // Real axes over 0 to 0; no explicit default.
  explicit CSurfaceInfo(const char* name = nullptr, const char* comment = nullptr);
  // Copies of the axes; no explicit default.
  CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
               const IConstParamInfo& yInfo, const IConstParamInfo& zInfo);
  // The other's explicit default, when it has one, is cloned.
  CSurfaceInfo(const CSurfaceInfo& other);
  // The other's GetDefault() becomes the explicit default.
  explicit CSurfaceInfo(const IConstSurfaceInfo& other);
  ~CSurfaceInfo() override;

  CSurfaceInfo& operator=(const CSurfaceInfo& other);
  CSurfaceInfo& operator=(const IConstSurfaceInfo& other);
  void SetObjectInfo(const IConstObjectInfo& info) override;
  CObjectInfo& operator=(const CObjectInfo& other) override;

  const IConstParamInfo& GetXInfo() const override { return xInfo_; }
  IConstParamInfo& GetXInfo() override { return xInfo_; }
  const IConstParamInfo& GetYInfo() const override { return yInfo_; }
  IConstParamInfo& GetYInfo() override { return yInfo_; }
  const IConstParamInfo& GetZInfo() const override { return zInfo_; }
  IConstParamInfo& GetZInfo() override { return zInfo_; }
  // The explicit default, or a constant surface at the Z default.
  const Math::IBinaryFunction& GetDefault() const override;
  void SetXInfo(const IConstParamInfo& info) override { xInfo_.SetInfo(info); }
  void SetYInfo(const IConstParamInfo& info) override { yInfo_.SetInfo(info); }
  void SetZInfo(const IConstParamInfo& info) override { zInfo_.SetInfo(info); }
  void SetDefault(const Math::IBinaryFunction& function) override;
  void SetInfo(const IConstSurfaceInfo& info) override;

  // The axes themselves, for the surface's creator.
  CParamInfo& GetWritableXInfo() { return xInfo_; }
  CParamInfo& GetWritableYInfo() { return yInfo_; }
  CParamInfo& GetWritableZInfo() { return zInfo_; }

 protected:
  void _SetDefault(const Math::IBinaryFunction& function);

 private:
  void OnXYZInfoChanged();
  void _Register();
  void _UnRegister();

  CParamInfo xInfo_;
  CParamInfo yInfo_;
  CParamInfo zInfo_;
  Core::TCommand<CSurfaceInfo> axisListener_;
  TFunctionInfoDefault<Math::IBinaryFunction, Math::CConstantBinaryFunction> default_;
};

}  // namespace Omber::DataModel::Objects
