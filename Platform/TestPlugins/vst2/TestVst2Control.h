#pragma once
// The control block of our VST 2 test plug-in (PfTestVst2.so): what the
// hosting tests set before the plug-in's entry point runs, and what the
// plug-in records of the calls it received. The test finds the block through
// the plug-in's exported function "PfTestVst2Control" in the same loaded
// module, so both sides see one block per process.
//
// The plug-in is a stereo delay-and-gain effect: output c at sample i is input
// c at sample i - initialDelay, times 2 × parameter 0 (0.5 at start: unity).

#include <Platform/SDK/VST2/VSTInterface.h>

#include <atomic>
#include <cstdint>

extern "C" {

// Opcodes of the call log besides the dispatcher's.
enum PfTestVst2CallKind {
  kPfTestVst2Process = -1,       // value: sampleFrames
  kPfTestVst2SetParameter = -2,  // index, opt: the value
  kPfTestVst2Nothing = -100,     // no crash or hang point
};

enum PfTestVst2EntryMode {
  kPfTestVst2Effect = 0,     // a normal effect
  kPfTestVst2NoEffect = 1,   // the entry point returns null
  kPfTestVst2WrongMagic = 2  // returns a record whose magic is not 'VstP'
};

struct PfTestVst2Call {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  VstInt32 extra;  // effSetSpeakerArrangement: the input type; effProcessEvents: the first deltaFrames
};

constexpr int kPfTestVst2MaxCalls = 8192;
constexpr int kPfTestVst2MaxParams = 64;
constexpr int kPfTestVst2MaxPrograms = 16;

struct PfTestVst2ControlBlock {
  // ---- Set by the test before the entry point runs -------------------------
  VstInt32 entryMode = kPfTestVst2Effect;
  VstInt32 shell = 0;  // a shell of three: IDs 1, 2, 3 named "Sub One", "Sub Two", "Sub Three"
  VstInt32 numInputs = 2;
  VstInt32 numOutputs = 2;
  VstInt32 numParams = 4;
  VstInt32 numPrograms = 4;
  VstInt32 flags =
      0;  // added to effFlagsCanReplacing: effFlagsProgramChunks, effFlagsHasEditor, effFlagsIsSynth
  VstInt32 uniqueID = 0x50665432;  // 'PfT2'
  VstInt32 version = 7;
  VstInt32 initialDelay = 0;
  VstInt32 tailReply = 0;         // effGetTailSize
  VstInt32 arrangementReply = 1;  // effSetSpeakerArrangement (0: refused)
  VstInt32 canDoBypass = 0;       // effCanDo "bypass"
  VstInt32 canDoTimeInfo = 0;     // effCanDo "receiveTimeInfo"
  VstInt32 category = kPlugCategEffect;
  VstInt32 emptyName = 0;   // effGetEffectName writes ""
  VstInt32 chunkReply = 1;  // 0: effGetChunk gives no block
  VstInt32 pinNames = 1;    // effGetInputProperties/effGetOutputProperties answer "In i"/"Out i"
  VstInt32 crashAt = kPfTestVst2Nothing;  // a dispatcher opcode or kPfTestVst2Process: abort there
  VstInt32 hangAt = kPfTestVst2Nothing;   // the same: never return
  VstInt32 notesInProcess = 0;            // note-ons sent to the host from each processReplacing
  ERect editorRect = {0, 0, 200, 300};    // effEditGetRect (top, left, bottom, right)
  VstInt32 editorRectReply = 1;           // 0: effEditGetRect gives no rectangle
  VstIntPtr cockosViewReply = 0;          // effCanDo "hasCockosViewAsConfig"

  // ---- Recorded by the plug-in ----------------------------------------------
  VstIntPtr idAtEntry = -1;         // audioMasterCurrentId during the last entry
  VstIntPtr sampleRateAtOpen = -1;  // audioMasterGetSampleRate during the last effOpen
  VstInt32 subPluginBuilt = 0;      // the shell's sub-plug-in ID of the last entry
  VstInt32 lastSysexBytes = 0;
  VstMidiEvent firstEvents[8] = {};  // of the last effProcessEvents
  VstInt32 lastEventsCount = 0;
  VstInt32 inputArrangement[2] = {};  // type, numChannels of the last effSetSpeakerArrangement
  VstInt32 outputArrangement[2] = {};
  VstTimeInfo lastTimeInfo = {};     // read with audioMasterGetTime in each processReplacing
  void* lastEditorParent = nullptr;  // the pointer of the last effEditOpen
  std::atomic<int> callCount{0};
  PfTestVst2Call calls[kPfTestVst2MaxCalls] = {};

  // ---- Called by the test ------------------------------------------------------
  // The host callback the last effect was created with (to act as the plug-in
  // calling its host, from any thread).
  audioMasterCallback host = nullptr;
  AEffect* lastEffect = nullptr;
  // The effect of the last effOpen, stored when effOpen is answered: a test
  // thread that acts as the plug-in's own thread starts from here.
  std::atomic<AEffect*> openedEffect{nullptr};
};

typedef PfTestVst2ControlBlock* (*PfTestVst2ControlProc)();
}
