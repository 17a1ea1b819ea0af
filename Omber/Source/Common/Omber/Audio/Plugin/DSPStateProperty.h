#pragma once
// The filter's persistent state as one custom property value, for skins and
// the editor: CDSPStatePropertyValue carries an XML document (root "Root",
// attribute layout); CDSPStateProperty is the capture object over the
// instance's filter whose reads refresh the document from the filter's
// persistent state and whose sets hand the document to it.
//
// Threads: the property is used from the editor's or the model's thread;
// every get and set takes the filter-state lock (when one is given), the
// lock that the audio thread holds around processing. A value has no lock:
// one thread at a time. Nothing here is real-time safe.
#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Core/Lock.h>
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/Serialization/XmlDataObject.h>

namespace Omber::Audio::Plugin {

class CDSPStatePropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  // An empty "Root" document.
  CDSPStatePropertyValue();
  CDSPStatePropertyValue(const CDSPStatePropertyValue& other);
  CDSPStatePropertyValue& operator=(const CDSPStatePropertyValue&) = delete;

  // The document's write stream for the IWriteDataStream id, else null.
  void* CastTo(const char* id) override;
  // The document's read stream for the IReadDataStream id, else null.
  const void* CastTo(const char* id) const override;
  IDynamicPropertyValue* Clone() const override { return new CDSPStatePropertyValue(*this); }
  // Never equal: every set counts as a change.
  bool Equals(const IDynamicPropertyValue&) const override { return false; }
  const char* GetType() const override;
  // The document as the text "data" (empty when it cannot be printed).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Parses "data" into the emptied document: true when it parses. Without
  // "data", a whole stream empties the document and fails; a difference
  // keeps it.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  Serialization::CXmlDataObject& GetDocument() { return document_; }

 private:
  Serialization::CXmlDataObject document_;
};

class CDSPStateProperty : public DataModel::Objects::CCaptureCustomProperty {
 public:
  // The filter and the lock (may be null: no locking) are not owned and must
  // outlive the property. The filter reads the initial empty document once.
  CDSPStateProperty(DSP::IFilter& filter, Core::ILock* lock);

 protected:
  const DataModel::Objects::IDynamicPropertyValue& _DoGetValue() const override;
  void _DoSetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

 private:
  DSP::IFilter& filter_;
  Core::ILock* lock_;
};

}  // namespace Omber::Audio::Plugin

OMBER_DECLARE_TYPE_INFO(Omber::Audio::Plugin::CDSPStatePropertyValue);
