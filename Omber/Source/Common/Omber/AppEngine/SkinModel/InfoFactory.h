#pragma once
// Publishes the info of a model object as an object of its own, so that skins and scripts can read
// a parameter's range, default, unit and texts by id:
//   parameter   id + ".info"                               its IConstParamInfo
//   curve       id + ".x_info", id + ".y_info"             the infos of its axes
//   surface     id + ".x_info", ".y_info", ".z_info"
//   others      nothing
// Each info object is a new dynamic object that offers the info (not owned) under the type id of
// IConstParamInfo; the dictionary's entry owns the dynamic object. An id that the exposure (may be
// null) does not expect is skipped and counts as done.
//
// Thread safety: that of the dictionary (the model's thread).

#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/DataModel/ObjectsGroup.h>

namespace Omber::AppEngine {

class CAppObjectsDictionary;
class ISkinModelExposure;

namespace InfoFactory {

// True when every info object tried was added; a curve or surface stops at the first failure.
bool RegisterInfoObjects(DataModel::IConstCaptureParam& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure);
bool RegisterInfoObjects(DataModel::IConstCaptureCurve& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure);
bool RegisterInfoObjects(DataModel::IConstCaptureSurface& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure);
// These kinds publish no info object: true.
bool RegisterInfoObjects(DataModel::IConstCaptureString& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure);
bool RegisterInfoObjects(DataModel::IConstCaptureCustomProperty& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure);
bool RegisterInfoObjects(DataModel::Objects::IConstAction& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure);
bool RegisterInfoObjects(DataModel::IConstCollection& object, char const* id, CAppObjectsDictionary& objects,
                         ISkinModelExposure const* exposure);
bool RegisterInfoObjects(DataModel::IConstObjectsGroup& object, char const* id,
                         CAppObjectsDictionary& objects, ISkinModelExposure const* exposure);

}  // namespace InfoFactory
}  // namespace Omber::AppEngine
