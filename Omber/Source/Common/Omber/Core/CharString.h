#pragma once

// CCharString: the framework's string, a growable zero-terminated byte buffer.
//
// It is a byte string: UTF-8 travels through it unchanged and no operation
// knows about characters wider than a byte. The count includes the
// terminating zero (0 when the string never held text or was emptied), so the
// length is count - 1. Whenever the count is below 2 every read returns a
// shared empty text, so a string without buffer, an empty string and a string
// emptied without releasing its buffer all read as "".
//
// Growth: the buffer grows by 3/2 in multiples of 4 bytes and shrinks only
// when shrinking is asked for and the text falls below two thirds of the
// buffer (see CExpGrowthStrategy). Reserve room with SetLength ahead of
// real-time use; later texts that fit then never allocate.
//
// A text handed in that points into the string's own buffer is read
// completely before the old buffer is released.
//
// Numbers are read (ToDouble, ToInt) and written (PrintF) in the C locale,
// whatever locale the process has set.
//
// Thread safety: none; a string is used by one thread at a time.

#include <Omber/Core/DynamicVector.h>

#include <compare>

namespace Omber::Core {

class CCharString : public TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> {
  using Vector = TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>;
  using NCVector = TNCDynamicVector<char, CExpGrowthStrategy>;

 public:
  // No buffer, length 0, capacity 0.
  CCharString() = default;
  // A copy of the text (with shrinking); null gives a string without buffer.
  CCharString(const char* text);  // NOLINT(google-explicit-constructor): used as a value type
  // With `attach` the string adopts `text`, which must come from new[];
  // otherwise it copies it.
  CCharString(char* text, bool attach);
  // A copy of the other string's text (an empty source gives "" in a 4-byte buffer).
  CCharString(const CCharString& other);
  // Takes the other string's buffer; the other is left without buffer.
  CCharString(CCharString&& other) noexcept;
  ~CCharString() override = default;

  CCharString& operator=(const CCharString& other);
  CCharString& operator=(const char* text);

  // Replaces the text (old bytes are not kept on reallocation). A null text
  // empties the string and frees a buffer of 2 bytes or more.
  void Copy(const char* text, bool shrink = false);
  void Copy(const CCharString& text, bool shrink = false);
  // A new[] copy of the text with its terminator ("" when there is no buffer);
  // the caller frees it with delete[].
  char* Copy() const;

  // Frees the buffer and adopts `text` (from new[]); count = capacity =
  // length + 1, or 0 for a null text.
  void Attach(char* text);
  // Hands the buffer (null when there is none) to the caller, who frees it
  // with delete[]; the string is left without buffer. A string that holds no
  // text hands over a buffer that holds "".
  char* Detach();

  // The raw buffer (may be null), for writing into room made with SetLength.
  char* GetPointer() { return data_; }
  // The text, never null.
  const char* GetChar() const { return count_ < 2 ? kEmptyText : data_; }
  operator const char*() const { return GetChar(); }  // NOLINT(google-explicit-constructor)
  // No range check; index GetLength() reads the terminator.
  char operator[](int index) const { return GetChar()[index]; }

  int GetLength() const { return count_ > 0 ? count_ - 1 : 0; }
  int GetCapacity() const { return capacity_ > 1 ? capacity_ - 1 : 0; }
  bool IsEmpty() const { return count_ < 2; }

  // Makes room for `length` characters without changing the text.
  void SetLength(int length, bool shrink = false);
  // Count 0; with `shrink` a buffer of 2 bytes or more is freed, otherwise the
  // buffer and its old bytes stay (and read as "").
  void Empty(bool shrink = false);
  // Cuts the text to `length` characters (a negative length counts as 0).
  void Truncate(int length, bool shrink = false);

  // Appends the text; nothing for null or "".
  void Append(const char* text, bool shrink = false);
  // Appends the other string's text; gives a buffer holding "" even when both are empty.
  void Append(const CCharString& text, bool shrink = false);
  // Appends exactly n bytes of `text` (zero bytes included) and a terminator;
  // nothing for a negative n (or a null text with n > 0).
  void AppendN(const char* text, int n, bool shrink = false);
  // Inserts the text before the byte at `position`; nothing for a null text
  // or a position outside 0 to GetLength(). Never shrinks.
  void Insert(const char* text, int position);

  // The first min(n, source length) characters of `source`; n <= 0 empties
  // the string and frees its buffer.
  void CopyN(const CCharString& source, int n, bool shrink = false);
  // Characters `start` to `end` inclusive of `source`; an end of -1 or past
  // the last index means the last character.
  void CopyN(const CCharString& source, int start, int end, bool shrink = false);
  void SubString(int start, int end, CCharString& result) const;
  // A pointer into the text at `start`; "" outside 0 to GetLength() - 1.
  const char* SubString(int start) const;

  // Replaces the text by printf-style formatting (C locale). Never shrinks.
  void PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Replaces every occurrence of `what` (left to right, no overlaps) by
  // `with` (null counts as ""); returns the number of replacements. When the
  // text changes the string takes a buffer of exactly the new text.
  int Replace(const char* what, const char* with);
  // ASCII case conversion in place; bytes of 128 and above (UTF-8
  // sequences) are left untouched whatever the process locale is.
  void ToLower();
  void ToUpper();

  // Index of c at or after `from`, the terminator included; -1 when `from`
  // is negative or past the length, or c does not occur.
  int Find(char c, int from = 0) const;
  // Index of the first occurrence of `text` at or after `from`; -1 when
  // `from` is not in 0 to GetLength() - 1, `text` is null or not found.
  int Find(const char* text, int from = 0) const;
  // Number of characters from `from` to the first one in `set` (the rest's
  // length when none is); -1 when `from` is negative or not below the count.
  int FindAnyChar(const char* set, int from = 0) const;
  // Index of c scanning backwards from `from` (from the terminator when
  // `from` is outside 0 to GetLength() - 1); -1 when absent.
  int ReverseFind(char c, int from = -1) const;
  // Occurrences of `text`, left to right without overlaps; 0 for null or "".
  int Count(const char* text) const;

  // strtol of the text in `base`; values beyond the int range saturate.
  // `value` is always written; true when at least one character was read.
  bool ToInt(int& value, int base = 10) const;
  // strtod of the text in the C locale; `value` is always written; true when
  // at least one character was read.
  bool ToDouble(double& value) const;

  friend bool operator==(const CCharString& a, const CCharString& b);
  friend bool operator==(const CCharString& a, const char* b);
  friend bool operator!=(const CCharString& a, const CCharString& b) { return !(a == b); }
  friend bool operator!=(const CCharString& a, const char* b) { return !(a == b); }
  friend bool operator<(const CCharString& a, const CCharString& b);
  friend bool operator<(const CCharString& a, const char* b);
  friend bool operator<(const char* a, const CCharString& b);
  // >, <= and >= by the same bytewise order (never by pointer).
  friend std::strong_ordering operator<=>(const CCharString& a, const CCharString& b);
  friend std::strong_ordering operator<=>(const CCharString& a, const char* b);

 private:
  static const char kEmptyText[1];

  // Replaces the text with n bytes at `bytes` and a terminator.
  void AssignBytes(const char* bytes, int n, bool shrink);
  // Sets the count to `newCount` keeping the old bytes.
  void Resize(int newCount, bool shrink) { Vector::SetCount(newCount, shrink); }
  // Sets the count to `newCount` without keeping the old bytes.
  void ResizeDiscarding(int newCount, bool shrink) { NCVector::SetCount(newCount, shrink); }
  bool Owns(const char* p) const { return p && data_ && p >= data_ && p < data_ + capacity_; }
};

}  // namespace Omber::Core
