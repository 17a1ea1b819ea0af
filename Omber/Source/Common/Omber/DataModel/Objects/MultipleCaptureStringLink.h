#pragma once
// Strings joined into strings: on every change of a source, the texts of all
// sources, in the order they were added, are joined with the separator
// (between two texts, not after the last; a null text counts as empty) and
// written into every destination, the source that changed included.
//
// SetSeparator rewrites the destinations at once when the text changes and
// the link is enabled, not paused and not modify-only.
//
// Thread safety and gestures: as TMultipleCaptureObjectLink. Real-time
// safety: an update builds a text and allocates.

#include <Omber/Core/CharString.h>
#include <Omber/DataModel/MultipleCaptureObjectLink.h>
#include <Omber/DataModel/Objects/StringInfo.h>

namespace Omber::DataModel::Objects {

class CMultipleCaptureStringLink
    : public TMultipleCaptureObjectLink<TIConstCaptureObject<const char*, IConstStringInfo>,
                                        TICaptureObject<const char*, IConstStringInfo>> {
 public:
  using TSource = TIConstCaptureObject<const char*, IConstStringInfo>;
  using TDestination = TICaptureObject<const char*, IConstStringInfo>;

  CMultipleCaptureStringLink() = default;
  ~CMultipleCaptureStringLink() override = default;

  // Null counts as the empty separator.
  void SetSeparator(const char* separator);
  const char* GetSeparator() const { return separator_.GetChar(); }

 protected:
  void OnValueChanged(TSource* source) override;

 private:
  Core::CCharString separator_;
};

}  // namespace Omber::DataModel::Objects
