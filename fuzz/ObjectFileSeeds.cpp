// Seeds of the object file reader, written by the object file's own writer.

#include "FuzzSeeds.h"

#include <Omber/AppEngine/SkinModel/ObjectExport.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/DynamicObjectsFactory.h>
#include <Omber/DataModel/Objects/MTSharedMetadata.h>

#include <memory>

namespace OmberFuzz {

// Writes a locked parameter and a string through the object file's writer, each in an empty and a
// "Preset" context, and stores the resulting XML as seeds. A failed write sets seedsFailed and the
// loop goes on with the next one.
void ObjectFileSeeds() {
  namespace DataModel = Omber::DataModel;
  DataModel::Objects::CCaptureParam gain;
  gain.GetWritableInfo().SetMax(1.0);
  gain.SetValue(0.75);
  DataModel::Objects::CMTSharedMetadata metadata;
  DataModel::Objects::Meta::AddLockAttr(metadata, true);
  gain.GetWritableInfo().SetMetadata(&metadata);
  DataModel::Objects::CCaptureString name("a \"quoted\" name");
  DataModel::Objects::CDynamicObjectsFactory factory;
  // The wrappers are owned here, but kNotOwned leaves gain and name to this function, as they are
  // locals that must not be deleted.
  std::unique_ptr<Omber::Runtime::IDynamicObject> const objects[] = {
      std::unique_ptr<Omber::Runtime::IDynamicObject>(
          factory.BuildDynamicObject(static_cast<DataModel::ICaptureParam&>(gain), Omber::Core::kNotOwned)),
      std::unique_ptr<Omber::Runtime::IDynamicObject>(
          factory.BuildDynamicObject(static_cast<DataModel::ICaptureString&>(name), Omber::Core::kNotOwned))};
  // Counts only stored seeds: four successful writes give object-0 to object-3, and a failure
  // leaves no gap.
  int i = 0;
  for (auto const& object : objects) {
    for (char const* context : {"", "Preset"}) {
      // A new document for each write keeps one seed's content out of the next.
      Omber::Serialization::CXmlDataObject document("Export",
                                                    Omber::Serialization::CXmlBaseDataObject::kXmlAttributes);
      if (!Omber::AppEngine::ObjectExport::Write(*object, "synth", context, document)) {
        seedsFailed = true;
        continue;
      }
      WriteSeed("ObjectFile", "object-" + std::to_string(i++), XmlText(document));
    }
  }
}

}  // namespace OmberFuzz
