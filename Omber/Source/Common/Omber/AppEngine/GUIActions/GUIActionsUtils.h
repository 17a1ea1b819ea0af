#pragma once
// What the stock skin actions share: reading an object file safely, the error box they show, the
// preferred root folder of a root-index parameter, the start folder of a panel, the rule that
// decides what may be handed to the system opener, and a capture bracket.
//
// Thread safety: the thread that runs the skin's actions (the GUI thread). The functions that
// touch files do I/O: never on the audio thread.

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Runtime/TypeInfo.h>
#include <Omber/System/RootFilePathList.h>

#include <cstddef>
#include <string>

namespace Omber::AppEngine::GUIActions::Utils {

// The largest object file the actions read: a bigger file, or anything but a regular file (a
// FIFO would block the GUI thread), is refused.
constexpr std::size_t kMaxObjectFileSize = std::size_t{64} << 20;

// The object's interface T (found by its type id), or null.
template <class T>
T* Facet(Runtime::IDynamicObject& object) {
  return static_cast<T*>(object.CastTo(Runtime::TTypeInfo<T>::id));
}
template <class T>
T const* Facet(Runtime::IDynamicObject const& object) {
  return static_cast<T const*>(object.CastTo(Runtime::TTypeInfo<T>::id));
}

// The attribute's value, or `fallback` when it is absent.
char const* GetAttributeOr(Containers::IConstNamedAttributes const& attributes, char const* name,
                           char const* fallback = "");
// A path attribute with its separators cleaned ("" when absent).
Core::CCharString GetPathAttribute(Containers::IConstNamedAttributes const& attributes, char const* name);

// Reads the whole regular file at `path` (at most kMaxObjectFileSize bytes) into `content`.
// False, with `content` empty, for a missing, special, unreadable or too large file.
bool ReadObjectFile(char const* path, std::string& content);
// Whether `path` names a regular file (a link to one included).
bool IsRegularFile(char const* path);

// A modal error box (no parent).
void ShowErrorBox(char const* title, char const* text);

// The value of the root-index parameter truncated toward zero, or -1 without one.
int PreferredRootIndex(DataModel::IConstCaptureParam const* index);

// The folder a panel starts in when a skin names `folder`: the folder itself when it exists;
// when it does not, it is created (with its missing parents) only when it lies inside one of
// the allowed folders (the roots given, and the user's documents folder); otherwise, and when
// creating fails, the nearest existing folder above it. Empty for an empty or relative path.
Core::CCharString PrepareStartFolder(char const* folder, System::CRootFilePathList const* roots);

// The default extension of a panel's file types: the extension of the first ';'-separated
// pattern when that pattern has the form "*.ext" ("*.wav;*.aif" gives "wav"); empty otherwise
// ("*", "song.*", "*.*").
Core::CCharString DefaultExtensionOfFileTypes(char const* fileTypes);

// Whether the system opener may be given `target`: an "http:", "https:" or "mailto:" address,
// or an absolute path of an existing file or folder that is no program and no launcher (a
// regular file with an execute permission, or a file whose extension names one: ".desktop",
// ".exe", ".jar", ".sh"...). Links are judged by what they point to and by their own name.
bool IsOpenableTarget(char const* target);

// Begins a capture on construction and ends it on destruction (nothing for null).
class CCaptureBracket {
 public:
  explicit CCaptureBracket(Core::ICapture* capture) : capture_(capture) {
    if (capture_ != nullptr) capture_->BeginCapture();
  }
  ~CCaptureBracket() {
    if (capture_ != nullptr) capture_->EndCapture();
  }
  CCaptureBracket(CCaptureBracket const&) = delete;
  CCaptureBracket& operator=(CCaptureBracket const&) = delete;

 private:
  Core::ICapture* capture_;
};

// Sets a writable parameter to `value` as one capture gesture; nothing for null.
void SetParamAsGesture(DataModel::ICaptureParam* param, double value);
// Sets a writable string as one capture gesture; nothing for null.
void SetStringAsGesture(DataModel::ICaptureString* string, char const* value);

// Holds the model's "alive" parameter at 0 for its life when it was not 0 (a load must not wake
// or disturb the model), then puts it back to 1.
class CAliveHold {
 public:
  explicit CAliveHold(DataModel::ICaptureParam* alive);
  ~CAliveHold();
  CAliveHold(CAliveHold const&) = delete;
  CAliveHold& operator=(CAliveHold const&) = delete;

 private:
  DataModel::ICaptureParam* alive_ = nullptr;
};

}  // namespace Omber::AppEngine::GUIActions::Utils
