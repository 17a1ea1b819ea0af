// What hostile skin folders cost to load through the skin widget: each case
// is a folder of at most 1 MiB of text, written into a temporary folder, and
// loaded (both passes, the view created, its pending work served) by a child
// run of this binary, so that each case's peak memory is its own. Reported
// per case: the wall time of the child (the benchmark's time), its processor
// time ("cpu_s"), its peak resident memory ("peak_rss_MB"), the peak of the
// skin's memory account ("account_MB") and whether the skin loaded
// ("loaded"). The skin's own limits (one second of processor time for a
// load, 256 MiB of memory) should keep every case within 2 s and 512 MB.
//
// A smoke run (OMBER_BENCH_SMOKE set) writes every case's folder but loads
// only the quick cases in a child: the others run near the load's deadline,
// seconds each in a sanitized build, and their refusals are the skin load's
// own tests.
//
//   SkinUIBench                 every case
//   SkinUIBench --load FOLDER   one load, in this process (what the children run)

#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/GUI/Native/FrameWindow.h>

#include <Platform/CoreFoundation/CFRunLoop.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct CCase {
  char const* name;
  // Writes the folder's files: "skin.xml" and what it includes.
  std::function<void(fs::path const&)> write;
  // Whether a smoke run loads it too (a load well within the deadline).
  bool quick = false;
};

void Write(fs::path const& path, std::string const& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Repeat(std::string const& text, int count) {
  std::string result;
  result.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// A skin of one file.
std::function<void(fs::path const&)> Skin(std::string text) {
  return [text = std::move(text)](fs::path const& folder) { Write(folder / "skin.xml", text); };
}

// Two links of different formulas from each level into the next one, written last level first: the
// links are connected and resumed downstream first, so that each one's first write reaches every
// level after it, and each level doubles the paths from p0 (no script needed to change p0).
std::string LinkDiamond(int levels) {
  std::string elements;
  for (int i = 1; i <= levels; ++i) {
    std::string const from = "p" + std::to_string(i - 1), to = "p" + std::to_string(i);
    std::string level = "<PARAM id=\"" + to + "\" min=\"-1e30\" max=\"1e30\"/>";
    for (char const* formula : {"x + 1", "x * 2"})
      level +=
          "<PARAM_LINK from=\"" + from + "\" to=\"" + to + "\" formula=\"" + formula + "\" variable=\"x\"/>";
    elements = level + elements;
  }
  return "<SKIN><PARAM_TEXT param_id=\"p" + std::to_string(levels) + "\" width=\"100\" height=\"20\"/>" +
         elements + "<PARAM id=\"p0\" min=\"0\" max=\"1\" default=\"0.5\"/></SKIN>";
}

std::vector<CCase> Cases() {
  std::string diamond = "<SKIN><PARAM id=\"p0\"/>";
  for (int i = 1; i <= 28; ++i) {
    std::string const previous = "p" + std::to_string(i - 1), n = std::to_string(i);
    diamond += "<FORMULA_PARAM id=\"a" + n + "\" formula=\"" + previous + " + 1\"/><FORMULA_PARAM id=\"b" +
               n + "\" formula=\"" + previous + " * 2\"/><FORMULA_PARAM id=\"p" + n + "\" formula=\"a" + n +
               " + b" + n + "\"/>";
  }
  diamond += "<PARAM_TEXT param_id=\"p28\"/></SKIN>";
  std::string sum = "q * 0.5 + q * 1.5";
  while (2 * sum.size() + 5 < 63000) sum = "(" + sum + " + " + sum + ")";
  std::string formulas = "<SKIN><PARAM id=\"q\"/>";
  for (int i = 0; i < 22; ++i)
    formulas += "<FORMULA_PARAM id=\"f" + std::to_string(i) + "\" formula=\"" + sum + "\"/>";
  formulas += "<TEXT value=\"x\"/></SKIN>";
  std::string const tenThousand(10000, 'x');
  // Variables of 64,000 characters, built by references (the file stays small), beside sub-skins that
  // share the parser's state.
  std::string largeVariables = "<SKIN><VARIABLE id=\"a\" value=\"" + std::string(250, 'x') +
                               "\"/><VARIABLE id=\"b\" value=\"" + Repeat("$a$", 256) + "\"/>";
  for (int i = 0; i < 256; ++i)
    largeVariables += "<VARIABLE id=\"v" + std::to_string(i) + "\" value=\"$b$\"/>";
  largeVariables += "<TEXT value=\"x\"/>" + Repeat("<OUIML_WIDGET/>", 3000) + "</SKIN>";
  return {
      {"siblings_40000_text_in_a_layer_stack",
       Skin("<SKIN><LAYER_STACK><REPEAT count=\"40000\"><TEXT value=\"x\"/></REPEAT></LAYER_STACK></SKIN>")},
      {"siblings_100000_text_in_a_layer_stack",
       Skin("<SKIN><LAYER_STACK><REPEAT count=\"100000\"><TEXT value=\"x\"/></REPEAT></LAYER_STACK></SKIN>")},
      {"param_text_100000_on_one_param",
       Skin("<SKIN><PARAM id=\"p\"/><REPEAT count=\"100000\"><PARAM_TEXT param_id=\"p\"/></REPEAT></SKIN>")},
      {"formula_diamond_28_levels", Skin(diamond), true},
      {"formulas_22_of_45KB", Skin(formulas)},
      {"param_link_diamond_24_levels", Skin(LinkDiamond(24))},
      {"param_link_diamond_96_levels", Skin(LinkDiamond(96))},
      {"text_994009_widgets",
       Skin(
           "<SKIN><REPEAT count=\"997\"><REPEAT count=\"997\"><TEXT value=\"x\"/></REPEAT></REPEAT></SKIN>")},
      {"collection_4096_items_of_10_text", Skin("<SKIN><COLUMN><COLLECTION id=\"c\" count=\"4096\"><REPEAT "
                                                "count=\"10\"><TEXT value=\"x\"/></REPEAT>"
                                                "</COLLECTION></COLUMN></SKIN>")},
      {"include_880KB_repeated_1000",
       [](fs::path const& folder) {
         Write(folder / "big.xml", "<E><!-- " + std::string(880 << 10, 'c') + " --></E>");
         Write(folder / "skin.xml",
               "<SKIN><REPEAT count=\"1000\"><INCLUDE file=\"big.xml\"/></REPEAT></SKIN>");
       },
       true},
      {"include_of_entities_repeated_100000",
       [](fs::path const& folder) {
         Write(folder / "entities.xml", "<!DOCTYPE E [<!ENTITY e \"" + std::string(16000, 'x') + "\">]><E>" +
                                            Repeat("&e;", 999) + "</E>");
         Write(folder / "skin.xml",
               "<SKIN><REPEAT count=\"100000\"><INCLUDE file=\"entities.xml\"/></REPEAT></SKIN>");
       }},
      {"attribute_name_500KB_repeated_100000",
       Skin("<SKIN><REPEAT count=\"100000\"><E " + std::string(500 << 10, 'n') + "=\"\"/></REPEAT></SKIN>")},
      {"attributes_80000_repeated_1000",
       [](fs::path const& folder) {
         std::string attributes;
         for (int i = 0; i < 80000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
         Write(folder / "skin.xml", "<SKIN><REPEAT count=\"1000\"><E" + attributes + "/></REPEAT></SKIN>");
       }},
      {"definition_60000_used_100000",
       Skin("<SKIN><DEFINE><N base_type=\"TEXT\" v=\"" + std::string(60000, 'd') +
            "\"/></DEFINE><REPEAT count=\"100000\"><N/></REPEAT></SKIN>")},
      {"entities_building_a_16MB_value",
       Skin("<!DOCTYPE SKIN [<!ENTITY a \"" + tenThousand + "\"><!ENTITY b \"" + Repeat("&a;", 40) +
            "\"><!ENTITY c \"" + Repeat("&b;", 40) + "\">]><SKIN><TEXT value=\"&c;\"/></SKIN>")},
      {"empty_defines_300000",
       Skin("<SKIN><REPEAT count=\"300\"><REPEAT count=\"1000\"><DEFINE/></REPEAT></REPEAT></SKIN>")},
      {"sub_skins_16_chained_of_500_nested_widgets",
       [](fs::path const& folder) {
         std::string const nested = Repeat("<WIDGET>", 500) + Repeat("</WIDGET>", 500);
         for (int i = 0; i < 16; ++i)
           Write(folder / ("s" + std::to_string(i) + ".xml"),
                 "<SKIN>" + nested +
                     (i + 1 < 16 ? "<OUIML_WIDGET src=\"s" + std::to_string(i + 1) + ".xml\"/>"
                                 : std::string()) +
                     "</SKIN>");
         Write(folder / "skin.xml", "<SKIN><OUIML_WIDGET src=\"s0.xml\"/></SKIN>");
       }},
      {"template_that_doubles_itself", Skin("<SKIN><TEMPLATE id=\"T\"><T/><T/></TEMPLATE><T/></SKIN>")},
      {"timers_100000",
       Skin("<SKIN><REPEAT count=\"100000\" index_name=\"i\"><TIMER id=\"t$i$\" "
            "refresh_time_ms=\"100000\" enabled=\"true\"/></REPEAT><TEXT value=\"x\"/></SKIN>")},
      {"sub_skins_3000_beside_256_variables_of_64000", Skin(largeVariables)},
  };
}

// The child: loads the folder's skin.xml as the editor does and says what the account held at most.
int LoadOne(char const* folder) {
  setenv("PF_BACKEND", "null", 0);
  Omber::GUI::CFrameWindow host;
  if (!host.Create(static_cast<objc_object*>(nullptr))) return 2;
  std::string const path = (fs::path(folder) / "skin.xml").string();
  bool loaded = false;
  long long peak = 0;
  {
    Omber::AppEngine::CGUISkinWidget widget(nullptr);
    widget.UnLoadSkin();
    widget.GetParser().SetTrustedSkin(false);
    if (widget.PreProcessSkin(path.c_str()) != nullptr) loaded = widget.LoadSkin(path.c_str(), 1.0);
    if (loaded && widget.CreateWithOSRef(host.GetContentWidget()->GetOSRef())) {
      for (int round = 0; round < 20; ++round)
        if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) != kCFRunLoopRunHandledSource) break;
      widget.Destroy();
    }
    if (widget.GetMemory()) peak = widget.GetMemory()->GetPeak();
    widget.UnLoadSkin();
  }
  host.Destroy();
  std::printf("%lld\n", peak);
  return loaded ? 0 : 1;
}

std::string gSelf;
fs::path gFolder;
bool gSmoke = false;

void BM_LoadHostileSkin(benchmark::State& state, CCase const& c) {
  fs::path const folder = gFolder / c.name;
  fs::create_directories(folder);
  c.write(folder);
  if (!fs::is_regular_file(folder / "skin.xml")) {
    state.SkipWithError("the case wrote no skin.xml");
    return;
  }
  if (gSmoke && !c.quick) {
    for (auto _ : state) state.SetIterationTime(0);
    return;
  }
  for (auto _ : state) {
    fs::path const out = folder.parent_path() / (std::string(c.name) + ".out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string const folderText = folder.string();
    char* const argv[] = {gSelf.data(), const_cast<char*>("--load"), const_cast<char*>(folderText.c_str()),
                          nullptr};
    auto const start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, gSelf.c_str(), &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("the child does not start");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    auto const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    state.SetIterationTime(elapsed);
    long long peak = 0;
    std::ifstream(out) >> peak;
    state.counters["cpu_s"] = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["account_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["loaded"] = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    if (WIFSIGNALED(status)) state.SkipWithError("the child ended by a signal");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return LoadOne(argv[2]);
  gSelf = fs::canonical("/proc/self/exe").string();
  gSmoke = std::getenv("OMBER_BENCH_SMOKE") != nullptr;
  char pattern[] = "/tmp/skin-load-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  gFolder = pattern;
  static std::vector<CCase> const cases = Cases();
  for (CCase const& c : cases)
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { BM_LoadHostileSkin(state, c); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code error;
  fs::remove_all(gFolder, error);
  return 0;
}
