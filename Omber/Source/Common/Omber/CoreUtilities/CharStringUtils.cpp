/*
 * Splits lists and rewrites text by wildcard patterns, both with CCharStringTokenizer. For
 * patterns the wildcard is the separator, so the fields are the literal pieces between wildcards.
 */
#include <Omber/CoreUtilities/CharStringUtils.h>

#include <Omber/CoreUtilities/CharStringTokenizer.h>
#include <Omber/CoreUtilities/CharUtils.h>

namespace Omber::CoreUtilities {

using Omber::Core::CCharString;

void CCharStringUtils::ParseList(const CCharString& list, char separator,
                                 Omber::Core::TIArgCommand<const char*>& command) {
  CCharStringTokenizer tokenizer(list, separator);
  // Empty fields are skipped: "a,,b" runs the command for a and b. The pointer belongs to the
  // token, which the next step overwrites.
  for (tokenizer.First(); !tokenizer.IsNull(); tokenizer.Next())
    if (!tokenizer.Item().IsEmpty()) command.Execute(tokenizer.Item().GetChar());
}

// Text "in_a.wav" with source "in_*.wav" and target "out_*.mp3": the cursor stands at 3 after
// "in_", ".wav" is found at 4, so "a" is captured between "out_" and ".mp3", giving "out_a.mp3".
CCharString CCharStringUtils::WildSeparatorReplace(const char* text, const CCharString& sourcePattern,
                                                   const CCharString& targetPattern, char wildcard,
                                                   bool emptyFieldTakesOneChar) {
  text = CharUtils::NonNullString(text);
  const int textLength = CharUtils::GetLength(text);
  CCharString result;
  CCharStringTokenizer source(sourcePattern, wildcard);
  CCharStringTokenizer target(targetPattern, wildcard);

  source.First();
  target.First();
  if (!source.IsNull()) {
    // The literal piece before the first wildcard.
    const int found = CharUtils::Find(text, source.Item(), 0);
    // -1 marks a piece that was not found; no text is captured from such a start.
    int cursor = found < 0 ? -1 : found + source.Item().GetLength();
    source.Next();
    while (!source.IsNull() && !target.IsNull()) {
      result.Append(target.Item(), false);
      const int start = cursor;
      int end;
      if (!source.Item().IsEmpty()) {
        end = CharUtils::Find(text, source.Item(), cursor);
      } else if (emptyFieldTakesOneChar) {
        end = start + 1;
      } else {
        // Two wildcards in a row, or a trailing one.
        source.Next();
        if (source.IsNull()) {
          // A trailing wildcard takes the rest of the text.
          end = textLength;
        } else {
          target.Next();
          if (target.IsNull()) break;
          // The first of two adjacent wildcards captures nothing; the next one starts at the same
          // cursor.
          continue;
        }
      }
      // Taking one character at the end of the text would step past it.
      if (end > textLength) end = textLength;
      if (end >= 0 && start >= 0 && end > start) result.AppendN(text + start, end - start, false);
      cursor = end < 0 ? -1 : end + source.Item().GetLength();
      source.Next();
      target.Next();
    }
  }
  // The target's remaining literal pieces.
  while (!target.IsNull()) {
    result.Append(target.Item(), false);
    target.Next();
  }
  return result;
}

}  // namespace Omber::CoreUtilities
