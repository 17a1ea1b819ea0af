#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterProperties.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/Math/Function.h>

#include <algorithm>

namespace Omber::Audio::DSP {

using namespace FilterProperties;

CDynamicParamsValues::CDynamicParamsValues(int count, const double* source) : values_(count, source) {}

CDynamicParamsValues::CDynamicParamsValues(const CDynamicParamsValues& other)
    : Containers::ICount(),
      Containers::IConstValueVector<double>(),
      Containers::IValueVector<double>(),
      values_(other.values_) {}

CDynamicParamsValues::CDynamicParamsValues(const Containers::IConstValueVector<double>& other) {
  *this = other;
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const CDynamicParamsValues& other) {
  return *this = static_cast<const Containers::IConstValueVector<double>&>(other);
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const Containers::IConstValueVector<double>& other) {
  if (this == &other) return *this;
  const int count = other.GetCount();
  values_.SetCount(count, false);
  for (int i = 0; i < count; ++i) values_[i] = other.GetValue(i);
  return *this;
}

CDynamicStringsValues::CDynamicStringsValues(const Containers::IConstValueVector<const char*>& other)
    : strings_(other.GetCount()) {
  for (int i = 0; i < other.GetCount(); ++i) strings_[i] = other.GetValue(i);
}

CDynamicStringsValues& CDynamicStringsValues::operator=(const CDynamicStringsValues& other) {
  if (this == &other) return *this;
  strings_.SetCount(other.GetCount(), false);
  for (int i = 0; i < other.GetCount(); ++i) strings_[i] = other.strings_[i];
  return *this;
}

namespace {

template <class T>
void ShareItems(CFilterProperties::ItemVector<T>& target, const IConstFilterProperties::Items<T>& source) {
  const int count = source.GetCount();
  target.GetValues().SetCount(count, false);
  // Another properties object may hold empty slots (grown by Allocate, or
  // after ResetReferences), which its interface cannot hand out: its slots
  // are copied as they are.
  if (const auto* slots = dynamic_cast<const CFilterProperties::ItemVector<T>*>(&source)) {
    for (int i = 0; i < count; ++i) target.GetValues()[i] = slots->GetValues()[i];
    return;
  }
  for (int i = 0; i < count; ++i) target.GetValues()[i] = &source.GetValue(i);
}

// Slot i takes a new item built from `args`; the vector holds the only
// reference afterwards.
template <class Item, class T, class... A>
void StoreNewItem(CFilterProperties::ItemVector<T>& vector, int index, A&&... args) {
  Item* item = new Item(std::forward<A>(args)...);
  vector.GetValues()[index] = item;
  item->Release();
}

template <class T>
void ReleaseAll(CFilterProperties::ItemVector<T>& vector) {
  for (int i = 0; i < vector.GetValues().GetCapacity(); ++i) vector.GetValues()[i] = nullptr;
}

}  // namespace

CFilterProperties& CFilterProperties::operator=(const IConstFilterProperties& source) {
  if (this == &source) return *this;
  params = source.GetParamsValues();
  ShareItems(strings, source.GetStringsValues());
  ShareItems(curves, source.GetCurvesValues());
  ShareItems(surfaces, source.GetSurfacesValues());
  ShareItems(customs, source.GetCustomPropertiesValues());
  for (int t = 0; t < kTypesCount; ++t) {
    const Containers::IConstVector<Core::IDirty>& flags = source.GetDirtyStates(static_cast<EType>(t));
    dirty[t].SetCount(flags.GetCount(), false);
    for (int i = 0; i < flags.GetCount(); ++i) {
      if (flags.Item(i).IsDirty())
        dirty[t][i].SetDirty();
      else
        dirty[t][i].UnDirty();
    }
  }
  return *this;
}

void CFilterPropertiesAdapter::Connect(const IConstFilterProperties& source) {
  params_.SetContainer(&source.GetParamsValues());
  strings_.SetContainer(&source.GetStringsValues());
  curves_.SetContainer(&source.GetCurvesValues());
  surfaces_.SetContainer(&source.GetSurfacesValues());
  customs_.SetContainer(&source.GetCustomPropertiesValues());
  for (int t = 0; t < kTypesCount; ++t) dirty_[t].SetContainer(&source.GetDirtyStates(static_cast<EType>(t)));
}

void CFilterPropertiesAdapter::SetRange(EType type, int first, int count) {
  switch (type) {
    case kParams:
      params_.SetContainer(params_.GetContainer(), first, count);
      break;
    case kStrings:
      strings_.SetContainer(strings_.GetContainer(), first, count);
      break;
    case kCurves:
      curves_.SetContainer(curves_.GetContainer(), first, count);
      break;
    case kSurfaces:
      surfaces_.SetContainer(surfaces_.GetContainer(), first, count);
      break;
    case kCustomProperties:
      customs_.SetContainer(customs_.GetContainer(), first, count);
      break;
  }
  dirty_[type].SetContainer(dirty_[type].GetContainer(), first, count);
}

namespace FilterPropertiesUtils {

int InputsCount(const IFilter& filter, EType type) {
  switch (type) {
    case kParams:
      return filter.GetInputParamsInfo().GetCount();
    case kStrings:
      return filter.GetInputStringsInfo().GetCount();
    case kCurves:
      return filter.GetInputCurvesInfo().GetCount();
    case kSurfaces:
      return filter.GetInputSurfacesInfo().GetCount();
    case kCustomProperties:
      return filter.GetInputCustomPropertiesInfo().GetCount();
  }
  return 0;
}

void Allocate(CFilterProperties& properties, const IFilter& filter) {
  properties.params.SetCount(InputsCount(filter, kParams));
  properties.strings.GetValues().SetCount(InputsCount(filter, kStrings), false);
  properties.curves.GetValues().SetCount(InputsCount(filter, kCurves), false);
  properties.surfaces.GetValues().SetCount(InputsCount(filter, kSurfaces), false);
  properties.customs.GetValues().SetCount(InputsCount(filter, kCustomProperties), false);
  for (int t = 0; t < kTypesCount; ++t)
    properties.dirty[t].SetCount(InputsCount(filter, static_cast<EType>(t)), false);
}

void InitWithDefaults(CFilterProperties& properties, const IFilter& filter) {
  using namespace DataModel::Objects;
  Allocate(properties, filter);
  for (int i = 0; i < properties.params.GetCount(); ++i)
    properties.params.SetValue(i, filter.GetInputParamsInfo().Item(i).GetDefault());
  for (int i = 0; i < properties.strings.GetCount(); ++i)
    StoreNewItem<Core::MTRefCountItem<const char*, Core::CCharString>>(
        properties.strings, i, filter.GetInputStringsInfo().Item(i).GetDefault());
  for (int i = 0; i < properties.curves.GetCount(); ++i)
    StoreNewItem<Core::MTRefCountItem<const Math::IFunction&, Core::OwnedPtr<Math::IFunction>>>(
        properties.curves, i, filter.GetInputCurvesInfo().Item(i).GetDefault().Clone());
  for (int i = 0; i < properties.surfaces.GetCount(); ++i)
    StoreNewItem<Core::MTRefCountItem<const Math::IBinaryFunction&, Core::OwnedPtr<Math::IBinaryFunction>>>(
        properties.surfaces, i, filter.GetInputSurfacesInfo().Item(i).GetDefault().Clone());
  for (int i = 0; i < properties.customs.GetCount(); ++i)
    StoreNewItem<Core::MTRefCountItem<const IDynamicPropertyValue&, Core::OwnedPtr<IDynamicPropertyValue>>>(
        properties.customs, i, filter.GetInputCustomPropertiesInfo().Item(i).GetDefault().Clone());
  SetDirty(properties);
}

void ResetReferences(CFilterProperties& properties) {
  ReleaseAll(properties.strings);
  ReleaseAll(properties.curves);
  ReleaseAll(properties.surfaces);
  ReleaseAll(properties.customs);
}

void InitForChain(CFilterPropertiesAdapter& adapter, const IFilter& filter, int index) {
  for (int t = 0; t < kTypesCount; ++t) {
    const int n = InputsCount(filter, static_cast<EType>(t));
    adapter.SetRange(static_cast<EType>(t), n * index, n);
  }
}

namespace {
template <class T>
bool UpdateItems(CFilterProperties::ItemVector<T>& target, const IConstFilterProperties::Items<T>& source,
                 const Containers::IConstVector<Core::IDirty>& sourceFlags,
                 CFilterProperties::DirtyFlags& flags) {
  bool copied = false;
  const int m = std::min({source.GetCount(), target.GetCount(), sourceFlags.GetCount(), flags.GetCount()});
  for (int i = 0; i < m; ++i) {
    if (!sourceFlags.Item(i).IsDirty()) continue;
    target.GetValues()[i] = &source.GetValue(i);
    flags[i].SetDirty();
    copied = true;
  }
  return copied;
}
}  // namespace

bool Update(CFilterProperties& target, const IConstFilterProperties& source) {
  bool copied = false;
  {
    const auto& flags = source.GetDirtyStates(kParams);
    const auto& values = source.GetParamsValues();
    const int m = std::min(
        {values.GetCount(), target.params.GetCount(), flags.GetCount(), target.dirty[kParams].GetCount()});
    for (int i = 0; i < m; ++i) {
      if (!flags.Item(i).IsDirty()) continue;
      target.params.SetValue(i, values.GetValue(i));
      target.dirty[kParams][i].SetDirty();
      copied = true;
    }
  }
  copied |= UpdateItems(target.strings, source.GetStringsValues(), source.GetDirtyStates(kStrings),
                        target.dirty[kStrings]);
  copied |= UpdateItems(target.curves, source.GetCurvesValues(), source.GetDirtyStates(kCurves),
                        target.dirty[kCurves]);
  copied |= UpdateItems(target.surfaces, source.GetSurfacesValues(), source.GetDirtyStates(kSurfaces),
                        target.dirty[kSurfaces]);
  copied |= UpdateItems(target.customs, source.GetCustomPropertiesValues(),
                        source.GetDirtyStates(kCustomProperties), target.dirty[kCustomProperties]);
  return copied;
}

void UnDirty(CFilterProperties& properties) {
  for (auto& flags : properties.dirty)
    for (int i = 0; i < flags.GetCount(); ++i) flags[i].UnDirty();
}

void SetDirty(CFilterProperties& properties) {
  for (auto& flags : properties.dirty)
    for (int i = 0; i < flags.GetCount(); ++i) flags[i].SetDirty();
}

bool HasAnyDirty(const IConstFilterProperties& properties) {
  for (int t = 0; t < kTypesCount; ++t)
    if (HasAnyDirty(properties, static_cast<EType>(t))) return true;
  return false;
}

bool HasAnyDirty(const IConstFilterProperties& properties, EType type) {
  const Containers::IConstVector<Core::IDirty>& flags = properties.GetDirtyStates(type);
  for (int i = 0; i < flags.GetCount(); ++i)
    if (flags.Item(i).IsDirty()) return true;
  return false;
}

}  // namespace FilterPropertiesUtils

}  // namespace Omber::Audio::DSP
