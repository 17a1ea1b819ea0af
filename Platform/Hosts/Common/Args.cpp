/*
 * Turns a host's command line into values looked up by name, and text into numbers without
 * consulting the locale. Options and aliases are registered first; Parse then walks the arguments
 * once, resolves a name through Find or FindShort and hands its value to Store, which files it
 * under the option's long name. A value given through an alias or a short letter is therefore
 * found by asking for the long name. The typed getters read the same map and word their own
 * errors. Parse starts from empty results, so nothing is left over from an earlier call.
 */
#include <Platform/Hosts/Common/Args.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace HostCommon {

bool ParseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  // std::from_chars accepts a minus sign but no plus sign, so "+5" has to lose its plus here.
  if (*begin == '+') ++begin;
  double parsed = 0.0;
  // std::from_chars never looks at the locale, so "0.5" reads as one half
  // in a decimal-comma locale too.
  const auto result = std::from_chars(begin, end, parsed);
  // "48k" converts but stops at the k, which the pointer test refuses. "inf" and "nan" are valid
  // input to from_chars, hence the separate finite test.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ParseInt(const std::string& text, std::int64_t& value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  if (*begin == '+') ++begin;
  std::int64_t parsed = 0;
  const auto result = std::from_chars(begin, end, parsed);
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

bool ParseInt(const std::string& text, int& value) {
  std::int64_t wide = 0;
  if (!ParseInt(text, wide)) return false;
  // Checked before narrowing: where int has 32 bits, 3000000000 parses as a 64-bit value and is
  // refused here instead of being cut.
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(wide);
  return true;
}

CArgParser::CArgParser(std::string program, std::string usage, std::string description, std::string epilog)
    : program_(std::move(program)),
      usage_(std::move(usage)),
      description_(std::move(description)),
      epilog_(std::move(epilog)) {
  // Registered before the host's own options, so it heads the help listing.
  AddFlag("help", 'h', "show this help and exit");
}

void CArgParser::AddOption(const std::string& longName, char shortName, const std::string& valueName,
                           const std::string& help, bool repeatable) {
  options_.push_back({longName, shortName, valueName, help, true, repeatable});
}

void CArgParser::AddFlag(const std::string& longName, char shortName, const std::string& help) {
  options_.push_back({longName, shortName, std::string(), help, false, false});
}

void CArgParser::AddAlias(const std::string& alias, const std::string& target) {
  aliases_[alias] = target;
}

// A real option wins over an alias of the same name. An alias may lead to another alias, and the
// chain has to end at an option or an unknown name. The pointer leads into options_, so it holds
// only until another option is added.
const CArgParser::Option* CArgParser::Find(const std::string& longName) const {
  for (const Option& option : options_)
    if (option.longName == longName) return &option;
  const auto alias = aliases_.find(longName);
  return alias != aliases_.end() ? Find(alias->second) : nullptr;
}

void CArgParser::AddShortAlias(char alias, const std::string& target) {
  shortAliases_[alias] = target;
}

const CArgParser::Option* CArgParser::FindShort(char shortName) const {
  // A short name of 0 marks an option without a letter and must not match.
  for (const Option& option : options_)
    if (shortName != 0 && option.shortName == shortName) return &option;
  const auto alias = shortAliases_.find(shortName);
  return alias != shortAliases_.end() ? Find(alias->second) : nullptr;
}

// A null `value` means none was given; Parse makes sure that an option taking a value never
// arrives here with null.
bool CArgParser::Store(const Option& option, const std::string* value, std::string& error) {
  std::vector<std::string>& values = values_[option.longName];
  if (!option.takesValue) {
    if (value != nullptr) {
      error = "option --" + option.longName + " takes no value";
      return false;
    }
    // One empty string marks the flag as present for Has; giving the flag twice leaves the same
    // single entry.
    values.assign(1, std::string());
    return true;
  }
  if (!option.repeatable) values.clear();
  values.push_back(*value);
  return true;
}

bool CArgParser::Parse(int argc, const char* const* argv, std::string& error) {
  values_.clear();
  positionals_.clear();
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" is too short to be an option and counts as positional.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positionals_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const Option* option = nullptr;
    std::string inlineValue;
    bool hasInlineValue = false;
    if (arg[1] == '-') {
      std::string name = arg.substr(2);
      const size_t equals = name.find('=');
      // Only the first '=' splits, so a value may contain more of them. "--rate=" gives an empty
      // value, which hasInlineValue keeps apart from no value.
      if (equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
        hasInlineValue = true;
      }
      option = Find(name);
      if (option == nullptr) {
        error = "unknown option --" + name + " (see --help)";
        return false;
      }
    } else {
      option = FindShort(arg[1]);
      if (option == nullptr) {
        error = std::string("unknown option -") + arg[1] + " (see --help)";
        return false;
      }
      // The rest of the argument is the value: "-r48000" gives "48000". Short flags can't be
      // bundled for the same reason, as Store refuses the rest as a value.
      if (arg.size() > 2) {
        inlineValue = arg.substr(2);
        hasInlineValue = true;
      }
    }
    if (option->takesValue && !hasInlineValue) {
      if (i + 1 >= argc) {
        error = "option --" + option->longName + " needs a value (" + option->valueName + ")";
        return false;
      }
      // The next argument is taken whatever it looks like, so "--gain -6" works with a negative
      // number.
      inlineValue = argv[++i];
      hasInlineValue = true;
    }
    if (!Store(*option, hasInlineValue ? &inlineValue : nullptr, error)) return false;
  }
  return true;
}

bool CArgParser::Has(const std::string& longName) const {
  const auto found = values_.find(longName);
  // Store creates the entry before it refuses a value given to a flag, so an entry can exist with
  // an empty list.
  return found != values_.end() && !found->second.empty();
}

std::string CArgParser::Get(const std::string& longName, const std::string& fallback) const {
  const auto found = values_.find(longName);
  if (found == values_.end() || found->second.empty()) return fallback;
  return found->second.back();
}

const std::vector<std::string>& CArgParser::GetAll(const std::string& longName) const {
  static const std::vector<std::string> none;
  const auto found = values_.find(longName);
  return found == values_.end() ? none : found->second;
}

bool CArgParser::GetDouble(const std::string& longName, double& value, std::string& error) const {
  if (!Has(longName)) return true;
  if (ParseDouble(Get(longName), value)) return true;
  error = "option --" + longName + ": '" + Get(longName) + "' is not a number";
  return false;
}

bool CArgParser::GetInt(const std::string& longName, int& value, std::string& error) const {
  if (!Has(longName)) return true;
  if (ParseInt(Get(longName), value)) return true;
  error = "option --" + longName + ": '" + Get(longName) + "' is not a whole number";
  return false;
}

void CArgParser::PrintHelp(FILE* out) const {
  std::fprintf(out, "usage: %s %s\n\n%s\n\noptions:\n", program_.c_str(), usage_.c_str(),
               description_.c_str());
  for (const Option& option : options_) {
    std::string left = "  ";
    left += option.shortName != 0 ? std::string("-") + option.shortName + ", " : std::string("    ");
    left += "--" + option.longName;
    if (option.takesValue) left += " " + option.valueName;
    // Help texts start after 30 characters. "  -r, --rate HZ" has 15 and is padded; a left part of
    // 30 or more gets a line to itself.
    if (left.size() < 30)
      left.resize(30, ' ');
    else
      left += "\n" + std::string(30, ' ');
    std::fprintf(out, "%s%s%s\n", left.c_str(), option.help.c_str(),
                 option.repeatable ? " (repeatable)" : "");
  }
  if (!epilog_.empty()) std::fprintf(out, "\n%s", epilog_.c_str());
}

}  // namespace HostCommon
