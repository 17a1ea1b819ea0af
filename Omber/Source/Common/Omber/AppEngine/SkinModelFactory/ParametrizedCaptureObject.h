#pragma once
// A model object defined by a formula whose free names are other model objects: a free variable
// names a parameter, an unknown one-argument function a curve, an unknown two-argument function a
// surface. The object's value is the formula's function; every bound object that changes pushes
// its new value into the formula and the object notifies its own listeners (the value stays the
// same function object, read again). The object is capturing while at least one bound object is:
// its begin event fires on the first begin, its end event on the last end, and releasing the
// binding of a capturing object (rebinding its name, Disconnect, destruction) counts as its end.
//
// The object's listeners are told of a change once per change of an object it follows, however
// many paths lead there: a formula object schedules its telling in the thread's change
// propagation, which tells formula objects in the order of their depths once every object they
// follow has been told (so a chain of diamonds costs one telling per object, not one per path).
// Its value is up to date at once; only the telling waits for the notification pass that made the
// change to reach all its listeners.
//
// A change that arrives while the object is notifying its listeners (a formula that names itself)
// is not passed on, and formulas that follow each other in a loop are told a few times per change
// at most, so a loop of bindings ends instead of recursing.
//
// Instances: TCapture is CConstantToCaptureParamAdapter (a read-only parameter), CCaptureCurve or
// CCaptureSurface; TWrapper the read-only wrapper interface of that kind.
//
// Ownership: the formula is owned; bound objects are not and must stay alive until Disconnect.
// Thread safety: the thread that changes the bound objects (the model's).

#include <Omber/AppEngine/Formula/FormulaParametrizedFunction.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/CoreUtilities/CharHashMap.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/CaptureObjectWrapper.h>
#include <Omber/DataModel/ChangePropagation.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/DataModel/Objects/ConstantToCaptureParamAdapter.h>

#include <memory>
#include <type_traits>

namespace Omber::DataModel::Objects {

template <class T, class TCapture, class TWrapper>
class TParametrizedCaptureObject : public TCapture, public virtual TWrapper {
 public:
  using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
  using IConstCurve = TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>;
  using IConstSurface = TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>;

  // Takes the formula over; its function is the value.
  explicit TParametrizedCaptureObject(Math::TIParametrizedFunction<T>& formula)
      : TCapture(formula.GetFunction(), Core::kNotOwned), formula_(&formula), follower_(*this) {}
  TParametrizedCaptureObject(TParametrizedCaptureObject const&) = delete;
  TParametrizedCaptureObject& operator=(TParametrizedCaptureObject const&) = delete;
  ~TParametrizedCaptureObject() override { Disconnect(); }

  // Binds a name of the formula to an object, replacing an earlier binding of that name.
  void ConnectParam(char const* name, IConstParam& object) { Bind(params_, name, object); }
  void ConnectCurve(char const* name, IConstCurve& object) { Bind(curves_, name, object); }
  void ConnectSurface(char const* name, IConstSurface& object) { Bind(surfaces_, name, object); }

  // Drops every binding; the formula keeps the values it last received.
  void Disconnect() override {
    params_.Clear();
    curves_.Clear();
    surfaces_.Clear();
  }

  Math::TIParametrizedFunction<T>& GetFormula() { return *formula_; }

 private:
  template <class, class, class>
  friend class TParametrizedCaptureObject;

  static constexpr bool kIsParam = std::is_same_v<TCapture, CConstantToCaptureParamAdapter>;

  // The object's place in the change propagation.
  class CFollower : public CChangeFollower {
   public:
    explicit CFollower(TParametrizedCaptureObject& owner) : owner_(owner) {}
    void TellChange() override { owner_.TellChange(); }

   private:
    TParametrizedCaptureObject& owner_;
  };

  // The follower of a bound object that is a formula object too, else null.
  template <class T2, class C2, class W2, class O>
  static CChangeFollower const* FollowerAs(O& object) {
    auto const* formula = dynamic_cast<TParametrizedCaptureObject<T2, C2, W2> const*>(&object);
    return formula != nullptr ? &formula->follower_ : nullptr;
  }
  static CChangeFollower const* FollowerOf(IConstParam& object) {
    return FollowerAs<Math::IConstant, CConstantToCaptureParamAdapter,
                      TIConstCaptureObjectWrapper<double, IConstParamInfo>>(object);
  }
  static CChangeFollower const* FollowerOf(IConstCurve& object) {
    return FollowerAs<Math::IFunction, CCaptureCurve,
                      TIConstCaptureObjectWrapper<Math::IFunction const&, IConstCurveInfo>>(object);
  }
  static CChangeFollower const* FollowerOf(IConstSurface& object) {
    return FollowerAs<Math::IBinaryFunction, CCaptureSurface,
                      TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, IConstSurfaceInfo>>(object);
  }

  // One binding: follows the object's events while it lives.
  template <class O>
  class THandler {
   public:
    THandler(TParametrizedCaptureObject& owner, char const* name, O& object)
        : owner_(owner),
          name_(name),
          object_(object),
          begin_(*this, &THandler::OnBeginCapture),
          end_(*this, &THandler::OnEndCapture),
          changed_(*this, &THandler::OnChanged),
          source_(FollowerOf(object)) {
      if (source_ != nullptr) owner_.follower_.FollowDepthOf(*source_);
      object_.GetBeginCaptureEvent().AddListener(begin_);
      object_.GetEndCaptureEvent().AddListener(end_);
      object_.GetValueChangedEvent().AddListener(changed_);
      if (object_.IsCapturing()) OnBeginCapture();
      OnChanged();
    }
    THandler(THandler const&) = delete;
    THandler& operator=(THandler const&) = delete;
    ~THandler() {
      object_.GetBeginCaptureEvent().RemoveListener(begin_);
      object_.GetEndCaptureEvent().RemoveListener(end_);
      object_.GetValueChangedEvent().RemoveListener(changed_);
      OnEndCapture();
    }

    void OnBeginCapture() {
      if (capturing_) return;
      capturing_ = true;
      owner_.CountBegin();
    }
    void OnEndCapture() {
      if (!capturing_) return;
      capturing_ = false;
      owner_.CountEnd();
    }
    void OnChanged() { owner_.Push(name_.GetChar(), object_.GetValue(), source_); }

   private:
    TParametrizedCaptureObject& owner_;
    Core::CCharString name_;
    O& object_;
    Core::TCommand<THandler> begin_;
    Core::TCommand<THandler> end_;
    Core::TCommand<THandler> changed_;
    // The bound object's place in the change propagation when it is a formula object.
    CChangeFollower const* source_;
    bool capturing_ = false;
  };

  template <class O>
  using TBindings = CoreUtilities::CharHashMapBase<std::shared_ptr<THandler<O>>>;

  template <class O>
  void Bind(TBindings<O>& bindings, char const* name, O& object) {
    if (name == nullptr || *name == '\0') return;
    bindings.Erase(name);
    // The handler pushes the object's value at once, so the key goes in first.
    auto const inserted = bindings.Insert(name, nullptr);
    if (!inserted.second) return;
    inserted.first->second = std::make_shared<THandler<O>>(*this, name, object);
  }

  // A change arriving while the object notifies is dropped: the formula and the listeners keep
  // what they saw.
  void Push(char const* name, double value, CChangeFollower const* by) {
    if (!notifying_) Schedule(formula_->SetParam(name, value), by);
  }
  void Push(char const* name, Math::IFunction const& value, CChangeFollower const* by) {
    if (!notifying_) Schedule(formula_->SetFunction(name, value), by);
  }
  void Push(char const* name, Math::IBinaryFunction const& value, CChangeFollower const* by) {
    if (!notifying_) Schedule(formula_->SetBinaryFunction(name, value), by);
  }

  void Schedule(bool holdsName, CChangeFollower const* by) {
    if (holdsName) follower_.ScheduleChange(by);
  }

  void TellChange() {
    notifying_ = true;
    // The stored function stays; its readers are told to read it again.
    if constexpr (kIsParam)
      this->_NotifyValueChanged();
    else
      this->_GetValueCell().GetEvent().Notify();
    notifying_ = false;
  }

  void CountBegin() {
    if (captures_++ != 0) return;
    if constexpr (kIsParam) {
      this->_SetCapturing(true);
      this->_NotifyBeginCapture();
    } else {
      TCapture::BeginCapture();
    }
  }
  void CountEnd() {
    if (captures_ == 0 || --captures_ != 0) return;
    if constexpr (kIsParam) {
      this->_SetCapturing(false);
      this->_NotifyEndCapture();
    } else {
      TCapture::EndCapture();
    }
  }

  std::unique_ptr<Math::TIParametrizedFunction<T>> formula_;
  TBindings<IConstParam> params_;
  TBindings<IConstCurve> curves_;
  TBindings<IConstSurface> surfaces_;
  int captures_ = 0;
  bool notifying_ = false;
  CFollower follower_;
};

// The three formula objects of the model language.
using CFormulaParam = TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                                 TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
using CFormulaCurve =
    TParametrizedCaptureObject<Math::IFunction, CCaptureCurve,
                               TIConstCaptureObjectWrapper<Math::IFunction const&, IConstCurveInfo>>;
using CFormulaSurface =
    TParametrizedCaptureObject<Math::IBinaryFunction, CCaptureSurface,
                               TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, IConstSurfaceInfo>>;

}  // namespace Omber::DataModel::Objects
