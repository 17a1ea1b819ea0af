#pragma once
// The host-side helper classes of the VST3 interface, our own: class ids
// (FUID), the reference-counted base object (FObject), the host application
// with its messages and attribute lists, the event list and parameter
// changes a host hands to `process`, a memory stream, a stream over a file
// and the ".vstpreset" preset file reader and writer.
//
// Threads: every object is used by one thread at a time. EventList,
// ParameterChanges and their queues allocate only when built or resized:
// adding, reading and clearing are real-time safe (a full list refuses more).

#include <Platform/SDK/VST3/VST3Interfaces.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg {

// A class id: 16 bytes, written as 32 upper-case hex digits in byte order.
class FUID {
 public:
  FUID() = default;
  FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
  static FUID fromTUID(const TUID tuid);
  void toTUID(TUID result) const;
  const char* data() const { return data_; }
  bool isValid() const;
  uint32 getLong1() const { return GetLong(0); }
  uint32 getLong2() const { return GetLong(1); }
  uint32 getLong3() const { return GetLong(2); }
  uint32 getLong4() const { return GetLong(3); }
  // Writes 32 upper-case hex digits and a terminating zero into `string` (33 bytes).
  void toString(char8* string) const;
  std::string toString() const;
  // Reads 32 hex digits (either case); false, leaving the id unchanged, otherwise.
  bool fromString(const char8* string);
  bool operator==(const FUID& other) const { return std::memcmp(data_, other.data_, 16) == 0; }
  bool operator!=(const FUID& other) const { return !(*this == other); }

 private:
  uint32 GetLong(int word) const;
  char data_[16] = {};
};

// The base of host objects handed to plug-ins: a reference count that starts
// at 1 and deletes the object when it reaches 0, and a class name.
class FObject : public FUnknown {
 public:
  FObject() = default;
  FObject(const FObject&) = delete;
  FObject& operator=(const FObject&) = delete;
  virtual ~FObject() = default;

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override;
  uint32 release() override;
  uint32 getRefCount() const { return refCount_.load(); }

  virtual const char* isA() const { return "FObject"; }
  virtual bool isTypeOf(const char* name, bool askBaseClass = true) const;

 private:
  std::atomic<uint32> refCount_{1};
};

// A growable in-memory stream; also sizeable.
class MemoryStream : public FObject, public IBStream, public ISizeableStream {
 public:
  MemoryStream() = default;
  // A copy of `size` bytes at `data`, positioned at 0.
  MemoryStream(const void* data, TSize size);

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult seek(int64 pos, int32 mode, int64* result) override;
  tresult tell(int64* pos) override;
  tresult getStreamSize(int64& size) override;
  tresult setStreamSize(int64 size) override;

  const char* getData() const { return data_.data(); }
  TSize getSize() const { return static_cast<TSize>(data_.size()); }

 private:
  std::vector<char> data_;
  int64 position_ = 0;
};

// A stream over an open file; the stream closes it when destroyed.
class FileStream : public FObject, public IBStream {
 public:
  // Null when the file does not open with `mode` ("rb", "wb").
  static FileStream* open(const char* path, const char* mode);
  ~FileStream() override;

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult seek(int64 pos, int32 mode, int64* result) override;
  tresult tell(int64* pos) override;

 private:
  explicit FileStream(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

// A read-only window of `size` bytes at `offset` of another stream; reads
// never pass its end, seeks stay inside it.
class ReadOnlyBStream : public FObject, public IBStream {
 public:
  ReadOnlyBStream(IBStream* source, TSize offset, TSize size);
  ~ReadOnlyBStream() override;

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult seek(int64 pos, int32 mode, int64* result) override;
  tresult tell(int64* pos) override;

 private:
  IBStream* source_;
  TSize offset_;
  TSize size_;
  TSize position_ = 0;
};

namespace Vst {

// An attribute list of integers, floats, UTF-16 strings and binary blobs.
class HostAttributeList : public FObject, public IAttributeList {
 public:
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  tresult setInt(AttrID id, int64 value) override;
  tresult getInt(AttrID id, int64& value) override;
  tresult setFloat(AttrID id, double value) override;
  tresult getFloat(AttrID id, double& value) override;
  tresult setString(AttrID id, const TChar* string) override;
  tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
  tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
  tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

 private:
  std::map<std::string, int64> ints_;
  std::map<std::string, double> floats_;
  std::map<std::string, std::u16string> strings_;
  std::map<std::string, std::vector<char>> binaries_;
};

// A message with an id and its attribute list, made by HostApplication for
// plug-ins whose component and controller talk through IConnectionPoint.
class HostMessage : public FObject, public IMessage {
 public:
  HostMessage();
  ~HostMessage() override;
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  FIDString getMessageID() override { return id_.empty() ? nullptr : id_.c_str(); }
  void setMessageID(FIDString id) override { id_ = id ? id : ""; }
  IAttributeList* getAttributes() override { return attributes_; }

 private:
  std::string id_;
  HostAttributeList* attributes_;
};

// The host context given to `initialize`. It is not reference counted: its
// owner deletes it after the plug-in is terminated.
class HostApplication : public IHostApplication {
 public:
  HostApplication() = default;
  virtual ~HostApplication() = default;
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return 1; }
  uint32 release() override { return 1; }
  tresult getName(String128 name) override;
  // Makes messages (IMessage) and attribute lists (IAttributeList).
  tresult createInstance(TUID cid, TUID iid, void** obj) override;
};

// The events of one call, up to a fixed number.
class EventList : public FObject, public IEventList {
 public:
  explicit EventList(int32 maxSize = 50);
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  int32 getEventCount() override { return count_; }
  tresult getEvent(int32 index, Event& e) override;
  // kResultFalse once the list is full.
  tresult addEvent(Event& e) override;
  void clear() { count_ = 0; }
  Event* getEventByIndex(int32 index) { return index >= 0 && index < count_ ? &events_[index] : nullptr; }

 private:
  std::vector<Event> events_;
  int32 count_ = 0;
};

// The points of one parameter in one call, in sample-offset order.
class ParameterValueQueue : public FObject, public IParamValueQueue {
 public:
  explicit ParameterValueQueue(ParamID id = 0);
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  ParamID getParameterId() override { return id_; }
  int32 getPointCount() override { return count_; }
  tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
  // A point at an offset already held replaces its value; kResultFalse once full.
  tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;
  void setParamID(ParamID id) { id_ = id; }
  void clear() { count_ = 0; }

  static constexpr int32 kMaxPoints = 64;

 private:
  ParamID id_;
  struct Point {
    int32 offset;
    ParamValue value;
  };
  Point points_[kMaxPoints] = {};
  int32 count_ = 0;
};

// The parameter changes of one call, one queue per parameter up to a fixed number.
class ParameterChanges : public FObject, public IParameterChanges {
 public:
  explicit ParameterChanges(int32 maxParameters = 0);
  ~ParameterChanges() override;
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }
  int32 getParameterCount() override { return count_; }
  IParamValueQueue* getParameterData(int32 index) override;
  // The queue of `id` (a new one when none holds it yet); null once full.
  IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;
  // Not real-time safe.
  void setMaxParameters(int32 maxParameters);
  void clearQueue();

 private:
  std::vector<ParameterValueQueue*> queues_;
  int32 count_ = 0;
};

// ".vstpreset" files: a header ("VST3", version 1, the class id as 32 ASCII
// hex digits, the offset of the chunk list), the data chunks, and the chunk
// list ("List", a count, then per chunk its four-character id, offset and
// size). Integers are little-endian.
class PresetFile {
 public:
  // Restores component ("Comp", also handed to the controller's
  // setComponentState) and controller ("Cont") state. False for another
  // class id, a damaged file (every offset and size is checked against the
  // stream's length) or a component that refuses its state.
  static bool loadPreset(IBStream* stream, const FUID& classID, IComponent* component,
                         IEditController* editController = nullptr,
                         std::vector<FUID>* programListIDs = nullptr);
  // Writes the header, the component's and (when given) the controller's state
  // and, when given, the XML meta information ("Info").
  static bool savePreset(IBStream* stream, const FUID& classID, IComponent* component,
                         IEditController* editController = nullptr, const char* xmlBuffer = nullptr,
                         int32 xmlSize = -1);
};

}  // namespace Vst
}  // namespace Steinberg
