#include <Omber/System/Clipboard.h>

#include <Omber/Core/Lock.h>

#include <Platform/AppKit/NSPasteboard.h>
#include <Platform/CoreServices/UTType.h>

#include <cstring>

namespace Omber::System {

namespace {

// Keeps the bytes of an entry alive for as long as the access exists.
class CSharedBytesBuffer : public virtual Core::IConstBuffer {
 public:
  explicit CSharedBytesBuffer(std::shared_ptr<std::vector<unsigned char> const> bytes)
      : bytes_(std::move(bytes)) {}
  void const* GetData() const override { return bytes_->empty() ? nullptr : bytes_->data(); }
  unsigned long GetSize() const override { return bytes_->size(); }

 private:
  std::shared_ptr<std::vector<unsigned char> const> bytes_;
};

// Walks a copy of the type names taken when it was built.
class CTypeNamesIterator : public virtual Containers::IConstValueIterator<char const*> {
 public:
  explicit CTypeNamesIterator(std::vector<std::string> names) : names_(std::move(names)) {}
  bool IsNull() const override { return index_ < 0 || index_ >= static_cast<int>(names_.size()); }
  void Null() override { index_ = -1; }
  void First() override { index_ = 0; }
  void Next() override {
    if (index_ >= 0) ++index_;
  }
  char const* Item() const override { return IsNull() ? "" : names_[index_].c_str(); }

 private:
  std::vector<std::string> names_;
  int index_ = -1;
};

}  // namespace

bool CMemClipboard::Empty() {
  Core::CLockGuard guard(lock_);
  entries_.clear();
  ++sequenceNumber_;
  return true;
}

bool CMemClipboard::SetDataForType(void const* data, int size, char const* type) {
  if (!type || size < 0 || (!data && size > 0)) return false;
  auto const* begin = static_cast<unsigned char const*>(data);
  auto bytes = std::make_shared<std::vector<unsigned char> const>(begin, begin + size);
  Core::CLockGuard guard(lock_);
  ++sequenceNumber_;
  for (auto& entry : entries_) {
    if (entry.first == type) {
      entry.second = std::move(bytes);
      return true;
    }
  }
  entries_.emplace_back(type, std::move(bytes));
  return true;
}

bool CMemClipboard::IsTypeAvailable(char const* type) const {
  if (!type) return false;
  Core::CLockGuard guard(lock_);
  for (auto const& entry : entries_)
    if (entry.first == type) return true;
  return false;
}

int CMemClipboard::GetSequenceNumber() const {
  Core::CLockGuard guard(lock_);
  return sequenceNumber_;
}

Core::IConstBuffer* CMemClipboard::BuildDataAccessForType(char const* type) const {
  if (!type) return nullptr;
  Core::CLockGuard guard(lock_);
  for (auto const& entry : entries_)
    if (entry.first == type) return new CSharedBytesBuffer(entry.second);
  return nullptr;
}

Containers::IConstValueIterator<char const*>* CMemClipboard::BuildTypesIterator() const {
  std::vector<std::string> names;
  {
    Core::CLockGuard guard(lock_);
    names.reserve(entries_.size());
    for (auto const& entry : entries_) names.push_back(entry.first);
  }
  return new CTypeNamesIterator(std::move(names));
}

IClipboard& GetSystemClipboard() {
  static CClipboard clipboard(nullptr);
  return clipboard;
}

}  // namespace Omber::System

// ---- pasteboards

namespace Omber::System {

namespace {

SEL Sel(char const* name) {
  return sel_registerName(name);
}

std::string TextOf(CFStringRef string) {
  char const* text = string ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  return text ? text : "";
}

CFArrayRef OneStringArray(CFStringRef string) {
  void const* values[] = {string};
  return CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
}

bool HasType(id pasteboard, CFStringRef identifier) {
  CFArrayRef types = objc::Send<CFArrayRef>(pasteboard, Sel("types"));
  std::string const wanted = TextOf(identifier);
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i)
    if (TextOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i))) == wanted) return true;
  return false;
}

// Keeps a pasteboard's data alive for as long as the access exists.
class CNSDataBuffer : public virtual Core::IConstBuffer {
 public:
  explicit CNSDataBuffer(CFDataRef data) : data_(static_cast<CFDataRef>(CFRetain(data))) {}
  CNSDataBuffer(CNSDataBuffer const&) = delete;
  CNSDataBuffer& operator=(CNSDataBuffer const&) = delete;
  ~CNSDataBuffer() override { CFRelease(data_); }
  void const* GetData() const override { return CFDataGetBytePtr(data_); }
  unsigned long GetSize() const override { return static_cast<unsigned long>(CFDataGetLength(data_)); }

 private:
  CFDataRef data_;
};

// Walks the type list the pasteboard had when the iterator was built.
class COSXClipboardFormatsIter : public virtual Containers::IConstValueIterator<char const*> {
 public:
  explicit COSXClipboardFormatsIter(CFArrayRef types) : types_(static_cast<CFArrayRef>(CFRetain(types))) {}
  COSXClipboardFormatsIter(COSXClipboardFormatsIter const&) = delete;
  COSXClipboardFormatsIter& operator=(COSXClipboardFormatsIter const&) = delete;
  ~COSXClipboardFormatsIter() override { CFRelease(types_); }
  bool IsNull() const override { return index_ < 0; }
  void Null() override { index_ = -1; }
  void First() override { Go(0); }
  void Next() override {
    if (index_ >= 0) Go(index_ + 1);
  }
  char const* Item() const override { return IsNull() ? "" : item_.c_str(); }

 private:
  void Go(CFIndex index) {
    if (index >= CFArrayGetCount(types_)) {
      index_ = -1;
      return;
    }
    index_ = index;
    auto const identifier = static_cast<CFStringRef>(CFArrayGetValueAtIndex(types_, index));
    std::unique_ptr<char[]> const name(OSXBuildUTIDecodedType(identifier));
    item_ = name ? name.get() : TextOf(identifier);
  }

  CFArrayRef types_;
  CFIndex index_ = -1;
  std::string item_;
};

}  // namespace

bool OSXIsUTICompliant(char const* text) {
  if (!text) return true;
  auto const alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (!alnum(text[0])) return false;
  bool dot = false;
  for (char const* c = text + 1; *c; ++c) {
    if (*c == '.')
      dot = true;
    else if (!alnum(*c) && *c != '-')
      return false;
  }
  return dot;
}

CFStringRef OSXBuildUTIEncodedTypeNSString(char const* type) {
  if (!type) return nullptr;
  CFStringRef name = CFStringCreateWithCString(nullptr, type, kCFStringEncodingUTF8);
  if (!name || OSXIsUTICompliant(type)) return name;
  CFStringRef identifier = UTTypeCreatePreferredIdentifierForTag(kUTTagClassNSPboardType, name, kUTTypeData);
  if (!identifier) return name;
  CFRelease(name);
  return identifier;
}

char* OSXBuildUTIDecodedType(CFStringRef identifier) {
  if (!identifier || CFGetTypeID(identifier) != CFStringGetTypeID()) return nullptr;
  std::string const text = TextOf(identifier);
  if (!OSXIsUTICompliant(text.c_str()) || text.compare(0, 4, "dyn.") != 0) return nullptr;
  CFStringRef tag = UTTypeCopyPreferredTagWithClass(identifier, kUTTagClassNSPboardType);
  if (!tag) return nullptr;
  CFIndex const size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(tag), kCFStringEncodingUTF8) + 1;
  char* name = new char[static_cast<size_t>(size)];
  if (!CFStringGetCString(tag, name, size, kCFStringEncodingUTF8)) name[0] = '\0';
  CFRelease(tag);
  return name;
}

objc_object* NSPasteboardFromId(objc_object* object) {
  Class pasteboardClass = objc_getClass("NSPasteboard");
  return object && pasteboardClass && objc::Send<BOOL, Class>(object, Sel("isKindOfClass:"), pasteboardClass)
             ? object
             : nullptr;
}

CFStringRef RegisterClipboardObjectFormat(objc_object* pasteboard, char const* type) {
  if (!type || !(pasteboard = NSPasteboardFromId(pasteboard))) return nullptr;
  void* pool = objc_autoreleasePoolPush();
  CFStringRef identifier = OSXBuildUTIEncodedTypeNSString(type);
  if (identifier && !HasType(pasteboard, identifier)) {
    CFArrayRef types = OneStringArray(identifier);
    objc::Send<NSInteger, CFArrayRef, id>(pasteboard, Sel("addTypes:owner:"), types, nullptr);
    CFRelease(types);
  }
  objc_autoreleasePoolPop(pool);
  return identifier;
}

CClipboard::CClipboard(objc_object* pasteboard) {
  if (!pasteboard) pasteboard = objc::Send<id>(objc_getClass("NSPasteboard"), Sel("generalPasteboard"));
  pasteboard_ = objc::Send<id>(pasteboard, Sel("retain"));
}

CClipboard::~CClipboard() {
  objc::Send<void>(pasteboard_, Sel("release"));
}

bool CClipboard::Empty() {
  id pasteboard = NSPasteboardFromId(pasteboard_);
  if (!pasteboard) return false;
  CFArrayRef none = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  objc::Send<NSInteger, CFArrayRef, id>(pasteboard, Sel("declareTypes:owner:"), none, nullptr);
  CFRelease(none);
  return true;
}

bool CClipboard::SetDataForType(void const* data, int size, char const* type) {
  id pasteboard = NSPasteboardFromId(pasteboard_);
  if (!pasteboard || !type || size < 0 || (!data && size > 0)) return false;
  CFStringRef identifier = RegisterClipboardObjectFormat(pasteboard, type);
  CFDataRef bytes = CFDataCreate(nullptr, static_cast<UInt8 const*>(data), size);
  bool const stored =
      objc::Send<BOOL, CFDataRef, CFStringRef>(pasteboard, Sel("setData:forType:"), bytes, identifier) != NO;
  CFRelease(bytes);
  CFRelease(identifier);
  return stored;
}

bool CClipboard::IsTypeAvailable(char const* type) const {
  id pasteboard = NSPasteboardFromId(pasteboard_);
  if (!pasteboard || !type) return false;
  void* pool = objc_autoreleasePoolPush();
  CFStringRef identifier = OSXBuildUTIEncodedTypeNSString(type);
  bool const available = HasType(pasteboard, identifier);
  CFRelease(identifier);
  objc_autoreleasePoolPop(pool);
  return available;
}

int CClipboard::GetSequenceNumber() const {
  id pasteboard = NSPasteboardFromId(pasteboard_);
  return pasteboard ? static_cast<int>(objc::Send<NSInteger>(pasteboard, Sel("changeCount"))) : -1;
}

Core::IConstBuffer* CClipboard::BuildDataAccessForType(char const* type) const {
  id pasteboard = NSPasteboardFromId(pasteboard_);
  if (!pasteboard || !type) return nullptr;
  CFStringRef identifier = OSXBuildUTIEncodedTypeNSString(type);
  CFDataRef data = objc::Send<CFDataRef, CFStringRef>(pasteboard, Sel("dataForType:"), identifier);
  CFRelease(identifier);
  return data ? new CNSDataBuffer(data) : nullptr;
}

Containers::IConstValueIterator<char const*>* CClipboard::BuildTypesIterator() const {
  id pasteboard = NSPasteboardFromId(pasteboard_);
  if (!pasteboard) return nullptr;
  return new COSXClipboardFormatsIter(objc::Send<CFArrayRef>(pasteboard, Sel("types")));
}

}  // namespace Omber::System
