#pragma once
// Drawables: anything that paints itself on a drawing surface within a
// rectangle of a known size starting at 0, 0 (a text, a colour, an image, a
// knob, a light widget's picture). Widgets and layout hold an I2DGraphics and
// ask it to draw and to hit-test, offer it an opacity, and listen to its size
// and its invalidations. C2DGraphicsBase keeps the size and the two events so
// that concrete drawables only draw.
//
// Sizes are in logical pixels; a drawable's own coordinates start at its
// top-left corner. After any change of its picture a drawable notifies its
// graphics changed event with the rectangle from 0, 0 of its current size.
//
// Thread safety: drawables belong to the painting (main) thread; nothing locks.

#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/EventProvider.h>

namespace Omber::Graphics {

class IDrawSurface;

class I2DDrawer {
 public:
  // Paints in the drawable's own coordinates; the caller has translated and
  // clipped the surface to the drawable's place.
  virtual void Draw(IDrawSurface& surface) const = 0;
  // Whether a point of the drawable's coordinates hits it.
  virtual bool ContainsPoint(Core::C2DPoint const& point) const = 0;
  // Offers an opacity (0 to 1) for the next draws: true when the drawable
  // applies it itself; false when the caller must draw it into a group and
  // paint the group with that alpha.
  virtual bool HandleOpacity(double opacity) = 0;
  virtual ~I2DDrawer() = default;
};

class IConst2DSize {
 public:
  virtual Core::C2DSize GetSize() const = 0;
  // Notified after each change of the size.
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize {
 public:
  virtual void SetSize(Core::C2DSize const& size) = 0;
};

class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize {
 public:
  // Notified with the changed rectangle whenever the picture changes.
  virtual Core::TIArgEventProvider<Core::C2DRectangle const&>& GetGraphicsChangedEvent() = 0;
  // True when drawing leaves some pixels of the rectangle uncovered or partly
  // covered, so that what lies beneath must be drawn first.
  virtual bool IsTransparent() const = 0;
};

class C2DGraphicsBase : public virtual I2DGraphics {
 public:
  C2DGraphicsBase() = default;
  C2DGraphicsBase(C2DGraphicsBase const&) = delete;
  C2DGraphicsBase& operator=(C2DGraphicsBase const&) = delete;
  ~C2DGraphicsBase() override = default;

  // Always false: by default a drawable does not take over opacity.
  bool HandleOpacity(double opacity) override;
  Core::TIArgEventProvider<Core::C2DRectangle const&>& GetGraphicsChangedEvent() override;
  // When `size` differs from the stored size (compared before clamping), the
  // stored size becomes it with negative sides raised to 0, and the size
  // changed event is notified once. An equal size does nothing.
  void SetSize(Core::C2DSize const& size) override;
  Core::C2DSize GetSize() const override;
  Core::IEventProvider& GetSizeChangedEvent() override;

 protected:
  // Notifies the graphics changed event with the whole drawable (0, 0 and
  // the current size): the invalidation every drawable sends after a change
  // of its picture.
  void NotifyGraphicsChanged() const;
  // Notifies the graphics changed event with one rectangle: a drawable that
  // knows which part of its picture changed, or that passes on the
  // invalidations of the drawers it is made of.
  void NotifyGraphicsChanged(Core::C2DRectangle const& rectangle) const;

 private:
  Core::C2DSize size_;
  Core::CEventProvider sizeChanged_;
  Core::TArgEventProvider<Core::C2DRectangle const&> graphicsChanged_;
};

}  // namespace Omber::Graphics
