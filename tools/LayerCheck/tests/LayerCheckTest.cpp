#include <LayerCheck.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Omber::System::Testing::CTempFolder;

const std::string kFramework = "Omber/Source/Common/Omber/";

// Four libraries: Base at the bottom, Mid and Side on it, Top on Mid; Top's
// test binary on Top.
const std::string kLayers =
    "target Base library\nowns Base " + kFramework + "Base/\n" + "target Mid library\nowns Mid " +
    kFramework + "Mid/\ndep Mid Base\n" + "target Side library\nowns Side " + kFramework +
    "Side/\ndep Side Base\n" + "target Top library\nowns Top " + kFramework + "Top/\ndep Top Mid\n" +
    "target TopTests test\nowns TopTests " + kFramework + "Top/tests/\ndep TopTests Top\n";

LayerCheck::LayerData Parse(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> errors;
  LayerCheck::LayerData data = LayerCheck::ParseLayerData(in, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return data;
}

// A tree whose includes all follow the declared dependencies.
void WriteSoundTree(const CTempFolder& tree) {
  tree.File(kFramework + "Base/Base.h", "#pragma once\n");
  tree.File(kFramework + "Mid/Mid.h", "#include <Omber/Base/Base.h>\n");
  tree.File(kFramework + "Side/Side.h", "#include <Omber/Base/Base.h>\n");
  tree.File(kFramework + "Top/Top.cpp", "#include <Omber/Mid/Mid.h>\n#include <Omber/Base/Base.h>\n");
  tree.File(kFramework + "Top/tests/TopTest.cpp",
            "#include <Omber/Top/Top.h>\n#include \"Local.h\"\n#include <vector>\n");
  tree.File(kFramework + "Top/Top.h", "#pragma once\n");
}

TEST(LayerCheck, ASoundTreePasses) {
  CTempFolder tree;
  WriteSoundTree(tree);
  EXPECT_EQ(LayerCheck::CheckTree(tree.Path(), Parse(kLayers), {"Omber", "Platform"}),
            std::vector<std::string>{});
}

// Each case plants one fault in the sound tree and expects exactly one
// message of its kind.
TEST(LayerCheck, EachPlantedFaultIsCaught) {
  struct Case {
    const char* name;
    std::string file, content, extraLayers, expected;
  };
  const std::vector<Case> cases = {
      {"sideways include", kFramework + "Mid/Sideways.cpp", "#include <Omber/Side/Side.h>\n", "",
       "sideways include (Mid -> Side): " + kFramework + "Mid/Sideways.cpp:1 includes <Omber/Side/Side.h>"},
      {"upward include", kFramework + "Base/Upward.cpp", "// up\n  #  include \"Omber/Mid/Mid.h\"\n", "",
       "upward include (Base -> Mid): " + kFramework + "Base/Upward.cpp:2 includes <Omber/Mid/Mid.h>"},
      {"undeclared dependency", kFramework + "Top/Undeclared.h", "#include <Omber/Side/Side.h>\n", "",
       "undeclared dependency (Top -> Side): " + kFramework +
           "Top/Undeclared.h:1 includes <Omber/Side/Side.h>"},
      {"test of the library above", kFramework + "Mid/Tested.h", "#include <Omber/Top/tests/Helper.h>\n", "",
       "upward include (Mid -> TopTests): " + kFramework +
           "Mid/Tested.h:1 includes <Omber/Top/tests/Helper.h>"},
      {"circle", "", "", "dep Base Top\n", "circle between targets: Base -> Top -> Mid -> Base"},
      {"file nobody owns", kFramework + "Top/Stray.cpp", "#include <Omber/Stray/Stray.h>\n", "",
       "include of a file no target owns: " + kFramework + "Top/Stray.cpp:1 includes <Omber/Stray/Stray.h>"},
      {"operating-system test", kFramework + "Mid/Os.cpp", "#if defined(__linux__)\n#endif\n", "",
       "operating-system test outside Platform/: " + kFramework + "Mid/Os.cpp:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTempFolder tree;
    WriteSoundTree(tree);
    if (!c.file.empty()) tree.File(c.file, c.content);
    const std::vector<std::string> faults =
        LayerCheck::CheckTree(tree.Path(), Parse(kLayers + c.extraLayers), {"Omber", "Platform"});
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.front(), c.expected);
    // A circle leaves the includes on it unranked but still reports them.
    if (c.extraLayers.empty()) {
      EXPECT_EQ(faults.size(), 1u);
    }
  }
}

// The list must be the one the targets give: a list that names a target that
// is no library, lists a library beside or below one it depends on, leaves a
// library out or shows other ranks or folders fails.
TEST(LayerCheck, TheLayerListIsCheckedAgainstTheTargets) {
  const LayerCheck::LayerData data = Parse(kLayers);
  EXPECT_EQ(LayerCheck::CheckLayerList(data, LayerCheck::LayerList(data)), std::vector<std::string>{});
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a library left out",
       "- 0: `Base` (Base)\n- 1: `Mid` (Mid)\n- 2: `Top` (Top)\n",
       {"layer list: the library `Side` is missing"}},
      {"a test binary, wrong order",
       "- 0: `Base`; `Top`\n- 1: `Mid` (Mid); `Side`; `TopTests`\n",
       {"layer list line 2: `TopTests` is no library",
        "layer list: `Top` (line 1) depends on `Base` (line 1), which must be listed below it",
        "layer list: `Top` (line 1) depends on `Mid` (line 2), which must be listed below it"}},
      {"a stale rank and folder",
       "- 0: `Base` (Base)\n- 1: `Mid` (Mid); `Side` (Side)\n- 5: `Top` (Top, Old)\n",
       {"layer list: the ranks or folders differ from the ones the targets give"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayerCheck::CheckLayerList(data, c.list), c.expected);
  }
}

TEST(LayerCheck, UnknownDependenciesAndRecordsAreErrors) {
  std::istringstream in("target A library\ndep A Nowhere\nlayer A 1\nowns A\n");
  std::vector<std::string> errors;
  LayerCheck::ParseLayerData(in, errors);
  EXPECT_EQ(errors, (std::vector<std::string>{"layer data line 3: unknown record 'layer'",
                                              "layer data line 4: incomplete record",
                                              "layer data: A depends on unknown target Nowhere"}));
}

TEST(LayerCheck, TheLayerListShowsLibrariesByRankAndIsReplacedBetweenItsMarkers) {
  const std::string expected =
      "- 0: `Base` (Base)\n"
      "- 1: `Mid` (Mid); `Side` (Side)\n"
      "- 2: `Top` (Top)\n";
  EXPECT_EQ(LayerCheck::LayerList(Parse(kLayers)), expected);
  // A group names libraries without a rank of its own: a library on it
  // stands one above the group's highest library.
  EXPECT_EQ(LayerCheck::LayerList(Parse(kLayers + "target Lower group\ndep Lower Mid\ndep Lower Side\n" +
                                        "target Over library\nowns Over " + kFramework +
                                        "Over/\ndep Over Lower\n")),
            "- 0: `Base` (Base)\n- 1: `Mid` (Mid); `Side` (Side)\n- 2: `Over` (Over); `Top` (Top)\n");

  const std::string text = std::string("# Contributing\n") + LayerCheck::kBeginMarker + "\n- stale\n" +
                           LayerCheck::kEndMarker + "\nmore\n";
  std::string list;
  ASSERT_TRUE(LayerCheck::ExtractLayerList(text, list));
  EXPECT_EQ(list, "- stale\n");
  const std::string updated = LayerCheck::ReplaceLayerList(text, expected);
  ASSERT_TRUE(LayerCheck::ExtractLayerList(updated, list));
  EXPECT_EQ(list, expected);
  EXPECT_EQ(updated.substr(updated.size() - 5), "more\n");
  EXPECT_FALSE(LayerCheck::ExtractLayerList("no markers", list));
}

}  // namespace

namespace {

struct PlantedInclude {
  std::string file, include, expected;
};

// The build's own layers (the layer data this build wrote) on trees that hold
// one planted file each, a framework file (path below Omber/) including
// `include`: the check's first fault starts with `expected`, or there is none
// when `expected` is empty.
void ExpectPlantedIncludes(const std::vector<PlantedInclude>& cases) {
  std::ifstream in(OMBER_LAYER_DATA);
  ASSERT_TRUE(in) << OMBER_LAYER_DATA;
  std::vector<std::string> errors;
  const LayerCheck::LayerData data = LayerCheck::ParseLayerData(in, errors);
  ASSERT_EQ(errors, std::vector<std::string>{});
  for (const PlantedInclude& c : cases) {
    SCOPED_TRACE(c.file);
    CTempFolder tree;
    tree.File(kFramework + c.file, "#include <" + c.include + ">\n");
    const std::vector<std::string> faults = LayerCheck::CheckTree(tree.Path(), data, {"Omber"});
    if (c.expected.empty()) {
      EXPECT_EQ(faults, std::vector<std::string>{});
    } else {
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_EQ(faults.front().rfind(c.expected, 0), 0u) << faults.front();
    }
  }
}

}  // namespace

// The foundation's folders are libraries of their own, so an include from
// Core into Containers, or from CoreUtilities into Containers, fails the
// check, and one downward passes; likewise the GUI's light half and its
// native half (GUI/Native).
TEST(LayerCheck, TheBuildsLayersRefuseIncludesUpTheFoundationAndIntoTheNativeGUI) {
  ExpectPlantedIncludes({
      {"Core/Planted.h", "Omber/Containers/Vector.h", "upward include (OmberCore -> OmberContainers)"},
      {"CoreUtilities/Planted.h", "Omber/Containers/Collection.h",
       "upward include (OmberCoreUtilities -> OmberContainers)"},
      {"Containers/Planted.h", "Omber/Core/CharString.h", ""},
      // The light GUI knows nothing of its native half; the native half may
      // use the light one.
      {"GUI/Planted.h", "Omber/GUI/Native/Widget.h", "upward include (OmberGUI -> OmberGUINative)"},
      {"GUI/Native/Planted.h", "Omber/GUI/LightWidget.h", ""},
  });
}

// Each folder of the skin engine is one library: the skin model knows nothing
// of the skin UI above it nor of the parser beside it, the formula language
// nothing of the parser that uses it; the skin UI may use the model.
TEST(LayerCheck, TheBuildsLayersRefuseIncludesUpTheSkinEnginesLibraries) {
  ExpectPlantedIncludes({
      {"AppEngine/SkinModel/Planted.h", "Omber/AppEngine/SkinUI/GUISkinWidget.h",
       "upward include (OmberSkinModel -> OmberSkinUI)"},
      {"AppEngine/SkinModel/Planted.h", "Omber/AppEngine/SkinParser/SkinParser.h",
       "sideways include (OmberSkinModel -> OmberSkinParser)"},
      {"AppEngine/Formula/Planted.h", "Omber/AppEngine/SkinParser/SkinParser.h",
       "upward include (OmberFormula -> OmberSkinParser)"},
      {"AppEngine/SkinUI/Planted.h", "Omber/AppEngine/SkinModel/SkinModel.h", ""},
  });
}
