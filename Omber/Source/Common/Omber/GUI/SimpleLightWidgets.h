#pragma once
// Ready-made light widgets whose only job is to show one drawable, fixed at
// construction: an image, any drawable (owned or not) or a line of text. The widget's
// size is its drawable's, and a change of the drawable redraws the widget.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/Core/Ownership.h>
#include <Omber/DataModel/CaptureText.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/ImageGraphics.h>
#include <Omber/Graphics/TextDrawer.h>

namespace Omber::GUI::LightWidgets {

// Shows an image; its users set the image and the drawing options on
// `imageGraphics`. Without an image it draws nothing.
class CBitmapLightWidget : public CLightWidget {
 public:
  CBitmapLightWidget();
  ~CBitmapLightWidget() override;
  Graphics::I2DGraphics& GetGraphics() override { return imageGraphics; }
  using CLightWidget::GetGraphics;

  Graphics::CImageGraphics imageGraphics;
};

class CGraphicsLightWidget : public CLightWidget {
 public:
  // With kOwned the drawable is deleted with the widget.
  CGraphicsLightWidget(Graphics::I2DGraphics& graphics, Core::EOwnership ownership);
  ~CGraphicsLightWidget() override;
  Graphics::I2DGraphics& GetGraphics() override { return *graphics_.pointer; }
  using CLightWidget::GetGraphics;

 private:
  Core::TOwnership<Graphics::I2DGraphics> graphics_;
};

// A label: the drawer follows the text value; its colours are the system's
// text colour over the control background (none when transparent).
class CTextLightWidget : public CLightWidget {
 public:
  CTextLightWidget(bool transparent, bool autoSize);
  ~CTextLightWidget() override;
  Graphics::I2DGraphics& GetGraphics() override { return textDrawer; }
  using CLightWidget::GetGraphics;

  DataModel::CCaptureText text;
  Graphics::CTextDrawer textDrawer;
};

}  // namespace Omber::GUI::LightWidgets
