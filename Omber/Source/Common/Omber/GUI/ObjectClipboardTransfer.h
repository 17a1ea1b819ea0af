#pragma once
// Framework objects that store themselves, offered and taken through the
// clipboard interfaces of drag and drop: a provider writes an object
// (Serialization::ISerialize) and a receiver reads one
// (Serialization::IDeSerialize), both under the object clipboard's name for a
// type and an application, "_VelmoraAudio_-[" + application + "]-" + type.
// Writing, matching and reading are the object clipboard's.
//
// The receiver's two tests differ: IsCompatible asks for data under exactly
// its name, LoadData takes the first entry that the object clipboard's
// matching accepts (any application or type for an empty name, a stored type
// from which the factory registry builds the wanted one).
//
// The object must outlive the adapter; an adapter registered with a drag
// source or drop target is unregistered before it is destroyed.
//
// Thread safety: the caller's thread (the main thread during drags); no locks.

#include <Omber/Core/CharString.h>
#include <Omber/GUI/DragDrop.h>
#include <Omber/Serialization/DataStream.h>

namespace Omber::GUI {

class CObjectClipboardProvider : public virtual IClipboardDataProvider {
 public:
  // Null names count as empty.
  CObjectClipboardProvider(Serialization::ISerialize const& object, char const* type,
                           char const* application);
  CObjectClipboardProvider(CObjectClipboardProvider const&) = delete;
  CObjectClipboardProvider& operator=(CObjectClipboardProvider const&) = delete;

  // One name, the adapter's format; the iterator must not outlive the adapter.
  TypesIterator* BuildTypesIterator() const override;
  // Writes the object under the adapter's own format, whatever type is asked.
  bool SaveDataForType(System::IClipboard& clipboard, char const* type) const override;
  char const* GetFormat() const { return format_; }

 private:
  Core::CCharString type_;
  Core::CCharString application_;
  Core::CCharString format_;
  char const* formatText_;
  Serialization::ISerialize const& object_;
};

class CObjectClipboardReceiver : public virtual IClipboardDataReceiver {
 public:
  CObjectClipboardReceiver(Serialization::IDeSerialize& object, char const* type, char const* application);
  CObjectClipboardReceiver(CObjectClipboardReceiver const&) = delete;
  CObjectClipboardReceiver& operator=(CObjectClipboardReceiver const&) = delete;

  TypesIterator* BuildTypesIterator() const override;
  // Data is stored under exactly the adapter's format.
  bool IsCompatible(System::IClipboard& clipboard) const override;
  // Reads the object from the first matching entry.
  bool LoadData(System::IClipboard& clipboard) override;
  char const* GetFormat() const { return format_; }

 private:
  Core::CCharString type_;
  Core::CCharString application_;
  Core::CCharString format_;
  char const* formatText_;
  Serialization::IDeSerialize& object_;
};

}  // namespace Omber::GUI
