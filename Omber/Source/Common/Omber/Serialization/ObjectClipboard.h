// Copies serialisable framework objects to a clipboard and pastes them back,
// so that presets, hosted plug-ins, parameter maps and skin objects travel
// between instances, editors and applications built on the framework.
//
// An entry is named "_VelmoraAudio_-[" + application + "]-" + public type, and
// holds the compact XML text (and its terminating zero) of an XML data object
// "ClipboardData" in the attribute layout: "DataType" (the object's type id,
// for type-serialisable objects) and the object as the nested value "Data".
//
// Every operation takes a public type and an application name last; either
// may be null (any). Used from the thread that runs the editor; not real-time
// safe.
#pragma once

#include <Omber/Core/CharString.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/System/Clipboard.h>

namespace Omber::Serialization {

class IObjectClipboard {
 public:
  virtual bool Empty() = 0;
  virtual bool CopyAs(ITypeSerializable const& object, char const* type, char const* application) = 0;
  virtual bool CopyAs(ISerialize const& object, char const* type, char const* application) = 0;
  virtual bool IsTypeAvailable(char const* type, char const* application) const = 0;
  virtual bool CanBuildCompatibleObject(char const* type, char const* application) const = 0;
  virtual bool PasteAs(IDeSerialize& object, char const* type, char const* application) const = 0;
  virtual void* BuildCompatibleObject(char const* type, char const* application) const = 0;
  virtual ~IObjectClipboard() = default;
};

class CObjectClipboard : public virtual IObjectClipboard {
 public:
  // Over a clipboard (not owned, as a rule System::GetSystemClipboard()),
  // which it neither changes on construction nor on destruction.
  explicit CObjectClipboard(System::IClipboard& clipboard);

  // The metadata (not owned) handed to every XML data object made here, so
  // that the objects' serializers see it.
  void SetMetadata(Containers::IConstNamedAttributes const* metadata) { metadata_ = metadata; }

  // Empties the clipboard. Copying does not empty it first.
  bool Empty() override;
  // Writes the entry under the full name of type and application, with
  // "DataType" = the object's type id; a null type names the entry after that
  // id too.
  bool CopyAs(ITypeSerializable const& object, char const* type, char const* application) override;
  // The same without "DataType".
  bool CopyAs(ISerialize const& object, char const* type, char const* application) override;
  // One of the clipboard's names matches (see CheckFullType).
  bool IsTypeAvailable(char const* type, char const* application) const override;
  // Whether an object of the interface type id `type` can be built from an
  // entry: its public type can be built for it, or its "DataType" can.
  bool CanBuildCompatibleObject(char const* type, char const* application) const override;
  // Fills the object from the first matching entry; false when no entry
  // matches or the first one does not read.
  bool PasteAs(IDeSerialize& object, char const* type, char const* application) const override;
  // A new, empty object of the entry's "DataType" seen through the interface
  // type id `type` (owned by the caller, to be filled with PasteAs), or null.
  void* BuildCompatibleObject(char const* type, char const* application) const override;

  // format = "_VelmoraAudio_-[" + application + "]-" + type; a null part adds nothing.
  static void CreateClipboardObjectFormat(char const* type, char const* application,
                                          Core::CCharString& format);
  // The public type of a full name for an application (null: any), or null
  // when the name has none. The result points into fullName.
  static char const* GetPublicType(char const* fullName, char const* application);
  // Whether a clipboard name matches a type and an application.
  static bool CheckFullType(char const* fullName, char const* type, char const* application);

 private:
  bool Copy(ISerialize const& object, char const* dataType, char const* type, char const* application);
  // Loads the entry of a name into an XML data object's reader callback.
  template <class F>
  bool WithEntry(char const* name, F&& read) const;

  System::IClipboard& clipboard_;
  Containers::IConstNamedAttributes const* metadata_ = nullptr;
};

}  // namespace Omber::Serialization
