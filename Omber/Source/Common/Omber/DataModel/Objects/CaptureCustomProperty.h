#pragma once
// An observable custom property: its value is any IDynamicPropertyValue,
// of which the property keeps its own clone.
//
// A property may be given a factory of initialisers (the plug-in side's,
// handed down by skin models and metadata): on the first value set, the
// property builds an initialiser, connects it to its info, and from then on
// hands it a fresh clone of every new value before storing that clone (so
// that values learn the instance's audio configuration, for example). The
// clone is prepared and stored even when it equals the stored value; only
// the change notification is skipped then. A factory that builds nothing is
// asked again on the next value.
//
// Thread safety: no lock; one thread. Real-time safety: SetValue allocates.

#include <Omber/Core/Command.h>
#include <Omber/Core/Connect.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>

namespace Omber::DataModel::Objects {

// Prepares the values of one property.
class ICustomPropertyInit : public virtual Core::TIConnect<const IConstCustomPropertyInfo>,
                            public virtual Core::TIArgCommand<IDynamicPropertyValue*> {};

class ICustomPropertyInitFactory {
 public:
  // A new initialiser owned by the caller, or null.
  virtual ICustomPropertyInit* BuildPropertyInit() const = 0;
  virtual ~ICustomPropertyInitFactory() = default;
};

class CCaptureCustomProperty
    : public virtual TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Core::CEventProvider> {
 public:
  // The factory (may be null) is not owned and must outlive the property.
  explicit CCaptureCustomProperty(const ICustomPropertyInitFactory* initFactory = nullptr);
  // Same factory; the copy builds its own initialiser on its first value.
  CCaptureCustomProperty(const CCaptureCustomProperty& other);
  CCaptureCustomProperty& operator=(const CCaptureCustomProperty&) = delete;
  ~CCaptureCustomProperty() override;

  const ICustomPropertyInitFactory* GetInitFactory() const { return initFactory_; }

 protected:
  void _DoSetValue(const IDynamicPropertyValue& value) override;

 private:
  const ICustomPropertyInitFactory* initFactory_ = nullptr;
  ICustomPropertyInit* init_ = nullptr;
};

}  // namespace Omber::DataModel::Objects
