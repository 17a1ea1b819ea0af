/*
 * Implements an owned, zero-terminated byte string on top of a counted buffer, where the count
 * includes the terminator, so "abc" has count 4. Assignments and partial copies go through
 * AssignBytes and appends through AppendN; both copy a source lying in the string's own buffer
 * before resizing. Replace, Attach and Detach instead swap the buffer itself, which is why it has
 * to be new[] memory. Searches and comparisons read the text through GetChar, and number parsing
 * and formatting use the C locale.
 */
#include <Omber/Core/CharString.h>

#include <locale.h>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace Omber::Core {

// SubString(int) hands this out for a start outside the text, so its callers get a terminated
// string rather than null.
const char CCharString::kEmptyText[1] = {0};

namespace {

// The classic "C" locale, made once per process. Numbers are read and written
// through it so that a host that sets another LC_NUMERIC (a comma as decimal
// separator, say) never changes the text of stored numbers.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Switches the calling thread to the C locale for the lifetime of the object.
class CScopedCLocale {
 public:
  // uselocale changes the calling thread alone and returns the locale it replaces, so the object
  // must be destroyed on the thread that made it.
  CScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~CScopedCLocale() { uselocale(previous_); }
  CScopedCLocale(const CScopedCLocale&) = delete;
  CScopedCLocale& operator=(const CScopedCLocale&) = delete;

 private:
  locale_t previous_;
};

// Counts are signed 32-bit; a text that would not fit is refused rather than
// wrapped around into a small buffer.
int CheckedCount(std::int64_t count) {
  if (count > INT_MAX) throw std::length_error("CCharString: text too long");
  return static_cast<int>(count);
}

// The text must not be null, because strlen reads it at once; callers test for null first.
int TextLength(const char* text) {
  return CheckedCount(static_cast<std::int64_t>(std::strlen(text)));
}

// Only A to Z change, whatever the locale; bytes of multi-byte UTF-8 characters pass through
// untouched.
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

}  // namespace

CCharString::CCharString(const char* text) {
  Copy(text, true);
}

// With `attach` set the string takes ownership of the block itself; otherwise the caller keeps it
// and the string holds a copy.
CCharString::CCharString(char* text, bool attach) {
  if (attach)
    Attach(text);
  else
    Copy(text, true);
}

CCharString::CCharString(const CCharString& other) : Vector() {
  Copy(other, true);
}

// The source ends with a null buffer and zero counts, so the block has a single owner.
CCharString::CCharString(CCharString&& other) noexcept : Vector() {
  data_ = other.data_;
  count_ = other.count_;
  capacity_ = other.capacity_;
  other.data_ = nullptr;
  other.count_ = other.capacity_ = 0;
}

// Self-assignment works because AssignBytes first copies out a source that lies in its own buffer.
CCharString& CCharString::operator=(const CCharString& other) {
  Copy(other, true);
  return *this;
}

CCharString& CCharString::operator=(const char* text) {
  Copy(text, true);
  return *this;
}

// `n` excludes the terminator and must not be negative. For "abc", n is 3, the count becomes 4 and
// data_[3] is the terminator. CheckedCount throws before the resize, so a text that is too long
// leaves the string as it was.
void CCharString::AssignBytes(const char* bytes, int n, bool shrink) {
  // A source inside our own buffer would be freed by a reallocation: read it
  // out first.
  std::unique_ptr<char[]> copy;
  if (n > 0 && Owns(bytes)) {
    copy.reset(new char[n]);
    std::memcpy(copy.get(), bytes, std::size_t(n));
    bytes = copy.get();
  }
  ResizeDiscarding(CheckedCount(std::int64_t(n) + 1), shrink);
  if (n > 0) std::memmove(data_, bytes, std::size_t(n));
  data_[n] = 0;
}

void CCharString::Copy(const char* text, bool shrink) {
  if (!text) {
    // Frees a buffer of 2 bytes or more, whatever `shrink` says.
    ResizeDiscarding(0, true);
    return;
  }
  AssignBytes(text, TextLength(text), shrink);
}

void CCharString::Copy(const CCharString& text, bool shrink) {
  AssignBytes(text.GetChar(), text.GetLength(), shrink);
}

// The caller owns the returned block and frees it with delete[]; an empty string still gives a
// one-byte block holding the terminator.
char* CCharString::Copy() const {
  const int length = GetLength();
  char* result = new char[std::size_t(length) + 1];
  std::memcpy(result, GetChar(), std::size_t(length) + 1);
  return result;
}

// `text` must come from new[], since a later Attach frees it with delete[]. Attaching the buffer
// already held just measures it again, which is why the pointers are compared before freeing. Null
// leaves the string without a buffer.
void CCharString::Attach(char* text) {
  if (text != data_) delete[] data_;
  data_ = text;
  count_ = capacity_ = text ? TextLength(text) + 1 : 0;
}

// Ownership passes to the caller, who frees the block with delete[]; the result is null when the
// string had no buffer.
char* CCharString::Detach() {
  char* result = data_;
  // A string emptied without releasing its buffer still holds its old bytes;
  // the caller gets the text the string reads as, not those bytes.
  if (result && count_ < 2) result[0] = 0;
  data_ = nullptr;
  count_ = capacity_ = 0;
  return result;
}

// Reserves room and leaves the text's length as it was: with "abc" and a length of 10, the count
// goes to 11 and then back to 4.
void CCharString::SetLength(int length, bool shrink) {
  if (length < 0) length = 0;
  const int oldLength = GetLength();
  // Never shrink below the current text, which must survive the call.
  if (shrink && length < oldLength) length = oldLength;
  Resize(CheckedCount(std::int64_t(length) + 1), shrink);
  Resize(oldLength + 1, false);
  // An empty string has no terminator of its own to carry over, so one is written here.
  if (oldLength == 0) data_[0] = 0;
}

void CCharString::Empty(bool shrink) {
  Resize(0, shrink);
}

// Only shortens: a length at or beyond the current one does nothing, even with `shrink` set.
// Truncating "abcdef" to 2 writes the terminator at index 2 and sets the count to 3.
void CCharString::Truncate(int length, bool shrink) {
  if (length < 0) length = 0;
  if (length < GetLength()) {
    data_[length] = 0;
    Resize(length + 1, shrink);
  }
}

void CCharString::Append(const char* text, bool shrink) {
  if (!text || !*text) return;
  AppendN(text, TextLength(text), shrink);
}

void CCharString::Append(const CCharString& text, bool shrink) {
  AppendN(text.GetChar(), text.GetLength(), shrink);
}

// Copies `n` bytes without looking for a terminator. A negative `n`, or a null text with a
// positive one, leaves the string unchanged.
void CCharString::AppendN(const char* text, int n, bool shrink) {
  if (n < 0 || (!text && n > 0)) return;
  std::unique_ptr<char[]> copy;
  // Appending a string to itself comes through here: the resize may free the buffer that `text`
  // points into.
  if (n > 0 && Owns(text)) {
    copy.reset(new char[n]);
    std::memcpy(copy.get(), text, std::size_t(n));
    text = copy.get();
  }
  const int oldLength = GetLength();
  Resize(CheckedCount(std::int64_t(oldLength) + n + 1), shrink);
  if (n > 0) std::memcpy(data_ + oldLength, text, std::size_t(n));
  data_[oldLength + n] = 0;
}

// A position equal to the length appends; one outside the text is ignored. Inserting "cd" into
// "abef" at 2 moves "ef" to index 4, puts "cd" at 2 and terminates at 6.
void CCharString::Insert(const char* text, int position) {
  const int oldLength = GetLength();
  if (!text || position < 0 || position > oldLength) return;
  const int n = TextLength(text);
  std::unique_ptr<char[]> copy;
  if (n > 0 && Owns(text)) {
    copy.reset(new char[n]);
    std::memcpy(copy.get(), text, std::size_t(n));
    text = copy.get();
  }
  Resize(CheckedCount(std::int64_t(oldLength) + n + 1), false);
  // The two ranges can overlap, hence memmove. The old terminator is not moved, so a new one is
  // written at the end.
  std::memmove(data_ + position + n, data_ + position, std::size_t(oldLength - position));
  if (n > 0) std::memcpy(data_ + position, text, std::size_t(n));
  data_[oldLength + n] = 0;
}

void CCharString::CopyN(const CCharString& source, int n, bool shrink) {
  if (n <= 0) {
    ResizeDiscarding(0, true);
    return;
  }
  AssignBytes(source.GetChar(), std::min(n, source.GetLength()), shrink);
}

// `end` is inclusive and -1 means up to the last character: from "abcdef", 1 and 3 give "bcd". A
// start past the text releases the buffer, while an end before the start empties the string as
// `shrink` says.
void CCharString::CopyN(const CCharString& source, int start, int end, bool shrink) {
  const int sourceLength = source.GetLength();
  if (start < 0) start = 0;
  if (start >= sourceLength) {
    ResizeDiscarding(0, true);
    return;
  }
  if (end == -1 || end >= sourceLength - 1) end = sourceLength - 1;
  if (end < start) {
    Empty(shrink);
    return;
  }
  AssignBytes(source.GetChar() + start, end - start + 1, shrink);
}

void CCharString::SubString(int start, int end, CCharString& result) const {
  result.CopyN(*this, start, end, false);
}

// The pointer leads into this string's own buffer, so it must not be used after the string changes
// or is destroyed.
const char* CCharString::SubString(int start) const {
  if (start < 0 || start >= GetLength()) return kEmptyText;
  return GetChar() + start;
}

void CCharString::PrintF(const char* format, ...) {
  if (!format) format = "";
  // Format into a separate buffer: an argument may point into this string.
  char small[256];
  std::unique_ptr<char[]> large;
  const char* text = small;
  int length;
  {
    CScopedCLocale cLocale;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf consumes `args`, so a second pass needs its own copy.
    va_copy(again, args);
    length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // vsnprintf returns the full length without the terminator: 255 characters still fit in
    // `small`, while 256 were cut and are formatted again into 257 bytes.
    if (length >= int(sizeof small)) {
      large.reset(new char[std::size_t(length) + 1]);
      std::vsnprintf(large.get(), std::size_t(length) + 1, format, again);
      text = large.get();
    }
    va_end(again);
  }
  // A format error leaves the string empty rather than holding stale text.
  if (length < 0) length = 0;
  ResizeDiscarding(CheckedCount(std::int64_t(length) + 1), false);
  std::memcpy(data_, text, std::size_t(length));
  data_[length] = 0;
}

// Counts the matches, then builds the result in one block of the exact size. Matches do not
// overlap and inserted text is not searched again: replacing "aa" by "b" in "aaa" finds one match,
// computes 3 + 1 * (1 - 2) = 2 and gives "ba". A null `with` deletes the matches.
int CCharString::Replace(const char* what, const char* with) {
  if (!what || !*what) return 0;
  if (!with) with = "";
  const std::string_view text(GetChar(), std::size_t(GetLength()));
  const std::string_view needle(what);
  const std::string_view replacement(with);
  int replaced = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size()))
    ++replaced;
  if (replaced == 0) return 0;

  const std::int64_t newLength =
      std::int64_t(text.size()) +
      std::int64_t(replaced) * (std::int64_t(replacement.size()) - std::int64_t(needle.size()));
  if (newLength == 0) {
    ResizeDiscarding(0, true);
    return replaced;
  }
  // Built before the old buffer goes: `what` and `with` may point into it.
  char* result = new char[std::size_t(CheckedCount(newLength + 1))];
  char* out = result;
  std::size_t from = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, from)) {
    std::memcpy(out, text.data() + from, at - from);
    out += at - from;
    std::memcpy(out, replacement.data(), replacement.size());
    out += replacement.size();
    from = at + needle.size();
  }
  std::memcpy(out, text.data() + from, text.size() - from);
  out[text.size() - from] = 0;
  // The views above point into the old buffer, so it can go only after the last copy.
  delete[] data_;
  data_ = result;
  count_ = capacity_ = int(newLength) + 1;
  return replaced;
}

void CCharString::ToLower() {
  for (int i = 0; i < GetLength(); ++i) data_[i] = AsciiLower(data_[i]);
}

void CCharString::ToUpper() {
  for (int i = 0; i < GetLength(); ++i) data_[i] = AsciiUpper(data_[i]);
}

// The search includes the terminator, so looking for a zero character in "abc" returns 3, and
// `from` may equal the length.
int CCharString::Find(char c, int from) const {
  const int length = GetLength();
  if (from < 0 || from > length) return -1;
  const void* found =
      std::memchr(GetChar() + from, static_cast<unsigned char>(c), std::size_t(length - from) + 1);
  return found ? int(static_cast<const char*>(found) - GetChar()) : -1;
}

// `from` must lie before the end, so an empty string gives -1 even for an empty search text.
int CCharString::Find(const char* text, int from) const {
  if (!text || from < 0 || from >= GetLength()) return -1;
  const std::string_view haystack(GetChar(), std::size_t(GetLength()));
  const std::size_t at = haystack.find(text, std::size_t(from));
  return at == std::string_view::npos ? -1 : int(at);
}

int CCharString::FindAnyChar(const char* set, int from) const {
  if (from < 0 || from >= count_) return -1;
  return int(std::strcspn(GetChar() + from, set ? set : ""));
}

// Searches backwards from `from`, or from the terminator when `from` is out of range: for 'a' in
// "abca", -1 gives 3 and 2 gives 0.
int CCharString::ReverseFind(char c, int from) const {
  const int length = GetLength();
  const char* text = GetChar();
  for (int i = (from >= 0 && from < length) ? from : length; i >= 0; --i)
    if (text[i] == c) return i;
  return -1;
}

// Counts matches that do not overlap, as Replace does: "aa" occurs twice in "aaaa".
int CCharString::Count(const char* text) const {
  if (!text || !*text) return 0;
  const std::string_view haystack(GetChar(), std::size_t(GetLength()));
  const std::string_view needle(text);
  int found = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size()))
    ++found;
  return found;
}

// True when a number was read at the start, whatever follows: "12px" in base 10 gives 12. `value`
// is written on failure too, as 0.
bool CCharString::ToInt(int& value, int base) const {
  const char* text = GetChar();
  char* end = nullptr;
  const long parsed = strtol_l(text, &end, base, CLocale());
  // long is wider than int here: out-of-range values saturate like strtol's own.
  value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : int(parsed);
  return end != text;
}

// The decimal separator is a point whatever the host's locale, so "1,5" stops at the comma and
// gives 1.
bool CCharString::ToDouble(double& value) const {
  const char* text = GetChar();
  char* end = nullptr;
  value = strtod_l(text, &end, CLocale());
  return end != text;
}

bool operator==(const CCharString& a, const CCharString& b) {
  return std::strcmp(a.GetChar(), b.GetChar()) == 0;
}

// A null `b` compares as an empty text, here and in the other overloads that take a plain pointer.
bool operator==(const CCharString& a, const char* b) {
  return std::strcmp(a.GetChar(), b ? b : "") == 0;
}

// Orders by unsigned byte value, not by language rules, so "Z" comes before "a".
bool operator<(const CCharString& a, const CCharString& b) {
  return std::strcmp(a.GetChar(), b.GetChar()) < 0;
}

bool operator<(const CCharString& a, const char* b) {
  return std::strcmp(a.GetChar(), b ? b : "") < 0;
}

bool operator<(const char* a, const CCharString& b) {
  return std::strcmp(a ? a : "", b.GetChar()) < 0;
}

// strcmp promises only the sign of its result, so comparing it with 0 yields the ordering.
std::strong_ordering operator<=>(const CCharString& a, const CCharString& b) {
  return std::strcmp(a.GetChar(), b.GetChar()) <=> 0;
}

std::strong_ordering operator<=>(const CCharString& a, const char* b) {
  return std::strcmp(a.GetChar(), b ? b : "") <=> 0;
}

}  // namespace Omber::Core
