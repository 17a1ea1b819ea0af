/*
 * Filters writes to an observable text, so that only a text differing from the stored one reaches
 * the overridable store step.
 */
#include <Omber/DataModel/Objects/CaptureString.h>

namespace Omber::DataModel::Objects {

using Base = TCaptureObject<IConstStringInfo, CStringInfo, Core::CEventProvider>;

CCaptureString::CCaptureString(const char* initial) : Base(nullptr) {
  // Written straight to the value cell, so construction does not pass through the virtual setters.
  _GetValueCell().SetValue(initial != nullptr ? initial : "");
}

CCaptureString::CCaptureString(const CCaptureString& other) : Base(other) {}

void CCaptureString::_DoSetValue(const char* text) {
  if (_GetValueCell().ValueEquals(text)) return;
  _DoSetValueWhenChanged(text);
}

void CCaptureString::_DoSetValueWhenChanged(const char* text) {
  _GetValueCell().SetValue(text);
}

}  // namespace Omber::DataModel::Objects
