/*
 * Stores the fields of a font description and notifies listeners once after a change, which is
 * what makes dependent fonts rebuild. The setters compare, store and notify; assignment and Reset
 * go through _Copy, which does the same for all fields at once. The hash and the equality test let
 * descriptions serve as keys of a hash map, so they have to agree: equal descriptions must hash
 * alike.
 */
#include <Omber/Graphics/FontDescription.h>
#include <Omber/Graphics/GraphicsOSUtils.h>

#include <cstring>

namespace Omber::Graphics {

CFontDescription::CFontDescription(CFontDescription const& other)
    : IFontDescription(),
      faceName_(other.faceName_),
      height_(other.height_),
      quality_(other.quality_),
      weight_(other.weight_),
      italic_(other.italic_),
      underlined_(other.underlined_),
      strikedOut_(other.strikedOut_),
      heightType_(other.heightType_) {}

CFontDescription::CFontDescription(IFontDescription const& other) {
  _Copy(other);
}

CFontDescription& CFontDescription::operator=(IFontDescription const& other) {
  _Copy(other);
  return *this;
}

CFontDescription& CFontDescription::operator=(CFontDescription const& other) {
  _Copy(other);
  return *this;
}

void CFontDescription::SetFaceName(char const* name) {
  // Null counts as the empty name.
  if (name == nullptr) name = "";
  if (std::strcmp(faceName_.GetChar(), name) == 0) return;
  faceName_ = name;
  changed_.Notify();
}

char const* CFontDescription::GetFaceName() const {
  return faceName_.GetChar();
}

void CFontDescription::SetHeight(int height, EHeightType type) {
  // The type is part of the value: going from 12 as cell height to 12 as character height
  // notifies.
  if (height == height_ && type == heightType_) return;
  height_ = height;
  heightType_ = type;
  changed_.Notify();
}

int CFontDescription::GetHeight() const {
  return height_;
}

IFontDescription::EHeightType CFontDescription::GetHeightType() const {
  return heightType_;
}

// One template for the plain setters: store and notify when the value differs.
template <class T>
static void Assign(T& field, T value, Core::CEventProvider& changed) {
  if (field == value) return;
  field = value;
  changed.Notify();
}

void CFontDescription::SetQuality(EQuality quality) {
  Assign(quality_, quality, changed_);
}

IFontDescription::EQuality CFontDescription::GetQuality() const {
  return quality_;
}

void CFontDescription::SetWeight(int weight) {
  Assign(weight_, weight, changed_);
}

int CFontDescription::GetWeight() const {
  return weight_;
}

void CFontDescription::SetItalic(bool italic) {
  Assign(italic_, italic, changed_);
}

bool CFontDescription::IsItalic() const {
  return italic_;
}

void CFontDescription::SetUnderlined(bool underlined) {
  Assign(underlined_, underlined, changed_);
}

bool CFontDescription::IsUnderlined() const {
  return underlined_;
}

void CFontDescription::SetStrikedOut(bool strikedOut) {
  Assign(strikedOut_, strikedOut, changed_);
}

bool CFontDescription::IsStrikedOut() const {
  return strikedOut_;
}

void CFontDescription::Reset() {
  _Copy(CFontDescription());
}

void CFontDescription::_Copy(IFontDescription const& other) {
  if (CFontDescriptionEquals()(*this, other)) return;
  // Fields are stored directly rather than through the setters, so that listeners are called once,
  // after the last field, and do not see a half-copied description.
  faceName_ = other.GetFaceName();
  height_ = other.GetHeight();
  heightType_ = other.GetHeightType();
  italic_ = other.IsItalic();
  quality_ = other.GetQuality();
  strikedOut_ = other.IsStrikedOut();
  underlined_ = other.IsUnderlined();
  weight_ = other.GetWeight();
  changed_.Notify();
}

// Heights take no part: a cell height of 16 equals a character height of 12, and the hashes would
// differ if the raw numbers went in.
std::uint32_t CFontDescriptionHash::operator()(IFontDescription const& description) const {
  std::uint32_t hash = 0x811C9DC5u;
  for (char const* p = description.GetFaceName(); *p != '\0'; ++p) {
    // The cast keeps bytes above 127 from being sign-extended into the upper 24 bits.
    hash ^= static_cast<unsigned char>(*p);
    hash *= 16777619u;
  }
  return hash;
}

bool CFontDescriptionEquals::operator()(IFontDescription const& a, IFontDescription const& b) const {
  if (std::strcmp(a.GetFaceName(), b.GetFaceName()) != 0) return false;
  int heightA = a.GetHeight(), heightB = b.GetHeight();
  // Two heights of one type are compared as they stand: cell heights 3 and 4 differ, although both
  // convert to 3. With mixed types exactly one side is converted, so cell height 16 gives
  // ceil(0.75 x 16) = 12.
  if (a.GetHeightType() != b.GetHeightType()) {
    if (a.GetHeightType() == IFontDescription::kCellHeight)
      heightA = GraphicsOSUtilsImpl::EmHeightFromCell(heightA);
    if (b.GetHeightType() == IFontDescription::kCellHeight)
      heightB = GraphicsOSUtilsImpl::EmHeightFromCell(heightB);
  }
  return heightA == heightB && a.GetWeight() == b.GetWeight() && a.IsItalic() == b.IsItalic();
}

}  // namespace Omber::Graphics
