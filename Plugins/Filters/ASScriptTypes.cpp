/*
 * Provides the host objects that a script sees while it processes audio: events, event queues, the
 * transport and the block record. Each RegisterType call describes a C++ class to the engine by
 * its methods and field offsets, so class and registration must change together. Events are
 * counted references that a script may keep, whereas queues, the transport and the record belong
 * to the host and are not counted. A queue reuses its event objects from block to block and
 * replaces one just when a script still holds it. The record keeps a second set of pointers to its
 * own arrays, from which Restore repairs whatever a script has replaced.
 */
#include <Plugins/Filters/ASScriptTypes.h>

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <angelscript/scriptarray.h>

#include <cstddef>
#include <cstring>

using namespace AngelScript;
using Omber::Audio::DSP::ITransportInfo;

namespace PluginsFilters::QuillonFilter {
namespace {

// Event objects each queue creates up front, so that filling it to this size need not enlarge it
// during processing.
constexpr int kQueueReserve = 2048;
// A reference type without reference counting that scripts cannot create.
constexpr asDWORD kHostOwnedType = asOBJ_REF | asOBJ_NOCOUNT;

// A library built with AS_MAX_PORTABILITY has no native calling conventions, so functions must
// then be registered through the generic wrappers.
bool IsGeneric() {
  return std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr;
}

// The factory hands its first reference to the script, which gives it back through Release.
ASMIDIEvent* NewEvent() {
  return new ASMIDIEvent;
}
ASMIDIEvent* CopyEvent(const ASMIDIEvent& other) {
  return new ASMIDIEvent(other);
}

// The registration calls of one type with the calling convention chosen once.
class CRegistrar {
 public:
  CRegistrar(asIScriptEngine* engine, const char* type)
      : engine_(engine), type_(type), generic_(IsGeneric()) {}

  // Both forms of the function are passed in and one is chosen, because the pointer and the
  // calling convention have to match.
  void Method(const char* declaration, const asSFuncPtr& native, const asSFuncPtr& generic) const {
    engine_->RegisterObjectMethod(type_, declaration, generic_ ? generic : native,
                                  generic_ ? asCALL_GENERIC : asCALL_THISCALL);
  }
  // The native convention is a parameter because factories are free functions (asCALL_CDECL),
  // while the reference counting behaviours are methods (asCALL_THISCALL).
  void Behaviour(asEBehaviours kind, const char* declaration, const asSFuncPtr& native,
                 const asSFuncPtr& generic, asECallConvTypes nativeConvention) const {
    engine_->RegisterObjectBehaviour(type_, kind, declaration, generic_ ? generic : native,
                                     generic_ ? asCALL_GENERIC : nativeConvention);
  }
  // The script reads and writes the field's memory directly at this offset, without a call into
  // the class.
  void Property(const char* declaration, std::size_t offset) const {
    engine_->RegisterObjectProperty(type_, declaration, static_cast<int>(offset));
  }

 private:
  asIScriptEngine* engine_;
  const char* type_;
  bool generic_;
};

}  // namespace

// Events ----------------------------------------------------------------------

ASMIDIEvent::ASMIDIEvent(const ASMIDIEvent& other) : timeStamp(other.timeStamp) {
  // The reference count is not copied: it tells who holds this one object, and a copy starts with
  // its own.
  std::memcpy(data, other.data, sizeof(data));
}

// Leaves the reference count alone, since the handles to this object stay valid when its content
// changes.
ASMIDIEvent& ASMIDIEvent::operator=(const ASMIDIEvent& other) {
  std::memcpy(data, other.data, sizeof(data));
  timeStamp = other.timeStamp;
  return *this;
}

// The object may be gone after this call, so the caller must not use its pointer again without a
// reference of its own.
void ASMIDIEvent::Release() {
  if (--refCount == 0) delete this;
}

void ASMIDIEvent::Clear() {
  std::memset(data, 0, sizeof(data));
  timeStamp = 0.0;
}

void ASMIDIEvent::RegisterType(asIScriptEngine* engine) {
  // The type comes first, as the engine needs it before it accepts behaviours, methods or
  // properties for it.
  engine->RegisterObjectType("MidiEvent", 0, asOBJ_REF);
  CRegistrar r(engine, "MidiEvent");
  r.Behaviour(asBEHAVE_FACTORY, "MidiEvent@ f()", asFUNCTION(NewEvent), WRAP_FN(NewEvent), asCALL_CDECL);
  r.Behaviour(asBEHAVE_FACTORY, "MidiEvent@ f(const MidiEvent &in)", asFUNCTION(CopyEvent),
              WRAP_FN(CopyEvent), asCALL_CDECL);
  r.Behaviour(asBEHAVE_ADDREF, "void f()", asMETHOD(ASMIDIEvent, AddRef), WRAP_MFN(ASMIDIEvent, AddRef),
              asCALL_THISCALL);
  r.Behaviour(asBEHAVE_RELEASE, "void f()", asMETHOD(ASMIDIEvent, Release), WRAP_MFN(ASMIDIEvent, Release),
              asCALL_THISCALL);
  r.Method("MidiEvent &opAssign(const MidiEvent& in)", asMETHOD(ASMIDIEvent, operator=),
           WRAP_MFN(ASMIDIEvent, operator=));
  // byte0 to byte3 are the four elements of `data`, given to the script as separate properties.
  r.Property("uint8 byte0", offsetof(ASMIDIEvent, data) + 0);
  r.Property("uint8 byte1", offsetof(ASMIDIEvent, data) + 1);
  r.Property("uint8 byte2", offsetof(ASMIDIEvent, data) + 2);
  r.Property("uint8 byte3", offsetof(ASMIDIEvent, data) + 3);
  r.Property("double timeStamp", offsetof(ASMIDIEvent, timeStamp));
}

// Queues ----------------------------------------------------------------------

ASMIDIQueue::~ASMIDIQueue() {
  // Released and not deleted, because a script may still hold a handle; such an event lives on
  // until that handle goes.
  for (ASMIDIEvent* event : events_) event->Release();
}

// Makes the slots from `from` up to but not including `to` blank before they come into use again.
// The slots must already hold events.
void ASMIDIQueue::Renew(int from, int to) {
  for (int i = from; i < to; ++i) {
    ASMIDIEvent*& event = events_[i];
    if (event->refCount > 1) {
      // The script keeps a handle to this event: it keeps the old object,
      // the queue takes a new one.
      event->Release();
      event = new ASMIDIEvent;
    } else {
      event->Clear();
    }
  }
}

// Only enlarges. Slots past the queue's length keep their event objects for later use, so the
// number of slots and the length are separate values.
void ASMIDIQueue::Grow(int capacity) {
  const int old = events_.GetCount();
  if (capacity <= old) return;
  events_.SetCount(capacity);
  for (int i = old; i < capacity; ++i) events_[i] = new ASMIDIEvent;
}

void ASMIDIQueue::Reserve(int capacity) {
  Grow(capacity);
}

void ASMIDIQueue::length_set(unsigned n) {
  // The length is kept as an int, so larger requests are cut to the greatest int value.
  const int count = static_cast<int>(n > 0x7fffffffu ? 0x7fffffffu : n);
  if (count == length_) return;
  if (count > length_) {
    const int old = events_.GetCount();
    Grow(count);
    // Slots that Grow has just made are blank already. With length 3, 8 slots and a new length of
    // 10, Grow creates slots 8 and 9 and Renew handles 3 to 7.
    Renew(length_, count < old ? count : old);
  }
  // When the queue shrinks, nothing is freed or cleared; the slots are renewed once the length
  // grows over them again.
  length_ = count;
}

ASMIDIEvent* ASMIDIQueue::opIndex(unsigned index) {
  if (index >= static_cast<unsigned>(length_)) {
    // The exception stops the running script, so it does not go on with the null reference.
    // Outside a script call there is no context and the caller just gets null.
    if (asIScriptContext* context = asGetActiveContext()) context->SetException("Index out of bounds");
    return nullptr;
  }
  return events_[static_cast<int>(index)];
}

void ASMIDIQueue::push(const ASMIDIEvent& event) {
  // Copy first: the argument may be an event of this queue.
  const ASMIDIEvent copy(event);
  // A full queue gets a new slot, which is blank. Otherwise the next slot is an old one that a
  // script may still hold, so it is renewed before the event is written into it.
  if (length_ == events_.GetCount())
    Grow(length_ + 1);
  else
    Renew(length_, length_ + 1);
  *events_[length_] = copy;
  ++length_;
}

ASMIDIQueue& ASMIDIQueue::operator=(const ASMIDIQueue& other) {
  if (this == &other) return *this;
  length_set(static_cast<unsigned>(other.length_));
  // Contents are copied event by event, so the two queues never share an event object.
  for (int i = 0; i < length_; ++i) *events_[i] = *other.events_[i];
  return *this;
}

void ASMIDIQueue::RegisterType(asIScriptEngine* engine) {
  engine->RegisterObjectType("MidiQueue", 0, kHostOwnedType);
  CRegistrar r(engine, "MidiQueue");
  r.Method("MidiQueue &opAssign(const MidiQueue&)", asMETHOD(ASMIDIQueue, operator=),
           WRAP_MFN(ASMIDIQueue, operator=));
  r.Method("uint get_length() const", asMETHOD(ASMIDIQueue, length_get), WRAP_MFN(ASMIDIQueue, length_get));
  r.Method("void set_length(uint)", asMETHOD(ASMIDIQueue, length_set), WRAP_MFN(ASMIDIQueue, length_set));
  // Two declarations lead to the same C++ method: a const queue, such as the block's input, gives
  // out const events, so the script cannot change them.
  r.Method("MidiEvent &opIndex(uint)", asMETHOD(ASMIDIQueue, opIndex), WRAP_MFN(ASMIDIQueue, opIndex));
  r.Method("const MidiEvent &opIndex(uint) const", asMETHOD(ASMIDIQueue, opIndex),
           WRAP_MFN(ASMIDIQueue, opIndex));
  r.Method("void push(const MidiEvent &)", asMETHOD(ASMIDIQueue, push), WRAP_MFN(ASMIDIQueue, push));
}

// Transport -------------------------------------------------------------------

void RegisterTransportInfoType(asIScriptEngine* engine) {
  // Just get_ accessors are registered, so a script can read the transport but not set it.
  engine->RegisterObjectType("TransportInfo", 0, kHostOwnedType);
  CRegistrar r(engine, "TransportInfo");
  r.Method("double get_bpm() const", asMETHOD(ITransportInfo, GetTempo), WRAP_MFN(ITransportInfo, GetTempo));
  r.Method("uint get_timeSigTop() const", asMETHOD(ITransportInfo, GetTimeSignatureTopValue),
           WRAP_MFN(ITransportInfo, GetTimeSignatureTopValue));
  r.Method("uint get_timeSigBottom() const", asMETHOD(ITransportInfo, GetTimeSignatureBottomValue),
           WRAP_MFN(ITransportInfo, GetTimeSignatureBottomValue));
  r.Method("bool get_isPlaying() const", asMETHOD(ITransportInfo, IsPlaying),
           WRAP_MFN(ITransportInfo, IsPlaying));
  r.Method("bool get_isLooping() const", asMETHOD(ITransportInfo, IsLooping),
           WRAP_MFN(ITransportInfo, IsLooping));
  r.Method("bool get_isRecording() const", asMETHOD(ITransportInfo, IsRecording),
           WRAP_MFN(ITransportInfo, IsRecording));
  r.Method("int64 get_positionInSamples() const", asMETHOD(ITransportInfo, GetPositionInSamples),
           WRAP_MFN(ITransportInfo, GetPositionInSamples));
  r.Method("double get_positionInQuarterNotes() const", asMETHOD(ITransportInfo, GetPositionInQuarterNotes),
           WRAP_MFN(ITransportInfo, GetPositionInQuarterNotes));
  r.Method("double get_positionInSeconds() const", asMETHOD(ITransportInfo, GetPositionInSeconds),
           WRAP_MFN(ITransportInfo, GetPositionInSeconds));
  r.Method("double get_currentMeasureDownBeat() const", asMETHOD(ITransportInfo, GetCurrentMeasureDownBeat),
           WRAP_MFN(ITransportInfo, GetCurrentMeasureDownBeat));
  r.Method("double get_loopStart() const", asMETHOD(ITransportInfo, GetLoopStart),
           WRAP_MFN(ITransportInfo, GetLoopStart));
  r.Method("double get_loopEnd() const", asMETHOD(ITransportInfo, GetLoopEnd),
           WRAP_MFN(ITransportInfo, GetLoopEnd));
}

// Block record ----------------------------------------------------------------

ASBlockData::ASBlockData(asIScriptEngine* engine, int channels, int capacity) {
  asITypeInfo* channelsType = engine->GetTypeInfoByDecl("array<array<double>>");
  asITypeInfo* valuesType = engine->GetTypeInfoByDecl("array<double>");
  // Negative counts are taken as 0, as a cast to unsigned would turn them into huge sizes.
  ownSamples = CScriptArray::Create(channelsType, static_cast<asUINT>(channels < 0 ? 0 : channels));
  for (int c = 0; c < channels; ++c) {
    CScriptArray* channel = static_cast<CScriptArray*>(ownSamples->At(static_cast<asUINT>(c)));
    // Reserves room without changing the length, so that resizing to a block of up to `capacity`
    // samples later needs no new memory.
    channel->Reserve(static_cast<asUINT>(capacity < 0 ? 0 : capacity));
  }
  ownInputMidiEvents = new ASMIDIQueue;
  ownOutputMidiEvents = new ASMIDIQueue;
  ownInputMidiEvents->Reserve(kQueueReserve);
  ownOutputMidiEvents->Reserve(kQueueReserve);
  // These start empty; the back-end sizes them once the script's parameter count is known.
  ownBeginParamValues = CScriptArray::Create(valuesType);
  ownEndParamValues = CScriptArray::Create(valuesType);
  // Points the script's fields at the own objects and takes a second reference on each array, so
  // that both sets of pointers count.
  Restore();
}

ASBlockData::~ASBlockData() {
  // Each array field holds a reference of its own, separate from the one behind the own...
  // pointer, so both loops release. If a script has put another array into a field, that one is
  // released here and the own array in the second loop.
  for (const CScriptArray* array :
       {static_cast<const CScriptArray*>(samples), beginParamValues, endParamValues})
    if (array) array->Release();
  for (CScriptArray* array : {ownSamples, ownBeginParamValues, ownEndParamValues})
    if (array) array->Release();
  delete ownInputMidiEvents;
  delete ownOutputMidiEvents;
}

namespace {

// Assigning a handle in the script has already released the own array and counted the new one.
// Here the new one is released and the own array counted again, which brings it back to two
// references. A field that still holds the own array is left as it is.
template <class T>
void PutBack(T*& field, AngelScript::CScriptArray* own) {
  if (field == own) return;
  if (field) field->Release();
  own->AddRef();
  field = own;
}

}  // namespace

// Called at construction and before each block. The queues are not counted, so plain assignment is
// enough for them, and the transport stays null until the block sets it.
void ASBlockData::Restore() {
  PutBack(samples, ownSamples);
  PutBack(beginParamValues, ownBeginParamValues);
  PutBack(endParamValues, ownEndParamValues);
  inputMidiEvents = ownInputMidiEvents;
  outputMidiEvents = ownOutputMidiEvents;
  transport = nullptr;
}

void ASBlockData::RegisterType(asIScriptEngine* engine) {
  // The record's last property names TransportInfo, so that type has to be registered first.
  RegisterTransportInfoType(engine);
  engine->RegisterObjectType("BlockData", sizeof(ASBlockData), kHostOwnedType);
  CRegistrar r(engine, "BlockData");
  // The property is a handle that is not itself const, so a script may assign another array to it;
  // Restore exists for that case.
  r.Property("array< array<double> >@ samples", offsetof(ASBlockData, samples));
  r.Property("uint samplesToProcess", offsetof(ASBlockData, samplesToProcess));
  // `const` before the type protects the content: the script can read the input events and the
  // parameter values but not change them through these handles.
  r.Property("const MidiQueue@ inputMidiEvents", offsetof(ASBlockData, inputMidiEvents));
  r.Property("MidiQueue@\toutputMidiEvents", offsetof(ASBlockData, outputMidiEvents));
  r.Property("const array<double>@ beginParamValues", offsetof(ASBlockData, beginParamValues));
  r.Property("const array<double>@ endParamValues", offsetof(ASBlockData, endParamValues));
  r.Property("const TransportInfo@ transport", offsetof(ASBlockData, transport));
}

}  // namespace PluginsFilters::QuillonFilter
