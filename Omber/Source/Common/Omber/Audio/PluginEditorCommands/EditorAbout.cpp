/*
 * Shows the about box and opens the product's documents and pages, asking the host afresh on each
 * call and caching nothing. Missing connections count as no product and no data path, so the about
 * box falls back to a generic name and the document commands do nothing. All four opening commands
 * end in OpenPage, which ignores an empty path.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/Plugin/AudioPluginFilePaths.h>
#include <Omber/Audio/PluginEditorCommands/EditorAbout.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/System/FileUtils.h>
#include <Omber/System/Shell.h>

namespace Omber::Audio::Plugin {

namespace {

bool IsEmpty(const char* text) {
  return text == nullptr || *text == 0;
}
// Stands in for null wherever text goes into a std::string, which must not be built from a null
// pointer.
const char* OrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

// Null either when the host has no connections or when these have no product; callers treat both
// alike.
const DataModel::Objects::IConstProductInfo* CEditorAbout::GetProduct() const {
  const IPluginGUIConnections* connections = host_.GetConnections();
  return connections != nullptr ? connections->GetFXInfo() : nullptr;
}

const IAudioPluginDataPath* CEditorAbout::GetDataPath() const {
  const IPluginGUIConnections* connections = host_.GetConnections();
  return connections != nullptr ? connections->GetDataPath() : nullptr;
}

std::string CEditorAbout::BuildAboutTitle(const DataModel::Objects::IConstProductInfo* product) {
  // The generic name is for a missing product only: a product whose name is null gives just "About
  // ".
  return std::string("About ") + (product != nullptr ? OrEmpty(product->GetName()) : "This Plug-in");
}

std::string CEditorAbout::BuildAboutText(const DataModel::Objects::IConstProductInfo* product,
                                         bool skinsFeature, const char* skinName, const char* skinAuthor,
                                         const char* skinComment, const char* engineVersion) {
  std::string text;
  if (product != nullptr) {
    // Name "Echo", version "1.2" and maker "M" give "Echo (v1.2), by M". An empty part drops out
    // together with its punctuation.
    text = OrEmpty(product->GetName());
    if (!IsEmpty(product->GetVersion())) text += std::string(" (v") + product->GetVersion() + ")";
    if (!IsEmpty(product->GetManufacturerName()))
      text += std::string(", by ") + product->GetManufacturerName();
  } else {
    text = "This Plug-in";
  }
  if (skinsFeature) {
    if (!IsEmpty(skinName)) text += std::string("\nSkin: ") + skinName;
    if (!IsEmpty(skinAuthor)) text += std::string("\nSkin design: ") + skinAuthor;
    if (!IsEmpty(skinComment)) text += std::string("\nSkin comment: ") + skinComment;
    // Added even when the version is empty, unlike the three skin lines before it.
    text += std::string("\nOUIML engine version: ") + OrEmpty(engineVersion);
  }
  return text;
}

void CEditorAbout::BuildSkinVariables(const DataModel::Objects::IConstProductInfo* product,
                                      Containers::INamedAttributes& variables) const {
  if (product == nullptr) return;
  const char* name = host_.GetSkinName();
  const char* author = host_.GetSkinAuthor();
  variables.SetAttribute("SKIN_NAME", IsEmpty(name) ? "No Name" : name);
  variables.SetAttribute("SKIN_AUTHOR", IsEmpty(author) ? "Unknown" : author);
  variables.SetAttribute("SKIN_ENGINE_VERSION", OrEmpty(host_.GetSkinEngineVersion()));
}

void CEditorAbout::DisplayAbout() {
  const DataModel::Objects::IConstProductInfo* product = GetProduct();
  const IAudioPluginDataPath* paths = GetDataPath();
  // The file is looked for first, so the host is not asked to show an about skin that does not
  // exist.
  if (paths != nullptr && System::FileUtils::FileExists(paths->GetAboutSkinFilePath())) {
    Containers::CNamedAttributes variables;
    BuildSkinVariables(product, variables);
    // The call is modal, so the local variables outlive the window that uses them. Only a shown
    // window ends here; otherwise the text box follows.
    if (host_.ShowAboutSkin(paths->GetAboutSkinFilePath(), product, variables)) return;
  }
  const std::string text =
      BuildAboutText(product, host_.IsSkinsFeatureOn(), host_.GetSkinName(), host_.GetSkinAuthor(),
                     host_.GetSkinComment(), host_.GetSkinEngineVersion());
  GUI::OSUtils::DisplayInfoMessageBox(host_.GetMessageBoxOwner(), text.c_str(),
                                      BuildAboutTitle(product).c_str());
}

void CEditorAbout::OpenPage(const char* path) {
  if (!IsEmpty(path)) System::Shell::OpenUrl(path, nullptr);
}

void CEditorAbout::OpenUserManual() {
  const IAudioPluginDataPath* paths = GetDataPath();
  // The empty string makes OpenPage do nothing.
  OpenPage(paths != nullptr ? paths->GetManualFilePath() : "");
}

void CEditorAbout::OpenLegalInfo() {
  const IAudioPluginDataPath* paths = GetDataPath();
  OpenPage(paths != nullptr ? paths->GetLegalInfoPath() : "");
}

void CEditorAbout::GotoSkinsPage() {
  const char* site = host_.GetMakerSiteAddress();
  // Tested before the suffix is added: afterwards the text is never empty, and OpenPage would let
  // a bare suffix through. The site must not end in a slash, or the address gets two.
  if (!IsEmpty(site)) OpenPage((std::string(site) + "/Skins/?plugin").c_str());
}

void CEditorAbout::GotoPluginPage() {
  const char* site = host_.GetMakerSiteAddress();
  if (!IsEmpty(site)) OpenPage((std::string(site) + "/?plugin").c_str());
}

}  // namespace Omber::Audio::Plugin
