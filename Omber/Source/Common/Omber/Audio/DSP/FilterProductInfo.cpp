#include <Omber/Audio/DSP/FilterProductInfo.h>

#include <cstring>

namespace Omber::Audio::DSP {

const char* const FilterCategoryNames[FilterCategory::kCount] = {
    "Effect", "Instrument", "MIDI Effect", "Analysis", "Dynamics",  "EQ",        "Filter", "Distortion",
    "Delay",  "Reverb",     "Modulation",  "Utility",  "Generator", "Undefined", "Other",
};

namespace FilterCategory {

const char* GetName(EType category) {
  return category >= 0 && category < kCount ? FilterCategoryNames[category] : nullptr;
}

bool FromName(const char* name, EType& category) {
  if (name == nullptr) return false;
  for (int i = 0; i < kCount; ++i)
    if (std::strcmp(name, FilterCategoryNames[i]) == 0) {
      category = static_cast<EType>(i);
      return true;
    }
  return false;
}

}  // namespace FilterCategory

CFilterProductInfo::CFilterProductInfo(const char* manufacturerName, const char* name, const char* version,
                                       const char* copyright, const char* comment,
                                       FilterCategory::EType category, const char* shortName)
    : CObjectInfo(name == nullptr ? "" : name, comment == nullptr ? "" : comment),
      manufacturerName_(manufacturerName),
      shortName_(shortName),
      version_(version),
      copyright_(copyright),
      category_(category) {}

CFilterProductInfo::CFilterProductInfo() : CObjectInfo("", "") {}

CFilterProductInfo::CFilterProductInfo(const CFilterProductInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstProductInfo(), IConstFilterProductInfo(), CObjectInfo("", "") {
  SetInfo(other);
}

CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& other) : CObjectInfo("", "") {
  SetInfo(other);
}

CFilterProductInfo& CFilterProductInfo::operator=(const CFilterProductInfo& other) {
  SetInfo(other);
  return *this;
}

const char* CFilterProductInfo::GetShortName() const {
  return shortName_.IsEmpty() ? GetName() : shortName_.GetChar();
}

bool CFilterProductInfo::StoreIfChanged(Core::CCharString& held, const char* text) {
  if (text == nullptr) text = "";
  if (std::strcmp(held.GetChar(), text) == 0) return false;
  held.Copy(text);
  return true;
}

void CFilterProductInfo::SetManufacturerName(const char* name) {
  if (StoreIfChanged(manufacturerName_, name)) _NotifyInfoChanged();
}

void CFilterProductInfo::SetShortName(const char* name) {
  if (StoreIfChanged(shortName_, name)) _NotifyInfoChanged();
}

void CFilterProductInfo::SetVersion(const char* version) {
  if (StoreIfChanged(version_, version)) _NotifyInfoChanged();
}

void CFilterProductInfo::SetCopyright(const char* copyright) {
  if (StoreIfChanged(copyright_, copyright)) _NotifyInfoChanged();
}

void CFilterProductInfo::SetCategory(FilterCategory::EType category) {
  if (category == category_) return;
  category_ = category;
  _NotifyInfoChanged();
}

void CFilterProductInfo::SetInfo(const IConstFilterProductInfo& source) {
  _SetObjectInfo(source);
  SetCopyright(source.GetCopyright());
  SetManufacturerName(source.GetManufacturerName());
  // A copy of the text first: the source's short name may be this object's
  // own name or short name buffer.
  const Core::CCharString shortName(source.GetShortName());
  SetShortName(shortName.GetChar());
  SetVersion(source.GetVersion());
  SetCategory(source.GetCategory());
  _NotifyInfoChanged();
}

}  // namespace Omber::Audio::DSP
