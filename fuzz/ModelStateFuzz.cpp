// The saved state of a skin model, read from an in-memory object's byte form as a plug-in state or
// a preset brings it: a state that reads must write a form that reads back to the same lists, and
// restoring any state into a model's objects must leave them usable.

#include "FuzzSupport.h"

#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>

#include <cstring>

using Omber::AppEngine::CModelState;
using Omber::Serialization::CMemDataObject;
using namespace OmberFuzz;

namespace {

template <class T>
bool SameNames(std::vector<T> const& a, std::vector<T> const& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::strcmp(a[i].GetName(), b[i].GetName()) != 0) return false;
  return true;
}

bool SameLists(CModelState const& a, CModelState const& b) {
  return SameNames(a.GetParams(), b.GetParams()) && SameNames(a.GetCurves(), b.GetCurves()) &&
         SameNames(a.GetSurfaces(), b.GetSurfaces()) && SameNames(a.GetStrings(), b.GetStrings()) &&
         SameNames(a.GetProperties(), b.GetProperties()) &&
         SameNames(a.GetCollectionCounts(), b.GetCollectionCounts()) &&
         SameNames(a.GetGroups(), b.GetGroups()) && SameNames(a.GetMetadata(), b.GetMetadata());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  CMemDataObject stream;
  if (!ReadByteForm(data, size, stream)) return 0;
  CModelState state;
  if (!state.DeSerializeFrom(stream)) return 0;

  CMemDataObject written;
  Check(state.SerializeTo(written), "a state that reads writes");
  CModelState again;
  Check(again.DeSerializeFrom(written), "a written state reads back");
  Check(SameLists(state, again), "a written state reads back to the same lists");

  // Restored into a parameter and a string named as a model would name them.
  Omber::DataModel::Objects::CCaptureParam gain;
  gain.GetWritableInfo().SetMax(1.0);
  Omber::DataModel::Objects::CCaptureString name;
  Omber::DataModel::Objects::CDynamicObjectsFactory factory;
  Omber::Runtime::CDynamicObjectsDictionary objects;
  objects.AddObject("gain",
                    *factory.BuildDynamicObject(static_cast<Omber::DataModel::ICaptureParam&>(gain),
                                                Omber::Core::kNotOwned),
                    Omber::Core::kOwned);
  objects.AddObject("name",
                    *factory.BuildDynamicObject(static_cast<Omber::DataModel::ICaptureString&>(name),
                                                Omber::Core::kNotOwned),
                    Omber::Core::kOwned);
  state.RestoreToObjects(objects);
  Check(gain.GetValue() >= 0.0 && gain.GetValue() <= 1.0, "a restored parameter stays in its range");
  objects.Clear();
  return 0;
}
