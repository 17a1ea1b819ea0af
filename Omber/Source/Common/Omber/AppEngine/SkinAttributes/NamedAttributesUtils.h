#pragma once
// NamedAttributesUtils: the readers that every element handler of the skin
// language uses on its element's attributes: booleans, numbers with defaults,
// colours, file paths below a base folder, "$"-delimited variable substitution
// and the copy of prefixed attributes.
//
// Attributes are looked up by exact name (bytewise, case-sensitive); a missing
// attribute reads as a null text. Numbers are read with the C library's
// conversions in the C locale (CharUtils), whatever locale the process has.
// Paths returned are new[] texts that the caller frees with delete[], or null.
//
// Thread safety: the functions keep no state; one thread at a time per
// attribute set. Not real-time safe (they allocate).

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Color.h>

#include <cstddef>
#include <memory>

namespace Omber::AppEngine::NamedAttributesUtils {

using Containers::IConstNamedAttributes;
using Containers::INamedAttributes;

// Calls visit(name, value) for every attribute, in the set's order. The set
// must not change during the walk.
template <class F>
void ForEachAttribute(IConstNamedAttributes const& attributes, F&& visit) {
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(attributes.BuildNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> values(attributes.BuildValuesIterator());
  if (!names || !values) return;
  names->First();
  values->First();
  for (; !names->IsNull() && !values->IsNull(); names->Next(), values->Next())
    visit(names->Item(), values->Item());
}

// True when the attribute's text equals `expected` bytewise; a missing
// attribute equals only a null `expected`.
bool GetAttributeEquals(IConstNamedAttributes const& attributes, char const* name, char const* expected);
// The text is "true" or "1".
bool IsAttributeTrue(IConstNamedAttributes const& attributes, char const* name);
// The text is "false" or "0". A missing attribute, or any other text, is
// neither true nor false.
bool IsAttributeFalse(IConstNamedAttributes const& attributes, char const* name);

// A number at the start of the text ("0.5dB" gives 0.5, "12px" 12, "1.9" the
// integer 1), else "true" 1 and "false" 0, else the default.
double GetParamFloatAttribute(IConstNamedAttributes const& attributes, char const* name, double defaultValue);
float GetFloatAttribute(IConstNamedAttributes const& attributes, char const* name, float defaultValue);
int GetIntAttribute(IConstNamedAttributes const& attributes, char const* name, int defaultValue);

// "#RRGGBB" read as a hexadecimal number from the character after the first
// "#" (a shorter number gives leading zero channels, no digit black); without
// "#", or without the attribute, the default.
Core::CColor GetColorAttribute(IConstNamedAttributes const& attributes, char const* name,
                               Core::CColor const& defaultValue);

// The attribute's path with cleaned separators: as written when absolute,
// else below `base`. Null when the attribute is missing. Nothing is checked
// on the file system.
char* BuildFilePathAttribute(IConstNamedAttributes const& attributes, char const* name, char const* base);

// Replaces, in `text`, every name written between two consecutive
// `delimiter` characters that `variables` defines with a non-null value, the
// delimiters included. A closing delimiter also opens the next candidate;
// inserted values are not scanned again; there is no escape. True when at
// least one name was replaced (the text is unchanged otherwise).
bool ReplaceVariables(IConstNamedAttributes const& variables, Core::CCharString& text, char delimiter);
// The same, bounded: the result may hold `limit` characters at most, and the
// replacement stops as soon as it would grow past them (kTooLong, the text
// left unchanged), so that text from outside cannot make it build a huge one.
enum class EReplaceResult { kUnchanged, kReplaced, kTooLong };
EReplaceResult ReplaceVariables(IConstNamedAttributes const& variables, Core::CCharString& text,
                                char delimiter, std::size_t limit);
// The same on every value of `attributes`; true when any value changed.
bool ReplaceVariables(IConstNamedAttributes const& variables, INamedAttributes& attributes, char delimiter);

// Sets in `destination` every attribute of `source` whose name starts with
// `prefix`, under its name without the prefix ("param_min" with "param_"
// becomes "min"); an empty or null prefix copies every attribute.
void CopyPrefixedAttributes(IConstNamedAttributes const& source, INamedAttributes& destination,
                            char const* prefix);

}  // namespace Omber::AppEngine::NamedAttributesUtils
