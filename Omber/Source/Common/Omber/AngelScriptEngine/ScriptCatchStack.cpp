#include <Omber/AngelScriptEngine/ScriptCatchStack.h>

#include <angelscript.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// The key of what a function keeps in its user data.
constexpr asPWORD kFrameRoomUserData = 0x4f6d4353;

// A function's variable space, in dwords, learnt at its start: the smallest
// distance seen there from the frame pointer to the stack pointer (the entry
// is reached with exactly the variable space below the frame, unless a jump
// also leads to it from inside the function).
struct alignas(8) SFrameRoom {
  std::atomic<std::ptrdiff_t> variableSpace{-1};
};

// Low bits of a marked entry's argument: which kind of entry it is.
constexpr asPWORD kFunctionStart = 1;
constexpr asPWORD kCatchStart = 2;
constexpr asPWORD kKinds = kFunctionStart | kCatchStart;

void ReleaseObjectRegister(asSVMRegisters& registers) {
  void* object = registers.objectRegister;
  asITypeInfo* type = registers.objectType;
  registers.objectRegister = nullptr;
  registers.objectType = nullptr;
  if (!object || !type) return;
  if (type->GetFlags() & asOBJ_FUNCDEF)
    static_cast<asIScriptFunction*>(object)->Release();
  else
    type->GetEngine()->ReleaseScriptObject(object, type);
}

void AtEntry(asSVMRegisters* registers, asPWORD argument) {
  SFrameRoom& room = *reinterpret_cast<SFrameRoom*>(argument & ~kKinds);
  const std::ptrdiff_t used = registers->stackFramePointer - registers->stackPointer;
  std::ptrdiff_t space = room.variableSpace.load(std::memory_order_relaxed);
  if (argument & kFunctionStart) {
    while ((space < 0 || used < space) &&
           !room.variableSpace.compare_exchange_weak(space, used, std::memory_order_relaxed)) {
    }
  } else {
    // What lies below the variables is what the unwinding left of calls
    // that will never return: the catch block starts with nothing pushed.
    if (space >= 0 && used > space) registers->stackPointer = registers->stackFramePointer - space;
    // So is an object in the object register: one a native function
    // returned with its exception (the array add-on's refusal of a length
    // past its size limit returns the unfinished array). Nothing else frees
    // it, and the library's check of the register at the next run ends the
    // process.
    ReleaseObjectRegister(*registers);
  }
  registers->programPointer += 1 + AS_PTR_SIZE;
}

bool IsJump(asBYTE op) {
  switch (op) {
    case asBC_JMP:
    case asBC_JZ:
    case asBC_JNZ:
    case asBC_JS:
    case asBC_JNS:
    case asBC_JP:
    case asBC_JNP:
    case asBC_JLowZ:
    case asBC_JLowNZ:
      return true;
    default:
      return false;
  }
}

asBYTE OpAt(const asDWORD* code, asUINT at) {
  return *reinterpret_cast<const asBYTE*>(&code[at]);
}

void SetArgument(asDWORD* code, asUINT at, asPWORD value) {
  *reinterpret_cast<asPWORD*>(&code[at + 1]) = value;
}

class CCompiler final : public asIJITCompiler {
 public:
  int CompileFunction(asIScriptFunction* function, asJITFunction* output) override {
    asUINT length = 0;
    asDWORD* code = function ? function->GetByteCode(&length) : nullptr;
    if (!code || length == 0 || OpAt(code, 0) != asBC_JitEntry) return asNOT_SUPPORTED;
    // Every instruction a jump leads to.
    std::vector<bool> target(length + 1, false);
    for (asUINT at = 0, size = 0; at < length; at += size) {
      const asBYTE op = OpAt(code, at);
      size = asBCTypeSize[asBCInfo[op].type];
      if (size == 0 || at + size > length) return asNOT_SUPPORTED;
      if (IsJump(op)) {
        const long long to = static_cast<long long>(at) + size + *reinterpret_cast<const int*>(&code[at + 1]);
        if (to >= 0 && to <= static_cast<long long>(length)) target[static_cast<asUINT>(to)] = true;
      }
    }
    // The entries that nothing flows into or jumps to: each begins a catch block.
    std::vector<asUINT> catches;
    asBYTE previous = asBC_JitEntry;
    for (asUINT at = 0, size = 0; at < length; at += size) {
      const asBYTE op = OpAt(code, at);
      size = asBCTypeSize[asBCInfo[op].type];
      if (op == asBC_JitEntry && at > 0 && !target[at] && (previous == asBC_JMP || previous == asBC_RET))
        catches.push_back(at);
      previous = op;
    }
    if (catches.empty()) return asNOT_SUPPORTED;
    SFrameRoom* room = new SFrameRoom;
    delete static_cast<SFrameRoom*>(function->SetUserData(room, kFrameRoomUserData));
    const asPWORD address = reinterpret_cast<asPWORD>(room);
    SetArgument(code, 0, address | kFunctionStart);
    for (asUINT at : catches) SetArgument(code, at, address | kCatchStart);
    *output = AtEntry;
    return asSUCCESS;
  }

  void ReleaseJITFunction(asJITFunction) override {}
};

CCompiler g_compiler;

void FreeFrameRoom(asIScriptFunction* function) {
  delete static_cast<SFrameRoom*>(function->GetUserData(kFrameRoomUserData));
}

bool IsNamePart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool CScriptCatchStack::Install(asIScriptEngine* engine) {
  if (!engine) return false;
  engine->SetFunctionUserDataCleanupCallback(FreeFrameRoom, kFrameRoomUserData);
  return engine->SetJITCompiler(&g_compiler) >= 0;
}

bool CScriptCatchStack::MayCatch(std::string_view text) {
  for (std::size_t at = text.find("try"); at != std::string_view::npos; at = text.find("try", at + 1))
    if ((at == 0 || !IsNamePart(text[at - 1])) && (at + 3 == text.size() || !IsNamePart(text[at + 3])))
      return true;
  return false;
}

void CScriptCatchStack::PrepareBuild(asIScriptEngine* engine, std::string_view text) {
  if (engine) engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, MayCatch(text));
}

bool CScriptCatchStack::IsNoEntryPointsWarning(int type, const char* message) {
  static constexpr char kEnd[] = "' appears to have been compiled without JIT entry points";
  const std::size_t length = message ? std::strlen(message) : 0;
  return type == asMSGTYPE_WARNING && length >= sizeof kEnd - 1 &&
         std::strcmp(message + length - (sizeof kEnd - 1), kEnd) == 0;
}

}  // namespace Omber::AngelScriptEngine
