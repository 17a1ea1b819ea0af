#pragma once
// Font descriptions: face name, height (a cell height or a character
// height), quality, weight and style flags, announcing each change.
//
// Two descriptions are equal (CFontDescriptionEquals) when their face names
// are bytewise equal, their heights are equal once a cell height is turned
// into a character height (ceil(0.75 x h)) where the types differ, their
// weights are equal and both or neither are italic; quality, underline and
// strike-out are ignored. The hash (CFontDescriptionHash) is 32-bit FNV-1a
// of the face name alone.
//
// Thread safety: a description is used by one thread at a time.

#include <Omber/Core/CharString.h>
#include <Omber/Core/EventProvider.h>

#include <cstdint>

namespace Omber::Graphics {

class IFontDescription {
 public:
  // The skin's "default", "anti_alias", "cleartype" and "no_anti_alias".
  enum EQuality {
    kQualityDefault = 0,
    kQualityAntialiased = 1,
    kQualityClearType = 2,
    kQualityNotAntialiased = 3
  };
  // A cell height is the height of a text line; a character height the em size.
  enum EHeightType { kCellHeight = 0, kCharacterHeight = 1 };

  // Every setter stores its value and notifies the changed event only when
  // the value differs (the face name bytewise; the height with its type).
  virtual void SetFaceName(char const* name) = 0;
  virtual char const* GetFaceName() const = 0;
  virtual void SetHeight(int height, EHeightType type) = 0;
  virtual int GetHeight() const = 0;
  virtual EHeightType GetHeightType() const = 0;
  virtual void SetQuality(EQuality quality) = 0;
  virtual EQuality GetQuality() const = 0;
  // 400 normal, 700 bold.
  virtual void SetWeight(int weight) = 0;
  virtual int GetWeight() const = 0;
  virtual void SetItalic(bool italic) = 0;
  virtual bool IsItalic() const = 0;
  virtual void SetUnderlined(bool underlined) = 0;
  virtual bool IsUnderlined() const = 0;
  virtual void SetStrikedOut(bool strikedOut) = 0;
  virtual bool IsStrikedOut() const = 0;
  virtual ~IFontDescription() = default;
};

class CFontDescription : public virtual IFontDescription {
 public:
  // Face "", height 0 (character height), antialiased, weight 400, no style.
  CFontDescription() = default;
  // The fields are copied; the copy starts with a new event without listeners.
  CFontDescription(CFontDescription const& other);
  explicit CFontDescription(IFontDescription const& other);
  CFontDescription& operator=(IFontDescription const& other);
  CFontDescription& operator=(CFontDescription const& other);
  ~CFontDescription() override = default;

  void SetFaceName(char const* name) override;
  char const* GetFaceName() const override;
  void SetHeight(int height, EHeightType type) override;
  int GetHeight() const override;
  EHeightType GetHeightType() const override;
  void SetQuality(EQuality quality) override;
  EQuality GetQuality() const override;
  void SetWeight(int weight) override;
  int GetWeight() const override;
  void SetItalic(bool italic) override;
  bool IsItalic() const override;
  void SetUnderlined(bool underlined) override;
  bool IsUnderlined() const override;
  void SetStrikedOut(bool strikedOut) override;
  bool IsStrikedOut() const override;

  // Notified once after each change.
  Core::IEventProvider& GetChangedEvent() { return changed_; }
  // Back to the values of a new description.
  void Reset();
  // Nothing when `other` is equal to this description; otherwise copies
  // every field and notifies once.
  void _Copy(IFontDescription const& other);

 private:
  Core::CCharString faceName_;
  int height_ = 0;
  EQuality quality_ = kQualityAntialiased;
  int weight_ = 400;
  bool italic_ = false;
  bool underlined_ = false;
  bool strikedOut_ = false;
  EHeightType heightType_ = kCharacterHeight;
  Core::CEventProvider changed_;
};

struct CFontDescriptionHash {
  std::uint32_t operator()(IFontDescription const& description) const;
};

struct CFontDescriptionEquals {
  bool operator()(IFontDescription const& a, IFontDescription const& b) const;
};

}  // namespace Omber::Graphics
