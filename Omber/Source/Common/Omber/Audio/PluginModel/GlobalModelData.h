#pragma once
// Keeps the values of a global skin model in a data file of the user's
// settings folder: read once when the keeper is built, written again after
// the model's changes, at most once per 200 ms, and a last time when the
// keeper is destroyed with changes pending.
//
// The file is an XML data object with the root element "Global" and the
// attribute layout, holding the model's serialisation as one nested object
// under the attribute name (the model's identifier, or the file's name
// without its last extension when the identifier is empty, or "model" when
// the identifier cannot name an XML element). It is written to
// a temporary file beside it and renamed over the old one, so a reader (or a
// crash) sees the old file whole or the new one whole.
//
// Threads: everything on the model's thread, the one that runs the timer
// provider's callbacks.

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/System/TimerProvider.h>

namespace Omber::Audio::Plugin {

class CGlobalModelAutoLoadSaveUtility {
 public:
  // The shortest time between two writes of the file.
  static constexpr int kSaveIntervalMs = 200;

  // Reads the file into the model when it exists and then follows the
  // model's changes. The model, the timers and the log (may be null) outlive
  // the keeper. A file that exists but cannot be read is reported to the log
  // and left alone until the model's first change.
  CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel& model, const char* filePath,
                                  System::ITimerProvider& timers, Core::IMessageLog* log);
  CGlobalModelAutoLoadSaveUtility(const CGlobalModelAutoLoadSaveUtility&) = delete;
  CGlobalModelAutoLoadSaveUtility& operator=(const CGlobalModelAutoLoadSaveUtility&) = delete;
  // Stops following the model and writes pending changes.
  ~CGlobalModelAutoLoadSaveUtility();

  // Writes the file now when the model changed since the last write. False
  // when the write failed (reported to the log; the next change tries again).
  bool SaveModel();

  const char* GetFilePath() const { return filePath_; }
  const char* GetAttributeName() const { return attributeName_; }

  // The data file's name for a model identifier: its characters outside
  // A-Z a-z 0-9 . _ - become "_", then ".xml" follows; with an empty
  // identifier, `modelFileName` followed by ".xml".
  static Core::CCharString BuildDataFileName(const char* identifier, const char* modelFileName);

 private:
  void OnDirty();
  void OnSaveTimer();
  void Report(const char* reason) const;

  AppEngine::ISkinModel& model_;
  System::ITimerProvider& timers_;
  Core::IMessageLog* log_;
  Core::CCharString filePath_;
  Core::CCharString attributeName_;
  bool dirty_ = false;
  bool timerSet_ = false;
  Core::TCommand<CGlobalModelAutoLoadSaveUtility> dirtyCommand_{this,
                                                                &CGlobalModelAutoLoadSaveUtility::OnDirty};
  Core::TCommand<CGlobalModelAutoLoadSaveUtility> saveTimerCommand_{
      this, &CGlobalModelAutoLoadSaveUtility::OnSaveTimer};
};

}  // namespace Omber::Audio::Plugin
