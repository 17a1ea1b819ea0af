// LayerCheck: fails when an include of the tree does not follow the targets'
// declared dependencies, when targets form a circle, when code outside
// Platform/ tests the operating system, or when CONTRIBUTING's layer list
// differs from the one the targets give (--update rewrites it).
#include "LayerCheck.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The stream is a parameter because requested help goes to standard output and a usage error to
// standard error.
void Usage(std::ostream& out) {
  out << "usage: LayerCheck --root <source folder> --layers <layer data> [--contributing <file>] [--update]\n"
         "  Checks the includes of Omber/, Platform/ and Plugins/ against the targets' declared\n"
         "  dependencies (the layer data written by the configure step) and checks the layer\n"
         "  list of <file> against them; --update rewrites that list instead.\n";
}

// Binary mode keeps the line endings as they are, so the text around the list is unchanged when
// main writes it back. An empty file counts as read and gives an empty text.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

}  // namespace

// Returns 0 without faults, 1 when faults were found and 2 when the arguments are wrong or an
// input cannot be read.
int main(int argc, char** argv) {
  std::string root, layers, contributing;
  bool update = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(std::cout);
      return 0;
    } else if (arg == "--update") {
      update = true;
    } else if ((arg == "--root" || arg == "--layers" || arg == "--contributing") && i + 1 < argc) {
      (arg == "--root" ? root : arg == "--layers" ? layers : contributing) = argv[++i];
    } else {
      // An option that needs a value but comes last also ends up here, because the branch above
      // requires a following argument.
      std::cerr << "LayerCheck: unknown argument '" << arg << "'\n";
      Usage(std::cerr);
      return 2;
    }
  }
  if (root.empty() || layers.empty()) {
    Usage(std::cerr);
    return 2;
  }

  std::ifstream in(layers);
  if (!in) {
    std::cerr << "LayerCheck: cannot read the layer data " << layers << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  // Errors in the layer data open the list of faults and do not stop the run; the tree is still
  // checked against the records that could be used.
  std::vector<std::string> faults;
  const LayerCheck::LayerData data = LayerCheck::ParseLayerData(in, faults);
  for (const std::string& fault : LayerCheck::CheckTree(root, data, {"Omber", "Platform", "Plugins"}))
    faults.push_back(fault);

  if (!contributing.empty()) {
    std::string text, list;
    if (!ReadFile(contributing, text)) {
      std::cerr << "LayerCheck: cannot read " << contributing << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    const std::string expected = LayerCheck::LayerList(data);
    const std::string command = std::string(argv[0]) + " --root " + root + " --layers " + layers +
                                " --contributing " + contributing + " --update";
    if (!LayerCheck::ExtractLayerList(text, list)) {
      faults.push_back(contributing + ": the layer list markers are missing");
    } else if (update) {
      // An up-to-date list leaves the file untouched. Rewriting does not clear faults found in the
      // tree, so an update can still return 1.
      if (list != expected) {
        // The temporary stream closes at the end of this statement, before the message is printed.
        std::ofstream(contributing, std::ios::binary) << LayerCheck::ReplaceLayerList(text, expected);
        std::cout << "LayerCheck: rewrote the layer list of " << contributing << "\n";
      }
    } else {
      const std::vector<std::string> listFaults = LayerCheck::CheckLayerList(data, list);
      // These messages count lines from the start of the list, not of the file.
      for (const std::string& fault : listFaults) faults.push_back(contributing + ": " + fault);
      if (!listFaults.empty())
        faults.push_back(contributing + ": rewrite the layer list with\n  " + command +
                         "\nThe list the targets give:\n" + expected);
    }
  }
  // Faults are printed together at the end, in the order layer data, tree, layer list.
  for (const std::string& fault : faults) std::cerr << fault << "\n";
  if (!faults.empty()) std::cerr << "LayerCheck: " << faults.size() << " fault(s)\n";
  return faults.empty() ? 0 : 1;
}
