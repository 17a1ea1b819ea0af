#pragma once
// A small metadata object for tests: named parameter and string items, each built on request as
// a fresh capture object holding the item's value (read access only, like a read-only proxy).

#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>

#include <limits>
#include <map>
#include <string>

namespace Omber::DataModel::Testing {

class CFakeMetadata : public Runtime::IClonableNamedObjectsFactory {
 public:
  CFakeMetadata& Param(const std::string& name, double value) {
    params_[name] = value;
    return *this;
  }
  CFakeMetadata& String(const std::string& name, const std::string& value) {
    strings_[name] = value;
    return *this;
  }

  void* BuildObjectWithType(const char* objectId, const char* interfaceId,
                            System::IThreadInvoker*) const override {
    using CoreUtilities::CharUtils::Equals;
    if (objectId == nullptr) return nullptr;
    if (auto it = params_.find(objectId);
        it != params_.end() && Equals(interfaceId, Runtime::TTypeInfo<IConstCaptureParam>::id)) {
      auto* param = new Objects::CCaptureParam;
      param->GetWritableInfo().SetMin(-std::numeric_limits<double>::max());
      param->GetWritableInfo().SetMax(std::numeric_limits<double>::max());
      param->SetValue(it->second);
      return static_cast<IConstCaptureParam*>(param);
    }
    if (auto it = strings_.find(objectId);
        it != strings_.end() && Equals(interfaceId, Runtime::TTypeInfo<IConstCaptureString>::id)) {
      return static_cast<IConstCaptureString*>(new Objects::CCaptureString(it->second.c_str()));
    }
    return nullptr;
  }
  bool DestroyObjectWithType(void*, const char*) const override { return false; }
  Containers::IConstValueIterator<const char*>* BuildIdsConstIterator() const override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CFakeMetadata(*this); }

 private:
  std::map<std::string, double> params_;
  std::map<std::string, std::string> strings_;
};

}  // namespace Omber::DataModel::Testing
