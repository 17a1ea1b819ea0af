#pragma once
// How hosts reach an Audio Unit object of the stand-in SDK.
//
// AudioComponent plug-in interface: a component's factory allocates an
// AudioComponentPlugInInstance with malloc and fills it: AP_Open and
// AP_Close, one of the look-ups below, and the construct and destruct
// procedures of its class (APFactory<T>). AP_Open builds the object in the
// record's storage under the open lock and calls its PostConstructor;
// AP_Close destroys it (PreDestructor first) and frees the record. The
// built object is kept in the record's first pad (null until it exists).
//
// Component Manager entry: ComponentEntryPoint<T>::Dispatch serves the older
// entry point: open (-1) builds the object with operator new under the open
// lock, calls PostConstructor and stores it as the instance storage; close
// (-2) destroys it; other selectors go to the object. Parameters follow the
// selector's C signature in order, one `long` per parameter.
//
// Every entry turns an exception into the call's status: a CAXException
// its status, an allocation failure memFullErr (-108), a thrown 32-bit or
// 16-bit integer its value, anything else -1.

#include <Platform/AudioToolbox/AUComponent.h>
#include <Platform/SDK/AudioUnit/AUMIDIBase.h>

#include <new>

struct AudioComponentPlugInInstance {
  AudioComponentPlugInInterface mPlugInInterface;
  void* (*mConstruct)(void* memory, AudioComponentInstance ci);
  void (*mDestruct)(void* memory);
  void* mPad[2];
  alignas(16) char mInstanceStorage[1];
};

// The storage starts at byte 64 of the record.
static_assert(offsetof(AudioComponentPlugInInstance, mInstanceStorage) == 64);

template <class Implementor>
struct APFactory {
  // Builds the object in place and returns it as its ComponentBase.
  static void* Construct(void* memory, AudioComponentInstance ci) {
    return static_cast<ComponentBase*>(new (memory) Implementor(ci));
  }
  static void Destruct(void* memory) { static_cast<Implementor*>(memory)->~Implementor(); }
  static size_t RecordSize() {
    return offsetof(AudioComponentPlugInInstance, mInstanceStorage) + sizeof(Implementor);
  }
};

// Open and close of the plug-in interface.
OSStatus AP_Open(void* self, AudioComponentInstance compInstance);
OSStatus AP_Close(void* self);

// Method look-ups by component kind: every kind answers the Audio Unit
// selectors; the MIDI look-up adds the MIDI event and system-exclusive
// selectors, the music-device look-up adds those and the note selectors
// (which answer badComponentSelector here).
AudioComponentMethod AUBaseLookup(SInt16 selector);
AudioComponentMethod AUMIDILookup(SInt16 selector);
AudioComponentMethod AUMusicLookup(SInt16 selector);

// The object built for a plug-in interface record (null before Open).
AUBase* AUObjectOf(void* self);

// Runs `body` and turns exceptions into the status described above.
template <class Body>
OSStatus AUCatchAll(Body&& body) {
  try {
    return body();
  } catch (const CAXException& e) {
    return e.mError;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  } catch (OSStatus status) {
    return status;
  } catch (SInt16 status) {
    return status;
  } catch (...) {
    return -1;
  }
}

struct ComponentParameters {
  UInt8 flags;
  UInt8 paramSize;
  SInt16 what;
  UInt32 padding;
  long params[1];
};

// Serves one Component Manager call for an already built object.
OSStatus AUComponentDispatch(ComponentParameters* params, AUBase* obj);

template <class Implementor>
struct ComponentEntryPoint {
  static OSStatus Dispatch(ComponentParameters* params, Implementor* obj) {
    if (!params) return paramErr;
    if (params->what == kAudioComponentOpenSelect) {
      return AUCatchAll([&] {
        const auto ci = reinterpret_cast<ComponentInstance>(params->params[0]);
        std::lock_guard<std::recursive_mutex> guard(ComponentBase::GetOpenLock());
        auto* built = new Implementor(ci);
        try {
          built->PostConstructor();
        } catch (...) {
          delete built;
          throw;
        }
        SetComponentInstanceStorage(ci, built);
        return noErr;
      });
    }
    if (!obj) return badComponentInstance;
    if (params->what == kAudioComponentCloseSelect) {
      return AUCatchAll([&] {
        const auto ci = obj->GetComponentInstance();
        obj->PreDestructor();
        delete obj;
        SetComponentInstanceStorage(ci, nullptr);
        return noErr;
      });
    }
    return AUComponentDispatch(params, obj);
  }
};
