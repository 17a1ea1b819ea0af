#pragma once
// The description of the product a filter implements: name and description
// (the object info's name and comment), short name, manufacturer, version,
// copyright and category.
//
// A filter class keeps one constant instance; the plug-in internals and the
// project record keep copies. Categories have fixed text names under which
// they are stored in text form (FilterCategoryNames).
//
// Every setter notifies the info-changed event (GetInfoChangedEvent): the
// product's own setters only when the value really changes, the inherited
// name, comment and metadata setters on every call. SetInfo notifies once per
// product field that changed, then once more.
//
// Threads: no lock; a product info is built before it is shared and only read
// afterwards. Not real-time safe: setters allocate.

#include <Omber/Core/CharString.h>
#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/ProductInfo.h>

#include <cstdint>

namespace Omber::Audio::DSP {

namespace FilterCategory {
enum EType : std::int32_t {
  kEffect = 0,
  kInstrument = 1,
  kMIDIEffect = 2,
  kAnalysis = 3,
  kDynamics = 4,
  kEQ = 5,
  kFilter = 6,
  kDistortion = 7,
  kDelay = 8,
  kReverb = 9,
  kModulation = 10,
  kUtility = 11,
  kGenerator = 12,
  kUndefined = 13,
  kOther = 14,
};
constexpr int kCount = 15;

// The text name of a category; null for a value without a name (outside 0 to
// 14).
const char* GetName(EType category);
// The category of a text name, compared exactly (case-sensitive); false, and
// `category` untouched, for a text that names no category (null included).
bool FromName(const char* name, EType& category);
}  // namespace FilterCategory

// The text names of the categories, indexed by value.
extern const char* const FilterCategoryNames[FilterCategory::kCount];

class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo {
 public:
  virtual FilterCategory::EType GetCategory() const = 0;
};

class CFilterProductInfo : public DataModel::CObjectInfo, public virtual IConstFilterProductInfo {
 public:
  // Every text is copied; null reads as "". The name and the comment (the
  // description) go to the object info, without metadata.
  CFilterProductInfo(const char* manufacturerName, const char* name, const char* version,
                     const char* copyright, const char* comment, FilterCategory::EType category,
                     const char* shortName);
  // Empty texts and the category kUndefined.
  CFilterProductInfo();
  // An empty info, then SetInfo from the source: the copy stores the source's
  // GetShortName, which is its name when its short name is empty.
  CFilterProductInfo(const CFilterProductInfo& other);
  explicit CFilterProductInfo(const IConstFilterProductInfo& other);
  CFilterProductInfo& operator=(const CFilterProductInfo& other);
  using DataModel::CObjectInfo::operator=;

  // Never null.
  const char* GetManufacturerName() const override { return manufacturerName_.GetChar(); }
  // The short name when it has a character, else the name.
  const char* GetShortName() const override;
  const char* GetVersion() const override { return version_.GetChar(); }
  const char* GetCopyright() const override { return copyright_.GetChar(); }
  FilterCategory::EType GetCategory() const override { return category_; }

  // Each stores and notifies once when the value differs (texts compared byte
  // by byte, null as ""); an equal value changes and notifies nothing.
  void SetManufacturerName(const char* name);
  void SetShortName(const char* name);
  void SetVersion(const char* version);
  void SetCopyright(const char* copyright);
  void SetCategory(FilterCategory::EType category);

  // Name, comment and a clone of the metadata silently, then copyright,
  // manufacturer, short name (the source's GetShortName), version and
  // category, each with a notification when it changed, then one notification
  // in every case.
  void SetInfo(const IConstFilterProductInfo& source);

 private:
  // Stores the text when it differs from the held one; true when it did.
  static bool StoreIfChanged(Core::CCharString& held, const char* text);

  Core::CCharString manufacturerName_;
  Core::CCharString shortName_;
  Core::CCharString version_;
  Core::CCharString copyright_;
  FilterCategory::EType category_ = FilterCategory::kUndefined;
};

}  // namespace Omber::Audio::DSP
