#pragma once

// CCharStringTokenizer: walks the fields of a string separated by one
// character, forwards (First, Next) or backwards (Last, Previous).
//
// Fields are the pieces of the source between separators: a source with k
// separators has k + 1 fields, of which the first and the last may be empty;
// an empty source has no field. So "a,,b," with ',' gives a, "", b, ""
// forwards and "", b, "", a backwards. Turning around (Next after Previous or
// the reverse) gives the neighbour of the current field, not the current
// field again. After the last field the tokenizer is null (IsNull) and Item
// is empty.
//
// The source is held by reference and must outlive the tokenizer; it is read
// afresh at every step.
//
// Thread safety: none. Item copies the field into the token string, which
// may allocate.

#include <Omber/Core/CharString.h>

namespace Omber::CoreUtilities {

class CCharStringTokenizer {
 public:
  CCharStringTokenizer(const Omber::Core::CCharString& source, char separator);

  // Starts at the first field; null for an empty source.
  void First();
  // The next field; null after the last one.
  void Next();
  // Starts at the last field; null for an empty source.
  void Last();
  // The previous field; null before the first one.
  void Previous();
  // Ends the walk: null, empty token.
  void Null();

  bool IsNull() const { return isNull_; }
  // The current field.
  const Omber::Core::CCharString& Item() const { return token_; }

 private:
  void StepForward();
  void StepBackward();
  int SourceLength() const { return source_.GetLength(); }

  Omber::Core::CCharString token_;
  const Omber::Core::CCharString& source_;
  char separator_;
  int position_ = 0;
  int direction_ = 0;
  bool isNull_ = false;
};

}  // namespace Omber::CoreUtilities
