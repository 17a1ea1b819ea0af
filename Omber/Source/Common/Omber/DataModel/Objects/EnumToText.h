#pragma once
// CEnumToText shows an integer parameter's values as words: it holds a list
// of words (given as one text, separated by ';') and the value of the first
// word. Values outside the list read "Out Of Bounds". Reading compares the
// text with the words (ignoring case unless told otherwise) and falls back to
// reading an integer.
//
// Thread safety: no lock; one thread at a time. The formatting operations
// are const. Real-time safety: none (they allocate).

#include <Omber/Core/CharString.h>
#include <Omber/Core/DynamicVector.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>

namespace Omber::DataModel::Objects {

class CEnumToText : public virtual IParamValueToText {
 public:
  CEnumToText(const char* list = nullptr, int minValue = 0);
  CEnumToText(const CEnumToText& other);
  CEnumToText& operator=(const CEnumToText& other);
  ~CEnumToText() override = default;

  // The word of (value rounded half away from zero - minimum value), or
  // "Out Of Bounds".
  void ParamValueToText(double value, char*& text) const override;
  // The first equal word gives its index + the minimum value; otherwise the
  // text is read as an integer.
  bool TextToParamValue(const char* text, double& value) const override;
  IParamValueToText* Clone() const override;

  // Splits the list at every ';' without trimming: "" gives no word, "A;;B"
  // three, a leading or trailing ';' an empty first or last word.
  void SetValues(const char* list, int minValue);
  int GetMinValue() const { return minValue_; }
  // Off after construction: words are compared in upper case.
  void SetCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }
  bool IsCaseSensitive() const { return caseSensitive_; }
  int GetItemsCount() const { return items_.GetCount(); }
  const char* GetItem(int index) const { return items_[index].GetChar(); }

 private:
  Core::TDynamicVector<Core::CCharString> items_;
  int minValue_ = 0;
  bool caseSensitive_ = false;
};

}  // namespace Omber::DataModel::Objects
