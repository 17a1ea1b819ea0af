// The attribute vocabulary that every object-creating element shares: object and parameter infos,
// the number-to-text form, and the exposed enabled state, each read with an attribute prefix so
// that one element can describe several infos.
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/ConnectCommand.h>
#include <Omber/AppEngine/SkinModel/SkinLanguageStrings.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/CoreUtilities/CharStringTokenizer.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/CaptureValueWrapper.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValueLoader.h>
#include <Omber/DataModel/Objects/EnumToText.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>
#include <Omber/DataModel/Objects/MultipleCaptureCurveLink.h>
#include <Omber/DataModel/Objects/MultipleCaptureParamLink.h>
#include <Omber/DataModel/Objects/MultipleCaptureStringLink.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamTextEnumValueBuilderString.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Reverse.h>
#include <Omber/Runtime/ObjectFactory.h>
#include <Omber/Runtime/TypeInfo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;
namespace Objects = DataModel::Objects;

namespace {

// The prefixed attribute name.
std::string Name(char const* prefix, char const* name) {
  // A null prefix counts as an empty one: with "min" it gives "min", while the prefix "count."
  // gives "count.min".
  return std::string(prefix != nullptr ? prefix : "") + name;
}

// An IEnable seen through plain member functions, for the value wrapper of its exposed state.
class CEnableAccess : public virtual Core::IDestroy {
 public:
  // Keeps only a reference, so the enabled object must outlive this one and the parameter built on
  // it.
  explicit CEnableAccess(Core::IEnable& object) : object_(object) {}
  bool IsOn() const { return object_.IsEnabled(); }
  void SetOn(bool on) { object_.Enable(on); }

 private:
  Core::IEnable& object_;
};

// The number format of a parameter's text form as a string: a new format also refreshes the
// enumeration builder that falls back to it.
class CValueFormatAccess : public virtual Core::IDestroy {
 public:
  // Both objects are held by reference and belong to someone else; they have to exist for as long
  // as the format string can be read or set.
  CValueFormatAccess(Objects::CParamValueToText& converter, Objects::CParamTextEnumValueBuilderString& words)
      : converter_(converter), words_(words) {}
  char const* GetFormat() const { return converter_.GetFloatValueFormat(); }
  void SetFormat(char const* format) {
    converter_.SetFloatValueFormat(format);
    words_.ForceRefresh();
  }

 private:
  Objects::CParamValueToText& converter_;
  Objects::CParamTextEnumValueBuilderString& words_;
};

using CValueFormatString = DataModel::TCaptureValueWrapper<CValueFormatAccess, Objects::IConstStringInfo,
                                                           Objects::CStringInfo, char const*, char const*>;

using CEnabledParam =
    DataModel::TCaptureValueWrapper<CEnableAccess, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;

}  // namespace

// Absent attributes leave the info as it was, so a caller can preset a name that an attribute then
// replaces. The result is false only for a problem with a file loader; the other attributes cannot
// fail.
bool CSkinModelFactory::SetupObjectInfo(DataModel::IObjectInfo& info, IConstNamedAttributes const& attributes,
                                        char const* prefix) {
  if (char const* name = attributes.GetAttribute(Name(prefix, "name").c_str())) info.SetName(name);
  if (char const* comment = attributes.GetAttribute(Name(prefix, "comment").c_str()))
    info.SetComment(comment);
  auto metadata = std::make_unique<Objects::CMTSharedMetadata>();
  bool applied = false;
  std::string const locked = Name(prefix, "locked");
  // Three cases: "always" adds a constant lock, "never" adds nothing, and any other value adds a
  // lock attribute that starts with the value's truth. So "false" still creates a lock attribute,
  // in the unlocked state, whereas "never" leaves the info without one.
  if (char const* value = attributes.GetAttribute(locked.c_str())) {
    if (std::string(value) == "always") {
      Objects::Meta::AddConstLockAttr(*metadata);
      applied = true;
    } else if (std::string(value) != "never") {
      Objects::Meta::AddLockAttr(*metadata,
                                 NamedAttributesUtils::IsAttributeTrue(attributes, locked.c_str()));
      applied = true;
    }
  }
  // An empty lock context counts as given and is added, whereas an empty persistence context below
  // is treated as absent.
  if (char const* context = attributes.GetAttribute(Name(prefix, "lock_context").c_str())) {
    Objects::Meta::AddLockContextAttr(*metadata, context);
    applied = true;
  }
  char const* const persistence = attributes.GetAttribute(Name(prefix, "persistence_context").c_str());
  if (!CharUtils::IsEmpty(persistence)) {
    Objects::Meta::AddConstPersistenceContextAttr(*metadata, persistence);
    applied = true;
  }
  bool result = true;
  // The value loaders of a custom property's file types: "*.wav;*.*" needs "wav_file_loader" and
  // "ANY_file_loader", each naming a loader type that the object factory registry can build.
  char const* const fileTypes = attributes.GetAttribute(Name(prefix, "load_file_types").c_str());
  if (!CharUtils::IsEmpty(fileTypes)) {
    Core::CCharString const list(fileTypes);
    CoreUtilities::CCharStringTokenizer tokens(list, ';');
    for (tokens.First(); !tokens.IsNull(); tokens.Next()) {
      std::string const fileType = tokens.Item().GetChar();
      if (fileType.empty()) continue;
      // A leading "*." is dropped and a bare extension is kept, so "*.wav" and "wav" both lead to
      // "wav_file_loader".
      std::string const extension = fileType.rfind("*.", 0) == 0 ? fileType.substr(2) : fileType;
      // The prefix belongs to the loader's attribute too: with prefix "value.", the type "*.wav"
      // looks for "value.wav_file_loader".
      std::string const loaderName =
          Name(prefix, (fileType == "*.*" ? std::string("ANY") : extension).c_str()) + "_file_loader";
      char const* const loaderType = attributes.GetAttribute(loaderName.c_str());
      // A missing or unsuitable loader is logged and makes the result false, but the loop goes on:
      // one pass reports every bad entry and still adds the good ones.
      if (CharUtils::IsEmpty(loaderType)) {
        placeLog_.LogMessage(IMessageLog::kError, ("missing " + loaderName + " attribute").c_str(), 0);
        result = false;
      } else if (!Runtime::Utils::CanBuildObjectWithType(
                     loaderType, Runtime::TTypeInfo<Objects::IDynamicPropertyValueLoader>::id)) {
        placeLog_.LogMessage(IMessageLog::kError,
                             (std::string(loaderType) + ": invalid file loader type").c_str(), 0);
        result = false;
      } else {
        // The metadata entry carries the full attribute name, prefix included, and stores the
        // loader's type name rather than a loader object.
        Objects::Meta::AddRuntimeObjectAttribute<Objects::IDynamicPropertyValueLoader>(
            *metadata, loaderName.c_str(), loaderType);
        applied = true;
      }
    }
  }
  // Metadata is set only when something was added; otherwise the info keeps what it had.
  if (applied) info.SetMetadata(metadata.get());
  return result;
}

bool CSkinModelFactory::SetupExposedObjectInfo(DataModel::IObjectInfo& info,
                                               IConstNamedAttributes const& attributes, char const* name) {
  // The dot is added here, so callers pass the bare name: "count" reads "count.name",
  // "count.comment" and so on.
  return SetupObjectInfo(info, attributes, (std::string(name) + ".").c_str());
}

// An empty "default" counts as given and is set; only an absent one keeps the info's previous
// default.
bool CSkinModelFactory::SetupStringInfo(Objects::CStringInfo& info, IConstNamedAttributes const& attributes,
                                        char const* prefix) {
  bool const result = SetupObjectInfo(info, attributes, prefix);
  if (char const* text = attributes.GetAttribute(Name(prefix, "default").c_str())) info.SetDefault(text);
  return result;
}

// Returns true in every case: an invalid number format produces a warning and does not fail the
// element.
bool CSkinModelFactory::SetupParamTextConverter(Objects::CParamValueToText& converter,
                                                IConstNamedAttributes const& attributes, char const* prefix) {
  if (char const* format = attributes.GetAttribute(Name(prefix, "value_format").c_str())) {
    // The format is checked before it reaches the converter. If it is refused, the converter keeps
    // the one it was constructed with, "%.1f" for both converters created here.
    if (Objects::CParamValueToText::IsValidFloatValueFormat(format))
      converter.SetFloatValueFormat(format);
    else
      placeLog_.LogMessage(IMessageLog::kWarning,
                           (std::string(parser_.GetCurrentTag() != nullptr ? parser_.GetCurrentTag() : "") +
                            ", '" + format + "' : Invalid value format. Using default.")
                               .c_str(),
                           0);
  }
  if (char const* content = attributes.GetAttribute(Name(prefix, "content").c_str()))
    converter.SetContent(content);
  // Unlike the format and the content, these settings are written on every call, whether or not
  // their attributes are present; significant_digits falls back to -1.
  converter.SetUseUnitPrefix(
      NamedAttributesUtils::IsAttributeTrue(attributes, Name(prefix, "value_suffix").c_str()));
  converter.DropTrailingZeros(
      NamedAttributesUtils::IsAttributeTrue(attributes, Name(prefix, "drop_trailing_zeros").c_str()));
  converter.SetSignificantDigits(
      NamedAttributesUtils::GetIntAttribute(attributes, Name(prefix, "significant_digits").c_str(), -1));
  converter.AddSpaceAfterValue(
      NamedAttributesUtils::IsAttributeTrue(attributes, Name(prefix, "add_space_after_value").c_str()));
  return true;
}

// The order matters: the type decides the starting range, the range feeds the text form, and only
// the finished text form can translate a default given as a word. Most values already in the info
// act as fallbacks for absent attributes, so callers can preset them.
bool CSkinModelFactory::SetupParamInfo(Objects::IParamInfo& info, IConstNamedAttributes const& attributes,
                                       char const* prefix) {
  std::string const typeName = Name(prefix, "type");
  info.SetType(Private::SkinLanguageStrings::GetParamType(attributes, typeName.c_str(), info.GetType()));
  // Set before "max" and "min" are read, so 0 to 1 is only the fallback for these types and
  // explicit attributes still override it.
  if (info.GetType() == Objects::kParamTypeBoolean || info.GetType() == Objects::kParamTypeTrigger) {
    info.SetMin(0.0);
    info.SetMax(1.0);
  }
  std::string const maxName = Name(prefix, "max");
  // Remembered separately because after SetMax a given maximum can no longer be told from an
  // inherited one; fitRange warns only about a given one.
  bool const maxGiven = attributes.GetAttribute(maxName.c_str()) != nullptr;
  info.SetMax(NamedAttributesUtils::GetParamFloatAttribute(attributes, maxName.c_str(), info.GetMax()));
  info.SetMin(
      NamedAttributesUtils::GetParamFloatAttribute(attributes, Name(prefix, "min").c_str(), info.GetMin()));
  info.SetDefault(NamedAttributesUtils::GetParamFloatAttribute(attributes, Name(prefix, "default").c_str(),
                                                               info.GetDefault()));
  // The unit has no fallback to the info's own value: an absent attribute is passed on as null.
  info.SetUnit(attributes.GetAttribute(Name(prefix, "unit").c_str()));
  bool result = SetupObjectInfo(info, attributes, prefix);

  char const* const enumValues = attributes.GetAttribute(Name(prefix, "enum_values").c_str());
  char const* const type = attributes.GetAttribute(typeName.c_str());
  // Compares the attribute's own text, so an enumeration must be declared on the element itself; a
  // type inherited from the info does not count.
  bool const isEnumeration = type != nullptr && std::string(type) == "enumeration";
  bool const caseSensitive =
      NamedAttributesUtils::IsAttributeTrue(attributes, Name(prefix, "case_sensitive").c_str());
  // An enumeration has as many values as its list: the maximum follows the minimum and the list.
  auto const fitRange = [&](std::string const& list) {
    // Separators are counted, not words: "Off;Low;High" has two, so a minimum of 0 gives a maximum
    // of 2. If the element also declares a maximum of 5, the warning is logged and 2 is still
    // used. An empty list makes the maximum equal to the minimum.
    double const separators = static_cast<double>(std::count(list.begin(), list.end(), ';'));
    if (maxGiven && info.GetMax() - info.GetMin() != separators)
      placeLog_.LogMessage(
          IMessageLog::kWarning,
          "the number of values in the enumeration list is different from specified min/max range", 0);
    info.SetMax(info.GetMin() + separators);
  };
  // The sub-objects the skin refers to: the enumeration list, the number format, the minimum.
  char const* const id = attributes.GetAttribute("id");
  // Returns the full id only when the exposure expects that object, otherwise an empty string: id
  // "gain" and "min" give "gain.min". An element without an id has no sub-objects at all.
  auto const subObject = [&](char const* name) {
    if (CharUtils::IsEmpty(id)) return std::string();
    std::string const full = std::string(id) + "." + Name(prefix, name);
    return modelExposure_->IsObjectExpected(full.c_str()) ? full : std::string();
  };
  std::string const enumName = subObject("enum_values");
  std::string const formatName = subObject("value_format");
  std::string const minName = subObject("min");
  // With none of the sub-objects expected, the text form cannot change later, so a plain word list
  // or number converter is enough. An expected "min" alone is sufficient to take the other branch.
  if (enumName.empty() && formatName.empty() && minName.empty()) {
    if (isEnumeration) {
      std::string const list = enumValues != nullptr ? enumValues : "";
      // The list starts counting at the minimum, cut to an integer: with a minimum of 1,
      // "Off;Low;High" stands for 1, 2 and 3, and fitRange then sets the maximum to 3.
      auto* const texts = new Objects::CEnumToText(list.c_str(), static_cast<int>(info.GetMin()));
      texts->SetCaseSensitive(caseSensitive);
      info.SetTextValueBuilder(*texts, Core::kOwned);
      fitRange(list);
    } else {
      auto* const converter = new Objects::CParamValueToText("%.1f", false, "{value}");
      SetupParamTextConverter(*converter, attributes, prefix);
      info.SetTextValueBuilder(*converter, Core::kOwned);
    }
  } else {
    result &=
        SetupSwitchableTextForm(info, attributes, prefix, enumName, formatName, isEnumeration, fitRange);
  }
  char const* const defaultText = attributes.GetAttribute(Name(prefix, "default").c_str());
  if (enumValues != nullptr && defaultText != nullptr) {
    double value = 0.0;
    // The default was first read as a number; with a word list it is now translated through the
    // text form, which therefore has to be installed by this point. In "Off;Low;High" starting at
    // 0, "Low" gives 1. A text that cannot be converted leaves the first reading in place.
    if (info.GetTextValueBuilder().TextToParamValue(defaultText, value)) info.SetDefault(value);
  }
  return result;
}

// A template because the caller's lambda has a type that cannot be named. An empty enumName or
// formatName means that this sub-object is not exposed; the word builder is created either way.
template <class FitRange>
bool CSkinModelFactory::SetupSwitchableTextForm(Objects::IParamInfo& info,
                                                IConstNamedAttributes const& attributes, char const* prefix,
                                                std::string const& enumName, std::string const& formatName,
                                                bool isEnumeration, FitRange const& fitRange) {
  // The words of the list while it holds any, else the number form: the skin can switch between
  // them, and change the words or the number format, at run time.
  bool result = true;
  // The number form is always prepared, even for an enumeration, because the builder falls back to
  // it whenever its list is empty.
  auto* const converter = new Objects::CParamValueToText("%.1f", false, "{value}");
  SetupParamTextConverter(*converter, attributes, prefix);
  auto builder = std::make_unique<Objects::CParamTextEnumValueBuilderString>(&info, converter);
  // The reference stays in use after the unique_ptr has given the builder to the model; the format
  // access further down needs it.
  Objects::CParamTextEnumValueBuilderString& words = *builder;
  words.SetCaseSensitive(
      NamedAttributesUtils::IsAttributeTrue(attributes, Name(prefix, "case_sensitive").c_str()));
  char const* const enumValues = attributes.GetAttribute(Name(prefix, "enum_values").c_str());
  // The list is taken over only for the type "enumeration". For other types the words stay empty
  // and the number form applies until a list is set.
  if (enumValues != nullptr && isEnumeration) {
    // The range is fitted before the words are set, so the builder receives them with the minimum
    // and maximum already matching.
    fitRange(std::string(enumValues));
    words.GetWritableInfo().SetDefault(enumValues);
    words.SetValue(enumValues);
  }
  // Set before the attributes are read, so "enum_values.name" can replace it.
  words.GetWritableInfo().SetName("Enum Values");
  if (!enumName.empty()) {
    result &=
        SetupExposedObjectInfo(words.GetWritableInfo(), attributes, Name(prefix, "enum_values").c_str());
    // Exposed, the builder is itself the string object that the skin edits. Otherwise the model
    // merely keeps it as a disconnectable. Either way the ownership leaves the unique_ptr here.
    result &= model_.AddStringWrapper(enumName.c_str(), *builder.release(), modelExposure_, Core::kOwned);
  } else {
    model_.AttachIDisconnect(*builder.release(), Core::kOwned);
  }
  if (!formatName.empty()) {
    // The format string works on this helper by reference, so the helper is attached to the model
    // instead of being left without a holder.
    auto* const access = new CValueFormatAccess(*converter, words);
    model_.AttachObject(*access);
    auto format = std::make_unique<CValueFormatString>(*access, &CValueFormatAccess::GetFormat,
                                                       &CValueFormatAccess::SetFormat, nullptr, nullptr);
    Objects::CStringInfo& formatInfo = format->GetWritableInfo();
    formatInfo.SetName(formatName.c_str());
    result &= SetupExposedObjectInfo(formatInfo, attributes, Name(prefix, "value_format").c_str());
    // Taken from the converter after the attributes have been applied to it, so a refused
    // value_format does not become the default.
    formatInfo.SetDefault(converter->GetValueFormat());
    result &= model_.AddString(formatName.c_str(), *format.release(), modelExposure_, Core::kOwned);
  }
  return result;
}

// Reads the object attributes plus range and default under "name.", for example "count.max". Type
// and unit are not read, so those stay as the caller sets them, and a missing attribute keeps the
// caller's number.
bool CSkinModelFactory::SetupExposedParamInfo(Objects::IParamInfo& info,
                                              IConstNamedAttributes const& attributes, char const* name) {
  bool const result = SetupExposedObjectInfo(info, attributes, name);
  std::string const base(name);
  info.SetMax(
      NamedAttributesUtils::GetParamFloatAttribute(attributes, (base + ".max").c_str(), info.GetMax()));
  info.SetMin(
      NamedAttributesUtils::GetParamFloatAttribute(attributes, (base + ".min").c_str(), info.GetMin()));
  info.SetDefault(NamedAttributesUtils::GetParamFloatAttribute(attributes, (base + ".default").c_str(),
                                                               info.GetDefault()));
  return result;
}

// The state is applied in every case; the parameter is created only if the element has an id and
// the exposure expects the name, such as "link1.enabled". Having nothing to expose counts as
// success.
bool CSkinModelFactory::SetupAndRegisterIEnable(Core::IEnable& object,
                                                IConstNamedAttributes const& attributes, char const* prefix) {
  std::string const name = Name(prefix, "enabled");
  // Only an explicit false disables the object, so an element without the attribute starts
  // enabled.
  object.Enable(!NamedAttributesUtils::IsAttributeFalse(attributes, name.c_str()));
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) return true;
  std::string const fullName = std::string(id) + "." + name;
  if (!modelExposure_->IsObjectExpected(fullName.c_str())) return true;
  auto* const access = new CEnableAccess(object);
  model_.AttachObject(*access);
  auto param = std::make_unique<CEnabledParam>(*access, &CEnableAccess::IsOn, &CEnableAccess::SetOn,
                                               &object.GetEnableChangedEvent(), nullptr);
  Objects::CParamInfo& info = param->GetWritableInfo();
  // A preset that "enabled.name" can replace in the next step.
  info.SetName(fullName.c_str());
  bool result = SetupExposedObjectInfo(info, attributes, name.c_str());
  // Range, words, default and type are written by the code itself: attributes can rename or lock
  // this parameter but cannot change its two states.
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetTextValueBuilder(*new Objects::CEnumToText("disabled;enabled", 0), Core::kOwned);
  // Read back from the object after the attribute was applied, so the default is the state that
  // the element declares.
  info.SetDefault(object.IsEnabled() ? 1.0 : 0.0);
  info.SetType(Objects::kParamTypeBoolean);
  result &= model_.AddWrappedParam(fullName.c_str(), *param.release(), modelExposure_, Core::kOwned);
  return result;
}

// Follows the same pattern as the enabled state, with the opposite starting point: without the
// attribute the object is not reversed. The parameter is bound directly to the object, without a
// helper, so the object must outlive it.
bool CSkinModelFactory::SetupAndRegisterIReverse(DataModel::IReverse& object,
                                                 IConstNamedAttributes const& attributes,
                                                 char const* prefix) {
  std::string const name = Name(prefix, "reverse");
  object.SetReverse(NamedAttributesUtils::IsAttributeTrue(attributes, name.c_str()));
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) return true;
  std::string const fullName = std::string(id) + "." + name;
  if (!modelExposure_->IsObjectExpected(fullName.c_str())) return true;
  using CReverseParam = DataModel::TCaptureValueWrapper<DataModel::IReverse, Objects::IConstParamInfo,
                                                        Objects::CParamInfo, bool, bool>;
  auto param = std::make_unique<CReverseParam>(object, &DataModel::IReverse::IsReverse,
                                               &DataModel::IReverse::SetReverse,
                                               &object.GetReverseChangedEvent(), nullptr);
  Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetName(fullName.c_str());
  bool result = SetupExposedObjectInfo(info, attributes, name.c_str());
  info.SetMin(0.0);
  info.SetMax(1.0);
  info.SetTextValueBuilder(*new Objects::CEnumToText("normal;reverse", 0), Core::kOwned);
  info.SetDefault(object.IsReverse() ? 1.0 : 0.0);
  info.SetType(Objects::kParamTypeBoolean);
  result &= model_.AddWrappedParam(fullName.c_str(), *param.release(), modelExposure_, Core::kOwned);
  return result;
}

// The last argument replaces the whole attribute name and is not a prefix; null selects
// "refresh_time_ms". The same name forms the exposed id.
bool CSkinModelFactory::SetupAndRegisterIRefreshTime(Core::IRefreshTime& object,
                                                     IConstNamedAttributes const& attributes,
                                                     char const* attributeName) {
  std::string const name = attributeName != nullptr ? attributeName : "refresh_time_ms";
  // Serves twice: as the fallback that leaves the time unchanged without an attribute, and later
  // as the parameter's default.
  int const before = object.GetRefreshTime();
  object.SetRefreshTime(NamedAttributesUtils::GetIntAttribute(attributes, name.c_str(), before));
  char const* const id = attributes.GetAttribute("id");
  if (CharUtils::IsEmpty(id)) return true;
  std::string const fullName = std::string(id) + "." + name;
  if (!modelExposure_->IsObjectExpected(fullName.c_str())) return true;
  using CRefreshParam = DataModel::TCaptureValueWrapper<Core::IRefreshTime, Objects::IConstParamInfo,
                                                        Objects::CParamInfo, int, int>;
  // No change event is supplied here, unlike for the enabled and reverse states, so the wrapper
  // has none to follow when the time is set directly on the object.
  auto param = std::make_unique<CRefreshParam>(object, &Core::IRefreshTime::GetRefreshTime,
                                               &Core::IRefreshTime::SetRefreshTime, nullptr, nullptr);
  Objects::CParamInfo& info = param->GetWritableInfo();
  info.SetName(fullName.c_str());
  info.SetMin(0.0);
  info.SetUnit("ms");
  info.SetMax(1000000.0);
  // The default is the time from before the attribute was applied: an object at 20 with an
  // attribute of 50 runs at 50 and has the default 20, unless "refresh_time_ms.default" names
  // another.
  info.SetDefault(before);
  // Called after the range and default are set, so they act as fallbacks and the attributes may
  // change them. The type is written afterwards and stays an integer.
  bool result = SetupExposedParamInfo(info, attributes, name.c_str());
  info.SetType(Objects::kParamTypeInteger);
  result &= model_.AddWrappedParam(fullName.c_str(), *param.release(), modelExposure_, Core::kOwned);
  return result;
}

// Does nothing for an object without an id, since both registrations work by name. The two
// attributes are independent of each other, and only the id itself is registered, not any
// sub-object.
void CSkinModelFactory::ManagePersistencyAndExposition(char const* id,
                                                       IConstNamedAttributes const& attributes) {
  if (CharUtils::IsEmpty(id)) return;
  if (NamedAttributesUtils::IsAttributeTrue(attributes, "persistent")) AddPersistentObject(id);
  if (NamedAttributesUtils::IsAttributeTrue(attributes, "exposed"))
    exposedModelExposure_->AddObjectToExpect(id);
}

}  // namespace Omber::AppEngine

namespace Omber::AppEngine {

// Works for any link type that defines TSource and TDestination and offers AddFrom and AddTo.
// Connections are queued as commands that get the object dictionary and an id, so nothing is
// looked up while the element is being read.
template <class TLink>
bool CSkinModelFactory::SetupMultiLink(IConstNamedAttributes const& attributes, TLink& link) {
  using TFrom = typename TLink::TSource;
  using TTo = typename TLink::TDestination;
  char const* const trigger = attributes.GetAttribute("trigger_condition");
  // Only the exact text "modify" switches this on; an absent or different condition switches it
  // off. Capture forwarding is the reverse case: it stays on unless it is explicitly false.
  link.SetModifyOnly(trigger != nullptr && std::string(trigger) == "modify");
  link.SetCaptureForwarding(!NamedAttributesUtils::IsAttributeFalse(attributes, "capture_enabled"));
  std::string from, to;
  // Without valid ids the method stops here: no connection is queued and the enabled state is not
  // read.
  if (!GetLinkIds(attributes, from, to)) return false;
  // Both lists go through the same loop, sources first. From "a;b" to "c" queues three commands:
  // AddFrom for a and b, then AddTo for c. Empty entries are skipped.
  for (auto const& [list, isFrom] : {std::pair{&from, true}, std::pair{&to, false}}) {
    Core::CCharString const text(list->c_str());
    CoreUtilities::CCharStringTokenizer tokens(text, ';');
    for (tokens.First(); !tokens.IsNull(); tokens.Next()) {
      if (tokens.Item().IsEmpty()) continue;
      // The two commands are different template types, so the choice needs two complete calls
      // rather than one call with a varying argument.
      if (isFrom)
        AddLinkCommand(
            *new TConnectCommand<TLink, TFrom>(*objects_, link, &TLink::AddFrom, tokens.Item().GetChar()));
      else
        AddLinkCommand(
            *new TConnectCommand<TLink, TTo>(*objects_, link, &TLink::AddTo, tokens.Item().GetChar()));
    }
  }
  // With the null prefix the attribute is plain "enabled", and its exposed form is the link's id
  // followed by ".enabled".
  return SetupAndRegisterIEnable(link, attributes, nullptr);
}

// The template's body is visible only in this source file, so other files can link only against
// the instantiations listed here. A further link type needs its own line.
template bool CSkinModelFactory::SetupMultiLink(IConstNamedAttributes const&,
                                                Objects::CMultipleCaptureParamLink&);
template bool CSkinModelFactory::SetupMultiLink(IConstNamedAttributes const&,
                                                Objects::CMultipleCaptureCurveLink&);
template bool CSkinModelFactory::SetupMultiLink(IConstNamedAttributes const&,
                                                Objects::CMultipleCaptureStringLink&);

}  // namespace Omber::AppEngine
