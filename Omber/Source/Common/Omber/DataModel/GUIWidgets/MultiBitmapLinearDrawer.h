#pragma once
// The multi-bitmap linear drawer: a bar filled up to a progress value, drawn
// from two full-length images of the bar, the normal look and the selected
// (filled) look, one image of each per widget state. The bar is composed
// along its travel of a start cap, the filled part, the empty part and an end
// cap; the caps are never stretched: the start cap takes the selected look as
// soon as there is progress, the end cap only at full progress. Reverse swaps
// the two looks. Travel runs left to right, or bottom to top.
//
// Thread safety: the main thread only.

#include <Omber/Graphics/ImageCatalog.h>
#include <Omber/Graphics/SimpleDrawers.h>

namespace Omber::DataModel::GUIWidgets {

class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase {
 public:
  // Catalogs of `count` entries each.
  explicit CMultiBitmapLinearDrawer(int count = 0);

  // Each stores a new value and invalidates the whole bar; an equal value
  // (floats compared exactly) does nothing.
  void SetProgress(float progress);
  void SetIndex(int index);
  void SetReverse(bool reverse);
  void SetHorizontal(bool horizontal);
  void SetMarginBefore(int margin);
  void SetMarginAfter(int margin);
  float GetProgress() const { return progress_; }
  int GetIndex() const { return index_; }
  bool IsReverse() const { return reverse_; }
  bool IsHorizontal() const { return horizontal_; }
  int GetMarginBefore() const { return marginBefore_; }
  int GetMarginAfter() const { return marginAfter_; }

  // The normal and selected looks, exchanged when reversed.
  Graphics::CDynamicImageCatalog& GetCatalog() { return reverse_ ? selectedCatalog_ : normalCatalog_; }
  Graphics::CDynamicImageCatalog& GetSelectedCatalog() {
    return reverse_ ? normalCatalog_ : selectedCatalog_;
  }
  // The looks themselves, whatever the reverse flag.
  Graphics::CDynamicImageCatalog& GetNormalLook() { return normalCatalog_; }
  Graphics::CDynamicImageCatalog& GetSelectedLook() { return selectedCatalog_; }
  // The part from the start of travel to the progress point (reverse does
  // not change it).
  Core::C2DRectangle GetSelectedRectangle() const;
  // The largest width and height over every image of both looks.
  Core::C2DSize GetImageSize() const;
  void AutoSize() { SetSize(GetImageSize()); }

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double opacity) override;
  // When the current entry of either look is transparent or empty.
  bool IsTransparent() const override;

 private:
  Graphics::CImageCatalog const& Normal() const { return reverse_ ? selectedCatalog_ : normalCatalog_; }
  Graphics::CImageCatalog const& Selected() const { return reverse_ ? normalCatalog_ : selectedCatalog_; }
  int TravelLength() const;
  // truncate(float(L) x p + 0.5): the filled length.
  int FilledLength() const;
  template <class T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    NotifyGraphicsChanged();
  }

  Graphics::CDynamicImageCatalog normalCatalog_;
  Graphics::CDynamicImageCatalog selectedCatalog_;
  float progress_ = 0.0f;
  int index_ = 0;
  bool reverse_ = false;
  bool horizontal_ = false;
  int marginBefore_ = 0;
  int marginAfter_ = 0;
  double opacity_ = 1.0;
};

}  // namespace Omber::DataModel::GUIWidgets
