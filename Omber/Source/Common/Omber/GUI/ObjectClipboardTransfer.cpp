#include <Omber/GUI/ObjectClipboardTransfer.h>

#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/Serialization/ObjectClipboard.h>

namespace Omber::GUI {

namespace {

char const* OrEmpty(char const* text) {
  return text != nullptr ? text : "";
}

// A stored name is passed on as null when it is empty.
char const* NullIfEmpty(Core::CCharString const& text) {
  return text.IsEmpty() ? nullptr : static_cast<char const*>(text);
}

TypesIterator* OneNameIterator(char const* const& name) {
  return new Containers::TConstValueIteratorCArrayAdapter<char const*>(&name, 1);
}

}  // namespace

CObjectClipboardProvider::CObjectClipboardProvider(Serialization::ISerialize const& object, char const* type,
                                                   char const* application)
    : type_(OrEmpty(type)), application_(OrEmpty(application)), object_(object) {
  Serialization::CObjectClipboard::CreateClipboardObjectFormat(type, application, format_);
  formatText_ = format_;
}

TypesIterator* CObjectClipboardProvider::BuildTypesIterator() const {
  return OneNameIterator(formatText_);
}

bool CObjectClipboardProvider::SaveDataForType(System::IClipboard& clipboard, char const*) const {
  Serialization::CObjectClipboard objectClipboard(clipboard);
  return objectClipboard.CopyAs(object_, NullIfEmpty(type_), NullIfEmpty(application_));
}

CObjectClipboardReceiver::CObjectClipboardReceiver(Serialization::IDeSerialize& object, char const* type,
                                                   char const* application)
    : type_(OrEmpty(type)), application_(OrEmpty(application)), object_(object) {
  Serialization::CObjectClipboard::CreateClipboardObjectFormat(type, application, format_);
  formatText_ = format_;
}

TypesIterator* CObjectClipboardReceiver::BuildTypesIterator() const {
  return OneNameIterator(formatText_);
}

bool CObjectClipboardReceiver::IsCompatible(System::IClipboard& clipboard) const {
  return clipboard.IsTypeAvailable(formatText_);
}

bool CObjectClipboardReceiver::LoadData(System::IClipboard& clipboard) {
  Serialization::CObjectClipboard const objectClipboard(clipboard);
  return objectClipboard.PasteAs(object_, NullIfEmpty(type_), NullIfEmpty(application_));
}

}  // namespace Omber::GUI
