#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/AppEngine/SkinModel/InfoFactory.h>
#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>

#include <string>

namespace Omber::AppEngine::InfoFactory {

namespace {

using DataModel::Objects::IConstParamInfo;

// One info object: skipped (true) when not expected, else the result of the add.
bool AddInfo(IConstParamInfo& info, char const* id, char const* suffix, CAppObjectsDictionary& objects,
             ISkinModelExposure const* exposure) {
  std::string const infoId = std::string(id != nullptr ? id : "") + suffix;
  if (exposure != nullptr && !exposure->IsObjectExpected(infoId.c_str())) return true;
  auto* object = new Runtime::CDynamicObject(1);
  object->AddObject(new Core::TOwnership<IConstParamInfo>(&info, Core::kNotOwned),
                    Runtime::TTypeInfo<IConstParamInfo>::id);
  return objects.AddObject(infoId.c_str(), *object, Core::kOwned);
}

}  // namespace

bool RegisterInfoObjects(DataModel::IConstCaptureParam& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure) {
  return AddInfo(object.GetInfo(), id, ".info", objects, exposure);
}

bool RegisterInfoObjects(DataModel::IConstCaptureCurve& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure) {
  auto& info = object.GetInfo();
  return AddInfo(info.GetXInfo(), id, ".x_info", objects, exposure) &&
         AddInfo(info.GetYInfo(), id, ".y_info", objects, exposure);
}

bool RegisterInfoObjects(DataModel::IConstCaptureSurface& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure) {
  auto& info = object.GetInfo();
  return AddInfo(info.GetXInfo(), id, ".x_info", objects, exposure) &&
         AddInfo(info.GetYInfo(), id, ".y_info", objects, exposure) &&
         AddInfo(info.GetZInfo(), id, ".z_info", objects, exposure);
}

bool RegisterInfoObjects(DataModel::IConstCaptureString&, char const*, CAppObjectsDictionary&,
                         ISkinModelExposure const*) {
  return true;
}
bool RegisterInfoObjects(DataModel::IConstCaptureCustomProperty&, char const*, CAppObjectsDictionary&,
                         ISkinModelExposure const*) {
  return true;
}
bool RegisterInfoObjects(DataModel::Objects::IConstAction&, char const*, CAppObjectsDictionary&,
                         ISkinModelExposure const*) {
  return true;
}
bool RegisterInfoObjects(DataModel::IConstCollection&, char const*, CAppObjectsDictionary&,
                         ISkinModelExposure const*) {
  return true;
}
bool RegisterInfoObjects(DataModel::IConstObjectsGroup&, char const*, CAppObjectsDictionary&,
                         ISkinModelExposure const*) {
  return true;
}

}  // namespace Omber::AppEngine::InfoFactory
