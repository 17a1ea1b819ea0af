#pragma once
// Per-child layout options: what a group keeps for each of its cells
// (alignment, fixed positions, relative sizes and flex). A group copies the
// options it is given and hands back its own copy; every change made through
// that copy notifies its options changed event, on which the group lays
// itself out again.
//
// Thread safety: main thread only, like all layout work.

#include <Omber/Core/Alignment.h>
#include <Omber/Core/EventProvider.h>

namespace Omber::Layout {

class ILayoutOptions {
 public:
  virtual void SetVAlign(Core::Align::EVAlign align) = 0;
  virtual void SetHAlign(Core::Align::EHAlign align) = 0;
  // A set position replaces the alignment on its axis; it is measured from
  // the group's edge, not from its margin.
  virtual void SetXPosition(int x) = 0;
  virtual void SetYPosition(int y) = 0;
  // A fraction (>= 0) of the group's size inside its margins; negative: none.
  virtual void SetRelSizeX(float size) = 0;
  virtual void SetRelSizeY(float size) = 0;
  // The cell's share of the free space on the group's main axis.
  virtual void SetFlexValue(float flex) = 0;
  virtual Core::Align::EVAlign GetVAlign() const = 0;
  virtual Core::Align::EHAlign GetHAlign() const = 0;
  virtual int GetXPosition() const = 0;
  virtual int GetYPosition() const = 0;
  virtual float GetRelSizeX() const = 0;
  virtual float GetRelSizeY() const = 0;
  virtual float GetFlexValue() const = 0;
  // Notified after every setter that changed something.
  virtual Core::IEventProvider& GetLayoutOptionsChangedEvent() = 0;
  virtual ~ILayoutOptions() = default;
};

class CLayoutOptions : public virtual ILayoutOptions {
 public:
  // Centred on both axes, no position, no relative size, flex 0.
  CLayoutOptions() = default;
  // Copies the values and the position-set flags; the listeners of the
  // changed event stay with the source.
  CLayoutOptions(const CLayoutOptions& other) = default;
  CLayoutOptions& operator=(const CLayoutOptions& other) = default;
  ~CLayoutOptions() override = default;

  void SetVAlign(Core::Align::EVAlign align) override;
  void SetHAlign(Core::Align::EHAlign align) override;
  // The first call notifies even with the stored value, since it sets the
  // position-set flag.
  void SetXPosition(int x) override;
  void SetYPosition(int y) override;
  void SetRelSizeX(float size) override;
  void SetRelSizeY(float size) override;
  void SetFlexValue(float flex) override;
  Core::Align::EVAlign GetVAlign() const override { return vAlign_; }
  Core::Align::EHAlign GetHAlign() const override { return hAlign_; }
  int GetXPosition() const override { return xPosition_; }
  int GetYPosition() const override { return yPosition_; }
  float GetRelSizeX() const override { return static_cast<float>(relSizeX_); }
  float GetRelSizeY() const override { return static_cast<float>(relSizeY_); }
  float GetFlexValue() const override { return static_cast<float>(flex_); }
  Core::IEventProvider& GetLayoutOptionsChangedEvent() override { return changed_; }

  bool IsXPositionSet() const { return xPositionSet_; }
  bool IsYPositionSet() const { return yPositionSet_; }
  // The stored values at double precision, as the groups compute with them.
  double GetRelSizeXValue() const { return relSizeX_; }
  double GetRelSizeYValue() const { return relSizeY_; }
  // The flex as groups share space by it: a negative (or NaN) flex counts as
  // 0, since a share below nothing has no meaning and a table divides by the
  // largest flex of a column.
  double GetFlex() const { return flex_ > 0.0 ? flex_ : 0.0; }
  static double FlexOf(const ILayoutOptions& options) {
    const double flex = options.GetFlexValue();
    return flex > 0.0 ? flex : 0.0;
  }

 private:
  // Stores `value` and notifies when it differs (NaN never differs).
  void SetDouble(double& field, float value);

  Core::Align::EHAlign hAlign_ = Core::Align::kHCenter;
  Core::Align::EVAlign vAlign_ = Core::Align::kVCenter;
  int xPosition_ = 0;
  int yPosition_ = 0;
  bool xPositionSet_ = false;
  bool yPositionSet_ = false;
  double relSizeX_ = -1.0;
  double relSizeY_ = -1.0;
  double flex_ = 0.0;
  Core::CEventProvider changed_;
};

}  // namespace Omber::Layout
