/*
 * Converts pasteboard entries to and from the form X selections carry. Going out, PasteboardTypes
 * lists the types, CTargetTable turns them into GTK targets, and a request's info leads back
 * through TypeOfInfo to the type whose bytes ExportedData fetches and AnswerSelection hands over.
 * Coming in, TypeOfTarget picks the targets worth reading and StoreImportedData writes their
 * bytes. The target names in the constructor and in TypeOfTarget must agree, or text and file URLs
 * offered here could not be read back.
 */
#include <Platform/AppKit/Backends/Gtk/GtkTransfer.h>

#include <utility>

namespace pf::appkit::gtk {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

std::string Text(CFStringRef string) {
  const char* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

// Zeros inside the text stay; only the run at its end goes.
std::string WithoutTrailingZeros(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace

CTargetTable::CTargetTable(std::vector<std::string> types) : types_(std::move(types)) {
  std::vector<guint> infos;
  for (size_t i = 0; i < types_.size(); ++i) {
    const std::string& type = types_[i];
    if (type == kTextType) {
      names_.push_back("UTF8_STRING");
      names_.push_back("text/plain;charset=utf-8");
    } else if (type == kFileURLType) {
      names_.push_back("text/uri-list");
    } else {
      names_.push_back(type);
    }
    // Gives index i to just the names added in this pass, as resize leaves earlier elements alone.
    // Text followed by a file URL makes three names with infos 0, 0, 1.
    infos.resize(names_.size(), static_cast<guint>(i));
  }
  // The names are complete: pointers into them stay valid.
  for (size_t i = 0; i < names_.size(); ++i)
    entries_.push_back({const_cast<gchar*>(names_[i].c_str()), 0, infos[i]});
}

const std::string* CTargetTable::TypeOfInfo(guint info) const {
  return info < types_.size() ? &types_[info] : nullptr;
}

std::string TypeOfTarget(const std::string& target) {
  if (target == "UTF8_STRING" || target == "text/plain;charset=utf-8") return kTextType;
  if (target == "text/uri-list") return kFileURLType;
  // A target shorter than four characters compares unequal here.
  if (target.compare(0, 4, "dyn.") == 0) return target;
  return {};
}

std::vector<std::string> PasteboardTypes(NSPasteboard* pasteboard) {
  CFArrayRef types = objc::Send<CFArrayRef>(pasteboard, Sel("types"));
  std::vector<std::string> names;
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i)
    names.push_back(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i))));
  return names;
}

std::optional<std::string> ExportedData(NSPasteboard* pasteboard, const std::string& type) {
  CFStringRef name = CFStringCreateWithCString(nullptr, type.c_str(), kCFStringEncodingUTF8);
  CFDataRef data = objc::Send<CFDataRef, CFStringRef>(pasteboard, Sel("dataForType:"), name);
  CFRelease(name);
  // Null means no data, while data of length zero still goes out as an empty string.
  if (!data) return std::nullopt;
  std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                    static_cast<size_t>(CFDataGetLength(data)));
  if (type == kTextType) bytes = WithoutTrailingZeros(bytes);
  if (type == kFileURLType) bytes = WithoutTrailingZeros(bytes) + "\r\n";
  return bytes;
}

void AnswerSelection(GtkSelectionData* selection, const std::optional<std::string>& bytes) {
  // A selection left without data is answered as a failed conversion.
  if (!bytes) return;
  // Format 8 makes the length a count of bytes.
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar*>(bytes->data()), static_cast<gint>(bytes->size()));
}

void StoreImportedData(NSPasteboard* pasteboard, const std::string& type, std::string bytes) {
  // A URI list keeps its first URI: a pasteboard entry holds one file URL.
  if (type == kFileURLType) bytes = bytes.substr(0, bytes.find_first_of("\r\n")) + '\0';
  // Stripping first leaves exactly one terminator, whether or not the sender included its own.
  if (type == kTextType) bytes = WithoutTrailingZeros(bytes) + '\0';
  CFStringRef name = CFStringCreateWithCString(nullptr, type.c_str(), kCFStringEncodingUTF8);
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
  objc::Send<BOOL, CFDataRef, CFStringRef>(pasteboard, Sel("setData:forType:"), data, name);
  CFRelease(data);
  CFRelease(name);
}

}  // namespace pf::appkit::gtk
