/*
 * Translates between numbers and words by position: word i stands for minValue_ + i. SetValues
 * replaces the list and the offset together, and both conversions read them. With "Low;High" and
 * minimum 5, 6 becomes "High", and "high" becomes 6 while case is ignored.
 */
#include <Omber/DataModel/Objects/EnumToText.h>

#include <Omber/Core/Round.h>
#include <Omber/CoreUtilities/CharUtils.h>

#include <cstring>

namespace Omber::DataModel::Objects {

namespace CharUtils = CoreUtilities::CharUtils;

CEnumToText::CEnumToText(const char* list, int minValue) {
  SetValues(list, minValue);
}

CEnumToText::CEnumToText(const CEnumToText& other)
    : IParamValueToText(),
      items_(other.items_),
      minValue_(other.minValue_),
      caseSensitive_(other.caseSensitive_) {}

CEnumToText& CEnumToText::operator=(const CEnumToText& other) {
  if (this != &other) {
    items_ = other.items_;
    minValue_ = other.minValue_;
    caseSensitive_ = other.caseSensitive_;
  }
  return *this;
}

void CEnumToText::ParamValueToText(double value, char*& text) const {
  // Compared as doubles: NaN and values far outside the int range are out
  // of bounds rather than converted.
  const double index = Core::Round(value, 0) - double(minValue_);
  // The range test comes before the cast to int, and an empty list fails it for every value. With
  // three words and minimum 2, 3.4 rounds to 3 and gives index 1, the second word.
  if (index >= 0.0 && index < double(items_.GetCount())) {
    text = items_[int(index)].Copy();
  } else {
    text = CharUtils::Duplicate("Out Of Bounds");
  }
}

bool CEnumToText::TextToParamValue(const char* text, double& value) const {
  if (text != nullptr) {
    Core::CCharString wanted(text);
    if (!caseSensitive_) wanted.ToUpper();
    // Words are tried before numbers: with "10;20" and minimum 0, the text "10" gives 0, not 10.
    for (int i = 0; i < items_.GetCount(); ++i) {
      bool equal;
      if (caseSensitive_) {
        equal = items_[i] == text;
      } else {
        // Upper-cases a copy, so the stored word keeps its case for display.
        Core::CCharString item(items_[i]);
        item.ToUpper();
        equal = item == wanted;
      }
      if (equal) {
        value = double(i) + double(minValue_);
        return true;
      }
    }
  }
  return ParamValueTextUtils::TextToParamValue(text, value, kParamTypeInteger);
}

IParamValueToText* CEnumToText::Clone() const {
  return new CEnumToText(*this);
}

void CEnumToText::SetValues(const char* list, int minValue) {
  items_.SetCount(0, true);
  if (list != nullptr && *list != 0) {
    const char* start = list;
    for (;;) {
      const char* end = std::strchr(start, ';');
      const int length = end != nullptr ? int(end - start) : int(std::strlen(start));
      items_.SetCount(items_.GetCount() + 1);
      Core::CCharString& item = items_[items_.GetCount() - 1];
      item.Empty(true);
      item.AppendN(start, length);
      // Tested after the append so that the last word is kept: for "A;" the second pass starts at
      // the terminator, finds no ';' and adds an empty word.
      if (end == nullptr) break;
      start = end + 1;
    }
  }
  minValue_ = minValue;
}

}  // namespace Omber::DataModel::Objects
