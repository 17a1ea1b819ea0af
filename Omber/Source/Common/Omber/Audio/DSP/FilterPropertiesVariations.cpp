/*
 * Keeps two property sets, begin and end, and describes the ramp between them for one block.
 * Changed inputs arrive flagged in the end set; ComputeLinearVariations turns the flagged ones
 * into per-sample slopes, and Roll brings the begin set up to date, swaps the two and clears the
 * slopes. The dirty flags drive both steps, so a value stored without its flag gets no slope and
 * is not rolled. The adapter shows one slice of such an object to a filter in a chain, and has to
 * be ranged after the slopes are computed.
 */
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>

#include <cmath>
#include <utility>

namespace Omber::Audio::DSP {

using namespace FilterProperties;

namespace {
// Assigns item pointers, so both sets then share the flagged items and no content is copied.
template <class T>
void RollItems(CFilterProperties::ItemVector<T>& begin, const CFilterProperties::ItemVector<T>& end,
               const CFilterProperties::DirtyFlags& flags) {
  for (int i = 0; i < begin.GetCount() && i < flags.GetCount(); ++i)
    if (flags[i].IsDirty()) begin.GetValues()[i] = end.GetValues()[i];
}
}  // namespace

void CFilterPropertiesVariations::ComputeLinearVariations(
    int n, const Containers::IConstValueVector<double>* maxima) {
  // An empty block gives slope 0 instead of a division by zero.
  const double f = n != 0 ? 1.0 / static_cast<double>(n) : 0.0;
  {
    DerivativeOrders& orders = derivatives[kParams];
    orders.SetCount(1);
    // Not sized here: the loop relies on the vector already having one value per flag, as Allocate
    // sets it up.
    CDynamicParamsValues& d = orders[0];
    const CFilterProperties::DirtyFlags& flags = end_->dirty[kParams];
    bool changed = false;
    for (int i = 0; i < flags.GetCount(); ++i) {
      if (!flags[i].IsDirty()) {
        d.SetValue(i, 0.0);
        continue;
      }
      changed = true;
      const double b = begin_->params.GetValue(i);
      double derivative = (end_->params.GetValue(i) - b) * f;
      if (maxima != nullptr && i < maxima->GetCount()) {
        const double m = maxima->GetValue(i);
        if (m != 0.0 && !std::isnan(m) && std::fabs(derivative) > m) {
          derivative = derivative >= 0.0 ? m : -m;
          // The end value moves to where the limited ramp arrives, so that Roll carries on from
          // there without a jump. With begin 0, end 10, n 4 and maximum 1, the slope 2.5 becomes 1
          // and the end value 4.
          end_->params.SetValue(i, b + derivative * static_cast<double>(n));
        }
      }
      d.SetValue(i, derivative);
    }
    if (!changed) orders.SetCount(0);
  }
  // Items have no numeric difference, so a changed one gets the slope of a blend from 0 to 1: 0.25
  // per sample for n 4.
  for (int t = kStrings; t < kTypesCount; ++t) {
    DerivativeOrders& orders = derivatives[t];
    orders.SetCount(1);
    CDynamicParamsValues& d = orders[0];
    const CFilterProperties::DirtyFlags& flags = end_->dirty[t];
    bool changed = false;
    for (int i = 0; i < flags.GetCount(); ++i) {
      const bool dirty = flags[i].IsDirty();
      d.SetValue(i, dirty ? f : 0.0);
      changed |= dirty;
    }
    if (!changed) orders.SetCount(0);
  }
}

void CFilterPropertiesVariations::Roll(bool clearBeginFlags) {
  // Flagged values are copied before the swap so that both sets agree afterwards. With begin 1 and
  // end 3, both hold 3; without the copy the new end set would bring back the old 1.
  const CFilterProperties::DirtyFlags& paramFlags = end_->dirty[kParams];
  for (int i = 0; i < begin_->params.GetCount() && i < paramFlags.GetCount(); ++i)
    if (paramFlags[i].IsDirty()) begin_->params.SetValue(i, end_->params.GetValue(i));
  RollItems(begin_->strings, end_->strings, end_->dirty[kStrings]);
  RollItems(begin_->curves, end_->curves, end_->dirty[kCurves]);
  RollItems(begin_->surfaces, end_->surfaces, end_->dirty[kSurfaces]);
  RollItems(begin_->customs, end_->customs, end_->dirty[kCustomProperties]);
  std::swap(begin_, end_);
  // When kept, the new begin flags still tell what changed in the block just finished.
  if (clearBeginFlags) FilterPropertiesUtils::UnDirty(*begin_);
  FilterPropertiesUtils::UnDirty(*end_);
  for (DerivativeOrders& orders : derivatives) orders.SetCount(0);
}

CFilterPropertiesVariations& CFilterPropertiesVariations::operator=(
    const IConstFilterPropertiesVariations& source) {
  if (this == &source) return *this;
  *begin_ = source.GetBeginValues();
  *end_ = source.GetEndValues();
  for (int t = 0; t < kTypesCount; ++t) {
    const Derivatives& orders = source.GetDerivatives(static_cast<EType>(t));
    derivatives[t].SetCount(orders.GetCount());
    for (int j = 0; j < orders.GetCount(); ++j) derivatives[t][j] = orders.Item(j);
  }
  return *this;
}

void CFilterPropertiesVariations::SetMaxDerivatives(int orders) {
  for (DerivativeOrders& collection : derivatives) collection.SetCount(orders);
}

void CFilterPropertiesVariationsAdapter::Connect(const IConstFilterPropertiesVariations& newSource) {
  begin_.Connect(newSource.GetBeginValues());
  end_.Connect(newSource.GetEndValues());
  // Must be set before the loop, because SetRange reads the derivatives through it.
  source_ = &newSource;
  for (int t = 0; t < kTypesCount; ++t) SetRange(static_cast<EType>(t), 0, -1);
}

void CFilterPropertiesVariationsAdapter::SetRange(EType type, int first, int count) {
  begin_.SetRange(type, first, count);
  end_.SetRange(type, first, count);
  const Derivatives& orders = source_->GetDerivatives(type);
  const int k = orders.GetCount();
  DerivativeViews& views = derivatives_[type];
  // Restores the full count, which an earlier call may have trimmed.
  views.SetCount(k);
  bool whole = first == 0 && count == -1;
  int kept = k;
  // Runs from the highest order down, so that only trailing all-zero orders are dropped. Once one
  // varies, the lower ones stay even if zero, since an item's index is its order: with orders 1
  // and 3 zero and order 2 not, two are kept.
  for (int j = k - 1; j >= 0; --j) {
    DerivativeView& view = views[j];
    view.SetContainer(&orders.Item(j), first, count);
    if (whole) continue;
    bool varies = false;
    for (int i = 0; i < view.GetCount() && !varies; ++i) {
      const double value = view.GetValue(i);
      varies = value != 0.0 && !std::isnan(value);
    }
    if (varies)
      whole = true;
    else
      --kept;
  }
  views.SetCount(kept);
}

void CFilterPropertiesVariationsAdapter::SetMaxDerivatives(int orders) {
  for (DerivativeViews& views : derivatives_) views.SetCount(orders, true);
}

namespace FilterPropertiesVariationsUtils {

void Allocate(CFilterPropertiesVariations& variations, const IFilter& filter, int orders) {
  FilterPropertiesUtils::Allocate(variations.GetBegin(), filter);
  FilterPropertiesUtils::Allocate(variations.GetEnd(), filter);
  for (int t = 0; t < kTypesCount; ++t) {
    CFilterPropertiesVariations::DerivativeOrders& collection = variations.derivatives[t];
    collection.SetCount(orders);
    // One value per flag, because the derivatives are indexed like the flags.
    const int values = variations.GetBegin().GetDirtyStates(static_cast<EType>(t)).GetCount();
    for (int j = 0; j < orders; ++j) collection[j].SetCount(values);
  }
}

void InitWithDefaults(CFilterPropertiesVariations& variations, const IFilter& filter, int orders) {
  FilterPropertiesUtils::InitWithDefaults(variations.GetBegin(), filter);
  FilterPropertiesUtils::InitWithDefaults(variations.GetEnd(), filter);
  // Both sets hold equal defaults, so nothing ramps, while the begin flags stay set and report all
  // inputs as changed.
  FilterPropertiesUtils::UnDirty(variations.GetEnd());
  Allocate(variations, filter, orders);
  // Has to follow Allocate, which leaves the count at `orders`.
  variations.SetMaxDerivatives(0);
}

// Both sets must let go, since Roll leaves them sharing items.
void ResetReferences(CFilterPropertiesVariations& variations) {
  FilterPropertiesUtils::ResetReferences(variations.GetBegin());
  FilterPropertiesUtils::ResetReferences(variations.GetEnd());
}

void InitForChain(CFilterPropertiesVariationsAdapter& adapter, const IFilter& filter, int index) {
  for (int t = 0; t < kTypesCount; ++t) {
    const int n = FilterPropertiesUtils::InputsCount(filter, static_cast<EType>(t));
    // With 3 parameters, index 2 views values 6 to 8. A kind without inputs gets count 0, an empty
    // slice, not the whole source.
    adapter.SetRange(static_cast<EType>(t), n * index, n);
  }
}

}  // namespace FilterPropertiesVariationsUtils

}  // namespace Omber::Audio::DSP
