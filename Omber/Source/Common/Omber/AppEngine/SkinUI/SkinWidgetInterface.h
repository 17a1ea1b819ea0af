#pragma once
// ISkinWidget: what a skin UI factory builds into: the skin's metadata and
// reporting flags, refresh priority, background, owner window opacity,
// right-click action and load state. Implemented by the skin widget and the
// sub-skin light widget.
//
// Thread safety: the thread that builds and shows the skin only.
#include <Omber/AppEngine/SkinUI/GUISkinData.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/Graphics/2DGraphics.h>

namespace Omber::AppEngine {

class ISkinWidget {
 public:
  // The native widget or the light widget the skin's root cell stands for;
  // either may be null.
  virtual GUI::CWidget* GetSkinSystemWidget() = 0;
  virtual GUI::ILightWidget* GetSkinLightWidget() = 0;
  // Metadata and reporting; a null text clears the field.
  virtual void SetAuthor(char const* author) = 0;
  virtual void SetComment(char const* comment) = 0;
  virtual void SetName(char const* name) = 0;
  virtual void SetLanguageVersion(char const* version) = 0;
  virtual void SetEngineVersion(char const* version) = 0;
  virtual void ShowInfo(bool show) = 0;
  virtual void ShowWarnings(bool show) = 0;
  virtual void ShowMessages(bool show) = 0;
  virtual void SetLogFilePath(char const* path) = 0;
  virtual ISkinUI& GetSkinUI() = 0;
  virtual ISkinUI const& GetSkinUI() const = 0;
  virtual void SetRefreshPriority(ISkinUI::EPriority priority) = 0;
  virtual bool IsLoaded() const = 0;
  virtual Core::IEventProvider& GetLoadEvent() = 0;
  // Takes ownership of the graphics.
  virtual void SetBackgroundGraphics(Graphics::I2DGraphics& graphics) = 0;
  virtual void SetParentOpacity(double opacity) = 0;
  virtual double GetParentOpacity() const = 0;
  virtual void SetRightClickAction(DataModel::Objects::IConstAction* action, Core::EOwnership ownership) = 0;
  virtual void ConnectRightClickAction(DataModel::Objects::IConstAction* action) = 0;
  virtual Core::ICommand* GetRightClickCmd() const = 0;
  virtual ~ISkinWidget() = default;
};

}  // namespace Omber::AppEngine
