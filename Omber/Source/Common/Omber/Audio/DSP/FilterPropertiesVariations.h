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
  CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations&) = delete;

  const IConstFilterProperties& GetBeginValues() const override { return *begin; }
  const IConstFilterProperties& GetEndValues() const override { return *end; }
  const Derivatives& GetDerivatives(FilterProperties::EType type) const override { return derivatives[type]; }
  CFilterProperties& GetBegin() { return *begin; }
  CFilterProperties& GetEnd() { return *end; }

  // First-order derivatives over `samplesCount` samples, parameters limited
  // to the per-sample maxima when given (0 or NaN: no limit).
  void ComputeLinearVariations(int samplesCount, const Containers::IConstValueVector<double>* maxima);
  // End values become begin values; with `clearBeginFlags` the new begin
  // flags are cleared too.
  void Roll(bool clearBeginFlags);
  void SetMaxDerivatives(int orders);

  DerivativeOrders derivatives[FilterProperties::kTypesCount];

 private:
  CFilterProperties first;
  CFilterProperties second;
  CFilterProperties* begin = &first;
  CFilterProperties* end = &second;
};

namespace FilterPropertiesVariationsUtils {
void Allocate(CFilterPropertiesVariations& variations, const IFilter& filter, int orders);
void InitWithDefaults(CFilterPropertiesVariations& variations, const IFilter& filter, int orders);
void ResetReferences(CFilterPropertiesVariations& variations);
}  // namespace FilterPropertiesVariationsUtils

}  // namespace Omber::Audio::DSP
