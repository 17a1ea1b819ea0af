#pragma once
// The info of a custom property: the object info (whose metadata also names
// the property's file loaders and savers) plus a default value, an empty
// value until another default is set. The info always owns its own clone of
// the default.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).
// Real-time safety: setters and copies allocate.

#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>

namespace Omber::DataModel::Objects {

class IConstCustomPropertyInfo : public virtual IConstObjectInfo {
 public:
  virtual const IDynamicPropertyValue& GetDefault() const = 0;
};

class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo {
 public:
  // The metadata is cloned; the default is an empty value.
  explicit CCustomPropertyInfo(const char* name = nullptr, const char* comment = nullptr,
                               const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
  // Own clones of the other's default and metadata.
  CCustomPropertyInfo(const CCustomPropertyInfo& other);
  explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
  ~CCustomPropertyInfo() override;

  // SetInfo (one notification).
  CCustomPropertyInfo& operator=(const CCustomPropertyInfo& other);
  // From a custom property info, copies all of it (SetInfo); from another
  // info, name, comment and metadata only.
  void SetObjectInfo(const IConstObjectInfo& info) override;
  CObjectInfo& operator=(const CObjectInfo& other) override;

  const IDynamicPropertyValue& GetDefault() const override { return *default_; }
  // Keeps a clone of the value; notifies once.
  void SetDefault(const IDynamicPropertyValue& value);
  // Name, comment, a clone of the metadata and of the default; notifies once.
  void SetInfo(const IConstCustomPropertyInfo& info);

 protected:
  // SetDefault without the notification.
  void _SetDefault(const IDynamicPropertyValue& value);

 private:
  IDynamicPropertyValue* default_;
};

}  // namespace Omber::DataModel::Objects
