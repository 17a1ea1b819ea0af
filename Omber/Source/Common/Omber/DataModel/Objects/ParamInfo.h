#pragma once
// Parameter infos describe the numeric values of the system: type, range,
// default, unit, the text builder that writes and reads value texts and the
// position mapper that maps values to normalized positions.
//
// Nothing orders the bounds or the default: any range and default are stored
// as given, and nothing is clamped here (a capture parameter clamps its
// value). Every setter notifies the info-changed event once after a change;
// the numeric setters only on a real change (the old value less than or
// greater than the new one, so a NaN is ignored).
//
// Every info carries a built-in linear mapper that follows its type and
// range; the info uses it until another mapper is set. A copy of an info
// whose mapper is the built-in one uses its own built-in mapper (and so
// follows its own range); a copy of an info with another mapper owns a clone
// of it.
//
// Thread safety: no lock; one thread at a time (see ObjectInfo.h).
// Real-time safety: getters are; setters and copies allocate.

#include <Omber/DataModel/ObjectInfo.h>
#include <Omber/DataModel/Objects/ParamPositionMapper.h>
#include <Omber/DataModel/Objects/ParamType.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>

namespace Omber::DataModel::Objects {

class IConstParamInfo : public virtual IConstObjectInfo {
 public:
  virtual EParamType GetType() const = 0;
  // Never null: an absent unit reads as "".
  virtual const char* GetUnit() const = 0;
  virtual const IParamValueToText& GetTextValueBuilder() const = 0;
  virtual const IParamPositionMapper& GetPositionMapper() const = 0;
  virtual double GetMin() const = 0;
  virtual double GetDefault() const = 0;
  virtual double GetMax() const = 0;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo {
 public:
  virtual void SetType(EParamType type) = 0;
  virtual void SetUnit(const char* unit) = 0;
  virtual void SetMin(double minimum) = 0;
  virtual void SetDefault(double value) = 0;
  virtual void SetMax(double maximum) = 0;
  // Adopts the builder (or mapper) with the given ownership; the previous
  // one is deleted when it was owned and is not the new one.
  virtual void SetTextValueBuilder(IParamValueToText& builder, Core::EOwnership ownership) = 0;
  virtual void SetPositionMapper(IParamPositionMapper& mapper, Core::EOwnership ownership) = 0;
  // Copies every field of another info (clones of its metadata, builder and
  // mapper) and notifies once.
  virtual void SetInfo(const IConstParamInfo& info) = 0;
};

class CParamInfo : public CObjectInfo, public virtual IParamInfo {
 public:
  // Name, comment and a clone of the metadata go to the object info; the
  // unit is copied. A builder or mapper passed in is adopted and owned. A
  // null builder gives an owned CParamValueToText with "%.0f" (boolean,
  // integer, trigger) or "%.2f" (others), no unit prefix and "{value}"; a
  // null mapper gives the built-in linear mapper.
  explicit CParamInfo(EParamType type = kParamTypeReal, double minimum = 0.0, double maximum = 0.0,
                      double defaultValue = 0.0, const char* name = nullptr, const char* unit = nullptr,
                      const char* comment = nullptr, IParamValueToText* textValueBuilder = nullptr,
                      IParamPositionMapper* positionMapper = nullptr,
                      const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
  // Copies every field and owns clones of the builder and of a mapper other
  // than the built-in one. The copy has its own event, without listeners.
  CParamInfo(const CParamInfo& other);
  explicit CParamInfo(const IConstParamInfo& other);
  ~CParamInfo() override;

  // Both call SetInfo (one notification).
  CParamInfo& operator=(const CParamInfo& other);
  CParamInfo& operator=(const IConstParamInfo& other);
  // From a parameter info, copies all of it (SetInfo); from another info,
  // name, comment and metadata only.
  void SetObjectInfo(const IConstObjectInfo& info) override;
  CObjectInfo& operator=(const CObjectInfo& other) override;

  EParamType GetType() const override { return type_; }
  const char* GetUnit() const override;
  const IParamValueToText& GetTextValueBuilder() const override { return *textValueBuilder_.pointer; }
  const IParamPositionMapper& GetPositionMapper() const override { return *positionMapper_.pointer; }
  double GetMin() const override { return min_; }
  double GetDefault() const override { return default_; }
  double GetMax() const override { return max_; }

  void SetType(EParamType type) override;
  // Always notifies.
  void SetUnit(const char* unit) override;
  void SetMin(double minimum) override;
  void SetDefault(double value) override;
  void SetMax(double maximum) override;
  void SetTextValueBuilder(IParamValueToText& builder, Core::EOwnership ownership) override;
  void SetPositionMapper(IParamPositionMapper& mapper, Core::EOwnership ownership) override;
  void SetInfo(const IConstParamInfo& info) override;

  // SetInfo without the metadata.
  virtual void SetInfoWithoutMetadata(const IConstParamInfo& info);

  // Goes back to the built-in linear mapper (deleting an owned one) and notifies.
  void ResetPositionMapper();
  // True while the info maps through its built-in linear mapper.
  bool UsesBuiltInPositionMapper() const { return positionMapper_.pointer == &linearMapper_; }

 private:
  // Copies type, range, default, unit, builder and mapper without notifying.
  void _SetParamFields(const IConstParamInfo& info);
  // The mapper a copy of `info` uses: the built-in one when `info` maps
  // through a linear mapper over its own type and range, else a clone.
  void _CopyPositionMapper(const IConstParamInfo& info);

  EParamType type_;
  char* unit_ = nullptr;
  double min_;
  double max_;
  double default_;
  CLinearPositionMapper linearMapper_;
  Core::TOwnership<IParamValueToText> textValueBuilder_;
  Core::TOwnership<IParamPositionMapper> positionMapper_;
};

}  // namespace Omber::DataModel::Objects
