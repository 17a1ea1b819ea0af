/*
 * Feeds the command-line parser literal argument lists and checks what it stores, refuses and
 * prints. MakeParser declares a small set of options, and Parse puts the program name in front, so
 * a test lists just the words a user would type. The parser is then queried for values, or the
 * error string for the reason of a refusal. The number readers are also called directly.
 */
#include <Platform/Hosts/Common/Args.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

using HostCommon::CArgParser;

namespace {

CArgParser MakeParser() {
  CArgParser parser("tool", "[options] FILE", "Does things.");
  parser.AddOption("rate", 'r', "HZ", "sample rate");
  parser.AddOption("param", 'p', "NAME=VALUE", "a parameter", true);
  parser.AddFlag("list", 'l', "list");
  return parser;
}

bool Parse(CArgParser& parser, std::vector<const char*> args, std::string& error) {
  // The parser expects a list shaped like main's, with the program name at index 0. The vector is
  // a copy, so the caller's list stays unchanged.
  args.insert(args.begin(), "tool");
  return parser.Parse(static_cast<int>(args.size()), args.data(), error);
}

}  // namespace

TEST(Args, LongShortInlineRepeatedAndPositional) {
  CArgParser parser = MakeParser();
  std::string error;
  // The first = alone splits an inline value, so --param=a=1 stores a=1. The bare -- ends the
  // options, which is why -x becomes a positional instead of failing as unknown.
  ASSERT_TRUE(Parse(
      parser, {"in.wav", "--rate", "44100", "-r48000", "--param=a=1", "-p", "b=2", "-l", "--", "-x"}, error))
      << error;
  EXPECT_EQ(parser.Get("rate"), "48000");  // the last value wins
  EXPECT_EQ(parser.GetAll("param"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_TRUE(parser.Has("list"));
  EXPECT_FALSE(parser.WantsHelp());
  EXPECT_EQ(parser.GetPositionals(), (std::vector<std::string>{"in.wav", "-x"}));
  int rate = 0;
  EXPECT_TRUE(parser.GetInt("rate", rate, error));
  EXPECT_EQ(rate, 48000);
}

TEST(Args, ErrorsNameTheOption) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-z"}, "unknown option -z"},
      {{"--rate"}, "option --rate needs a value"},
      {{"--list=1"}, "option --list takes no value"},
  };
  for (const auto& c : cases) {
    CArgParser parser = MakeParser();
    std::string error;
    EXPECT_FALSE(Parse(parser, c.args, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  CArgParser parser = MakeParser();
  std::string error;
  // Values are kept as text while parsing, so fast is accepted here and refused only when GetInt
  // reads it.
  ASSERT_TRUE(Parse(parser, {"--rate", "fast"}, error));
  int rate = 7;
  EXPECT_FALSE(parser.GetInt("rate", rate, error));
  EXPECT_EQ(rate, 7);
  EXPECT_NE(error.find("--rate"), std::string::npos);
}

TEST(Args, NumbersReadTheCLocaleOnly) {
  // A decimal-comma locale must not change how "0.5" reads.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  double value = 0.0;
  EXPECT_TRUE(HostCommon::ParseDouble("0.5", value));
  EXPECT_EQ(value, 0.5);
  // setlocale returns null when that locale is not installed; nothing was switched then, so there
  // is nothing to undo.
  if (previous != nullptr) std::setlocale(LC_NUMERIC, "C");
  const char* bad[] = {"", "0,5", "1e", "nan", "inf", "2x", " 1"};
  for (const char* text : bad) EXPECT_FALSE(HostCommon::ParseDouble(text, value)) << text;
  EXPECT_TRUE(HostCommon::ParseDouble("+1e3", value));
  EXPECT_EQ(value, 1000.0);
  int whole = 0;
  EXPECT_FALSE(HostCommon::ParseInt("3000000000", whole));
  EXPECT_TRUE(HostCommon::ParseInt("-12", whole));
  EXPECT_EQ(whole, -12);
}

TEST(Args, AliasesReadAsTheirOptionAndTheEpilogEndsTheHelp) {
  CArgParser parser("tool", "[options]", "Does things.", "exit status:\n  0  success\n");
  parser.AddOption("param", 'p', "NAME=VALUE", "a parameter", true);
  parser.AddAlias("set", "param");
  parser.AddShortAlias('s', "param");
  std::string error;
  ASSERT_TRUE(Parse(parser, {"--set", "a=1", "-s", "b=2", "--set=c=3", "-p", "d=4"}, error)) << error;
  EXPECT_EQ(parser.GetAll("param"), (std::vector<std::string>{"a=1", "b=2", "c=3", "d=4"}));
  EXPECT_FALSE(Parse(parser, {"--sets", "a=1"}, error));
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  parser.PrintHelp(out);
  // Closing the stream brings text and size up to date; the buffer then belongs to the caller, who
  // must free it.
  std::fclose(out);
  const std::string help(text, size);
  std::free(text);
  EXPECT_EQ(help.find("--set"), std::string::npos) << "aliases are not listed";
  const std::string epilog = "\n\nexit status:\n  0  success\n";
  // Without this check, a shorter help text would make the unsigned subtraction below wrap.
  ASSERT_GT(help.size(), epilog.size());
  EXPECT_EQ(help.substr(help.size() - epilog.size()), epilog) << help;
}
