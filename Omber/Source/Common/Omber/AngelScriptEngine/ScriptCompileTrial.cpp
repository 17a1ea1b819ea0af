#include <Omber/AngelScriptEngine/ScriptCompileTrial.h>

#include <Omber/Core/WorkBudget.h>
#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Omber::AngelScriptEngine {
namespace {

using namespace LinuxSpecifics;

// Whether this is a sanitized build: its shadow memory makes the address
// limit and the peak size no measure of the compile.
constexpr bool kSanitized = Core::CWorkBudget::kBuildSlowdown > 1;

std::string TryRequest(const CScriptCompileTrial::SText& text, std::chrono::nanoseconds processor,
                       std::chrono::nanoseconds wall) {
  CHelperMessageWriter request;
  request.Number(text.function ? kHelperTryFunction : kHelperTryModule)
      .Number(text.configurationKey)
      .Number(text.moduleKey);
  if (text.function) request.Number(text.moduleFunctions ? text.moduleFunctions->size() : 0);
  request.Number(static_cast<std::uint64_t>(processor.count()))
      .Number(static_cast<std::uint64_t>(wall.count()))
      .Number(kSanitized ? 0u : static_cast<std::uint64_t>(CScriptCompileTrial::kAddressAllowance));
  if (text.function)
    request.Text(text.section)
        .Number(static_cast<std::uint64_t>(static_cast<std::int64_t>(text.lineOffset)))
        .Text(*text.function);
  else
    request.Text(text.moduleText ? *text.moduleText : std::string());
  return request.Take();
}

// Reads the compile job's text: the length of a text past the library's
// limit (0: none), then the messages.
std::size_t ReadCompileRecord(std::string_view record, std::vector<CScriptCompileTrial::SMessage>& messages) {
  CHelperMessageReader reader(record);
  const auto longest = static_cast<std::size_t>(reader.Number());
  for (;;) {
    CScriptCompileTrial::SMessage message;
    message.type = static_cast<int>(reader.Number());
    message.section = std::string(reader.Text());
    message.row = static_cast<int>(static_cast<std::int64_t>(reader.Number()));
    message.column = static_cast<int>(static_cast<std::int64_t>(reader.Number()));
    message.text = std::string(reader.Text());
    if (reader.Failed()) break;
    messages.push_back(std::move(message));
  }
  return longest;
}

}  // namespace

bool CScriptCompileTrial::LimitsAddressSpace() {
  return !kSanitized;
}

void CScriptCompileTrial::AddModuleFunction(std::string& functions, const std::string& section,
                                            int lineOffset, const std::string& code) {
  functions += CHelperMessageWriter()
                   .Text(section)
                   .Number(static_cast<std::uint64_t>(static_cast<std::int64_t>(lineOffset)))
                   .Text(code)
                   .Take();
}

std::uint64_t CScriptCompileTrial::NewModuleKey() {
  return NewHelperKey();
}

std::uint64_t CScriptCompileTrial::KeyOf(const std::string& configuration) {
  // FNV-1a: the configuration is the process's own registration, not outside
  // input, so a collision is not something a script can make.
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : configuration) hash = (hash ^ c) * 1099511628211ull;
  return hash ^ configuration.size();
}

CScriptCompileTrial::SOutcome CScriptCompileTrial::Run(const SText& text,
                                                       std::chrono::nanoseconds processor) {
  SOutcome outcome;
  if (processor < std::chrono::milliseconds(1)) processor = std::chrono::milliseconds(1);
  const auto wall = kWallFactor * processor + kWallSlack * Core::CWorkBudget::kBuildSlowdown;
  // Each round waits what the caller has left after the rounds before.
  const auto start = std::chrono::steady_clock::now();
  const auto left = [&] { return text.left - (std::chrono::steady_clock::now() - start); };
  const std::string request = TryRequest(text, processor, wall);
  // The helper asks for what it does not hold yet (a new configuration, a
  // module text it has not seen or let go), once each. A helper lost under
  // the text is started again once for the whole trial, not once a request.
  bool resend = true;
  for (int round = 0; round < 3; ++round) {
    SHelperAnswer answer = text.leftIsWall ? AskHelperWithin(request, wall, text.codeAddress, left(), resend)
                                           : AskHelper(request, wall, text.codeAddress, left(), resend);
    resend = resend && !answer.resent;
    outcome.wall += answer.wall;
    if (!answer.answered) {
      outcome.refusal = answer.failure;
      return outcome;
    }
    CHelperMessageReader reader(answer.message);
    const auto kind = static_cast<EHelperAnswer>(reader.Number());
    if (kind == kHelperUnknownConfiguration || kind == kHelperUnknownModule) {
      CHelperMessageWriter supply;
      if (kind == kHelperUnknownConfiguration)
        supply.Number(kHelperConfigure)
            .Number(text.configurationKey)
            .Text(text.configuration ? *text.configuration : "");
      else
        supply.Number(kHelperDefineModule)
            .Number(text.configurationKey)
            .Number(text.moduleKey)
            .Text(text.moduleText ? *text.moduleText : std::string())
            .Text(text.moduleFunctions ? *text.moduleFunctions : std::string());
      answer = text.leftIsWall ? AskHelperWithin(supply.Take(), wall, text.codeAddress, left(), resend)
                               : AskHelper(supply.Take(), wall, text.codeAddress, left(), resend);
      resend = resend && !answer.resent;
      outcome.wall += answer.wall;
      if (!answer.answered) {
        outcome.refusal = answer.failure;
        return outcome;
      }
      CHelperMessageReader supplied(answer.message);
      if (supplied.Number() != kHelperDone) {
        outcome.refusal =
            "the helper could not take the script engine's interface (" + std::string(supplied.Text()) + ")";
        return outcome;
      }
      continue;
    }
    if (kind != kHelperJobEnded) {
      outcome.refusal = "the helper refused the trial (" + std::string(reader.Text()) + ")";
      return outcome;
    }
    SHelperJobEnd end;
    if (!end.Read(reader)) {
      // A job's end cut short says no verdict, whatever its first fields say.
      outcome.refusal = "the helper's answer could not be read (a job's end of " +
                        std::to_string(answer.message.size()) + " bytes)";
      return outcome;
    }
    outcome.processor = end.processor;
    const int detail = end.detail;
    switch (end.how) {
      case kJobPassed:
      case kJobFailed: {
        const std::size_t longest = ReadCompileRecord(end.text, outcome.messages);
        outcome.verdict = end.how == kJobPassed ? kAccepted : kRefusedText;
        if (longest > 0)
          outcome.refusal = "the compile makes a message of " + std::to_string(longest) +
                            " characters, longer than the script library formats safely";
        else if (end.how == kJobFailed && outcome.messages.empty())
          outcome.refusal = "the compile failed in the trial";
        break;
      }
      case kJobExited:
        outcome.verdict = kRefusedText;
        outcome.refusal = "the compile ended with exit status " + std::to_string(detail);
        break;
      case kJobProcessorLimit:
        outcome.verdict = kRefusedProcessor;
        outcome.refusal =
            "the compile needs more than " + DescribeMilliseconds(processor) + " of processor time";
        break;
      case kJobSignalled:
        outcome.verdict = kRefusedText;
        outcome.refusal = "the compile ended by " + SignalName(detail);
        // A compile that reached its address space fails to allocate and
        // ends: its size says which limit it met.
        if (!kSanitized && end.peak >= kAddressAllowance / 2)
          outcome.refusal +=
              " at its memory allowance of " + std::to_string(kAddressAllowance >> 20) + " MiB";
        break;
      case kJobWallLimit:
        outcome.refusal =
            "the compile did not end within its " + DescribeMilliseconds(wall) + " of wall time";
        break;
      default:
        outcome.refusal = "the trial compile could not start (" + end.text + ")";
        break;
    }
    return outcome;
  }
  outcome.refusal = "the helper did not keep the script engine's interface";
  return outcome;
}

}  // namespace Omber::AngelScriptEngine
