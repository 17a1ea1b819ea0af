// Our VST 2 test plug-in: a stereo delay-and-gain effect whose answers the
// hosting tests choose through the control block (TestVst2Control.h), and
// which logs every call it receives.
//
// A test that runs the plug-in in another program (a host it cannot reach
// the control block in) makes it crash through the environment:
// OMBER_TEST_VST2_CRASH_AT=load ends the process by SIGSEGV in the entry
// point, =editor gives the plug-in an editor and ends the process when it is
// opened. Only this plug-in reads the variable.

#include <Platform/TestPlugins/vst2/TestVst2Control.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <unistd.h>

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// from a build that hides symbols.
#define PF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Shared by all instances in the process. Create copies the channel, parameter and program counts
// into the effect, so later changes to those miss an existing effect, while the replies Dispatch
// gives are read afresh on each call.
PfTestVst2ControlBlock theControl;
std::mutex theLogLock;

// Appends one call to the log. The lock keeps writers apart, so a relaxed load of the count is
// enough here; the release store comes after the entry is filled, so a reader that loads the count
// with acquire sees complete entries below it. Once 8192 calls are logged, later ones are dropped
// and the count stays there.
void Log(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt, VstInt32 extra = 0) {
  std::lock_guard guard(theLogLock);
  int slot = theControl.callCount.load(std::memory_order_relaxed);
  if (slot >= kPfTestVst2MaxCalls) return;
  theControl.calls[slot] = {opcode, index, value, opt, extra};
  theControl.callCount.store(slot + 1, std::memory_order_release);
}

// Callers log first, so the call that aborts or hangs is already in the log. The loop is needed
// because pause returns after a handled signal.
void MaybeFail(VstInt32 point) {
  if (theControl.crashAt == point) std::abort();
  if (theControl.hangAt == point)
    for (;;) pause();
}

// The stage OMBER_TEST_VST2_CRASH_AT names ("load", "editor"), or none.
bool CrashStageIs(const char* stage) {
  const char* named = std::getenv("OMBER_TEST_VST2_CRASH_AT");
  if (named == nullptr || *named == '\0') return false;
  if (std::strcmp(named, "load") != 0 && std::strcmp(named, "editor") != 0) {
    // An unknown stage counts as none, but is reported at each check, so a misspelt value does not
    // pass unnoticed.
    std::fprintf(stderr, "PfTestVst2: OMBER_TEST_VST2_CRASH_AT=%s names no stage (load, editor)\n", named);
    return false;
  }
  return std::strcmp(named, stage) == 0;
}

// Ends the process as a crashing plug-in does, by SIGSEGV, whatever handler
// the process installed for it (a sanitizer's would turn it into an exit).
void CrashAt(const char* stage) {
  if (!CrashStageIs(stage)) return;
  std::signal(SIGSEGV, SIG_DFL);
  std::raise(SIGSEGV);
}

// Copies text cut to fit, where room includes the terminator: "Delay a" is what remains of "Delay
// and gain" with a room of 8. A null target or no room writes nothing.
void Copy(void* ptr, const char* text, size_t room) {
  if (!ptr || room == 0) return;
  size_t length = std::min(std::strlen(text), room - 1);
  std::memcpy(ptr, text, length);
  static_cast<char*>(ptr)[length] = 0;
}

// One per effect, allocated in Create and deleted at effClose. The AEffect given to the host is a
// member, so both have the same lifetime.
struct Instance {
  AEffect effect{};
  audioMasterCallback host = nullptr;
  VstInt32 subID = 0;
  float params[kPfTestVst2MaxParams] = {};
  char programNames[kPfTestVst2MaxPrograms][kVstMaxProgNameLen + 1] = {};
  VstInt32 program = 0;
  std::vector<std::vector<float>> delay;  // per output channel, a ring of initialDelay samples
  // The next ring slot, common to all channels.
  size_t delayAt = 0;
  // Owns the block effGetChunk hands out, which stays valid until the next effGetChunk or
  // effClose.
  std::vector<unsigned char> chunk;
  int shellNext = 0;
};

// Works only for effects Create built in full: the wrong-magic record has no instance behind its
// object pointer.
Instance& Of(AEffect* effect) {
  return *static_cast<Instance*>(effect->object);
}

// Sub-plug-in IDs start at 1, so ID n has its name at n - 1.
const char* const kSubNames[] = {"Sub One", "Sub Two", "Sub Three"};

// Logs the call, then applies any crash or hang point, then answers. Opcodes without a case are
// therefore logged too, and get 0.
VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  Instance& self = Of(effect);
  VstInt32 extra = 0;
  // For this opcode value carries a pointer to the input arrangement and ptr the output one.
  if (opcode == effSetSpeakerArrangement && value)
    extra = reinterpret_cast<VstSpeakerArrangement*>(value)->type;
  if (opcode == effProcessEvents && ptr) {
    auto* events = static_cast<VstEvents*>(ptr);
    if (events->numEvents > 0) extra = events->events[0]->deltaFrames;
  }
  Log(opcode, index, value, opt, extra);
  MaybeFail(opcode);
  switch (opcode) {
    case effOpen:
      theControl.sampleRateAtOpen =
          self.host ? self.host(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0) : -1;
      // Stored with release after the sample rate is recorded, so a thread that acquires the
      // pointer sees that too.
      theControl.openedEffect.store(effect, std::memory_order_release);
      return 0;
    case effClose:
      // The host's effect pointer dies with the instance; nothing after this may use it.
      delete &self;
      return 0;
    case effSetProgram:
      // An invalid number leaves the program as it was. Parameters are not kept per program, so a
      // switch changes only the number and the name.
      if (value >= 0 && value < effect->numPrograms) self.program = static_cast<VstInt32>(value);
      return 0;
    case effGetProgram:
      return self.program;
    case effSetProgramName:
      // The program count is not limited to the 16 stored names: with 20 programs, program 18 can
      // be selected, but renaming it does nothing and its name reads as empty.
      if (ptr && self.program < kPfTestVst2MaxPrograms)
        std::snprintf(self.programNames[self.program], sizeof(self.programNames[0]), "%s",
                      static_cast<const char*>(ptr));
      return 0;
    case effGetProgramName:
      Copy(ptr, self.program < kPfTestVst2MaxPrograms ? self.programNames[self.program] : "",
           kVstMaxProgNameLen + 1);
      return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= effect->numPrograms || index >= kPfTestVst2MaxPrograms) return 0;
      Copy(ptr, self.programNames[index], kVstMaxProgNameLen + 1);
      return 1;
    case effGetParamName: {
      char name[16];
      std::snprintf(name, sizeof(name), index == 0 ? "Gain" : "Param %d", index);
      Copy(ptr, name, kVstMaxParamStrLen + 1);
      return 0;
    }
    case effGetParamLabel:
      Copy(ptr, index == 0 ? "x2" : "", kVstMaxParamStrLen + 1);
      return 0;
    case effGetParamDisplay: {
      char text[32];
      std::snprintf(text, sizeof(text), "%.3f",
                    index >= 0 && index < kPfTestVst2MaxParams ? self.params[index] : 0.f);
      Copy(ptr, index == 3 ? "" : text, kVstMaxParamStrLen + 1);  // parameter 3 shows no text of its own
      return 0;
    }
    case effSetSpeakerArrangement: {
      auto* in = reinterpret_cast<VstSpeakerArrangement*>(value);
      auto* out = static_cast<VstSpeakerArrangement*>(ptr);
      // Recorded whatever the reply, so a test can also see an arrangement that was refused.
      if (in) theControl.inputArrangement[0] = in->type, theControl.inputArrangement[1] = in->numChannels;
      if (out)
        theControl.outputArrangement[0] = out->type, theControl.outputArrangement[1] = out->numChannels;
      return theControl.arrangementReply;
    }
    case effGetInputProperties:
    case effGetOutputProperties: {
      if (!theControl.pinNames || !ptr) return 0;
      auto* pin = static_cast<VstPinProperties*>(ptr);
      std::snprintf(pin->label, sizeof(pin->label), "%s %d", opcode == effGetInputProperties ? "In" : "Out",
                    index);
      return 1;
    }
    case effProcessEvents: {
      auto* events = static_cast<VstEvents*>(ptr);
      theControl.lastEventsCount = events ? events->numEvents : 0;
      // Keeps at most eight events, while the count above is the full one: twelve events give a
      // count of 12 and eight copies.
      for (int i = 0; events && i < events->numEvents && i < 8; ++i)
        std::memcpy(&theControl.firstEvents[i], events->events[i], sizeof(VstMidiEvent));
      return 1;
    }
    case effGetChunk: {
      if (!theControl.chunkReply || !ptr) return 0;
      // The block is a four-byte tag and the raw floats: four parameters make 4 + 16 = 20 bytes.
      self.chunk.assign(4, 0);
      std::memcpy(self.chunk.data(), "PfCh", 4);
      const auto* bytes = reinterpret_cast<const unsigned char*>(self.params);
      self.chunk.insert(self.chunk.end(), bytes, bytes + sizeof(float) * effect->numParams);
      *static_cast<void**>(ptr) = self.chunk.data();
      return static_cast<VstIntPtr>(self.chunk.size());
    }
    case effSetChunk: {
      auto* bytes = static_cast<const unsigned char*>(ptr);
      if (!bytes || value < 4 || std::memcmp(bytes, "PfCh", 4) != 0) return 0;
      // The check for at least four bytes keeps this subtraction from wrapping. 20 bytes give four
      // floats, 10 bytes give one with the rest ignored, and parameters beyond the block keep
      // their values.
      size_t count = std::min<size_t>((static_cast<size_t>(value) - 4) / sizeof(float), effect->numParams);
      std::memcpy(self.params, bytes + 4, count * sizeof(float));
      return 1;
    }
    case effGetPlugCategory:
      // Only the shell itself reports the shell category; an instance built as one of its
      // sub-plug-ins reports the ordinary one.
      return theControl.shell && self.subID == 0 ? kPlugCategShell : theControl.category;
    case effShellGetNextPlugin: {
      // Successive calls return 1, 2, 3 with the names, then 0. The position is never reset, so
      // each instance lists its sub-plug-ins once.
      if (!theControl.shell || self.shellNext >= 3) return 0;
      Copy(ptr, kSubNames[self.shellNext], 64);
      return ++self.shellNext;
    }
    case effGetEffectName:
      Copy(ptr,
           theControl.emptyName ? ""
           : self.subID         ? kSubNames[self.subID - 1]
                                : "Pf Test Delay",
           kVstMaxEffectNameLen + 1);
      return 1;
    case effGetVendorString:
      Copy(ptr, "Omber Tests", kVstMaxVendorStrLen);
      return 1;
    case effGetProductString:
      Copy(ptr, "Delay and gain", kVstMaxProductStrLen);
      return 1;
    case effCanDo:
      if (ptr && std::strcmp(static_cast<const char*>(ptr), "bypass") == 0) return theControl.canDoBypass;
      if (ptr && std::strcmp(static_cast<const char*>(ptr), "receiveTimeInfo") == 0)
        return theControl.canDoTimeInfo;
      if (ptr && std::strcmp(static_cast<const char*>(ptr), "hasCockosViewAsConfig") == 0)
        return theControl.cockosViewReply;
      return 0;
    case effGetTailSize:
      return theControl.tailReply;
    case effEditGetRect: {
      if (!theControl.editorRectReply) return 0;
      // Static because the host receives a pointer that must outlive the call. It is refilled at
      // each query, so a changed editorRect shows at the next one.
      static ERect rect;
      rect = theControl.editorRect;
      if (ptr) *static_cast<ERect**>(ptr) = &rect;
      return 1;
    }
    case effEditOpen:
      CrashAt("editor");
      theControl.lastEditorParent = ptr;
      return 1;
    default:
      return 0;
  }
}

// An index outside the array is logged but not stored.
void SetParameter(AEffect* effect, VstInt32 index, float value) {
  Log(kPfTestVst2SetParameter, index, 0, value);
  if (index >= 0 && index < kPfTestVst2MaxParams) Of(effect).params[index] = value;
}

// Unlike SetParameter, this adds nothing to the call log.
float GetParameter(AEffect* effect, VstInt32 index) {
  return index >= 0 && index < kPfTestVst2MaxParams ? Of(effect).params[index] : 0.f;
}

void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  Log(kPfTestVst2Process, 0, frames, 0);
  MaybeFail(kPfTestVst2Process);
  Instance& self = Of(effect);
  if (self.host) {
    // The host returns the address of its time record as an integer. On null, lastTimeInfo keeps
    // what an earlier block read.
    auto* time = reinterpret_cast<VstTimeInfo*>(self.host(effect, audioMasterGetTime, 0, 0, nullptr, 0));
    if (time) theControl.lastTimeInfo = *time;
  }
  // Read once per block, so a parameter set during the block acts from the next one.
  float gain = 2.f * self.params[0];
  size_t delay = effect->initialDelay > 0 ? static_cast<size_t>(effect->initialDelay) : 0;
  // Sizes the rings on the first block and again when the output count or delay changes; they
  // restart from silence.
  if (self.delay.size() != static_cast<size_t>(effect->numOutputs) ||
      (delay && self.delay[0].size() != delay)) {
    self.delay.assign(effect->numOutputs, std::vector<float>(delay, 0.f));
    self.delayAt = 0;
  }
  size_t at = self.delayAt;
  for (int c = 0; c < effect->numOutputs; ++c) {
    const float* in = c < effect->numInputs ? inputs[c] : nullptr;
    // Each channel starts at the same slot, so the rings stay in step and one position can be
    // saved after the loop.
    at = self.delayAt;
    for (VstInt32 i = 0; i < frames; ++i) {
      float sample = in ? in[i] : 0.f;
      if (delay) {
        // The slot is read before it is overwritten, so it yields the sample from delay frames
        // ago. With a delay of 3, inputs a, b, c, d come out as 0, 0, 0, a while the slot runs 0,
        // 1, 2, 0.
        float delayed = self.delay[c][at];
        self.delay[c][at] = sample;
        at = (at + 1) % delay;
        sample = delayed;
      }
      outputs[c][i] = gain * sample;
    }
  }
  self.delayAt = at;
  // Sends each note in its own call: notesInProcess = 2 gives pitch 60 at frame 0 and pitch 61 at
  // frame 1. The note and its list are on the stack, so the host may use them only during the
  // callback.
  for (int n = 0; n < theControl.notesInProcess && self.host; ++n) {
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.deltaFrames = n;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = static_cast<char>(60 + n);
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    self.host(effect, audioMasterProcessEvents, 0, 0, &events, 0);
  }
}

// Builds an effect from the control block's settings. The host's ID is asked for and recorded
// before the entry mode is looked at, so idAtEntry is set even when no usable effect is returned.
AEffect* Create(audioMasterCallback host) {
  CrashAt("load");
  theControl.host = host;
  // No effect exists yet, so the callback gets a null one.
  VstIntPtr id = host ? host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0) : 0;
  theControl.idAtEntry = id;
  if (theControl.entryMode == kPfTestVst2NoEffect) return nullptr;
  if (theControl.entryMode == kPfTestVst2WrongMagic) {
    static AEffect notAnEffect{};  // a stray entry point: no effect at all
    return &notAnEffect;
  }
  auto* self = new Instance;
  self->host = host;
  // Any other ID, or none, builds the shell itself, with subID 0.
  if (theControl.shell && id >= 1 && id <= 3) self->subID = static_cast<VstInt32>(id);
  theControl.subPluginBuilt = self->subID;
  AEffect& effect = self->effect;
  effect.magic = kEffectMagic;
  effect.dispatcher = Dispatch;
  effect.setParameter = SetParameter;
  effect.getParameter = GetParameter;
  effect.processReplacing = ProcessReplacing;
  effect.numPrograms = theControl.numPrograms;
  // This limit keeps the chunk code, which copies numParams floats, inside the params array.
  effect.numParams = std::min(theControl.numParams, kPfTestVst2MaxParams);
  effect.numInputs = theControl.numInputs;
  effect.numOutputs = theControl.numOutputs;
  // The editor flag is added for the "editor" stage so that a host has an editor to open, whatever
  // the control block says.
  effect.flags = effFlagsCanReplacing | theControl.flags | (CrashStageIs("editor") ? effFlagsHasEditor : 0);
  effect.initialDelay = theControl.initialDelay;
  effect.uniqueID = self->subID ? self->subID : theControl.uniqueID;
  effect.version = theControl.version;
  effect.object = self;
  effect.ioRatio = 1;
  // Half of the range gives a gain of 2 × 0.5 = 1; the other parameters start at 0.
  self->params[0] = 0.5f;
  for (int p = 0; p < kPfTestVst2MaxPrograms; ++p)
    std::snprintf(self->programNames[p], sizeof(self->programNames[p]), "Program %d", p);
  theControl.lastEffect = &effect;
  return &effect;
}

}  // namespace

PF_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
  return Create(host);
}

PF_EXPORT PfTestVst2ControlBlock* PfTestVst2Control() {
  return &theControl;
}
