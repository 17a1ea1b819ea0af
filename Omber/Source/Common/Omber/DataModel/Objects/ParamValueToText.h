#pragma once
// Text builders turn parameter values into the texts shown to the user
// ("12.5 kHz", "-6.0 dB", "Off") and read typed texts back into values.
//
// CParamValueToText is the standard builder: a content template in which the
// token "{value}" stands for the number, a printf format for one double,
// optional unit prefixes (n, u, m, k, M, G, T), rounding to significant
// digits, dropping of trailing zeros and a space between number and prefix.
// ParamValueTextUtils holds the plain conversions of each parameter type.
//
// Value formats come from skins and scripts, so they are checked before use:
// only a format made of literal text, "%%" and exactly one floating
// conversion (f, e or g, with flags, a width and a precision of at most three
// digits each, and an optional "l"), whose longest possible text fits the 511
// characters of a number text, is printed; any other format prints as
// "%.2f". Numbers are written and read in the C locale whatever the process
// locale is.
//
// Thread safety: no lock; a builder is used on the thread of the info that
// owns it. The formatting operations are const and keep no state.
// Real-time safety: formatting and setters allocate.

#include <Omber/Core/CharString.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Objects/ParamType.h>

#include <cstring>

namespace Omber::DataModel::Objects {

class IParamValueToText {
 public:
  // `text` receives a new[] text that the caller frees with delete[].
  virtual void ParamValueToText(double value, char*& text) const = 0;
  // True when the text could be read; `value` then holds the result.
  virtual bool TextToParamValue(const char* text, double& value) const = 0;
  // A new builder of the same class and settings, owned by the caller.
  virtual IParamValueToText* Clone() const = 0;
  virtual ~IParamValueToText() = default;
};

namespace ParamValueTextUtils {

// "%.0f" for boolean, integer and trigger, "%.2f" for real and any other
// type; `text` receives a new[] text.
void ParamValueToText(double value, char*& text, EParamType type);
// Boolean and trigger: a leading integer (whatever its value), else exactly
// "true" or "yes" (1) or "false" or "no" (0). Integer: a leading integer
// ("1.7" reads 1). Real and others: a leading floating-point number.
// Trailing characters are ignored; false for null or nothing readable.
bool TextToParamValue(const char* text, double& value, EParamType type);

// A value a user typed for a parameter whose unit is `unit` (may be null or
// empty): what the editor's value-entry window and the hosts' parameter
// settings read. A standard builder (CParamValueToText and the builders
// derived from it) reads it with ReadTypedText: a number, then nothing, the
// unit or a unit prefix followed by nothing or the unit ("6000", "6 kHz",
// "6kHz" and "6k" for hertz), any other text refused. Another builder reads
// the text with the unit at its end taken off ("6 kHz" as "6 k"), then the
// text as typed. Whatever the builder, "nan" and the infinities are refused
// and a decimal comma ("1,5k") is no separator; a number too large for a
// double ("1e400") reads as the largest one of its sign. False, with `reason`
// (may be null) saying why ("'6 dB' is not a value in Hz"), when neither
// reads. The one reader of typed values: the edit box, the fine-edit dialog
// and the hosts' parameter settings all read through it.
bool ReadValueWithUnit(const IParamValueToText& builder, const char* unit, const char* text, double& value,
                       Core::CCharString* reason);

}  // namespace ParamValueTextUtils

class CParamValueToText : public virtual IParamValueToText {
 public:
  // The float value format starts empty, significant digits -1 (not used),
  // no dropping of trailing zeros and no space after the value.
  CParamValueToText(const char* valueFormat, bool useUnitPrefix, const char* content);
  // Copies every setting (the float value format starts empty); the copy has
  // its own modified event, without listeners.
  CParamValueToText(const CParamValueToText& other);
  CParamValueToText& operator=(const CParamValueToText&) = delete;
  ~CParamValueToText() override = default;

  // The content with "{value}" replaced by the value text ("{{" is one "{";
  // other tokens are kept as they are).
  void ParamValueToText(double value, char*& text) const override;
  // The leading number (as strtod reads it). With unit prefixes on, the
  // first character after the number (its exponent included) that is no
  // digit, ".", ",", "+", "-" or blank picks a factor: T, G, M, k, m, u or n
  // (10^12 down to 10^-9); any other character, or none, picks none. So
  // "12.5 kHz" reads 12500 and "3 ms" 0.003 whatever the content's unit, and
  // without unit prefixes "1.5k" reads 1.5. The content plays no part. A
  // skin's default texts and text controls are read this way.
  bool TextToParamValue(const char* text, double& value) const override;
  // A typed value (ParamValueTextUtils::ReadValueWithUnit): a number (an
  // exponent included), then, after optional blanks, nothing, the unit, or a
  // unit prefix (T, G, M, k or K, m, u, n) followed by nothing or the unit,
  // whether or not this builder writes prefixes. The unit is `unit` (may be
  // null) or the one the content writes after "{value}" ("{value} Hz":
  // "Hz"), compared without regard to case or blanks. Any other text after
  // the number ("6 dB" for hertz, "6 x") is refused, with `reason` saying why
  // ("'6 dB' is not a value in Hz"), so that a typed value is never taken for
  // a number it does not mean. Derived builders read their own texts first.
  virtual bool ReadTypedText(const char* text, const char* unit, double& value,
                             Core::CCharString& reason) const;
  // The unit the content writes after "{value}", blanks around it removed.
  Core::CCharString GetContentUnit() const;
  IParamValueToText* Clone() const override;

  // Each setter notifies the modified event when it changes something.
  void SetContent(const char* content);
  // Also derives the float value format: the characters between the first
  // and the last one, when the format has 3 or more and they are valid.
  void SetValueFormat(const char* valueFormat);
  // A valid, non-empty argument makes the value format "%<argument>f"; any
  // other argument makes the float value format empty and the value format
  // "%.1f". Nothing happens when the float value format stays the same.
  void SetFloatValueFormat(const char* floatValueFormat);
  void SetUseUnitPrefix(bool use);
  // 1 or more rounds values to that many significant digits; below 1, not used.
  void SetSignificantDigits(int digits);
  void DropTrailingZeros(bool drop);
  void AddSpaceAfterValue(bool add);

  const char* GetContent() const { return content_.GetChar(); }
  const char* GetValueFormat() const { return valueFormat_.GetChar(); }
  const char* GetFloatValueFormat() const { return floatValueFormat_.GetChar(); }
  bool GetUseUnitPrefix() const { return useUnitPrefix_; }
  // Raised by every effective change of the settings; the parameter info
  // does not forward it.
  Core::IEventProvider& GetModifiedEvent() { return modifiedEvent_; }

  // True for null or a whole text of flags, width and precision, that is
  // [-+ #0]*[0-9]*(\.[0-9]+)? (what may stand between "%" and "f").
  static bool IsValidFloatValueFormat(const char* text);
  // True for a format that prints exactly one double safely (see above).
  static bool IsSafeValueFormat(const char* format);

 protected:
  // Appends the text of one value: significant digits, unit prefix, value
  // format, trailing zeros, space and prefix letter.
  void _AppendValueText(double value, Core::CCharString& result) const;
  void _NotifyModified() { modifiedEvent_.Notify(); }

  // Scans a content template. For each token ("{" up to the next "}", both
  // included) `appendToken(token, length, result)` appends its text and
  // returns true, or returns false for an unknown token, which is then kept
  // as it stands. "{{" gives one "{"; a "{" without a "}" after it and a "}"
  // without an opening brace are text. Returns a new[] text.
  template <class F>
  static char* _ScanContent(const char* content, F&& appendToken);

 private:
  Core::CCharString content_;
  Core::CCharString valueFormat_;
  Core::CCharString floatValueFormat_;
  bool useUnitPrefix_;
  Core::CEventProvider modifiedEvent_;
  int significantDigits_ = -1;
  bool dropTrailingZeros_ = false;
  bool addSpaceAfterValue_ = false;
};

template <class F>
char* CParamValueToText::_ScanContent(const char* content, F&& appendToken) {
  Core::CCharString result;
  if (content == nullptr) content = "";
  const int length = int(std::strlen(content));
  int pending = 0;  // start of the literal text not yet appended
  int from = 0;
  while (from < length) {
    const char* brace = std::strchr(content + from, '{');
    if (brace == nullptr) break;
    const int i = int(brace - content);
    if (pending < i) {
      result.AppendN(content + pending, i - pending);
      pending = i;
    }
    if (content[i + 1] == '{') {
      result.Append("{");
      pending = from = i + 2;
      continue;
    }
    const char* close = std::strchr(brace, '}');
    if (close == nullptr) break;  // the rest is literal text
    const int tokenLength = int(close - brace) + 1;
    if (!appendToken(brace, tokenLength, result)) result.AppendN(brace, tokenLength);
    // Go on after the token: a "{" inside an unknown token is part of it and
    // is not read a second time.
    pending = from = i + tokenLength;
  }
  if (pending < length) result.AppendN(content + pending, length - pending);
  return result.Copy();
}

}  // namespace Omber::DataModel::Objects
