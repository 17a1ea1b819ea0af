#pragma once

// CharUtils: helpers on plain zero-terminated byte strings.
//
// Every function accepts null pointers as described beside it; a null text
// otherwise reads as "". All work on bytes: UTF-8 sequences pass through
// unchanged. Case conversions and the punctuation tests follow the C locale
// (ASCII), whatever locale the process has set, so that bytes of a UTF-8
// sequence are never altered. Numbers are read in the C locale.
//
// Texts returned as char* are new[] buffers that the caller frees with
// delete[].
//
// Thread safety: the functions keep no state; they are real-time safe except
// Duplicate and ReplaceWith, which allocate.

namespace Omber::CoreUtilities::CharUtils {

// True for null or "".
bool IsEmpty(const char* text);
// 0 for null, else strlen (saturated to the int range).
int GetLength(const char* text);
// When either is null: true only when both are; else byte equality.
bool Equals(const char* a, const char* b);
// Non-overlapping occurrences of `what`, left to right; 0 when either is null
// or `what` is empty.
int Count(const char* text, const char* what);
// A new[] copy, null for null.
char* Duplicate(const char* text);
// When `target` and `text` are different pointers, `target` receives a new[]
// copy of `text` (null for null) and its old buffer is freed with delete[].
void ReplaceWith(char*& target, const char* text);
// `text`, or a static "" for null.
const char* NonNullString(const char* text);

// In place: the first byte upper-cased (nothing for null or "").
void Capitalize(char* text);
// In place: every byte converted (nothing for null).
void ToUpper(char* text);
void ToLower(char* text);

// The first index at or after `from` holding `c`, scanning through the
// terminator (so 0 is found at the length); -1 for null text, a negative
// `from`, a `from` past the length, or no occurrence.
int Find(const char* text, char c, int from = 0);
// The index of the first occurrence of `what` (null reads as "") at or after
// `from`; -1 when `from` is negative or not below the length, for a null
// text, or when there is no occurrence.
int Find(const char* text, const char* what, int from = 0);
// -1 as for Find(text, what, from); else `from` + the length of the run from
// `from` that holds no byte of `set`, which is the text's length when no
// byte of `set` occurs.
int FindAnyChar(const char* text, const char* set, int from = 0);
// -1 for null. Scans backwards from `from` when 1 <= from < length, otherwise
// from the length (the terminator), down to index 0; the index found or -1.
// A `from` of 0 or -1 searches the whole text.
int ReverseFind(const char* text, char c, int from = -1);
// Length of the common prefix; 0 when either is null or `a` is empty.
int GetIdenticalCharactersCount(const char* a, const char* b);

// 0 for null (value untouched). Else `value` = strtol of the text in `base`,
// read in the C locale and saturated to the int range; the result is the
// number of characters consumed (0 when nothing could be read).
int ToInt(const char* text, int& value, int base = 10);
// 0 for null (value untouched). Else `value` = strtod of the text in the C
// locale (overflow gives +-HUGE_VAL); the result is the number of characters
// consumed (0 when nothing could be read).
int ToDouble(const char* text, double& value);

// True when `text` matches `pattern`, '*' standing for any run of bytes and
// '?' for one byte. With `caseSensitive` false the ASCII letters A to Z
// compare as their lower-case forms. The text ends at its zero byte or at its
// first `endChar` byte (0: only the zero byte); the pattern ends at its zero
// byte. A '?' that a star's backtracking lands on rejects the text, so
// "baba" does not match "*?".
bool WildCardMatch(const char* text, const char* pattern, bool caseSensitive = true, char endChar = 0);
// True when the text contains '*' or '?'; false for null.
bool IsWildCard(const char* text);
// True when `item` is one whole entry of `list` split at `separator`; false
// for a null or empty item, a null list or a list shorter than the item.
bool IsItemInList(const char* item, const char* list, char separator);
// In place: lower-cases the text, then turns every byte that is not 'a'-'z',
// '0'-'9', '-' or '.' into '-' (a host name label). Nothing for null or "".
void RFC1034CharsCleanup(char* text);

}  // namespace Omber::CoreUtilities::CharUtils
