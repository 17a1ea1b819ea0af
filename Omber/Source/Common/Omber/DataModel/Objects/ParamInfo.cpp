/*
 * Stores a parameter's description and keeps a built-in linear mapper in step with its type and
 * range. The mapper in use is a pointer, either to that built-in member, which is never owned, or
 * to another mapper with its own ownership. Since the built-in one lives inside the object,
 * copying has to redirect the pointer instead of taking it over, and constructors and assignments
 * share one helper for this. Single setters change one field and notify, while whole-info copies
 * write the fields directly and notify once at the end.
 */
#include <Omber/DataModel/Objects/ParamInfo.h>

#include <Omber/CoreUtilities/CharUtils.h>

namespace Omber::DataModel::Objects {

namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// The caller owns the result. With these formats the value 1 reads "1" for a boolean and "1.00"
// for a real.
IParamValueToText* BuildDefaultTextValueBuilder(EParamType type) {
  const bool whole = type == kParamTypeBoolean || type == kParamTypeInteger || type == kParamTypeTrigger;
  return new CParamValueToText(whole ? "%.0f" : "%.2f", false, "{value}");
}

// The numeric setters' test: a NaN on either side is no change.
bool Differs(double a, double b) {
  return a < b || a > b;
}

}  // namespace

// The mapper pointer may take the address of linearMapper_, which is declared, and so built,
// before it. That address lies inside this object, hence kNotOwned: deleting it would free memory
// that was never allocated on its own.
CParamInfo::CParamInfo(EParamType type, double minimum, double maximum, double defaultValue, const char* name,
                       const char* unit, const char* comment, IParamValueToText* textValueBuilder,
                       IParamPositionMapper* positionMapper,
                       const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata),
      type_(type),
      unit_(CharUtils::Duplicate(unit)),
      min_(minimum),
      max_(maximum),
      default_(defaultValue),
      linearMapper_(type, minimum, maximum),
      textValueBuilder_(textValueBuilder != nullptr ? textValueBuilder : BuildDefaultTextValueBuilder(type),
                        Core::kOwned),
      positionMapper_(positionMapper != nullptr ? positionMapper : &linearMapper_,
                      positionMapper != nullptr ? Core::kOwned : Core::kNotOwned) {}

CParamInfo::CParamInfo(const CParamInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstParamInfo(),
      IParamInfo(),
      CObjectInfo(other),
      type_(other.type_),
      unit_(CharUtils::Duplicate(other.unit_)),
      min_(other.min_),
      max_(other.max_),
      default_(other.default_),
      linearMapper_(other.linearMapper_),
      textValueBuilder_(other.textValueBuilder_.pointer->Clone(), Core::kOwned) {
  // The position mapper is chosen here rather than copied in the list above: the other info's
  // pointer may refer to its own linearMapper_, which would dangle once that info is gone.
  _CopyPositionMapper(other);
}

CParamInfo::CParamInfo(const IConstParamInfo& other)
    : CObjectInfo(other),
      type_(other.GetType()),
      unit_(CharUtils::Duplicate(other.GetUnit())),
      min_(other.GetMin()),
      max_(other.GetMax()),
      default_(other.GetDefault()),
      linearMapper_(other.GetType(), other.GetMin(), other.GetMax()),
      textValueBuilder_(other.GetTextValueBuilder().Clone(), Core::kOwned) {
  _CopyPositionMapper(other);
}

CParamInfo::~CParamInfo() {
  // The built-in mapper is never owned; release the others before the
  // members they may refer to go away.
  positionMapper_.Reset();
  textValueBuilder_.Reset();
  delete[] unit_;
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other) {
  SetInfo(other);
  return *this;
}

CParamInfo& CParamInfo::operator=(const IConstParamInfo& other) {
  SetInfo(other);
  return *this;
}

// Assignment through the base type still reaches SetObjectInfo, so a parameter info on the
// right-hand side brings its range, unit, builder and mapper along.
CObjectInfo& CParamInfo::operator=(const CObjectInfo& other) {
  SetObjectInfo(other);
  return *this;
}

void CParamInfo::SetObjectInfo(const IConstObjectInfo& info) {
  if (const auto* paramInfo = dynamic_cast<const IConstParamInfo*>(&info)) {
    SetInfo(*paramInfo);
  } else {
    CObjectInfo::SetObjectInfo(info);
  }
}

const char* CParamInfo::GetUnit() const {
  return CharUtils::NonNullString(unit_);
}

void CParamInfo::SetType(EParamType type) {
  if (type == type_) return;
  type_ = type;
  // The built-in mapper is updated even while another mapper is in use, so ResetPositionMapper can
  // switch back to it without refreshing it.
  linearMapper_.SetParamType(type);
  _NotifyInfoChanged();
}

void CParamInfo::SetUnit(const char* unit) {
  CharUtils::ReplaceWith(unit_, unit);
  _NotifyInfoChanged();
}

void CParamInfo::SetMin(double minimum) {
  // With a stored minimum of 0, setting 0 again or a NaN returns here without an event.
  if (!Differs(min_, minimum)) return;
  min_ = minimum;
  linearMapper_.SetMin(minimum);
  _NotifyInfoChanged();
}

void CParamInfo::SetDefault(double value) {
  if (!Differs(default_, value)) return;
  default_ = value;
  _NotifyInfoChanged();
}

void CParamInfo::SetMax(double maximum) {
  if (!Differs(max_, maximum)) return;
  max_ = maximum;
  linearMapper_.SetMax(maximum);
  _NotifyInfoChanged();
}

void CParamInfo::SetTextValueBuilder(IParamValueToText& builder, Core::EOwnership ownership) {
  textValueBuilder_.Reset(&builder, ownership);
  _NotifyInfoChanged();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper& mapper, Core::EOwnership ownership) {
  // The built-in mapper is never deleted, whatever ownership comes with it.
  positionMapper_.Reset(&mapper, &mapper == &linearMapper_ ? Core::kNotOwned : ownership);
  _NotifyInfoChanged();
}

void CParamInfo::ResetPositionMapper() {
  positionMapper_.Reset(&linearMapper_, Core::kNotOwned);
  _NotifyInfoChanged();
}

void CParamInfo::SetInfo(const IConstParamInfo& info) {
  _SetObjectInfo(info);
  _SetParamFields(info);
  // Raised after the last field is written, so a listener sees the complete new description and
  // not a mix of old and new.
  _NotifyInfoChanged();
}

void CParamInfo::SetInfoWithoutMetadata(const IConstParamInfo& info) {
  _SetObjectInfoWithoutMetadata(info);
  _SetParamFields(info);
  _NotifyInfoChanged();
}

// Writes the fields directly instead of through the setters, which would notify for each one. The
// setters' change test is skipped too, so a NaN bound or default is stored as given.
void CParamInfo::_SetParamFields(const IConstParamInfo& info) {
  default_ = info.GetDefault();
  max_ = info.GetMax();
  linearMapper_.SetMax(max_);
  min_ = info.GetMin();
  linearMapper_.SetMin(min_);
  type_ = info.GetType();
  linearMapper_.SetParamType(type_);
  CharUtils::ReplaceWith(unit_, info.GetUnit());
  // Clone before releasing: `info` may be this info.
  textValueBuilder_.Reset(info.GetTextValueBuilder().Clone(), Core::kOwned);
  // Comes after the range and type are in linearMapper_, so the info never maps through a built-in
  // mapper with stale bounds.
  _CopyPositionMapper(info);
}

// Example for an info of another class, real with range 0 to 10: if it hands out a linear real
// mapper over 0 to 10, the copy uses its own built-in mapper, and a later SetMax(20) moves the
// mapping as well. If that mapper covers 0 to 5, it is cloned and stays at 0 to 5 whatever the
// range becomes.
void CParamInfo::_CopyPositionMapper(const IConstParamInfo& info) {
  bool builtIn;
  if (const auto* paramInfo = dynamic_cast<const CParamInfo*>(&info)) {
    // Decided by address, not by range: a separate linear mapper set on a CParamInfo is cloned
    // even when its bounds equal the info's.
    builtIn = paramInfo->UsesBuiltInPositionMapper();
  } else {
    // Another implementation (a proxy, say) may hand out the built-in mapper
    // of the info it stands for: a linear mapper over the info's own type
    // and range.
    const auto* linear = dynamic_cast<const CLinearPositionMapper*>(&info.GetPositionMapper());
    builtIn = linear != nullptr && linear->GetParamType() == info.GetType() &&
              !Differs(linear->GetMin(), info.GetMin()) && !Differs(linear->GetMax(), info.GetMax());
  }
  if (builtIn) {
    positionMapper_.Reset(&linearMapper_, Core::kNotOwned);
  } else {
    // The clone is made before Reset releases the old mapper, which matters when `info` is this
    // object.
    positionMapper_.Reset(info.GetPositionMapper().Clone(), Core::kOwned);
  }
}

}  // namespace Omber::DataModel::Objects
