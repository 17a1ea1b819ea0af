#pragma once
// Test helpers: a box (a group without children whose size is its fixed
// size) stands for a widget of known size in a layout tree.

#include <Omber/Layout/GroupLayoutCell.h>

namespace Omber::Layout::Testing {

class CBox : public CGroupLayoutCell {
 public:
  CBox(int width, int height) : CGroupLayoutCell(width, height, 0, 0, 0, kVertical) { SetAutoSize(false); }
  // The absolute origin its group gave it last.
  Core::C2DFloatPoint GetOrigin() const { return layoutOrigin_; }
};

inline CBox* NewBox(int width, int height) {
  return new CBox(width, height);
}

inline CLayoutOptions Options(Core::Align::EHAlign h = Core::Align::kHCenter,
                              Core::Align::EVAlign v = Core::Align::kVCenter) {
  CLayoutOptions options;
  options.SetHAlign(h);
  options.SetVAlign(v);
  return options;
}

inline CLayoutOptions FlexOptions(float flex) {
  CLayoutOptions options;
  options.SetFlexValue(flex);
  return options;
}

}  // namespace Omber::Layout::Testing
