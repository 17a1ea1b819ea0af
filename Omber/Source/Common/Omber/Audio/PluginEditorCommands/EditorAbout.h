#pragma once
// The plug-in editor's about box and the commands that open its documents
// and the maker's pages. The about box is the plug-in's about skin
// ("About/about.xml" of its data folder) shown by the editor in a modal
// window when there is one and its window opens; otherwise an information
// box whose text is built from the product and the loaded skin.
//
// The editor owns one CEditorAbout and answers its IEditorAboutHost.
// Documents and pages are handed to the system's opener as one argument
// (System::Shell::OpenUrl), never through a shell.
//
// Threads: the editor's thread.

#include <Omber/Audio/Plugin/PluginGUIConnections.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/DataModel/Objects/ProductInfo.h>

#include <string>

struct objc_object;

namespace Omber::Audio::Plugin {

class IEditorAboutHost {
 public:
  virtual const IPluginGUIConnections* GetConnections() const = 0;
  virtual objc_object* GetMessageBoxOwner() = 0;
  // Whether the plug-in offers skins (the box then names the loaded one).
  virtual bool IsSkinsFeatureOn() const = 0;
  // The loaded skin's texts (never null).
  virtual const char* GetSkinName() const = 0;
  virtual const char* GetSkinAuthor() const = 0;
  virtual const char* GetSkinComment() const = 0;
  virtual const char* GetSkinEngineVersion() const = 0;
  // Shows the about skin at `path` modally with the product (may be null)
  // and the extra skin variables; false when its window could not be
  // created (the information box follows).
  virtual bool ShowAboutSkin(const char* path, const DataModel::Objects::IConstProductInfo* product,
                             const Containers::IConstNamedAttributes& variables) = 0;
  // The maker's site address ("https://example.com"), or "" when none.
  virtual const char* GetMakerSiteAddress() const = 0;
  virtual ~IEditorAboutHost() = default;
};

class CEditorAbout {
 public:
  explicit CEditorAbout(IEditorAboutHost& host) : host_(host) {}
  CEditorAbout(const CEditorAbout&) = delete;
  CEditorAbout& operator=(const CEditorAbout&) = delete;

  void DisplayAbout();
  // Each opens nothing when its path or address is empty.
  void OpenUserManual();
  void OpenLegalInfo();
  void GotoSkinsPage();
  void GotoPluginPage();

  // "About " and the product name ("This Plug-in" without product).
  static std::string BuildAboutTitle(const DataModel::Objects::IConstProductInfo* product);
  // The information box's text: the product line, then, with the skins
  // feature, the skin lines.
  static std::string BuildAboutText(const DataModel::Objects::IConstProductInfo* product, bool skinsFeature,
                                    const char* skinName, const char* skinAuthor, const char* skinComment,
                                    const char* engineVersion);
  // The skin variables the about skin gets from the editor: "SKIN_NAME"
  // ("No Name" when empty), "SKIN_AUTHOR" ("Unknown" when empty),
  // "SKIN_ENGINE_VERSION"; none without product.
  void BuildSkinVariables(const DataModel::Objects::IConstProductInfo* product,
                          Containers::INamedAttributes& variables) const;

 private:
  const DataModel::Objects::IConstProductInfo* GetProduct() const;
  const IAudioPluginDataPath* GetDataPath() const;
  void OpenPage(const char* path);

  IEditorAboutHost& host_;
};

}  // namespace Omber::Audio::Plugin
