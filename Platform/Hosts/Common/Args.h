#pragma once
// Command-line helpers shared by the stand-in hosts: a small option parser
// (long and short options, repeatable options, positional arguments, a
// generated --help text) and number parsing that always reads the C locale,
// whatever locale the process runs in.
//
// Threads: plain values, used by one thread.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace HostCommon {

// Parses the whole text as a number in the C locale; false (output untouched)
// for an empty text, trailing characters, a value out of range, or (for
// ParseDouble) infinity and NaN.
bool ParseDouble(const std::string& text, double& value);
bool ParseInt(const std::string& text, std::int64_t& value);
bool ParseInt(const std::string& text, int& value);

class CArgParser {
 public:
  // `usage` is the line after "usage: <program> "; `description` follows it;
  // `epilog` (if any) ends the help, after the options.
  CArgParser(std::string program, std::string usage, std::string description, std::string epilog = {});

  // An option that takes a value ("--rate 48000", "--rate=48000", "-r 48000").
  // A repeatable option keeps every value in order; otherwise the last wins.
  void AddOption(const std::string& longName, char shortName, const std::string& valueName,
                 const std::string& help, bool repeatable = false);
  // An option without value ("--list").
  void AddFlag(const std::string& longName, char shortName, const std::string& help);
  // "--alias" is read as "--target" (an older spelling; not listed in the help).
  void AddAlias(const std::string& alias, const std::string& target);
  // "-a" is read as "--target".
  void AddShortAlias(char alias, const std::string& target);

  // False with `error` set for an unknown option, a missing value or a value
  // given to a flag. "--help" and "-h" are always known flags. "--" ends the
  // options.
  bool Parse(int argc, const char* const* argv, std::string& error);

  bool Has(const std::string& longName) const;
  // The (last) value, or `fallback` when the option was not given.
  std::string Get(const std::string& longName, const std::string& fallback = std::string()) const;
  const std::vector<std::string>& GetAll(const std::string& longName) const;
  const std::vector<std::string>& GetPositionals() const { return positionals_; }
  bool WantsHelp() const { return Has("help"); }

  // Typed reads of an option's value: false with `error` naming the option
  // when its value is not a number (the value keeps its fallback when the
  // option is absent).
  bool GetDouble(const std::string& longName, double& value, std::string& error) const;
  bool GetInt(const std::string& longName, int& value, std::string& error) const;

  void PrintHelp(FILE* out) const;
  const std::string& GetProgram() const { return program_; }

 private:
  struct Option {
    std::string longName;
    char shortName = 0;
    std::string valueName;
    std::string help;
    bool takesValue = false;
    bool repeatable = false;
  };
  const Option* Find(const std::string& longName) const;
  const Option* FindShort(char shortName) const;
  bool Store(const Option& option, const std::string* value, std::string& error);

  std::string program_;
  std::string usage_;
  std::string description_;
  std::string epilog_;
  std::map<std::string, std::string> aliases_;
  std::map<char, std::string> shortAliases_;
  std::vector<Option> options_;
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::string> positionals_;
};

}  // namespace HostCommon
