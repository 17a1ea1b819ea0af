#pragma once
// Copying the value of a model object to a clipboard and pasting it back, as the stock actions
// "CopyObject" and "PasteObject" do and as the skin's drag sources and drop targets do.
//
// The applicative type chooses the form:
//   "system::text"      plain text: a string's value, a parameter's value as its converter
//                       writes it (and reads it back on paste);
//   "system::filepath"  a file path, for strings;
//   anything else       the object's value in the data-model value form ("content") under the
//                       object clipboard's name for the data type
//                       "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}" + the object's main read-only
//                       interface id and the applicative type.
//
// Copying replaces the clipboard's contents only once the value is written: a failed copy leaves
// the clipboard as it was. A paste that fails shows "Paste Error" / "Could not paste data from
// clipboard.". A paste action with an "id" keeps the model's parameter id + ".enabled" at 1
// while the clipboard holds something it can paste (checked every 500 ms, when the clipboard
// changed).
//
// Thread safety: the GUI thread (the system clipboard and the model's timers are used there).

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/DragDrop.h>

namespace Omber::AppEngine {

class CObjectDataProvider : public virtual GUI::IClipboardDataProvider, public virtual Core::IDisconnect {
 public:
  CObjectDataProvider() = default;
  CObjectDataProvider(CObjectDataProvider const&) = delete;
  CObjectDataProvider& operator=(CObjectDataProvider const&) = delete;

  // Stores the object and computes the format from the applicative type.
  void Connect(Runtime::IDynamicObject const& object);
  void Disconnect() override { object_ = nullptr; }
  GUI::TypesIterator* BuildTypesIterator() const override;
  // Writes the object in the provider's form; false without an object, for another type than
  // the provider's format, or when the object cannot be written in that form.
  bool SaveDataForType(System::IClipboard& clipboard, char const* type) const override;
  char const* GetClipboardFormatString() const { return format_; }

  // Set before Connect.
  Core::CCharString copyContext;
  Core::CCharString applicativeType;

 private:
  Runtime::IDynamicObject const* object_ = nullptr;
  Core::CCharString format_;
};

namespace GUIActions {

class CObjectDataReceiver : public virtual GUI::IClipboardDataReceiver, public virtual Core::IDisconnect {
 public:
  CObjectDataReceiver() = default;
  CObjectDataReceiver(CObjectDataReceiver const&) = delete;
  CObjectDataReceiver& operator=(CObjectDataReceiver const&) = delete;

  void Connect(Runtime::IDynamicObject& object);
  void SetAliveParam(DataModel::ICaptureParam& alive) { alive_ = &alive; }
  // Forgets the object (not the alive parameter).
  void Disconnect() override { object_ = nullptr; }
  GUI::TypesIterator* BuildTypesIterator() const override;
  bool IsCompatible(System::IClipboard& clipboard) const override;
  // Reads the clipboard into the object as one capture gesture; false when nothing of the
  // receiver's form could be read into it (the object keeps its value).
  bool LoadData(System::IClipboard& clipboard) override;
  char const* GetClipboardFormatString() const { return format_; }

  Core::CCharString pasteContext;
  Core::CCharString applicativeType;

 private:
  DataModel::ICaptureParam* alive_ = nullptr;
  Runtime::IDynamicObject* object_ = nullptr;
  Core::CCharString format_;
  Core::CCharString dataType_;
};

class CCopyObjectAction : public CBaseCustomAction {
 public:
  explicit CCopyObjectAction(char const* objectId);
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  // Copies to the given clipboard (Execute: the system clipboard); false when nothing was copied.
  bool CopyTo(System::IClipboard& clipboard) const;

  CObjectDataProvider& GetProvider() { return provider_; }

 private:
  CObjectDataProvider provider_;
  DataModel::ICaptureParam* alive_ = nullptr;
  Core::CCharString objectId_;
};

class CPasteObjectAction : public CBaseCustomAction {
 public:
  // `actionId` (may be null) names the enable parameter: actionId + ".enabled".
  CPasteObjectAction(char const* objectId, char const* actionId);
  CPasteObjectAction(CPasteObjectAction const&) = delete;
  CPasteObjectAction& operator=(CPasteObjectAction const&) = delete;
  ~CPasteObjectAction() override;
  void Execute() override;
  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  // The clipboard watch: updates the enable parameter when the clipboard changed.
  void OnTimer();

  CObjectDataReceiver& GetReceiver() { return receiver_; }

 private:
  Core::CCharString enableParamId_;
  CObjectDataReceiver receiver_;
  DataModel::ICaptureParam* enableParam_ = nullptr;
  Core::CCharString objectId_;
  System::ITimerProvider* timers_ = nullptr;
  int lastSequenceNumber_ = -1;
  Core::TCommand<CPasteObjectAction> timerCommand_;
};

class CCopyObjectActionFactory : public CBaseCustomActionFactory {
 public:
  // "object_id", "applicative_type", "copy_context".
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

class CPasteObjectActionFactory : public CBaseCustomActionFactory {
 public:
  // "object_id", "applicative_type", "paste_context", "id".
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override;
};

}  // namespace GUIActions
}  // namespace Omber::AppEngine
