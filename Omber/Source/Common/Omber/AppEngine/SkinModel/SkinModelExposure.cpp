/*
 * Stores the expected ids as exact names in a hash map and as wildcard patterns in a set, and
 * answers queries from both, the exact lookup first. Adding splits an id into its prefixes and
 * reduces "[*]" to "[]"; a query drops the text between brackets, so the two meet on one spelling.
 * Copying passes the stored names through the target's AddObjectToExpect, which splits them again.
 */
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/CoreUtilities/CharUtils.h>

#include <cstring>
#include <string>

namespace Omber::AppEngine {

void CSkinModelExposure::AddName(char const* name, int length) {
  if (length <= 0) return;
  std::string const text(name, static_cast<std::size_t>(length));
  // Each prefix is sorted on its own: "gain.*" leaves "gain" as an exact name and "gain.*" as a
  // pattern.
  if (text.find_first_of("*?") != std::string::npos) {
    wildcards_.insert(Core::CCharString(text.c_str()));
  } else {
    exact_.Insert(text.c_str(), true);
  }
}

void CSkinModelExposure::AddObjectToExpect(char const* name) {
  if (name == nullptr || *name == '\0') return;
  std::string text(name);
  // The search resumes behind the new "[]", two characters long, so "a[*][*]" becomes "a[][*]" and
  // then "a[][]".
  for (std::size_t at = text.find("[*]"); at != std::string::npos; at = text.find("[*]", at + 2))
    text.replace(at, 3, "[]");
  // Every prefix that ends before a "." or a "[", then the whole name.
  for (std::size_t at = 0; at < text.size(); ++at)
    if (text[at] == '.' || text[at] == '[') AddName(text.c_str(), static_cast<int>(at));
  AddName(text.c_str(), static_cast<int>(text.size()));
}

bool CSkinModelExposure::Search(char const* name) const {
  if (exact_.find(name) != exact_.end()) return true;
  for (Core::CCharString const& pattern : wildcards_)
    if (CoreUtilities::CharUtils::WildCardMatch(name, pattern, true, 0)) return true;
  return false;
}

bool CSkinModelExposure::IsObjectExpected(char const* name) const {
  if (name == nullptr || *name == '\0') return false;
  if (std::strchr(name, '[') == nullptr) return Search(name);
  // The item indexes dropped: coll[3].value reads coll[].value. After an unclosed "[" the rest
  // stays as it is.
  std::string collapsed;
  char const* cursor = name;
  while (*cursor != '\0') {
    char const* const open = std::strchr(cursor, '[');
    if (open == nullptr) {
      collapsed.append(cursor);
      break;
    }
    char const* const close = std::strchr(open, ']');
    if (close == nullptr) {
      collapsed.append(cursor);
      break;
    }
    // The "[" is copied and the cursor moves to the "]", which the next round copies:
    // "coll[3].value" gives "coll[" and then "].value".
    collapsed.append(cursor, static_cast<std::size_t>(open - cursor) + 1);
    cursor = close;
  }
  if (collapsed != name && Search(collapsed.c_str())) return true;
  return Search(name);
}

void CSkinModelExposure::CopyTo(ISkinModelExposure& target, char const* prefix,
                                char const* replacement) const {
  std::string start;
  if (prefix != nullptr && *prefix != '\0') start = std::string(prefix) + ".";
  auto const copy = [&](char const* name) {
    if (start.empty() || std::strncmp(name, start.c_str(), start.size()) != 0) {
      target.AddObjectToExpect(name);
      return;
    }
    std::string renamed;
    if (replacement != nullptr) {
      // The offset keeps the dot: prefix "a", replacement "b" and name "a.c" give "b" plus ".c".
      renamed = std::string(replacement) + (name + start.size() - 1);
    } else {
      renamed = name + start.size();
    }
    target.AddObjectToExpect(renamed.c_str());
  };
  for (auto const& entry : exact_) copy(entry.first);
  for (Core::CCharString const& pattern : wildcards_) copy(pattern);
}

void CSkinModelExposure::Clear() {
  exact_.Clear();
  wildcards_.clear();
}

}  // namespace Omber::AppEngine
