#pragma once
// A string object whose value is a list of words ("Off;On") for a parameter:
// whenever the list changes, it rebuilds its enumeration text and installs
// it, without ownership, as the text builder of the parameter info it
// serves, so that a skin can change a parameter's words at run time. An
// empty list installs the fallback builder instead (or the empty
// enumeration). The words always start at the parameter's minimum, rounded
// half away from zero, also when the minimum changes later.
//
// Life cycle: the parameter info keeps pointers to this object's builders;
// the owner disconnects this object and gives the info another builder (or
// destroys it) before destroying this object.
//
// Thread safety: no lock; the thread of the parameter info.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/CaptureObjectWrapper.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/ParamInfo.h>

namespace Omber::DataModel::Objects {

class CParamTextEnumValueBuilderString
    : public virtual CCaptureString,
      public virtual TICaptureObjectWrapper<const char*, IConstStringInfo> {
 public:
  // The value starts empty. A fallback builder is owned and installed at once
  // (without ownership) as the parameter info's builder. A null parameter
  // info leaves the object unattached.
  explicit CParamTextEnumValueBuilderString(IParamInfo* paramInfo, IParamValueToText* fallback = nullptr);
  CParamTextEnumValueBuilderString(const CParamTextEnumValueBuilderString&) = delete;
  CParamTextEnumValueBuilderString& operator=(const CParamTextEnumValueBuilderString&) = delete;
  ~CParamTextEnumValueBuilderString() override;

  // Rebuilds the words from the current list and installs the builder.
  void ForceRefresh();
  void SetCaseSensitive(bool caseSensitive);
  // Stops following the parameter info; the object no longer touches it.
  void Disconnect() override;

  const CEnumToText& GetEnumToText() const { return enumToText_; }

 protected:
  void _DoSetValueWhenChanged(const char* text) override;

 private:
  void OnParamInfoChanged();
  int GetParamMinimum() const;

  CEnumToText enumToText_;
  IParamValueToText* fallback_;
  IParamInfo* paramInfo_;
  Core::TCommand<CParamTextEnumValueBuilderString> listener_;
};

}  // namespace Omber::DataModel::Objects
