#pragma once
// A filter's input values by kind, each with a dirty flag that tells which
// values changed since the flags were last cleared. Parameters are doubles;
// strings, curves, surfaces and custom property values are immutable objects
// in atomically reference-counted items shared with the model side, so that
// passing a changed value costs one retain and one release.
//
// Threads: a properties object has no lock; its owner serialises its use
// (blocks under the process lock, input changes under the filter-state
// lock). Items may be retained and released on any thread; the last release
// frees the item on its thread.
// Real-time safety: Allocate and InitWithDefaults allocate (call them when a
// filter is set up); every other operation, operator= included, only copies
// doubles and item pointers within the storage they reserved, as long as the
// counts do not grow, and is real-time safe apart from the last release of an
// item, which frees it.

#include <Omber/Audio/DSP/FilterPropertiesType.h>
#include <Omber/Containers/Collection.h>
#include <Omber/Containers/ValueVector.h>
#include <Omber/Containers/VectorAdapter.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Dirty.h>
#include <Omber/Core/RefCountItem.h>

namespace Omber::Math {
class IFunction;
class IBinaryFunction;
}  // namespace Omber::Math
namespace Omber::DataModel::Objects {
class IDynamicPropertyValue;
}

namespace Omber::Audio::DSP {

class IFilter;

using StringItem = Core::IRefCountItem<const char*>;
using CurveItem = Core::IRefCountItem<const Math::IFunction&>;
using SurfaceItem = Core::IRefCountItem<const Math::IBinaryFunction&>;
using CustomItem = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

// Doubles with step growth; also the derivative vectors of the variations.
class CDynamicParamsValues : public Containers::IValueVector<double> {
 public:
  // `count` values, copied from `values` when given.
  explicit CDynamicParamsValues(int count = 0, const double* values = nullptr);
  CDynamicParamsValues(const CDynamicParamsValues& other);
  explicit CDynamicParamsValues(const Containers::IConstValueVector<double>& other);
  CDynamicParamsValues& operator=(const CDynamicParamsValues& other);
  CDynamicParamsValues& operator=(const Containers::IConstValueVector<double>& other);

  int GetCount() const override { return values_.GetCount(); }
  double GetValue(int index) const override { return values_[index]; }
  void SetValue(int index, double value) override { values_[index] = value; }
  // Grows storage only; new values read 0.
  void SetCount(int count) override { values_.SetCount(count, false); }

 private:
  Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> values_;
};

class CDynamicStringsValues : public Containers::IValueVector<const char*> {
 public:
  explicit CDynamicStringsValues(int count = 0) : strings_(count) {}
  CDynamicStringsValues(const CDynamicStringsValues& other) = default;
  explicit CDynamicStringsValues(const Containers::IConstValueVector<const char*>& other);
  CDynamicStringsValues& operator=(const CDynamicStringsValues& other);

  int GetCount() const override { return strings_.GetCount(); }
  // "" for a string never set.
  const char* GetValue(int index) const override { return strings_[index].GetChar(); }
  void SetValue(int index, const char* value) override { strings_[index] = value; }
  void SetCount(int count) override { strings_.SetCount(count, false); }

 private:
  Core::TDynamicVector<Core::CCharString, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> strings_;
};

class IConstFilterProperties {
 public:
  template <class T>
  using Items = Containers::IConstValueVector<Core::IRefCountItem<T>&>;

  virtual const Containers::IConstValueVector<double>& GetParamsValues() const = 0;
  virtual const Items<const char*>& GetStringsValues() const = 0;
  virtual const Items<const Math::IFunction&>& GetCurvesValues() const = 0;
  virtual const Items<const Math::IBinaryFunction&>& GetSurfacesValues() const = 0;
  virtual const Items<const DataModel::Objects::IDynamicPropertyValue&>& GetCustomPropertiesValues()
      const = 0;
  virtual const Containers::IConstVector<Core::IDirty>& GetDirtyStates(
      FilterProperties::EType type) const = 0;
  virtual ~IConstFilterProperties() = default;
};

class IFilterProperties : public virtual IConstFilterProperties {
 public:
  template <class T>
  using WritableItems = Containers::IValueVector<Core::IRefCountItem<T>&>;
  using IConstFilterProperties::GetCurvesValues;
  using IConstFilterProperties::GetCustomPropertiesValues;
  using IConstFilterProperties::GetDirtyStates;
  using IConstFilterProperties::GetParamsValues;
  using IConstFilterProperties::GetStringsValues;
  using IConstFilterProperties::GetSurfacesValues;

  virtual Containers::IValueVector<double>& GetParamsValues() = 0;
  virtual WritableItems<const char*>& GetStringsValues() = 0;
  virtual WritableItems<const Math::IFunction&>& GetCurvesValues() = 0;
  virtual WritableItems<const Math::IBinaryFunction&>& GetSurfacesValues() = 0;
  virtual WritableItems<const DataModel::Objects::IDynamicPropertyValue&>& GetCustomPropertiesValues() = 0;
  virtual Containers::IVector<Core::IDirty>& GetDirtyStates(FilterProperties::EType type) = 0;
};

class CFilterProperties : public virtual IFilterProperties {
 public:
  template <class T>
  using ItemVector = Containers::ValueVector<Core::IRefCountItem<T>&, Core::RefCountItemPtr<T>>;
  using DirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

  CFilterProperties() = default;
  CFilterProperties(const CFilterProperties&) = delete;
  // Shares the source's items (no value is copied) and copies its flags.
  CFilterProperties& operator=(const IConstFilterProperties& source);
  CFilterProperties& operator=(const CFilterProperties& source) {
    return operator=(static_cast<const IConstFilterProperties&>(source));
  }

  const Containers::IConstValueVector<double>& GetParamsValues() const override { return params; }
  const Items<const char*>& GetStringsValues() const override { return strings; }
  const Items<const Math::IFunction&>& GetCurvesValues() const override { return curves; }
  const Items<const Math::IBinaryFunction&>& GetSurfacesValues() const override { return surfaces; }
  const Items<const DataModel::Objects::IDynamicPropertyValue&>& GetCustomPropertiesValues() const override {
    return customs;
  }
  const Containers::IConstVector<Core::IDirty>& GetDirtyStates(FilterProperties::EType type) const override {
    return dirty[type];
  }
  Containers::IValueVector<double>& GetParamsValues() override { return params; }
  WritableItems<const char*>& GetStringsValues() override { return strings; }
  WritableItems<const Math::IFunction&>& GetCurvesValues() override { return curves; }
  WritableItems<const Math::IBinaryFunction&>& GetSurfacesValues() override { return surfaces; }
  WritableItems<const DataModel::Objects::IDynamicPropertyValue&>& GetCustomPropertiesValues() override {
    return customs;
  }
  Containers::IVector<Core::IDirty>& GetDirtyStates(FilterProperties::EType type) override {
    return dirty[type];
  }

  // The concrete storage, for the utilities.
  CDynamicParamsValues params;
  ItemVector<const char*> strings;
  ItemVector<const Math::IFunction&> curves;
  ItemVector<const Math::IBinaryFunction&> surfaces;
  ItemVector<const DataModel::Objects::IDynamicPropertyValue&> customs;
  DirtyFlags dirty[FilterProperties::kTypesCount];
};

// A read-only view of consecutive slices of another properties object: per
// kind, the values and flags from a first index on, for a count (-1: the
// source's whole count). Serves a chain of identical filters that share one
// properties object, each seeing its own slice. Owns nothing; the source must
// outlive it. SetRange never allocates.
class CFilterPropertiesAdapter : public virtual IConstFilterProperties {
 public:
  template <class T>
  using ValueView = Containers::TConstValueVectorAdapter<T, Containers::IConstValueVector<T>,
                                                         Containers::TValueIdentityConverter<T, T>>;
  template <class T>
  using ItemView = ValueView<Core::IRefCountItem<T>&>;
  using DirtyView =
      Containers::TConstVectorAdapter<Core::IDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>,
                                      Containers::TIdentityConverter<Core::IDirty, Core::IDirty>>;

  // Views of nothing (every count 0) until connected.
  CFilterPropertiesAdapter() = default;
  explicit CFilterPropertiesAdapter(const IConstFilterProperties& source) { Connect(source); }

  // Views the whole of every kind of the source.
  void Connect(const IConstFilterProperties& source);
  // The slice of one kind: `first` must be 0 when `count` is -1.
  void SetRange(FilterProperties::EType type, int first, int count);

  const Containers::IConstValueVector<double>& GetParamsValues() const override { return params_; }
  const Items<const char*>& GetStringsValues() const override { return strings_; }
  const Items<const Math::IFunction&>& GetCurvesValues() const override { return curves_; }
  const Items<const Math::IBinaryFunction&>& GetSurfacesValues() const override { return surfaces_; }
  const Items<const DataModel::Objects::IDynamicPropertyValue&>& GetCustomPropertiesValues() const override {
    return customs_;
  }
  const Containers::IConstVector<Core::IDirty>& GetDirtyStates(FilterProperties::EType type) const override {
    return dirty_[type];
  }

 private:
  ValueView<double> params_;
  ItemView<const char*> strings_;
  ItemView<const Math::IFunction&> curves_;
  ItemView<const Math::IBinaryFunction&> surfaces_;
  ItemView<const DataModel::Objects::IDynamicPropertyValue&> customs_;
  DirtyView dirty_[FilterProperties::kTypesCount];
};

namespace FilterPropertiesUtils {
// The number of the filter's input infos of one kind.
int InputsCount(const IFilter& filter, FilterProperties::EType type);
// Sizes every kind to the filter's input infos; storage only grows, new
// parameter values read 0, new item slots are null, new flags clean.
void Allocate(CFilterProperties& properties, const IFilter& filter);
// Sizes, then stores every input's default (new items) and sets every flag.
void InitWithDefaults(CFilterProperties& properties, const IFilter& filter);
// Releases every item; counts, parameter values and flags stay.
void ResetReferences(CFilterProperties& properties);
// Copies the values whose source flags are dirty and sets the target's flags
// for them; true when anything was copied.
bool Update(CFilterProperties& target, const IConstFilterProperties& source);
// Points the adapter at the index-th of consecutive slices, each as large as
// the filter's inputs of each kind: the view of filter `index` of a chain of
// identical filters that share one properties object.
void InitForChain(CFilterPropertiesAdapter& adapter, const IFilter& filter, int index);
void UnDirty(CFilterProperties& properties);
void SetDirty(CFilterProperties& properties);
bool HasAnyDirty(const IConstFilterProperties& properties);
bool HasAnyDirty(const IConstFilterProperties& properties, FilterProperties::EType type);
}  // namespace FilterPropertiesUtils

}  // namespace Omber::Audio::DSP
