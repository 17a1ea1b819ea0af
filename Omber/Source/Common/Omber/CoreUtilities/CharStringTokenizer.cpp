#include <Omber/CoreUtilities/CharStringTokenizer.h>

namespace Omber::CoreUtilities {

CCharStringTokenizer::CCharStringTokenizer(const Omber::Core::CCharString& source, char separator)
    : source(source), separator(separator) {}

void CCharStringTokenizer::Null() {
  direction = 0;
  token.Empty(false);
  isNull = true;
  position = SourceLength() + 1;
}

void CCharStringTokenizer::First() {
  if (SourceLength() == 0) {
    Null();
    return;
  }
  direction = 1;
  isNull = false;
  token.Empty(false);
  position = 0;
  // A leading separator makes the first field the empty one before it.
  if (source.GetChar()[0] == separator) return;
  position = -1;
  StepForward();
}

void CCharStringTokenizer::Next() {
  // Walking backwards, the position stands before the current field: one
  // step forwards would return that field again.
  if (direction == -1) {
    direction = 1;
    StepForward();
    if (isNull) return;
  }
  StepForward();
}

void CCharStringTokenizer::Last() {
  if (SourceLength() == 0) {
    Null();
    return;
  }
  direction = -1;
  position = SourceLength();
  isNull = false;
  token.Empty(false);
  StepBackward();
}

void CCharStringTokenizer::Previous() {
  if (direction == 1) {
    direction = -1;
    StepBackward();
    if (isNull) return;
  }
  StepBackward();
}

void CCharStringTokenizer::StepForward() {
  const int length = SourceLength();
  if (position >= length) {
    Null();
    return;
  }
  const char* text = source.GetChar();
  const int start = position + 1;
  int end = start;
  while (end < length && text[end] != separator) ++end;
  position = end;
  if (end > start)
    token.CopyN(source, start, end - 1, false);
  else
    token.Empty(false);
}

void CCharStringTokenizer::StepBackward() {
  // A tokenizer that has ended stays ended until First or Last restarts it.
  if (position < 0 || isNull) {
    Null();
    return;
  }
  const char* text = source.GetChar();
  // A source that got shorter since the last step is read only up to its end.
  const int old = position > SourceLength() ? SourceLength() : position;
  int found = old - 1;
  while (found >= 0 && text[found] != separator) --found;
  position = found;
  if (old - found > 1)
    token.CopyN(source, found + 1, old - 1, false);
  else
    token.Empty(false);
}

}  // namespace Omber::CoreUtilities
