#include <Omber/AngelScriptEngine/ScriptStringFormat.h>

#include <Omber/AngelScriptEngine/ScriptString.h>

#include <angelscript.h>

#include <locale.h>
#include <clocale>
#include <cstdio>
#include <cstring>

using namespace AngelScript;

namespace Omber::AngelScriptEngine {
namespace {

// Switches the calling thread to the C locale for the lifetime of the object,
// so that the decimal separator is always ".".
class CCLocaleScope {
 public:
  CCLocaleScope() {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    previous_ = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
  }
  ~CCLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CCLocaleScope(const CCLocaleScope&) = delete;
  CCLocaleScope& operator=(const CCLocaleScope&) = delete;

 private:
  locale_t previous_;
};

std::string FlagsFormat(const std::string& options) {
  std::string format = "%";
  if (options.find('l') != std::string::npos) format += '-';
  if (options.find('+') != std::string::npos) format += '+';
  if (options.find(' ') != std::string::npos) format += ' ';
  if (options.find('0') != std::string::npos) format += '0';
  return format;
}

// Prints into ioString, starting from the given size. The add-on cuts a text
// that does not fit its first guess (a large number in fixed notation); here
// the buffer is grown and the value printed again instead. The buffer is
// charged as a script's string (a width of a billion is refused before it is
// taken); a refused one leaves the string empty.
template <typename... Args>
void PrintInto(std::string& ioString, size_t size, const char* format, Args... args) {
  CCLocaleScope cLocale;
  if (!ReserveScriptString(ioString, size)) {
    ioString.clear();
    return;
  }
  ioString.resize(size);
  int written = std::snprintf(ioString.data(), ioString.size() + 1, format, args...);
  if (written < 0) {
    ioString.clear();
    return;
  }
  if (static_cast<size_t>(written) > ioString.size()) {
    if (!ReserveScriptString(ioString, static_cast<size_t>(written))) {
      ioString.clear();
      return;
    }
    ioString.resize(static_cast<size_t>(written));
    std::snprintf(ioString.data(), ioString.size() + 1, format, args...);
  }
  ioString.resize(static_cast<size_t>(written));
}

std::string IntegerFormat(const std::string& options, char decimalLetter) {
  std::string format = FlagsFormat(options) + "*ll";
  if (options.find('h') != std::string::npos)
    format += 'x';
  else if (options.find('H') != std::string::npos)
    format += 'X';
  else
    format += decimalLetter;
  return format;
}

}  // namespace

void intToString(int64_t val, std::string& ioString, const std::string& options, unsigned width) {
  PrintInto(ioString, size_t(width) + 30, IntegerFormat(options, 'd').c_str(), int(width),
            static_cast<long long>(val));
}

void uIntToString(uint64_t val, std::string& ioString, const std::string& options, unsigned width) {
  PrintInto(ioString, size_t(width) + 30, IntegerFormat(options, 'u').c_str(), int(width),
            static_cast<unsigned long long>(val));
}

void floatToString(double val, std::string& ioString, const std::string& options, unsigned width,
                   unsigned precision) {
  std::string format = FlagsFormat(options) + "*.*";
  if (options.find('e') != std::string::npos)
    format += 'e';
  else if (options.find('E') != std::string::npos)
    format += 'E';
  else
    format += 'f';
  PrintInto(ioString, size_t(width) + size_t(precision) + 50, format.c_str(), int(width), int(precision),
            val);
}

void RegisterStdStringFormat(asIScriptEngine* engine) {
  if (!engine || std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY")) return;
  if (!engine->GetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES)) return;
  engine->RegisterGlobalFunction(
      "void intToString(int64 val, string& ioString,const string &in options = \"\", uint width = 0)",
      asFUNCTION(intToString), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "void uIntToString(uint64 val, string& ioString,const string &in options = \"\", uint width = 0)",
      asFUNCTION(uIntToString), asCALL_CDECL);
  engine->RegisterGlobalFunction(
      "void floatToString(double val, string& ioString,const string &in options = \"\", uint width = 0, "
      "uint precision = 0)",
      asFUNCTION(floatToString), asCALL_CDECL);
}

}  // namespace Omber::AngelScriptEngine
