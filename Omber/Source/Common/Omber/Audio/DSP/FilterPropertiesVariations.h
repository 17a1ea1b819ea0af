#pragma once
// A block's input values: begin values, end values and per-sample
// derivatives between them, so that a filter can ramp its inputs through the
// block. The owner writes changed inputs into the end values (setting their
// flags), calls ComputeLinearVariations, hands the object to the filter with
// the block, and calls Roll after it.
//
// Threads: no lock; the owner serialises every use (the block's thread,
// under the instance's process lock). Real-time safety: Allocate and
// InitWithDefaults allocate; ComputeLinearVariations, Roll and
// SetMaxDerivatives within the allocated orders do not.

#include <Omber/Audio/DSP/FilterProperties.h>

namespace Omber::Audio::DSP {

class IConstFilterPropertiesVariations {
 public:
  using Derivatives = Containers::IConstVector<Containers::IConstValueVector<double>>;
  virtual const IConstFilterProperties& GetBeginValues() const = 0;
  virtual const IConstFilterProperties& GetEndValues() const = 0;
  // Order k + 1 at item k; count 0 when no value of that kind varies.
  virtual const Derivatives& GetDerivatives(FilterProperties::EType type) const = 0;
  virtual ~IConstFilterPropertiesVariations() = default;
};

class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations {
 public:
  using DerivativeOrders =
      CoreUtilities::TDynamicCollection<CDynamicParamsValues, Containers::IConstValueVector<double>,
                                        Derivatives>;

  CFilterPropertiesVariations() = default;
  CFilterPropertiesVariations(const CFilterPropertiesVariations&) = delete;
  // Begin and end values of the source (items shared, flags copied) and its
  // derivatives, order by order. Allocates only where the source holds more
  // values or orders than this object.
  CFilterPropertiesVariations& operator=(const IConstFilterPropertiesVariations& source);
  CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations& source) {
    return operator=(static_cast<const IConstFilterPropertiesVariations&>(source));
  }

  const IConstFilterProperties& GetBeginValues() const override { return *begin_; }
  const IConstFilterProperties& GetEndValues() const override { return *end_; }
  const Derivatives& GetDerivatives(FilterProperties::EType type) const override { return derivatives[type]; }
  CFilterProperties& GetBegin() { return *begin_; }
  CFilterProperties& GetEnd() { return *end_; }

  // First-order derivatives over `samplesCount` samples, parameters limited
  // to the per-sample maxima when given (0 or NaN: no limit).
  void ComputeLinearVariations(int samplesCount, const Containers::IConstValueVector<double>* maxima);
  // End values become begin values; with `clearBeginFlags` the new begin
  // flags are cleared too.
  void Roll(bool clearBeginFlags);
  void SetMaxDerivatives(int orders);

  DerivativeOrders derivatives[FilterProperties::kTypesCount];

 private:
  CFilterProperties first_;
  CFilterProperties second_;
  CFilterProperties* begin_ = &first_;
  CFilterProperties* end_ = &second_;
};

// A read-only view of one slice of another variations object: begin and end
// values through CFilterPropertiesAdapter, and derivative vectors viewed over
// the same slice. A slice in which the highest orders hold only zeros reports
// fewer orders, and none when nothing in it varies, as a variations object of
// its own would. Serves a chain of identical filters that share one set of
// inputs. Owns nothing; the source must outlive it.
//
// SetRange reads the source's current derivatives, so call it (or
// InitForChain) for every block after the source's ComputeLinearVariations.
// It allocates only when the source has more derivative orders than the
// views hold; SetMaxDerivatives with the source's number of orders at set-up
// reserves them.
class CFilterPropertiesVariationsAdapter : public virtual IConstFilterPropertiesVariations {
 public:
  using DerivativeView = CFilterPropertiesAdapter::ValueView<double>;
  using DerivativeViews =
      CoreUtilities::TDynamicCollection<DerivativeView, Containers::IConstValueVector<double>, Derivatives>;

  explicit CFilterPropertiesVariationsAdapter(const IConstFilterPropertiesVariations& source) {
    Connect(source);
  }
  CFilterPropertiesVariationsAdapter(const CFilterPropertiesVariationsAdapter&) = delete;
  CFilterPropertiesVariationsAdapter& operator=(const CFilterPropertiesVariationsAdapter&) = delete;

  // Views the whole source.
  void Connect(const IConstFilterPropertiesVariations& source);
  // The slice of one kind (`first` must be 0 when `count` is -1).
  void SetRange(FilterProperties::EType type, int first, int count);
  // Sets the count of every kind's derivative views (storage may shrink).
  void SetMaxDerivatives(int orders);

  const IConstFilterProperties& GetBeginValues() const override { return begin_; }
  const IConstFilterProperties& GetEndValues() const override { return end_; }
  const Derivatives& GetDerivatives(FilterProperties::EType type) const override {
    return derivatives_[type];
  }

 private:
  CFilterPropertiesAdapter begin_;
  CFilterPropertiesAdapter end_;
  DerivativeViews derivatives_[FilterProperties::kTypesCount];
  const IConstFilterPropertiesVariations* source_ = nullptr;
};

namespace FilterPropertiesVariationsUtils {
void Allocate(CFilterPropertiesVariations& variations, const IFilter& filter, int orders);
void InitWithDefaults(CFilterPropertiesVariations& variations, const IFilter& filter, int orders);
void ResetReferences(CFilterPropertiesVariations& variations);
// Points the adapter at the index-th slice: per kind, the filter's count of
// inputs from that count times the index on.
void InitForChain(CFilterPropertiesVariationsAdapter& adapter, const IFilter& filter, int index);
}  // namespace FilterPropertiesVariationsUtils

}  // namespace Omber::Audio::DSP
