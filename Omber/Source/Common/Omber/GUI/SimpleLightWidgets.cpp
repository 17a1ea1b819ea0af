#include <Omber/GUI/SimpleLightWidgets.h>
#include <Omber/GUI/SystemColors.h>

namespace Omber::GUI::LightWidgets {

CBitmapLightWidget::CBitmapLightWidget() {
  RegisterGraphicsInvalidatedEvents();
}

CBitmapLightWidget::~CBitmapLightWidget() {
  UnRegisterGraphicsInvalidatedEvents();
}

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics& graphics, Core::EOwnership ownership)
    : graphics_(&graphics, ownership) {
  RegisterGraphicsInvalidatedEvents();
}

CGraphicsLightWidget::~CGraphicsLightWidget() {
  UnRegisterGraphicsInvalidatedEvents();
}

CTextLightWidget::CTextLightWidget(bool transparent, bool autoSize) : text(""), textDrawer(text, autoSize) {
  textDrawer.SetTransparent(transparent);
  textDrawer.SetBgColor(SystemColors::GetSystemColor(OSUtils::kControlBackgroundColor));
  textDrawer.SetColor(SystemColors::GetSystemColor(OSUtils::kTextColor));
  RegisterGraphicsInvalidatedEvents();
}

CTextLightWidget::~CTextLightWidget() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::GUI::LightWidgets
