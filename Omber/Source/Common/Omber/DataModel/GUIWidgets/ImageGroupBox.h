#pragma once
// The image group box: a framed panel of any size painted from nine images
// (a nine-slice frame): four corners at their own size, four edges and a
// centre filled between them by repeating (or stretching) their image. Pure
// decoration: it takes no mouse input.
//
// Thread safety: the main thread only.

#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/ImageGraphics.h>

namespace Omber::DataModel::GUIWidgets {

class CImageGroupBoxGraphics : public virtual Graphics::C2DGraphicsBase {
 public:
  // The pieces in reading order; the skin names their images with the
  // suffixes "_top_left", "_top", "_top_right", "_left", "_center",
  // "_right", "_bottom_left", "_bottom" and "_bottom_right".
  enum EBitmaps : int {
    kTopLeft = 0,
    kTop = 1,
    kTopRight = 2,
    kLeft = 3,
    kCenter = 4,
    kRight = 5,
    kBottomLeft = 6,
    kBottom = 7,
    kBottomRight = 8,
  };
  static constexpr int kPiecesCount = 9;

  CImageGroupBoxGraphics();

  // The piece's image; the next SetSize lays the pieces out again.
  void SetImage(EBitmaps piece, Graphics::ISharedBitmap const& image, Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(EBitmaps piece, Graphics::ISharedBitmap const& image,
                     Graphics::ISharedBitmap const* mask, unsigned char alpha);
  // Repeat (the default) or stretch the edges and the centre.
  void SetResizeMode(Graphics::CImageGraphics::EResizeMode mode);
  Graphics::CImageGraphics::EResizeMode GetResizeMode() const { return resizeMode_; }
  // Lays the nine pieces out over the new size.
  void SetSize(Core::C2DSize const& size) override;
  // Where a piece lies in the box.
  Core::C2DRectangle GetPieceRectangle(EBitmaps piece) const {
    return Core::C2DRectangle(positions_[piece], sizes_[piece]);
  }
  // Whether a row or a column of pieces mixes empty and drawn ones (or
  // nothing at all is drawn).
  bool HasHoles() const;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override;

 private:
  Graphics::CImageGraphics pieces_[kPiecesCount];
  Core::C2DPoint positions_[kPiecesCount];
  Core::C2DSize sizes_[kPiecesCount];
  Graphics::CImageGraphics::EResizeMode resizeMode_ = Graphics::CImageGraphics::kResizeRepeat;
};

// Skin element "IMAGE_GROUP_BOX".
class CGUIImageGroupBox : public GUI::CLightWidget {
 public:
  CGUIImageGroupBox();
  ~CGUIImageGroupBox() override;
  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  CImageGroupBoxGraphics& GetBoxGraphics() { return graphics_; }

 private:
  CImageGroupBoxGraphics graphics_;
};

}  // namespace Omber::DataModel::GUIWidgets
