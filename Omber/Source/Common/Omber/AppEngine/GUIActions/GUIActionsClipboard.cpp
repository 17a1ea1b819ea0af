/*
 * Moves the value of one model object to and from a clipboard in one of three forms, picked by
 * comparing the applicative type with two fixed names. Connect binds a provider or receiver to its
 * object and computes the format name from the applicative type, so the type has to be set before.
 * The copy action lets its provider write into a memory clipboard and then transfers the finished
 * entries to the target. The paste action hands the system clipboard to its receiver, and between
 * pastes a timer compares the clipboard's sequence number to keep an enable parameter current.
 */
#include <Omber/AppEngine/GUIActions/GUIActionsClipboard.h>
#include <Omber/AppEngine/GUIActions/GUIActionsUtils.h>
#include <Omber/AppEngine/SkinModel/ObjectExport.h>
#include <Omber/DataModel/DataModelPersistencyPolicy.h>
#include <Omber/DataModel/DataModelUtils.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/Serialization/ObjectClipboard.h>
#include <Omber/System/Clipboard.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

namespace {

namespace SystemTypes = System::ClipboardSystemTypes;
namespace Utils = GUIActions::Utils;

constexpr char kTextType[] = "system::text";
constexpr char kFilePathType[] = "system::filepath";
// Provider and receiver both build the data type from this prefix through ObjectDataType, so an
// object-form paste asks for the type of its own target. Changing the prefix makes object data
// copied under the old one unavailable to receivers.
constexpr char kObjectDataTypePrefix[] = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

// The data type of the object form: the fixed prefix, then the object's main read-only type.
Core::CCharString ObjectDataType(Runtime::IDynamicObject const& object) {
  // An object without a main read-only type gets the prefix alone, so the result is never empty.
  Core::CCharString type(kObjectDataTypePrefix);
  if (char const* main = DataModel::DataModelUtils::GetModelObjectMainConstType(object)) type.Append(main);
  return type;
}

// The one clipboard format of a provider or a receiver.
Core::CCharString FormatFor(Core::CCharString const& applicativeType, Core::CCharString const& dataType) {
  // The text and file path forms ignore the data type, which lets a text copied from a parameter
  // be pasted on a string. Every other applicative type, the empty one included, takes the object
  // form.
  if (applicativeType == kTextType) return SystemTypes::GetStringClipboardFormat();
  if (applicativeType == kFilePathType) return SystemTypes::GetFilePathClipboardFormat();
  Core::CCharString format;
  Serialization::CObjectClipboard::CreateClipboardObjectFormat(dataType, applicativeType, format);
  return format;
}

// The result points into the argument, so it may be used only while that string lives and is
// unchanged.
char const* NullWhenEmpty(Core::CCharString const& text) {
  return text.IsEmpty() ? nullptr : text.GetChar();
}

// The object's value as the attribute "content" of the clipboard's payload.
class CContentWriter : public virtual Serialization::ISerialize {
 public:
  explicit CContentWriter(Runtime::IDynamicObject const& object) : object_(object) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    return DataModel::DataModelUtils::WriteModelObjectValueAttribute(
        stream, "content", object_, &DataModel::CDataModelPersistencyPolicy::GetDefault());
  }

 private:
  // Only a reference is kept: the object must outlive the writer, which SaveDataForType ensures by
  // making it on the stack for a single CopyAs call.
  Runtime::IDynamicObject const& object_;
};

// The counterpart of CContentWriter: PasteAs calls it with the payload's stream, and it fills the
// target object directly instead of returning a value.
class CContentReader : public virtual Serialization::IDeSerialize {
 public:
  explicit CContentReader(Runtime::IDynamicObject& object) : object_(object) {}
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override {
    return ObjectExport::ReadContent(stream, object_);
  }

 private:
  Runtime::IDynamicObject& object_;
};

// An object clipboard over `clipboard` whose payloads carry the context.
class CContextClipboard {
 public:
  CContextClipboard(System::IClipboard& clipboard, Core::CCharString const& context) : clipboard_(clipboard) {
    // With an empty context no metadata is attached at all, rather than an attribute with an empty
    // value.
    if (!context.IsEmpty()) {
      metadata_.SetAttribute("ApplicativeContext", context);
      clipboard_.SetMetadata(&metadata_);
    }
  }
  Serialization::CObjectClipboard& operator*() { return clipboard_; }
  Serialization::CObjectClipboard* operator->() { return &clipboard_; }

 private:
  // Declared before clipboard_ so that it is destroyed after it, since clipboard_ is given a
  // pointer to these attributes.
  Containers::CNamedAttributes metadata_;
  Serialization::CObjectClipboard clipboard_;
};

}  // namespace

// --- CObjectDataProvider -------------------------------------------------------------------------

void CObjectDataProvider::Connect(Runtime::IDynamicObject const& object) {
  // Keeps a plain pointer, so the object has to stay alive until Disconnect. The format is
  // computed once here; a later change of applicativeType would not reach it.
  object_ = &object;
  format_ = FormatFor(applicativeType, ObjectDataType(object));
}

GUI::TypesIterator* CObjectDataProvider::BuildTypesIterator() const {
  return GUI::BuildNamesIterator({std::string(format_.GetChar())});
}

bool CObjectDataProvider::SaveDataForType(System::IClipboard& clipboard, char const* type) const {
  // A null type means "whatever this provider writes" and skips the comparison; CopyTo relies on
  // that.
  if (object_ == nullptr || (type != nullptr && format_ != type)) return false;
  if (applicativeType == kTextType) {
    // The string facet is tried before the parameter facet, so an object offering both is copied
    // as its string value.
    if (auto* string = Utils::Facet<DataModel::IConstCaptureString>(*object_))
      return SystemTypes::WriteString(clipboard, string->GetValue());
    if (auto const* param = Utils::Facet<DataModel::IConstCaptureParam>(*object_)) {
      char* text = nullptr;
      param->GetInfo().GetTextValueBuilder().ParamValueToText(param->GetValue(), text);
      // The converter hands back an allocated array through text; the owner frees it after
      // WriteString has used it, on every way out.
      std::unique_ptr<char[]> owned(text);
      return SystemTypes::WriteString(clipboard, text);
    }
    return false;
  }
  if (applicativeType == kFilePathType) {
    auto* string = Utils::Facet<DataModel::IConstCaptureString>(*object_);
    if (string == nullptr || string->GetValue() == nullptr) return false;
    SystemTypes::WriteFilePath(clipboard, string->GetValue());
    // Success is judged by asking the clipboard afterwards whether it now offers a file path.
    return SystemTypes::IsFilePathTypeAvailable(clipboard);
  }
  CContextClipboard objects(clipboard, copyContext);
  CContentWriter writer(*object_);
  return objects->CopyAs(writer, ObjectDataType(*object_), NullWhenEmpty(applicativeType));
}

namespace GUIActions {

// --- CObjectDataReceiver -------------------------------------------------------------------------

void CObjectDataReceiver::Connect(Runtime::IDynamicObject& object) {
  // The data type is stored as well as the format, because IsCompatible and LoadData pass it to
  // the object clipboard separately from the applicative type.
  object_ = &object;
  dataType_ = ObjectDataType(object);
  format_ = FormatFor(applicativeType, dataType_);
}

GUI::TypesIterator* CObjectDataReceiver::BuildTypesIterator() const {
  return GUI::BuildNamesIterator({std::string(format_.GetChar())});
}

// Answers only whether the form is on the clipboard, not whether the content suits the object: any
// text counts as compatible with a parameter, and LoadData may still return false for it. The two
// plain forms need no connected object.
bool CObjectDataReceiver::IsCompatible(System::IClipboard& clipboard) const {
  if (applicativeType == kTextType) return SystemTypes::IsStringTypeAvailable(clipboard);
  if (applicativeType == kFilePathType) return SystemTypes::IsFilePathTypeAvailable(clipboard);
  if (object_ == nullptr) return false;
  CContextClipboard objects(clipboard, pasteContext);
  return objects->IsTypeAvailable(dataType_, applicativeType);
}

bool CObjectDataReceiver::LoadData(System::IClipboard& clipboard) {
  if (object_ == nullptr) return false;
  // Both scoped helpers are set up before anything is read and last until whichever return is
  // taken. They end in reverse order, the alive hold first and the object's capture bracket after
  // it.
  Utils::CCaptureBracket capture(Utils::Facet<Core::ICapture>(*object_));
  Utils::CAliveHold alive(alive_);
  if (applicativeType == kTextType || applicativeType == kFilePathType) {
    bool const text = applicativeType == kTextType;
    char* read = nullptr;
    bool const found =
        text ? SystemTypes::ReadString(clipboard, read) : SystemTypes::ReadFilePath(clipboard, read);
    // Takes ownership before the test of found, so a buffer handed out by a failed read is freed
    // too.
    std::unique_ptr<char[]> owned(read);
    if (!found) return false;
    char const* value = read != nullptr ? read : "";
    if (auto* string = Utils::Facet<DataModel::ICaptureString>(*object_)) {
      string->SetValue(value);
      return true;
    }
    auto* param = Utils::Facet<DataModel::ICaptureParam>(*object_);
    // A file path is accepted by strings only, so a parameter target fails here although its facet
    // exists.
    if (!text || param == nullptr) return false;
    double number = 0.0;
    // The target's own reading, its unit and prefixes included ("6 kHz"); a text of another
    // parameter ("2.5 dB" pasted on one without a unit) gives its leading number, as before.
    const DataModel::Objects::IConstParamInfo& info = param->GetInfo();
    // The second reading runs only when the first one fails. If both fail, the function returns
    // before SetValue and the parameter is untouched.
    if (!DataModel::Objects::ParamValueTextUtils::ReadValueWithUnit(info.GetTextValueBuilder(),
                                                                    info.GetUnit(), value, number, nullptr) &&
        !DataModel::Objects::ParamValueTextUtils::TextToParamValue(value, number, info.GetType()))
      return false;
    param->SetValue(number);
    return true;
  }
  CContextClipboard objects(clipboard, pasteContext);
  CContentReader reader(*object_);
  return objects->PasteAs(reader, dataType_, NullWhenEmpty(applicativeType));
}

// --- Actions -------------------------------------------------------------------------------------

CCopyObjectAction::CCopyObjectAction(char const* objectId) : objectId_(objectId != nullptr ? objectId : "") {}

// Only the object decides the result; a model without "alive" still connects here, unlike in the
// paste action.
bool CCopyObjectAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  auto* object = AppEngineUtils::FindObject<Runtime::IDynamicObject>(model, objectId_, log, "object");
  if (object != nullptr) provider_.Connect(*object);
  alive_ = AppEngineUtils::FindObject<DataModel::ICaptureParam>(model, "alive", log, "object");
  return object != nullptr;
}

void CCopyObjectAction::Disconnect() {
  provider_.Disconnect();
  alive_ = nullptr;
}

bool CCopyObjectAction::CopyTo(System::IClipboard& clipboard) const {
  // Written aside first, so that a copy that fails leaves the clipboard's contents alone.
  System::CMemClipboard staged;
  if (!provider_.SaveDataForType(staged, nullptr)) return false;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> types(staged.BuildTypesIterator());
  if (types == nullptr) return false;
  // All entries are collected and checked before the target is emptied, so a missing or oversized
  // buffer returns while the target is still untouched. Type names are copied into strings because
  // the iterator moves on.
  std::vector<std::pair<std::string, std::unique_ptr<Core::IConstBuffer>>> entries;
  for (types->First(); !types->IsNull(); types->Next()) {
    std::unique_ptr<Core::IConstBuffer> data(staged.BuildDataAccessForType(types->Item()));
    // SetDataForType takes the size as an int, so anything above INT_MAX would not survive the
    // cast below.
    if (data == nullptr || data->GetSize() > static_cast<unsigned long>(INT_MAX)) return false;
    entries.emplace_back(types->Item(), std::move(data));
  }
  bool copied = clipboard.Empty();
  for (auto const& entry : entries) {
    // The call stands left of && so that it runs for every entry even after a failure. With two
    // entries of which the first fails, the second is still written and the result is false.
    copied = clipboard.SetDataForType(entry.second->GetData(), static_cast<int>(entry.second->GetSize()),
                                      entry.first.c_str()) &&
             copied;
  }
  return copied;
}

void CCopyObjectAction::Execute() {
  CopyTo(System::GetSystemClipboard());
}

CPasteObjectAction::CPasteObjectAction(char const* objectId, char const* actionId)
    : objectId_(objectId != nullptr ? objectId : ""), timerCommand_(this, &CPasteObjectAction::OnTimer) {
  // An action id "paste" gives "paste.enabled". A null or empty id leaves the name empty, and
  // Connect then starts no timer.
  if (actionId != nullptr && *actionId != '\0') {
    enableParamId_ = actionId;
    enableParamId_.Append(".enabled");
  }
}

CPasteObjectAction::~CPasteObjectAction() {
  // The timer was given the address of timerCommand_, a member of this object, so it has to be
  // stopped before the members go.
  Disconnect();
}

bool CPasteObjectAction::Connect(IAppModelConnect const& model) {
  // Stops the timer of an earlier connection while timers_ still names the provider it was set on.
  Disconnect();
  Core::IMessageLog* const log = _GetMessageLog();
  auto* object = AppEngineUtils::FindObject<Runtime::IDynamicObject>(model, objectId_, log, "object");
  if (object != nullptr) receiver_.Connect(*object);
  auto* alive = AppEngineUtils::FindObject<DataModel::ICaptureParam>(model, "alive", log, "object");
  if (alive != nullptr) receiver_.SetAliveParam(*alive);
  timers_ = &model.GetTimerProvider();
  if (!enableParamId_.IsEmpty()) {
    // The enable parameter is optional: the lookup gets no log, and its absence does not affect
    // the result of Connect.
    enableParam_ =
        AppEngineUtils::FindObject<DataModel::ICaptureParam>(model, enableParamId_, nullptr, nullptr);
    if (enableParam_ != nullptr) {
      // Resets the remembered number so that the direct OnTimer call below sets the parameter at
      // once, instead of taking the number from an earlier connection as "unchanged". The receiver
      // must already be connected, since OnTimer asks it.
      lastSequenceNumber_ = -1;
      timers_->SetTimer(500, &timerCommand_);
      OnTimer();
    }
  }
  return object != nullptr && alive != nullptr;
}

void CPasteObjectAction::Disconnect() {
  // Connect sets the timer only when it found the enable parameter, hence the same test here. It
  // must come before the pointers are cleared; a second Disconnect then finds them null and kills
  // nothing.
  if (enableParam_ != nullptr && timers_ != nullptr) timers_->KillTimer(&timerCommand_, false);
  receiver_.Disconnect();
  enableParam_ = nullptr;
  timers_ = nullptr;
}

void CPasteObjectAction::OnTimer() {
  if (enableParam_ == nullptr) return;
  System::IClipboard& clipboard = System::GetSystemClipboard();
  int const sequence = clipboard.GetSequenceNumber();
  // An unchanged number means unchanged contents, so the formats are not queried and the parameter
  // is not written on every tick.
  if (sequence == lastSequenceNumber_) return;
  lastSequenceNumber_ = sequence;
  bool const wasCapturing = enableParam_->IsCapturing();
  enableParam_->BeginCapture();
  enableParam_->SetValue(receiver_.IsCompatible(clipboard) ? 1.0 : 0.0);
  // A capture that was already running on entry is left open, so this update does not end somebody
  // else's gesture.
  if (!wasCapturing) enableParam_->EndCapture();
}

void CPasteObjectAction::Execute() {
  if (!receiver_.LoadData(System::GetSystemClipboard()))
    Utils::ShowErrorBox("Paste Error", "Could not paste data from clipboard.");
}

ICustomAction* CCopyObjectActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  auto* action = new CCopyObjectAction(attributes.GetAttribute("object_id"));
  // These are filled in after construction but before Connect, which derives the provider's format
  // from applicativeType.
  action->GetProvider().applicativeType = Utils::GetAttributeOr(attributes, "applicative_type");
  action->GetProvider().copyContext = Utils::GetAttributeOr(attributes, "copy_context");
  return action;
}

ICustomAction* CPasteObjectActionFactory::BuildCustomAction(
    Containers::IConstNamedAttributes const& attributes) const {
  // The same "id" attribute that names the action also yields the name of its enable parameter.
  auto* action = new CPasteObjectAction(attributes.GetAttribute("object_id"), attributes.GetAttribute("id"));
  action->GetReceiver().applicativeType = Utils::GetAttributeOr(attributes, "applicative_type");
  action->GetReceiver().pasteContext = Utils::GetAttributeOr(attributes, "paste_context");
  return action;
}

}  // namespace GUIActions
}  // namespace Omber::AppEngine
