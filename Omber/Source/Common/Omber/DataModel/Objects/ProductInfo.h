#pragma once
// Product infos: a product's name and comment (through the object info), its manufacturer's name,
// an optional short name, its version text and its copyright text. Every value comes from the
// caller (the plug-in's project); none is built in.
//
// GetShortName falls back to the name while no short name is set; copies take the short name
// through GetShortName, so a copy keeps the source's name as its short name when renamed.
// Setters notify the info-changed event: manufacturer and short name only on a real change,
// version and copyright on every call. SetInfo notifies several times, once per field it sets.
//
// Thread safety: no lock; a product info is built before it is shared and only read afterwards.

#include <Omber/Core/CharString.h>
#include <Omber/DataModel/ObjectInfo.h>

namespace Omber::DataModel::Objects {

class IConstProductInfo : public virtual IConstObjectInfo {
 public:
  virtual const char* GetManufacturerName() const = 0;
  virtual const char* GetShortName() const = 0;
  // Null when absent.
  virtual const char* GetVersion() const = 0;
  virtual const char* GetCopyright() const = 0;
};

class CProductInfo : public CObjectInfo, public virtual IConstProductInfo {
 public:
  // Any text may be null; null version or copyright leaves it absent.
  CProductInfo(const char* manufacturerName = nullptr, const char* name = nullptr,
               const char* version = nullptr, const char* copyright = nullptr, const char* comment = nullptr);
  CProductInfo(const CProductInfo& other);
  explicit CProductInfo(const IConstProductInfo& other);
  ~CProductInfo() override;

  const char* GetManufacturerName() const override { return manufacturerName_; }
  const char* GetShortName() const override;
  const char* GetVersion() const override { return version_; }
  const char* GetCopyright() const override { return copyright_; }

  void SetManufacturerName(const char* name);
  void SetShortName(const char* name);
  void SetVersion(const char* version);
  void SetCopyright(const char* copyright);
  void SetInfo(const CProductInfo& other);
  CProductInfo& operator=(const CProductInfo& other);

 private:
  // Stores the text when it differs from the held one; true when it did.
  static bool StoreIfChanged(Core::CCharString& held, const char* text);
  static void Replace(char*& held, const char* text);

  Core::CCharString manufacturerName_;
  char* version_ = nullptr;
  char* copyright_ = nullptr;
  Core::CCharString shortName_;
};

}  // namespace Omber::DataModel::Objects
