#pragma once

// Orientation and alignment values shared by drawers, widgets and layouts.
// Their numbers are stored in skins and settings: keep them.

namespace Omber::Core {

enum EOrientation : int {
  kHorizontal = 0,
  kVertical = 1,
};

namespace Align {
enum EHAlign : int {
  kLeft = 0,
  kHCenter = 1,
  kRight = 2,
};
enum EVAlign : int {
  kTop = 0,
  kVCenter = 1,
  kBottom = 2,
};
}  // namespace Align

// A horizontal and a vertical alignment, compared member by member.
class C2DAlignment {
 public:
  C2DAlignment() = default;
  C2DAlignment(Align::EHAlign horizontal, Align::EVAlign vertical)
      : horizontal(horizontal), vertical(vertical) {}

  Align::EHAlign GetHAlign() const { return horizontal; }
  Align::EVAlign GetVAlign() const { return vertical; }
  void SetHAlign(Align::EHAlign value) { horizontal = value; }
  void SetVAlign(Align::EVAlign value) { vertical = value; }

  bool operator==(const C2DAlignment& other) const {
    return horizontal == other.horizontal && vertical == other.vertical;
  }
  bool operator!=(const C2DAlignment& other) const { return !(*this == other); }

  Align::EHAlign horizontal = Align::kLeft;
  Align::EVAlign vertical = Align::kTop;
};

}  // namespace Omber::Core
