#pragma once
// How pasteboard entries travel between X clients, shared by the clipboard
// bridge and drags: text as UTF8_STRING (and text/plain;charset=utf-8), file
// URLs as text/uri-list, every other type as the X atom named by its
// pasteboard type ("dyn." names of our own encoding are the only others read
// back). The framework stores texts with a terminating zero, X carries them
// without one.
//
// Thread safety: main thread only (GTK).

#include <Platform/AppKit/NSPasteboard.h>

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

namespace pf::appkit::gtk {

inline constexpr char kTextType[] = "public.utf8-plain-text";
inline constexpr char kFileURLType[] = "public.file-url";

// The targets under which a list of pasteboard types is offered: each
// entry's info is the index of its type in `types`.
class CTargetTable {
 public:
  explicit CTargetTable(std::vector<std::string> types);
  const std::vector<std::string>& Types() const { return types_; }
  // The pasteboard type of a target's info (null when out of range).
  const std::string* TypeOfInfo(guint info) const;
  GtkTargetEntry* Entries() { return entries_.data(); }
  guint Count() const { return static_cast<guint>(entries_.size()); }

 private:
  std::vector<std::string> types_;
  std::vector<std::string> names_;
  std::vector<GtkTargetEntry> entries_;
};

// The pasteboard type carried under an X target, or "" when the pasteboard
// does not read that target.
std::string TypeOfTarget(const std::string& target);

// The types of the pasteboard's items, in order, each once.
std::vector<std::string> PasteboardTypes(NSPasteboard* pasteboard);
// The pasteboard's data for a type as it goes out to X; nothing when the
// pasteboard has none (its provider gave none): the requester is then
// answered with a failure, never with empty data.
std::optional<std::string> ExportedData(NSPasteboard* pasteboard, const std::string& type);
// Answers a selection request with the data, or with a failure without it.
void AnswerSelection(GtkSelectionData* selection, const std::optional<std::string>& bytes);
// Stores data that came in from X under a pasteboard type.
void StoreImportedData(NSPasteboard* pasteboard, const std::string& type, std::string bytes);

}  // namespace pf::appkit::gtk
