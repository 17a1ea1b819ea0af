// Object files, as the skin's load-object actions and file drops read them into model objects: any
// text either loads into an object of the right kind or leaves it as it was, and a parameter stays
// within its range.

#include "FuzzSupport.h"

#include <Omber/AppEngine/SkinModel/ObjectExport.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>

#include <memory>

using namespace OmberFuzz;
namespace DataModel = Omber::DataModel;
namespace ObjectExport = Omber::AppEngine::ObjectExport;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  DataModel::Objects::CCaptureParam gain;
  gain.GetWritableInfo().SetMax(1.0);
  gain.SetValue(0.5);
  DataModel::Objects::CCaptureString name("name");
  DataModel::Objects::CDynamicObjectsFactory factory;
  std::unique_ptr<Omber::Runtime::IDynamicObject> gainObject(
      factory.BuildDynamicObject(static_cast<DataModel::ICaptureParam&>(gain), Omber::Core::kNotOwned));
  std::unique_ptr<Omber::Runtime::IDynamicObject> nameObject(
      factory.BuildDynamicObject(static_cast<DataModel::ICaptureString&>(name), Omber::Core::kNotOwned));
  char const* const text = reinterpret_cast<char const*>(data);

  for (char const* context : {"", "Preset"}) {
    double const before = gain.GetValue();
    if (!ObjectExport::Read(text, size, *gainObject, "synth", context))
      Check(gain.GetValue() == before, "a refused file leaves the value");
    Check(!(gain.GetValue() < 0.0) && !(gain.GetValue() > 1.0), "a loaded parameter stays in its range");
    ObjectExport::Read(text, size, *nameObject, "", context);
    Check(name.GetValue() != nullptr, "a string always has a text");
  }
  // What reads writes again, and the written form reads back to the same value.
  Omber::Serialization::CXmlDataObject written("Export",
                                               Omber::Serialization::CXmlBaseDataObject::kXmlAttributes);
  Check(ObjectExport::Write(*gainObject, "synth", "", written), "a parameter always writes");
  double const value = gain.GetValue();
  std::string const form = XmlText(written);
  gain.SetValue(0.0);
  Check(ObjectExport::Read(form.data(), form.size(), *gainObject, "synth", ""),
        "a written export reads back");
  Check(gain.GetValue() == value || value != value, "a written export reads back to the same value");
  return 0;
}
