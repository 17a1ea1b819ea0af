#pragma once

// CCharStringUtils: list splitting and pattern-to-pattern rewriting on
// framework strings.
//
// Thread safety: the functions keep no state; they allocate.

#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>

namespace Omber::CoreUtilities {

class CCharStringUtils {
 public:
  // Calls `command` once for each non-empty field of `list`, in order, with
  // the field's text (valid during the call only). Empty fields (two
  // separators in a row, a leading or trailing separator) are skipped.
  static void ParseList(const Omber::Core::CCharString& list, char separator,
                        Omber::Core::TIArgCommand<const char*>& command);

  // Rewrites `text`, which matched `sourcePattern`, into the shape of
  // `targetPattern`: each wildcard of the target receives the text that the
  // corresponding wildcard of the source matched ("song.mp3" from "*.mp3" to
  // "*.wav" gives "song.wav"). The literal pieces of the source pattern are
  // found in the text in order. With `emptyFieldTakesOneChar`, a wildcard that
  // follows another one (or ends the pattern) takes exactly one byte;
  // otherwise it takes nothing, or the rest of the text when it ends the
  // pattern. Meant for texts that WildCardMatch (with case) accepted; other
  // texts give the target's literal pieces with what could be matched. A null
  // text reads as "".
  static Omber::Core::CCharString WildSeparatorReplace(const char* text,
                                                       const Omber::Core::CCharString& sourcePattern,
                                                       const Omber::Core::CCharString& targetPattern,
                                                       char wildcard, bool emptyFieldTakesOneChar);
};

}  // namespace Omber::CoreUtilities
