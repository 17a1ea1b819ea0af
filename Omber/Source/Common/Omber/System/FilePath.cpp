/*
 * Takes paths apart and rewrites them purely as text. The Build* readers work on a borrowed view
 * of the string and copy their piece into new memory, sharing helpers that skip trailing "/" and
 * find the last dot. CleanSeparators is the base of the editing side: Up, Absolutize and
 * Relativize run it first, so their tests on the prefix or the last component can rely on single
 * separators and, except for the root, no trailing one.
 */
#include <Omber/System/FilePath.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Omber::System {
namespace {

char* NewText(std::string_view text) {
  char* result = new char[text.size() + 1];
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(result, text.data(), text.size());
  result[text.size()] = 0;
  return result;
}

// Borrows the string's own buffer, so the view must not be used after a call that changes the
// string.
std::string_view View(const Core::CCharString& s) {
  return {s.GetChar(), static_cast<size_t>(s.GetLength())};
}

// The end of the text before trailing "/" (the root's own "/" counts as text).
size_t EndOfName(std::string_view path) {
  // Stopping at 1 keeps the root: "///" ends at 1, "/a/b//" at 4 and the empty path at 0.
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  return end;
}

}  // namespace

CFilePath::CFilePath(const char* path) : CCharString(path) {}

CFilePath::CFilePath(const Core::CCharString& path) : CCharString(path) {}

CFilePath& CFilePath::operator=(const char* path) {
  Copy(path);
  return *this;
}

bool CFilePath::IsAbsolute() const {
  return GetChar()[0] == '/';
}

char* CFilePath::BuildPath() const {
  std::string_view path = View(*this);
  size_t slash = path.rfind('/');
  return NewText(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
}

char* CFilePath::BuildFileName() const {
  std::string_view path = View(*this);
  size_t end = EndOfName(path);
  if (end == 1 && path[0] == '/') return NewText("");
  // The search starts on the name's last character, so trailing "/" are not found: "/a/b/" ends at
  // 4, the search from 3 finds 2, and the name is "b".
  size_t slash = path.rfind('/', end - (end > 0 ? 1 : 0));
  size_t start = slash == std::string_view::npos || end == 0 ? 0 : slash + 1;
  return NewText(path.substr(start, end - start));
}

void CFilePath::FindExtension(int& dot, int& end) const {
  std::string_view path = View(*this);
  size_t nameEnd = EndOfName(path);
  size_t slash = nameEnd == 0 ? std::string_view::npos : path.rfind('/', nameEnd - 1);
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  // The last dot may belong to a folder: in "/x.d/file" it is at 2 but the name starts at 5, so
  // dot becomes -1.
  size_t found = path.substr(0, nameEnd).rfind('.');
  dot = found != std::string_view::npos && found >= nameStart ? static_cast<int>(found) : -1;
  end = static_cast<int>(nameEnd);
}

char* CFilePath::BuildExtension() const {
  int dot, end;
  FindExtension(dot, end);
  return NewText(dot < 0 ? std::string_view() : View(*this).substr(dot, end - dot));
}

char* CFilePath::BuildFileNoExtension() const {
  char* name = BuildFileName();
  if (char* dot = std::strrchr(name, '.')) *dot = 0;
  return name;
}

char* CFilePath::BuildFilePathNoExtension() const {
  int dot, end;
  FindExtension(dot, end);
  std::string_view path = View(*this);
  // Cutting at the dot also loses trailing "/" ("a/b.txt/" gives "a/b"), while a path without an
  // extension comes back unchanged.
  return NewText(dot < 0 ? path : path.substr(0, dot));
}

void CFilePath::AddSuffix(const char* suffix) {
  int dot, end;
  FindExtension(dot, end);
  if (dot >= 0 && suffix) Insert(suffix, dot);
}

void CFilePath::Down(const char* name) {
  if (!name) return;
  EndWithSeparator();
  Append(name);
}

void CFilePath::EndWithSeparator() {
  if (!IsEmpty() && GetChar()[GetLength() - 1] != '/') Append("/");
}

void CFilePath::RemoveEndSeparator() {
  size_t end = EndOfName(View(*this));
  if (static_cast<int>(end) < GetLength()) Truncate(static_cast<int>(end));
}

void CFilePath::ConvertToUnixStyle() {
  char* p = GetPointer();
  for (int i = 0; i < GetLength(); ++i)
    if (p[i] == '\\') p[i] = '/';
}

void CFilePath::CleanSeparators() {
  ConvertToUnixStyle();
  RemoveEndSeparator();
  std::string_view path = View(*this);
  if (path.find('.') == std::string_view::npos && path.find("//") == std::string_view::npos) return;

  const bool absolute = IsAbsolute();
  std::vector<std::string_view> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  // A ".." drops the nearest name before it; empty and "." components in
  // between are skipped, and a ".." that meets another ".." (or nothing) stays.
  std::vector<bool> dropped(parts.size(), false);
  // In "a/b/../../c" the first ".." drops "b"; the second passes both dropped parts and drops "a",
  // leaving "c".
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] != "..") continue;
    for (size_t k = i; k-- > 0;) {
      if (dropped[k] || parts[k].empty() || parts[k] == ".") continue;
      if (parts[k] != "..") dropped[k] = dropped[i] = true;
      break;
    }
  }
  std::string clean = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (dropped[i] || parts[i].empty() || parts[i] == ".") continue;
    if (!clean.empty() && clean.back() != '/') clean += '/';
    clean.append(parts[i]);
  }
  // The parts point into this string's buffer, so the result is built apart and copied only after
  // the last part is read.
  Copy(clean.c_str());
}

void CFilePath::Up() {
  CleanSeparators();
  std::string_view path = View(*this);
  if (path == "/") return;
  size_t slash = path.rfind('/');
  // A path that ends in ".." cannot be shortened, since that would go down again; it gets one more
  // "..". Calling Up twice on "a" gives "a/..", then, cleaned to "", "..".
  bool lastIsParent = path == ".." || (path.size() >= 3 && path.substr(path.size() - 3) == "/..");
  if (lastIsParent || slash == std::string_view::npos) {
    EndWithSeparator();
    Append("..");
    return;
  }
  Truncate(slash == 0 ? 1 : static_cast<int>(slash));
}

bool CFilePath::Absolutize(const char* base) {
  CleanSeparators();
  if (IsAbsolute() || !base || !*base) return false;
  CFilePath result(base);
  result.CleanSeparators();
  result.EndWithSeparator();
  result.Append(*this);
  Copy(result);
  return true;
}

bool CFilePath::Relativize(const char* base) {
  CleanSeparators();
  if (!base || !*base) return false;
  CFilePath prefix(base);
  prefix.CleanSeparators();
  prefix.EndWithSeparator();
  std::string_view path = View(*this);
  if (path.substr(0, prefix.GetLength()) != View(prefix)) return false;
  // The rest is a view into this string, so it is copied out before Copy overwrites the buffer.
  Copy(std::string(path.substr(prefix.GetLength())).c_str());
  return true;
}

}  // namespace Omber::System
