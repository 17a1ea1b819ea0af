/*
 * Registers plain functions for keyboard, mouse and cursor access with a script engine, natively
 * or through generic wrappers, a choice made once per registration. The query functions ask the
 * toolkit anew on each call and keep no state. A cursor travels as a counted holder:
 * LoadMouseCursor makes it, script handles count it, and SetMouseCursor gives back the reference
 * that came with its argument.
 */
#include <Omber/AppEngineAngelScript/ASGUI.h>
#include <Omber/AppEngineAngelScript/ASProxyBase.h>
#include <Omber/Core/ReferenceCounter.h>
#include <Omber/GUI/Events.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/ResourcesManager.h>

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <cstring>
#include <string>

using namespace AngelScript;

namespace Omber::AppEngineAngelScript {

namespace {

using TCursorHolder = Core::TReferenceCounter<GUI::ICursor>;

bool IsAltKeyDown() {
  return GUI::OSUtils::IsModifierKeyDown(GUI::Keys::kModifierAlt);
}
bool IsShiftKeyDown() {
  return GUI::OSUtils::IsModifierKeyDown(GUI::Keys::kModifierShift);
}
bool IsCmdKeyDown() {
  return GUI::OSUtils::IsModifierKeyDown(GUI::Keys::kModifierCmd);
}
bool IsCtrlKeyDown() {
  return GUI::OSUtils::IsModifierKeyDown(GUI::Keys::kModifierCtrl);
}
bool IsButtonDown(unsigned int index) {
  return GUI::OSUtils::IsMouseButtonDown(static_cast<int>(index));
}
// X and Y are fetched by separate calls, so a script that reads both can see the pointer move in
// between.
int GetMouseCursorX() {
  return GUI::OSUtils::GetMouseCursorPosition(nullptr).GetX();
}
int GetMouseCursorY() {
  return GUI::OSUtils::GetMouseCursorPosition(nullptr).GetY();
}

struct SystemCursorName {
  char const* name;
  GUI::Cursors::ESystemCursor kind;
};
// Names are compared with case, so the capital in "system::Ibeam" counts. The entries are all
// distinct, so their order does not affect the result.
constexpr SystemCursorName kSystemCursors[] = {
    {"system::normal", GUI::Cursors::kNormal},
    {"system::hand", GUI::Cursors::kHand},
    {"system::cross", GUI::Cursors::kCross},
    {"system::size", GUI::Cursors::kSize},
    {"system::size_h", GUI::Cursors::kSizeH},
    {"system::size_v", GUI::Cursors::kSizeV},
    {"system::size_up_left", GUI::Cursors::kSizeUpLeft},
    {"system::size_up_right", GUI::Cursors::kSizeUpRight},
    {"system::wait", GUI::Cursors::kWait},
    {"system::no", GUI::Cursors::kNo},
    {"system::Ibeam", GUI::Cursors::kIBeam},
    {"system::working", GUI::Cursors::kWorking},
    {"system::up", GUI::Cursors::kUp},
    {"system::open_hand", GUI::Cursors::kOpenHand},
};

// The name is taken by value to agree with "string cursor" in the script declaration; a native
// call needs both signatures to match.
TCursorHolder* LoadMouseCursor(std::string name) {
  GUI::ICursor* cursor = nullptr;
  constexpr char kPrefix[] = "system::";
  // sizeof counts the closing zero, so 8 characters are compared. "system::hand" goes to the
  // table, while "hand.cur" or the short "sys" goes to the resources manager. A prefixed name that
  // the table lacks gives null and is not tried as a file.
  if (name.compare(0, sizeof(kPrefix) - 1, kPrefix) == 0) {
    for (SystemCursorName const& entry : kSystemCursors) {
      if (name == entry.name) {
        cursor = GUI::CResourcesManager::LoadSystemGUICursor(entry.kind);
        break;
      }
    }
  } else {
    cursor = GUI::Resources::GetManager().LoadSharedGUICursor(name.c_str());
  }
  // The script's handle takes over the holder's first reference.
  return cursor != nullptr ? new TCursorHolder(cursor) : nullptr;
}

void SetMouseCursor(TCursorHolder* holder) {
  objc_object* reference =
      holder != nullptr && holder->object != nullptr ? holder->object->GetOSRef() : nullptr;
  // The handle argument's reference belongs to the function (native form).
  if (holder != nullptr) holder->Release();
  // A null handle or a holder without a cursor changes nothing: the current pointer stays.
  if (reference != nullptr) GUI::OSUtils::SetMouseCursor(reference);
}

// A handle argument's reference passes to the function in the generic form too.
void SetMouseCursorGeneric(asIScriptGeneric* gen) {
  SetMouseCursor(static_cast<TCursorHolder*>(gen->GetArgObject(0)));
}

// Free functions exist for the count because the generic wrappers need them; the native form binds
// the holder's own methods.
void CursorAddRef(TCursorHolder* holder) {
  holder->AddRef();
}
void CursorRelease(TCursorHolder* holder) {
  holder->Release();
}

}  // namespace

void RegisterGUI(asIScriptEngine* engine) {
  if (engine == nullptr) return;
  bool const generic = UseGenericCalls();
  // The function and its calling convention are picked together. A generic wrapper registered as
  // cdecl, or the reverse, would read its arguments from the wrong place.
  auto global = [&](char const* declaration, asSFuncPtr const& native, asSFuncPtr const& wrapped) {
    engine->RegisterGlobalFunction(declaration, generic ? wrapped : native,
                                   generic ? asCALL_GENERIC : asCALL_CDECL);
  };
  // The name is copied into a string because the engine's own text may change with the next
  // SetDefaultNamespace. It is put back at the end so that later registrations land where the
  // caller expects.
  std::string const previous = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace("Om::Keyboard");
  global("bool IsAltKeyDown()", asFUNCTION(IsAltKeyDown), WRAP_FN(IsAltKeyDown));
  global("bool IsShiftKeyDown()", asFUNCTION(IsShiftKeyDown), WRAP_FN(IsShiftKeyDown));
  global("bool IsCmdKeyDown()", asFUNCTION(IsCmdKeyDown), WRAP_FN(IsCmdKeyDown));
  global("bool IsCtrlKeyDown()", asFUNCTION(IsCtrlKeyDown), WRAP_FN(IsCtrlKeyDown));
  engine->SetDefaultNamespace("Om::Mouse");
  global("bool IsButtonDown(uint index)", asFUNCTION(IsButtonDown), WRAP_FN(IsButtonDown));
  global("int GetXPosition()", asFUNCTION(GetMouseCursorX), WRAP_FN(GetMouseCursorX));
  global("int GetYPosition()", asFUNCTION(GetMouseCursorY), WRAP_FN(GetMouseCursorY));
  // The Cursor type falls into Om::Mouse with the functions around it and must exist before the
  // declarations that name it. It has no factory, so scripts get cursors from LoadCursor alone.
  engine->RegisterObjectType("Cursor", 0, asOBJ_REF);
  if (generic) {
    engine->RegisterObjectBehaviour("Cursor", asBEHAVE_ADDREF, "void f()", WRAP_OBJ_LAST(CursorAddRef),
                                    asCALL_GENERIC);
    engine->RegisterObjectBehaviour("Cursor", asBEHAVE_RELEASE, "void f()", WRAP_OBJ_LAST(CursorRelease),
                                    asCALL_GENERIC);
  } else {
    engine->RegisterObjectBehaviour("Cursor", asBEHAVE_ADDREF, "void f()", asMETHOD(TCursorHolder, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Cursor", asBEHAVE_RELEASE, "void f()", asMETHOD(TCursorHolder, Release),
                                    asCALL_THISCALL);
  }
  global("Cursor@ LoadCursor(string cursor)", asFUNCTION(LoadMouseCursor), WRAP_FN(LoadMouseCursor));
  global("void SetCursor(Cursor@ cursor)", asFUNCTION(SetMouseCursor), asFUNCTION(SetMouseCursorGeneric));
  engine->SetDefaultNamespace(previous.c_str());
}

}  // namespace Omber::AppEngineAngelScript
