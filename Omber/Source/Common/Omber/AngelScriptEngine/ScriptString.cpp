/*
 * Implements the script type string on std::string, with growth passing through
 * ReserveScriptString: it takes bytes from the current charge, lets the buffer grow and enters its
 * address in CBufferRecord. The record holds a reference on the charge until the buffer goes. The
 * operators reserve first and touch the text only when that succeeds, so a refused operand keeps
 * its value. Destruct finds the buffer by address and gives its bytes back. Literals go through
 * CStringFactory and its counted constants instead. The two Register functions bind everything to
 * an engine, split and join apart because they need the array type.
 */
#include <Omber/AngelScriptEngine/ScriptString.h>

#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/AngelScriptEngine/ScriptStringFormat.h>

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <locale.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

using SCharge = CScriptHeap::SCharge;

// The characters a string holds without a buffer of its own.
const std::size_t kLocalCapacity = std::string().capacity();

// The buffers of strings charged so far, by their address: the charge each
// was taken from and the bytes taken. A buffer freed behind the string
// type's back (a native function that reallocated a string it was handed)
// leaves its record behind until a later buffer at its address replaces it;
// that record is given back then.
class CBufferRecord {
 public:
  static CBufferRecord& Instance() {
    // Never destroyed: strings of engines that outlive static destruction
    // may still let their buffers go.
    static CBufferRecord* record = new CBufferRecord;
    return *record;
  }

  // The caller must have retained the charge already: the record takes over that reference and
  // GiveBack releases it.
  void Add(const void* buffer, SCharge* charge, long long bytes) {
    SEntry stale{};
    {
      CShard& shard = ShardOf(buffer);
      std::lock_guard<std::mutex> lock(shard.mutex);
      // For a new address this makes an empty entry, so stale carries a null charge and GiveBack
      // skips it. For an address seen before, stale carries the old charge and bytes out before
      // they are overwritten.
      SEntry& entry = shard.entries[buffer];
      stale = entry;
      entry = SEntry{charge, bytes};
    }
    // Done after the shard's lock is released, so the record never holds a lock while it calls
    // into the script heap.
    GiveBack(stale);
  }

  // An address without a record is no error: a buffer that was served uncharged, or that native
  // code made, simply has nothing to give back.
  void Remove(const void* buffer) {
    SEntry entry{};
    {
      CShard& shard = ShardOf(buffer);
      std::lock_guard<std::mutex> lock(shard.mutex);
      auto found = shard.entries.find(buffer);
      if (found == shard.entries.end()) return;
      entry = found->second;
      shard.entries.erase(found);
    }
    GiveBack(entry);
  }

 private:
  struct SEntry {
    SCharge* charge;
    long long bytes;
  };
  struct CShard {
    std::mutex mutex;
    std::unordered_map<const void*, SEntry> entries;
  };

  static void GiveBack(const SEntry& entry) {
    // A null charge marks the empty entry that Add meets at a new address.
    if (entry.charge == nullptr) return;
    // The bytes go back before the reference, since the release may drop the last one and the
    // charge must still exist for Give.
    CScriptHeap::Give(entry.charge, entry.bytes);
    CScriptHeap::Release(entry.charge);
  }
  // Heap addresses are usually multiples of 16, so their low four bits say nothing and are shifted
  // out. Address 0x1230 becomes 0x123, or 291, and 291 % 32 picks shard 3. Strings in different
  // shards do not wait for each other.
  CShard& ShardOf(const void* buffer) {
    return shards_[(reinterpret_cast<std::uintptr_t>(buffer) >> 4) % kShards];
  }

  static constexpr std::size_t kShards = 32;
  CShard shards_[kShards];
};

// Raises "Out of memory" in the script running on this thread (once: a
// native function that goes on after it, an array copying its elements, is
// refused each later buffer too); false when no script is running on this
// thread (the caller then serves the buffer uncharged).
bool RaiseOutOfMemory() {
  asIScriptContext* context = asGetActiveContext();
  if (context == nullptr) return false;
  if (context->GetState() == asEXECUTION_ACTIVE) context->SetException("Out of memory");
  return true;
}

// The bytes served uncharged past a refusal, ever.
std::atomic<long long> g_servedUncharged{0};

// Lets a string's buffer go from the record (before it is freed).
void ForgetBuffer(const std::string& text) {
  // A string at or below the local capacity keeps its characters inside the object itself, so
  // data() is no heap address and was never recorded.
  if (text.capacity() > kLocalCapacity) CBufferRecord::Instance().Remove(text.data());
}

// This only marks the running context; it does not unwind the C++ call. Callers must return by
// themselves right after it, and without a running script nothing is raised at all.
void RaiseOutOfRange() {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException("Out of range");
}

// Behaviours ------------------------------------------------------------------

void Construct(std::string* self) {
  new (self) std::string();
}

// The object is made as an empty string first, so that after a refusal it is still a valid string
// which Destruct can take apart.
void CopyConstruct(const std::string& other, std::string* self) {
  new (self) std::string();
  if (ReserveScriptString(*self, other.size())) self->assign(other);
}

void Destruct(std::string* self) {
  // Must come before the destructor: afterwards the address can no longer be read from the string,
  // and another string may already own it.
  ForgetBuffer(*self);
  self->~basic_string();
}

// Assigning a string to itself changes nothing and asks for no room. On a refusal the old text
// stays and self is still returned, as the script's operator needs a reference.
std::string& Assign(const std::string& other, std::string& self) {
  if (&other != &self && ReserveScriptString(self, other.size())) self.assign(other);
  return self;
}

// Adding a string to itself works: the sum of the sizes is formed before the buffer moves, and
// other, being the same object, then sees the new buffer.
std::string& AddAssign(const std::string& other, std::string& self) {
  if (ReserveScriptString(self, self.size() + other.size())) self.append(other);
  return self;
}

// Both sizes are reserved in one step, so neither append has to grow the buffer. Returning the
// result hands its heap buffer on at the same address, which keeps the record keyed by that
// address right.
std::string Concatenate(const std::string& left, const std::string& right) {
  std::string result;
  if (ReserveScriptString(result, left.size() + right.size())) result.append(left).append(right);
  return result;
}

bool Equals(const std::string& left, const std::string& right) {
  return left == right;
}

// std::string::compare promises only a sign, so the result is reduced to -1, 0 or 1.
int Compare(const std::string& left, const std::string& right) {
  const int compared = left.compare(right);
  return compared < 0 ? -1 : compared > 0 ? 1 : 0;
}

asUINT Length(const std::string& self) {
  return static_cast<asUINT>(self.size());
}

// Growing appends zero characters. A smaller length always passes the reservation and keeps the
// buffer, and so its charge, until the string grows past it or is destroyed.
void Resize(asUINT length, std::string& self) {
  if (ReserveScriptString(self, length)) self.resize(length);
}

bool IsEmpty(const std::string& self) {
  return self.empty();
}

char* CharAt(asUINT index, std::string& self) {
  // An index equal to the length is refused as well, so the terminating zero is out of a script's
  // reach.
  if (index >= self.size()) {
    RaiseOutOfRange();
    return nullptr;
  }
  return &self[index];
}

// Numbers as text, as the C++ stream writes them in the classic locale.
template <class T>
std::string NumberText(T value) {
  // The stream keeps its default precision of six significant digits: 1234567.0 as a double
  // becomes "1.23457e+06", while the same number as an int64 keeps all its digits. The text is
  // built uncharged; the operators below charge the string that receives it.
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  if constexpr (std::is_same_v<T, bool>)
    stream << (value ? "true" : "false");
  else
    stream << value;
  return stream.str();
}

template <class T>
std::string& AssignNumber(T value, std::string& self) {
  return Assign(NumberText(value), self);
}
template <class T>
std::string& AddAssignNumber(T value, std::string& self) {
  return AddAssign(NumberText(value), self);
}
template <class T>
std::string AddNumber(const std::string& self, T value) {
  return Concatenate(self, NumberText(value));
}
// Serves opAdd_r, where the number stands on the left. The order of the parameters matches the
// registration with the object last.
template <class T>
std::string AddNumberReversed(T value, const std::string& self) {
  return Concatenate(NumberText(value), self);
}

std::string Substring(asUINT start, int count, const std::string& self) {
  std::string result;
  // A start at or past the end gives an empty string, not an exception, unlike insert and erase.
  if (start >= self.size() || count == 0) return result;
  // A negative count means up to the end, and a count that is too large is cut. For "abcdef" with
  // start 2 and count 10 the length is min(4, 10) = 4, which gives "cdef".
  const std::size_t length =
      std::min<std::size_t>(self.size() - start, count < 0 ? std::string::npos : std::size_t(count));
  if (ReserveScriptString(result, length)) result.assign(self, start, length);
  return result;
}

// A search's start: a negative one is "from the end".
std::size_t SearchStart(int start) {
  return start < 0 ? std::string::npos : std::size_t(start);
}
// Turns the library's "not found" into the -1 that scripts test for.
int Found(std::size_t position) {
  return position == std::string::npos ? -1 : static_cast<int>(position);
}
int FindFirst(const std::string& what, asUINT start, const std::string& self) {
  return Found(self.find(what, start));
}
int FindFirstOf(const std::string& what, asUINT start, const std::string& self) {
  return Found(self.find_first_of(what, start));
}
int FindFirstNotOf(const std::string& what, asUINT start, const std::string& self) {
  return Found(self.find_first_not_of(what, start));
}
int FindLast(const std::string& what, int start, const std::string& self) {
  return Found(self.rfind(what, SearchStart(start)));
}
int FindLastOf(const std::string& what, int start, const std::string& self) {
  return Found(self.find_last_of(what, SearchStart(start)));
}
int FindLastNotOf(const std::string& what, int start, const std::string& self) {
  return Found(self.find_last_not_of(what, SearchStart(start)));
}

void Insert(asUINT position, const std::string& other, std::string& self) {
  // A position equal to the size is allowed and appends.
  if (position > self.size()) {
    RaiseOutOfRange();
    return;
  }
  if (ReserveScriptString(self, self.size() + other.size())) self.insert(position, other);
}

void Erase(asUINT position, int count, std::string& self) {
  if (position > self.size()) {
    RaiseOutOfRange();
    return;
  }
  // The standard library cuts a count that runs past the end. Nothing is reserved, as the text can
  // only get shorter; the buffer and its charge stay.
  self.erase(position, count < 0 ? std::string::npos : std::size_t(count));
}

// intToString reserves the result through ReserveScriptString before it prints, so the string is
// already charged when it comes back. It asks for the width plus 30 characters and shortens the
// text afterwards, so even a one-digit number may take a heap buffer.
std::string FormatInt(asINT64 value, const std::string& options, asUINT width) {
  std::string result;
  intToString(value, result, options, width);
  return result;
}
std::string FormatUInt(asQWORD value, const std::string& options, asUINT width) {
  std::string result;
  uIntToString(value, result, options, width);
  return result;
}
std::string FormatFloat(double value, const std::string& options, asUINT width, asUINT precision) {
  std::string result;
  floatToString(value, result, options, width, precision);
  return result;
}

// Digits of base 10 or 16 from the start, after an optional sign when signed.
template <class T>
T ParseInteger(const std::string& text, asUINT base, asUINT* byteCount, bool sign) {
  // Other bases read nothing: the value and the byte count are both 0.
  if (base != 10 && base != 16) {
    if (byteCount) *byteCount = 0;
    return 0;
  }
  const char* end = text.c_str();
  bool negative = false;
  // The sign counts as a byte read. Where signs are not accepted, "-5" stops at the first
  // character and gives 0 with a byte count of 0.
  if (sign && (*end == '-' || *end == '+')) negative = *end++ == '-';
  std::uint64_t value = 0;
  // The zero that ends c_str() is no digit, so it stops the loop at the latest. "1F" in base 16
  // gives 1 * 16 + 15 = 31 with two bytes read; "12ab" in base 10 gives 12, also with two. Too
  // many digits wrap modulo 2^64, which unsigned arithmetic defines.
  for (;; ++end) {
    int digit;
    if (*end >= '0' && *end <= '9')
      digit = *end - '0';
    else if (base == 16 && *end >= 'a' && *end <= 'f')
      digit = *end - 'a' + 10;
    else if (base == 16 && *end >= 'A' && *end <= 'F')
      digit = *end - 'A' + 10;
    else
      break;
    value = value * base + static_cast<std::uint64_t>(digit);
  }
  if (byteCount) *byteCount = static_cast<asUINT>(end - text.c_str());
  // Negating while still unsigned avoids signed overflow: "-12" becomes 2^64 - 12, which the cast
  // to int64 turns into -12, and the smallest int64 works the same way.
  if (negative) value = 0 - value;
  return static_cast<T>(value);
}
asINT64 ParseInt(const std::string& text, asUINT base, asUINT* byteCount) {
  return ParseInteger<asINT64>(text, base, byteCount, true);
}
asQWORD ParseUInt(const std::string& text, asUINT base, asUINT* byteCount) {
  return ParseInteger<asQWORD>(text, base, byteCount, false);
}
// Reads with "." as the decimal separator whatever locale the process has set; the locale object
// is made once and kept. "1.5abc" gives 1.5 and three bytes, leading white space counts as read,
// and text without a number gives 0 and no bytes.
double ParseFloat(const std::string& text, asUINT* byteCount) {
  static locale_t const cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  const double value = cLocale ? strtod_l(text.c_str(), &end, cLocale) : std::strtod(text.c_str(), &end);
  if (byteCount) *byteCount = static_cast<asUINT>(end - text.c_str());
  return value;
}

CScriptArray* Split(const std::string& delimiter, const std::string& self) {
  asIScriptContext* context = asGetActiveContext();
  if (context == nullptr) return nullptr;
  // An empty delimiter splits nothing off: the whole text is the one part.
  asUINT count = 1;
  if (!delimiter.empty())
    for (std::size_t at = self.find(delimiter); at != std::string::npos;
         at = self.find(delimiter, at + delimiter.size()))
      ++count;
  // The type is looked up in the engine of the running script, so the array belongs to the same
  // engine as the code that called split.
  asITypeInfo* type = context->GetEngine()->GetTypeInfoByDecl("array<string>");
  // The array's buffer is made once (and charged) for all the parts.
  CScriptArray* parts = CScriptArray::Create(type, count);
  // Making the array may itself have raised an exception; then its elements must not be filled.
  if (parts == nullptr || context->GetState() != asEXECUTION_ACTIVE) return parts;
  std::size_t from = 0;
  for (asUINT i = 0; i < count; ++i) {
    // The search repeats the steps of the count above, so each part but the last finds its
    // delimiter, and the last runs to the end of the text. "a,b,,c" has three delimiters and gives
    // the four parts "a", "b", "" and "c".
    const std::size_t at = i + 1 < count ? self.find(delimiter, from) : self.size();
    auto* part = static_cast<std::string*>(parts->At(i));
    // On a refusal the exception is already raised; the remaining parts stay empty and the array
    // is still returned to its caller.
    if (!ReserveScriptString(*part, at - from)) break;
    part->assign(self, from, at - from);
    from = at + delimiter.size();
  }
  return parts;
}

// The full size is added up first, so one charged reservation covers the result and the appends
// below never grow it unseen. Three parts of 4 characters with a delimiter of 2 need 12 + 4 = 16.
// An empty array gives an empty string.
std::string Join(const CScriptArray& parts, const std::string& delimiter) {
  std::string result;
  const asUINT count = parts.GetSize();
  std::size_t size = 0;
  for (asUINT i = 0; i < count; ++i)
    size += static_cast<const std::string*>(parts.At(i))->size() + (i > 0 ? delimiter.size() : 0);
  if (!ReserveScriptString(result, size)) return result;
  for (asUINT i = 0; i < count; ++i) {
    if (i > 0) result += delimiter;
    result += *static_cast<const std::string*>(parts.At(i));
  }
  return result;
}

// Literals: one constant per distinct text for the whole process, shared by
// every engine and never charged (they belong to the compiled code).
class CStringFactory : public asIStringFactory {
 public:
  static CStringFactory& Instance() {
    static CStringFactory* factory = new CStringFactory;
    return *factory;
  }

  const void* GetStringConstant(const char* data, asUINT length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new text starts at 0 and is raised to 1 just below; a known one gains a use. The pointer
    // returned is the map's own key, which stays at its address while other entries come and go.
    auto [entry, added] = constants_.try_emplace(std::string(data, length), 0);
    ++entry->second;
    return &entry->first;
  }
  // Each GetStringConstant needs one matching release. The last one erases the entry, and the
  // constant's pointer is invalid from then on.
  int ReleaseStringConstant(const void* constant) override {
    if (constant == nullptr) return asERROR;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = constants_.find(*static_cast<const std::string*>(constant));
    if (found == constants_.end()) return asERROR;
    if (--found->second == 0) constants_.erase(found);
    return asSUCCESS;
  }
  // Either output may be null, so a caller can ask for the length first and then pass a buffer of
  // that size. The copy writes no terminating zero.
  int GetRawStringData(const void* constant, char* data, asUINT* length) const override {
    if (constant == nullptr) return asERROR;
    const auto& text = *static_cast<const std::string*>(constant);
    if (length) *length = static_cast<asUINT>(text.size());
    if (data) text.copy(data, text.size());
    return asSUCCESS;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> constants_;
};

// Adds the four operators for one number type. The calling convention must match where each
// function takes the string: first in AddNumber, last in the others.
template <class T>
void RegisterNumberOperators(asIScriptEngine* engine, const char* typeName) {
  const std::string type = typeName;
  engine->RegisterObjectMethod("string", ("string& opAssign(" + type + ")").c_str(),
                               asFUNCTION(AssignNumber<T>), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", ("string& opAddAssign(" + type + ")").c_str(),
                               asFUNCTION(AddAssignNumber<T>), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", ("string opAdd(" + type + ") const").c_str(),
                               asFUNCTION(AddNumber<T>), asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", ("string opAdd_r(" + type + ") const").c_str(),
                               asFUNCTION(AddNumberReversed<T>), asCALL_CDECL_OBJLAST);
}

}  // namespace

bool ReserveScriptString(std::string& text, std::size_t size) {
  const std::size_t capacity = text.capacity();
  // Room that is already there costs nothing and touches neither the charge nor the record.
  if (size <= capacity) return true;
  if (size > text.max_size()) {
    RaiseOutOfMemory();
    return false;
  }
  // The buffer the C++ library makes: the size asked for, or twice the old
  // one when that is larger; and its terminating zero.
  const std::size_t planned = std::max(size, std::min(2 * capacity, text.max_size())) + 1;
  // With a capacity of 15 and 20 characters wanted, planned is max(20, 30) + 1 = 31 bytes. They
  // are taken before the buffer is made, so a refusal costs no memory.
  SCharge* charge = CScriptHeap::GetCurrent();
  if (charge != nullptr && !CScriptHeap::Take(charge, static_cast<long long>(planned))) {
    // Outside a run nothing can be refused: the buffer is served uncharged.
    if (RaiseOutOfMemory()) return false;
    // No bytes were taken, so the steps below must neither give any back nor make a record.
    charge = nullptr;
    g_servedUncharged.fetch_add(static_cast<long long>(planned), std::memory_order_relaxed);
  }
  // Both are read before the string moves, as afterwards its capacity and address are those of the
  // new buffer.
  const bool local = capacity <= kLocalCapacity;
  const void* previous = text.data();
  try {
    text.reserve(size);
  } catch (const std::exception&) {
    // A failed reserve leaves the string with its old buffer and record; only the bytes meant for
    // the new one go back.
    if (charge != nullptr) CScriptHeap::Give(charge, static_cast<long long>(planned));
    RaiseOutOfMemory();
    return false;
  }
  // The old buffer stays charged until here, so growth needs room for both. Going from a charged
  // capacity of 1000 to 1500 characters takes 2001 bytes while 1001 are still held, a peak of
  // 3002.
  if (!local) CBufferRecord::Instance().Remove(previous);
  if (charge != nullptr) {
    // The library may make a smaller buffer than planned, and the difference goes back: 31 planned
    // and a capacity of 22 leave 23 taken and return 8. The minimum keeps the difference from
    // going negative when the library rounds up instead.
    const std::size_t taken = std::min(text.capacity() + 1, planned);
    CScriptHeap::Give(charge, static_cast<long long>(planned - taken));
    // This reference belongs to the record and keeps the charge alive for as long as the buffer
    // does, even after the run that made it.
    CScriptHeap::Retain(charge);
    CBufferRecord::Instance().Add(text.data(), charge, static_cast<long long>(taken));
  }
  return true;
}

// The text itself stays usable; its buffer merely counts no longer. A second call, or the script
// destructor afterwards, finds no record and gives nothing back twice.
void ForgetScriptString(const std::string& text) {
  ForgetBuffer(text);
}

long long GetScriptStringBytesServedUncharged() {
  return g_servedUncharged.load(std::memory_order_relaxed);
}

void RegisterChargedString(asIScriptEngine* engine) {
  // The type comes first, because the string factory and every method below refer to it by name.
  // The traits tell the engine how native calls pass and return a std::string by value.
  engine->RegisterObjectType("string", sizeof(std::string), asOBJ_VALUE | asGetTypeTraits<std::string>());
  engine->RegisterStringFactory("string", &CStringFactory::Instance());
  engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct),
                                  asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                  asFUNCTION(CopyConstruct), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectBehaviour("string", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct),
                                  asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "string &opAssign(const string &in)", asFUNCTION(Assign),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "string &opAddAssign(const string &in)", asFUNCTION(AddAssign),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "bool opEquals(const string &in) const", asFUNCTION(Equals),
                               asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", "int opCmp(const string &in) const", asFUNCTION(Compare),
                               asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", "string opAdd(const string &in) const", asFUNCTION(Concatenate),
                               asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod("string", "uint length() const", asFUNCTION(Length), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "void resize(uint)", asFUNCTION(Resize), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "bool isEmpty() const", asFUNCTION(IsEmpty), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "uint8 &opIndex(uint)", asFUNCTION(CharAt), asCALL_CDECL_OBJLAST);
  // Shares CharAt with the writable form; only the declaration makes the result read-only for
  // scripts.
  engine->RegisterObjectMethod("string", "const uint8 &opIndex(uint) const", asFUNCTION(CharAt),
                               asCALL_CDECL_OBJLAST);
  RegisterNumberOperators<double>(engine, "double");
  RegisterNumberOperators<float>(engine, "float");
  RegisterNumberOperators<asINT64>(engine, "int64");
  RegisterNumberOperators<asQWORD>(engine, "uint64");
  RegisterNumberOperators<bool>(engine, "bool");
  // The default count of -1 is the negative count that Substring reads as "to the end"; erase and
  // the backward searches use their -1 defaults in the same way.
  engine->RegisterObjectMethod("string", "string substr(uint start = 0, int count = -1) const",
                               asFUNCTION(Substring), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findFirst(const string &in, uint start = 0) const",
                               asFUNCTION(FindFirst), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findFirstOf(const string &in, uint start = 0) const",
                               asFUNCTION(FindFirstOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findFirstNotOf(const string &in, uint start = 0) const",
                               asFUNCTION(FindFirstNotOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findLast(const string &in, int start = -1) const",
                               asFUNCTION(FindLast), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findLastOf(const string &in, int start = -1) const",
                               asFUNCTION(FindLastOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "int findLastNotOf(const string &in, int start = -1) const",
                               asFUNCTION(FindLastNotOf), asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "void insert(uint pos, const string &in other)", asFUNCTION(Insert),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterObjectMethod("string", "void erase(uint pos, int count = -1)", asFUNCTION(Erase),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterGlobalFunction(
      "string formatInt(int64 val, const string &in options = \"\", uint width = 0)", asFUNCTION(FormatInt),
      asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
      asFUNCTION(FormatUInt), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
      asFUNCTION(FormatFloat), asCALL_CDECL);
  engine->RegisterGlobalFunction("int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                 asFUNCTION(ParseInt), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)", asFUNCTION(ParseUInt),
      asCALL_CDECL);
  engine->RegisterGlobalFunction("double parseFloat(const string &in, uint &out byteCount = 0)",
                                 asFUNCTION(ParseFloat), asCALL_CDECL);
}

// Both declarations name array<string>, so the engine must know the array type and string by now.
void RegisterChargedStringUtilities(asIScriptEngine* engine) {
  engine->RegisterObjectMethod("string", "array<string>@ split(const string &in) const", asFUNCTION(Split),
                               asCALL_CDECL_OBJLAST);
  engine->RegisterGlobalFunction("string join(const array<string> &in, const string &in)", asFUNCTION(Join),
                                 asCALL_CDECL);
}

}  // namespace Omber::AngelScriptEngine
