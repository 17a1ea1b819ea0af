#pragma once
// The format of a line of text: flags, alignment and rotation. A plain
// value, copied whole.

namespace Omber::Graphics {

class CTextFormat {
 public:
  enum EFlags { kSingleLine = 1, kWordBreak = 2 };
  enum EVerticalAlignment { kAlignTop = 0, kAlignVCenter = 1, kAlignBottom = 2 };
  enum EHorizontalAlignment { kAlignLeft = 0, kAlignHCenter = 1, kAlignRight = 2 };

  bool operator==(CTextFormat const& other) const {
    return flags == other.flags && verticalAlignment == other.verticalAlignment &&
           horizontalAlignment == other.horizontalAlignment && rotation == other.rotation;
  }
  bool operator!=(CTextFormat const& other) const { return !(*this == other); }

  // Bit 0: single line; bit 1: break lines at words.
  int flags = kSingleLine;
  int verticalAlignment = kAlignVCenter;
  int horizontalAlignment = kAlignHCenter;
  // Degrees; 0 is horizontal text.
  double rotation = 0;
};

}  // namespace Omber::Graphics
