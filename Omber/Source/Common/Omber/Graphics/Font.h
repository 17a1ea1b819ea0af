#pragma once
// A font: a description paired with the Core Text font made from it.
//
// The Core Text font returned by GetOSFontRef stays owned by the font
// object; it is valid until the first GetOSFontRef after a change of the
// description, or until the font's destruction.
//
// Thread safety: a font is used by one thread at a time.

#include <Omber/Graphics/FontDescription.h>

struct CGContext;
typedef const struct __CTFont* CTFontRef;

namespace Omber::Graphics {

class IFont {
 public:
  virtual IFontDescription& description() = 0;
  virtual IFontDescription const& description() const = 0;
  // The Core Text font's size in points (the context is not used).
  virtual double GetEmSize(CGContext* context) const = 0;
  // A new font with a copy of the description, owned by the caller.
  virtual IFont* Clone() const = 0;
  virtual CTFontRef GetOSFontRef() const = 0;
  virtual CTFontRef GetOSFontRef() = 0;
  virtual ~IFont() = default;
};

}  // namespace Omber::Graphics
