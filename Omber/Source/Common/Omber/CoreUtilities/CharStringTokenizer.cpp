#include <Omber/CoreUtilities/CharStringTokenizer.h>

namespace Omber::CoreUtilities {

CCharStringTokenizer::CCharStringTokenizer(const Omber::Core::CCharString& source, char separator)
    : source_(source), separator_(separator) {}

void CCharStringTokenizer::Null() {
  direction_ = 0;
  token_.Empty(false);
  isNull_ = true;
  position_ = SourceLength() + 1;
}

void CCharStringTokenizer::First() {
  if (SourceLength() == 0) {
    Null();
    return;
  }
  direction_ = 1;
  isNull_ = false;
  token_.Empty(false);
  position_ = 0;
  // A leading separator makes the first field the empty one before it.
  if (source_.GetChar()[0] == separator_) return;
  position_ = -1;
  StepForward();
}

void CCharStringTokenizer::Next() {
  // Walking backwards, the position stands before the current field: one
  // step forwards would return that field again.
  if (direction_ == -1) {
    direction_ = 1;
    StepForward();
    if (isNull_) return;
  }
  StepForward();
}

void CCharStringTokenizer::Last() {
  if (SourceLength() == 0) {
    Null();
    return;
  }
  direction_ = -1;
  position_ = SourceLength();
  isNull_ = false;
  token_.Empty(false);
  StepBackward();
}

void CCharStringTokenizer::Previous() {
  if (direction_ == 1) {
    direction_ = -1;
    StepBackward();
    if (isNull_) return;
  }
  StepBackward();
}

void CCharStringTokenizer::StepForward() {
  const int length = SourceLength();
  if (position_ >= length) {
    Null();
    return;
  }
  const char* text = source_.GetChar();
  const int start = position_ + 1;
  int end = start;
  while (end < length && text[end] != separator_) ++end;
  position_ = end;
  if (end > start)
    token_.CopyN(source_, start, end - 1, false);
  else
    token_.Empty(false);
}

void CCharStringTokenizer::StepBackward() {
  // A tokenizer that has ended stays ended until First or Last restarts it.
  if (position_ < 0 || isNull_) {
    Null();
    return;
  }
  const char* text = source_.GetChar();
  // A source that got shorter since the last step is read only up to its end.
  const int old = position_ > SourceLength() ? SourceLength() : position_;
  int found = old - 1;
  while (found >= 0 && text[found] != separator_) --found;
  position_ = found;
  if (old - found > 1)
    token_.CopyN(source_, found + 1, old - 1, false);
  else
    token_.Empty(false);
}

}  // namespace Omber::CoreUtilities
