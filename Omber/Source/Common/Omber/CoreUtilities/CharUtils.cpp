/*
 * Reads, edits, searches and matches zero-terminated byte strings, mostly through C library
 * functions, with null arguments settled before those functions see them. Case mapping and number
 * parsing go through private helpers that do not depend on the process locale, and lengths are
 * clamped to int. A start index is checked against GetLength before it is used, so no search
 * begins past the terminator. WildCardMatch is the one larger algorithm, a loop that backtracks
 * without recursion.
 */
#include <Omber/CoreUtilities/CharUtils.h>

#include <locale.h>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Omber::CoreUtilities::CharUtils {

namespace {

const char kEmptyText[1] = {0};

// The classic "C" locale, made once per process. Numbers are read through it
// so that a host that sets another LC_NUMERIC never changes how stored
// numbers are read.
locale_t CLocale() {
  // Made on first use, by one thread even when several arrive together, and never freed, so the
  // handle stays valid for the life of the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

int ClampToInt(size_t n) {
  return n > size_t(INT_MAX) ? INT_MAX : int(n);
}

}  // namespace

bool IsEmpty(const char* text) {
  return !text || !*text;
}

int GetLength(const char* text) {
  return text ? ClampToInt(strlen(text)) : 0;
}

bool Equals(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return strcmp(a, b) == 0;
}

int Count(const char* text, const char* what) {
  // An empty `what` would match everywhere with a step of 0 and never finish.
  if (!text || IsEmpty(what)) return 0;
  const size_t step = strlen(what);
  int count = 0;
  // The search resumes after the whole match, so "aa" counts once in "aaa".
  for (const char* p = strstr(text, what); p; p = strstr(p + step, what)) ++count;
  return count;
}

char* Duplicate(const char* text) {
  if (!text) return nullptr;
  const size_t size = strlen(text) + 1;
  char* copy = new char[size];
  memcpy(copy, text, size);
  return copy;
}

void ReplaceWith(char*& target, const char* text) {
  if (target == text) return;
  // The copy is made before the old buffer goes, so a text that points into
  // the old buffer is still read whole.
  char* copy = Duplicate(text);
  // If the allocation above throws, `target` still owns its old text.
  delete[] target;
  target = copy;
}

const char* NonNullString(const char* text) {
  return text ? text : kEmptyText;
}

void Capitalize(char* text) {
  if (text && *text) *text = AsciiUpper(*text);
}

void ToUpper(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = AsciiUpper(*text);
}

void ToLower(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = AsciiLower(*text);
}

int Find(const char* text, char c, int from) {
  if (!text || from < 0 || from > GetLength(text)) return -1;
  for (int i = from;; ++i) {
    if (text[i] == c) return i;
    if (!text[i]) return -1;
  }
}

int Find(const char* text, const char* what, int from) {
  if (!text || from < 0 || from >= GetLength(text)) return -1;
  // strstr finds an empty string at once, so an empty or null `what` gives `from` itself.
  const char* found = strstr(text + from, NonNullString(what));
  return found ? int(found - text) : -1;
}

int FindAnyChar(const char* text, const char* set, int from) {
  if (!text || from < 0 || from >= GetLength(text)) return -1;
  return from + ClampToInt(strcspn(text + from, NonNullString(set)));
}

int ReverseFind(const char* text, char c, int from) {
  if (!text) return -1;
  const int length = GetLength(text);
  // In "a/b/c", '/' searched from 2 gives 1; from 0 or -1 the scan starts at the terminator and
  // gives 3.
  const int start = (from >= 1 && from < length) ? from : length;
  for (int i = start; i >= 0; --i)
    if (text[i] == c) return i;
  return -1;
}

int GetIdenticalCharactersCount(const char* a, const char* b) {
  if (!a || !b) return 0;
  int count = 0;
  while (a[count] && a[count] == b[count] && count < INT_MAX) ++count;
  return count;
}

int ToInt(const char* text, int& value, int base) {
  if (!text) return 0;
  char* end = nullptr;
  // When nothing can be read, `end` stays at the start and `value` becomes 0, so only the result
  // tells "x" (0) from "0" (1).
  const long parsed = strtol_l(text, &end, base, CLocale());
  // long is wider than int here: values outside the int range saturate the
  // way strtol itself saturates at the long range.
  if (parsed > INT_MAX)
    value = INT_MAX;
  else if (parsed < INT_MIN)
    value = INT_MIN;
  else
    value = int(parsed);
  return ClampToInt(size_t(end - text));
}

int ToDouble(const char* text, double& value) {
  if (!text) return 0;
  char* end = nullptr;
  value = strtod_l(text, &end, CLocale());
  return ClampToInt(size_t(end - text));
}

// Only the latest star is remembered: savedP is the pattern byte after it, savedT the text index
// where a retry would start. A later mismatch goes back to savedP but carries on from the current
// text byte; the starts from savedT onwards are tried in turn only once the text has run out.
bool WildCardMatch(const char* text, const char* pattern, bool caseSensitive, char endChar) {
  text = NonNullString(text);
  pattern = NonNullString(pattern);
  auto textEnded = [&](int i) { return text[i] == 0 || (endChar != 0 && text[i] == endChar); };
  auto same = [&](char a, char b) { return caseSensitive ? a == b : AsciiLower(a) == AsciiLower(b); };

  int t = 0;
  int p = 0;
  bool saved = false;
  int savedT = 0;
  int savedP = 0;

  // A mismatch on a pattern byte that is not '*' (the zero byte included).
  auto mismatch = [&]() -> bool {
    if (pattern[p] == '?') {
      ++p;
      ++t;
      return true;
    }
    if (!saved) return false;
    if (p != savedP) {
      p = savedP;
      if (same(text[t], pattern[p])) ++p;
    }
    ++t;
    return true;
  };

  for (;;) {
    if (textEnded(t)) {
      if (!pattern[p]) return true;
      while (pattern[p] == '*') ++p;
      if (!pattern[p]) return true;
      if (pattern[p] == '?') return false;
      if (!saved || textEnded(savedT)) return false;
      // "aaab" against "*aab" fails on the first pass and on the retry from 0, then matches from
      // 1. savedT grows with each retry, which bounds the loop.
      t = savedT++;
      p = savedP;
      continue;
    }
    // A star is a wildcard even where the text holds a '*' itself.
    if (pattern[p] == '*') {
      while (pattern[p] == '*') ++p;
      if (!pattern[p]) return true;
      saved = true;
      savedT = t;
      savedP = p;
      if (same(text[t], pattern[p])) {
        ++t;
        ++p;
      } else if (!mismatch()) {
        return false;
      }
      continue;
    }
    if (pattern[p] && same(text[t], pattern[p])) {
      ++t;
      ++p;
      continue;
    }
    if (!mismatch()) return false;
  }
}

bool IsWildCard(const char* text) {
  return text && strpbrk(text, "*?") != nullptr;
}

bool IsItemInList(const char* item, const char* list, char separator) {
  if (IsEmpty(item) || !list) return false;
  const size_t itemLength = strlen(item);
  if (strlen(list) < itemLength) return false;
  // Skipping the whole hit loses no entry as long as the item holds no separator. For "ab" in
  // "cab,ab" the hit at 1 follows a 'c' and fails; the one at 4 follows the separator and ends the
  // list.
  for (const char* p = strstr(list, item); p; p = strstr(p + itemLength, item)) {
    const bool startsEntry = p == list || p[-1] == separator;
    const char after = p[itemLength];
    const bool endsEntry = after == 0 || after == separator;
    if (startsEntry && endsEntry) return true;
  }
  return false;
}

void RFC1034CharsCleanup(char* text) {
  if (!text) return;
  for (; *text; ++text) {
    // Each byte is judged alone, so a two-byte UTF-8 letter becomes "--"; "Mix 1_A" becomes
    // "mix-1-a".
    const char c = AsciiLower(*text);
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    *text = kept ? c : '-';
  }
}

}  // namespace Omber::CoreUtilities::CharUtils
