#pragma once
// TFunctionInfo: what the info of a function object (CCurveInfo, CSurfaceInfo)
// does, for any number of axes: the axis infos (the inputs first, the value
// axis last) and a default function. Without an explicit default, the
// default is a constant function at the value axis's default, rebuilt after
// every change of an axis. A change of any axis (through the derived class's
// setters or the axis infos themselves) is relayed as a change of the info.
//
// TInfo and TConstInfo are the info's interfaces; TFunction the function
// interface and TConstant its constant function (see FunctionInfoDefault.h).
// TDerived (the info class itself) provides
//   static std::array<const IConstParamInfo*, kAxes> AxesOf(const TConstInfo&)
// the axes of another info, in order.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).

#include <Omber/Core/Command.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/FunctionInfoDefault.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <array>
#include <cstddef>
#include <utility>

namespace Omber::DataModel::Objects {

template <class TDerived, class TInfo, class TConstInfo, class TFunction, class TConstant, std::size_t kAxes>
requires(kAxes >= 2) class TFunctionInfo : public CObjectInfo, public virtual TInfo {
 public:
  using Axes = std::array<const IConstParamInfo*, kAxes>;

  ~TFunctionInfo() override { UnRegister(); }

  void SetObjectInfo(const IConstObjectInfo& info) override {
    if (const auto* functionInfo = dynamic_cast<const TConstInfo*>(&info)) {
      SetInfo(*functionInfo);
    } else {
      CObjectInfo::SetObjectInfo(info);
    }
  }
  CObjectInfo& operator=(const CObjectInfo& other) override {
    SetObjectInfo(other);
    return *this;
  }

  // Copies everything of another info; notifies once.
  TDerived& operator=(const TConstInfo& other) {
    SetInfo(other);
    return static_cast<TDerived&>(*this);
  }

  // The first two axes, which every function info has (X, then Y).
  const IConstParamInfo& GetXInfo() const override { return axes_[0]; }
  IConstParamInfo& GetXInfo() override { return axes_[0]; }
  const IConstParamInfo& GetYInfo() const override { return axes_[1]; }
  IConstParamInfo& GetYInfo() override { return axes_[1]; }
  void SetXInfo(const IConstParamInfo& info) override { axes_[0].SetInfo(info); }
  void SetYInfo(const IConstParamInfo& info) override { axes_[1].SetInfo(info); }
  // The axes themselves, for the function's creator.
  CParamInfo& GetWritableXInfo() { return axes_[0]; }
  CParamInfo& GetWritableYInfo() { return axes_[1]; }

  // The explicit default, or a constant function at the value axis's default.
  const TFunction& GetDefault() const override { return default_.Get(axes_[kAxes - 1]); }
  // Keeps a clone; notifies once.
  void SetDefault(const TFunction& function) override {
    _SetDefault(function);
    _NotifyInfoChanged();
  }
  // Everything of another info; notifies once.
  void SetInfo(const TConstInfo& info) override {
    if (&info != this) {
      // The axes' own events would each notify: listen again only once done.
      UnRegister();
      _SetObjectInfo(info);
      const Axes axes = TDerived::AxesOf(info);
      for (std::size_t i = 0; i < kAxes; ++i) axes_[i].SetInfo(*axes[i]);
      _SetDefault(info.GetDefault());
      Register();
    }
    _NotifyInfoChanged();
  }

 protected:
  // Real axes over 0 to 0; no explicit default.
  TFunctionInfo(const char* name, const char* comment)
      : CObjectInfo(name, comment, nullptr), axisListener_(this, &TFunctionInfo::OnAxisChanged) {
    Register();
  }
  // Copies of the axes; a clone of the default when one is given.
  TFunctionInfo(const char* name, const char* comment, const Axes& axes, const TFunction* defaultFunction)
      : CObjectInfo(name, comment, nullptr),
        axes_(CopyAxes(axes, std::make_index_sequence<kAxes>())),
        axisListener_(this, &TFunctionInfo::OnAxisChanged),
        default_(defaultFunction) {
    Register();
  }
  // The other's explicit default, when it has one, is cloned.
  TFunctionInfo(const TFunctionInfo& other)
      : CObjectInfo(other),
        axes_(CopyAxes(TDerived::AxesOf(other), std::make_index_sequence<kAxes>())),
        axisListener_(this, &TFunctionInfo::OnAxisChanged),
        default_(other.default_) {
    Register();
  }
  // The other's GetDefault() becomes the explicit default.
  explicit TFunctionInfo(const TConstInfo& other)
      : CObjectInfo(static_cast<const IConstObjectInfo&>(other)),
        axes_(CopyAxes(TDerived::AxesOf(other), std::make_index_sequence<kAxes>())),
        axisListener_(this, &TFunctionInfo::OnAxisChanged),
        default_(&other.GetDefault()) {
    Register();
  }

  // Assigning copies everything of the other info; notifies once.
  TFunctionInfo& operator=(const TFunctionInfo& other) {
    SetInfo(static_cast<const TDerived&>(other));
    return *this;
  }

  void _SetDefault(const TFunction& function) { default_.Set(function); }

  std::array<CParamInfo, kAxes> axes_;

 private:
  template <std::size_t... kIndex>
  static std::array<CParamInfo, kAxes> CopyAxes(const Axes& axes, std::index_sequence<kIndex...>) {
    return {CParamInfo(*axes[kIndex])...};
  }

  void OnAxisChanged() {
    default_.ForgetImplicit();
    _NotifyInfoChanged();
  }
  // Listens to every axis once.
  void Register() {
    for (CParamInfo& axis : axes_) {
      axis.GetInfoChangedEvent().RemoveListener(axisListener_);
      axis.GetInfoChangedEvent().AddListener(axisListener_);
    }
  }
  void UnRegister() {
    for (CParamInfo& axis : axes_) axis.GetInfoChangedEvent().RemoveListener(axisListener_);
  }

  Core::TCommand<TFunctionInfo> axisListener_;
  TFunctionInfoDefault<TFunction, TConstant> default_;
};

}  // namespace Omber::DataModel::Objects
