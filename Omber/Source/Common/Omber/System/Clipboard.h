// The system clipboard as the framework sees it: named entries of bytes, each
// under a free-form type name (UTF-8 text). The object clipboard stores
// framework objects through it; copy, paste and drag-and-drop code use it
// directly.
//
// The process-wide clipboard (GetSystemClipboard) is a CClipboard over the
// general pasteboard; drag and drop wraps the drag pasteboard in a CClipboard
// of its own. CMemClipboard keeps its entries in memory, apart from any
// pasteboard.
//
// Pasteboards know type identifiers only: a type name that has the form of
// one ("public.utf8-plain-text") is used as it stands, any other name (the
// object clipboard's "_VelmoraAudio_-[...]-..." names) travels under a
// dynamic identifier ("dyn." ...) and is listed again under its own name.
#pragma once

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/ConstBuffer.h>
#include <Omber/System/CriticalSection.h>

#include <Platform/CoreFoundation/CFString.h>

struct objc_object;

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::System {

class IClipboard {
 public:
  // Removes every entry.
  virtual bool Empty() = 0;
  // Stores `size` bytes under the type name, replacing an entry of that name
  // and leaving the other entries alone.
  virtual bool SetDataForType(void const* data, int size, char const* type) = 0;
  // False for a null name.
  virtual bool IsTypeAvailable(char const* type) const = 0;
  // Changes whenever the contents change.
  virtual int GetSequenceNumber() const = 0;
  // A new access to the entry's bytes, owned by the caller, or null.
  virtual Core::IConstBuffer* BuildDataAccessForType(char const* type) const = 0;
  // A new iterator over the entries' type names, owned by the caller, or null.
  // It shows the names as they were when it was built.
  virtual Containers::IConstValueIterator<char const*>* BuildTypesIterator() const = 0;
  virtual ~IClipboard() = default;
};

// A clipboard kept in memory: entries in the order in which their names were
// first stored. Any thread (every operation is locked); not real-time safe.
class CMemClipboard : public virtual IClipboard {
 public:
  CMemClipboard() = default;
  CMemClipboard(CMemClipboard const&) = delete;
  CMemClipboard& operator=(CMemClipboard const&) = delete;

  bool Empty() override;
  // False for a null name, a negative size, or null data with a positive size.
  bool SetDataForType(void const* data, int size, char const* type) override;
  bool IsTypeAvailable(char const* type) const override;
  int GetSequenceNumber() const override;
  Core::IConstBuffer* BuildDataAccessForType(char const* type) const override;
  Containers::IConstValueIterator<char const*>* BuildTypesIterator() const override;

 private:
  using Bytes = std::shared_ptr<std::vector<unsigned char> const>;

  mutable CCriticalSection lock_;
  std::vector<std::pair<std::string, Bytes>> entries_;
  int sequenceNumber_ = 0;
};

// A clipboard over a pasteboard (NSPasteboard), retained while it lives; null
// means the general pasteboard. Every operation fails (false, -1 or null) when
// the object is no pasteboard. Data accesses and type iterators keep what
// they read alive, so they stay valid when the pasteboard changes. Calls run
// on the caller's thread (the pasteboard locks).
class CClipboard : public virtual IClipboard {
 public:
  explicit CClipboard(objc_object* pasteboard);
  CClipboard(CClipboard const&) = delete;
  CClipboard& operator=(CClipboard const&) = delete;
  ~CClipboard() override;

  // Declares an empty type list.
  bool Empty() override;
  // Adds the type's identifier to the pasteboard's types (once) and stores a
  // copy of the bytes under it. False for a null type, a negative size, or
  // null data with a positive size.
  bool SetDataForType(void const* data, int size, char const* type) override;
  bool IsTypeAvailable(char const* type) const override;
  // The pasteboard's change count.
  int GetSequenceNumber() const override;
  Core::IConstBuffer* BuildDataAccessForType(char const* type) const override;
  // The pasteboard's types in its order, dynamic identifiers shown as the
  // names they stand for.
  Containers::IConstValueIterator<char const*>* BuildTypesIterator() const override;

 private:
  objc_object* pasteboard_;
};

// The process-wide clipboard over the general pasteboard, created on first use
// (thread-safe) and destroyed at process exit.
IClipboard& GetSystemClipboard();

// Whether a text has the form of a type identifier: an ASCII letter or digit,
// then letters, digits, '-' and '.', with at least one '.'. Null counts as
// compliant, the empty text does not.
bool OSXIsUTICompliant(char const* text);
// The pasteboard identifier of a type name (a new string the caller
// releases; null for null): a compliant name as it stands, any other its
// dynamic identifier (the name itself when none can be made).
CFStringRef OSXBuildUTIEncodedTypeNSString(char const* type);
// The name a dynamic identifier stands for, as a new[] text the caller
// frees; null for anything else.
char* OSXBuildUTIDecodedType(CFStringRef identifier);
// The object when it is a pasteboard, else null.
objc_object* NSPasteboardFromId(objc_object* object);
// Adds the identifier of the type name to the pasteboard's types unless it is
// there, and returns it (released by the caller); null for a null name or an
// object that is no pasteboard.
CFStringRef RegisterClipboardObjectFormat(objc_object* pasteboard, char const* type);

}  // namespace Omber::System
