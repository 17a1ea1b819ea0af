#pragma once
// What the graph tests share: a graphics drawn into a transparent bitmap
// (antialiasing as the graphics sets it), read back as 0xAARRGGBB words; the
// rows and columns a colour fills; and a curve function whose values come
// from a lambda and which records where it was asked, and a surface
// function from a lambda.

#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/tests/support/RecordingSurface.h>
#include <Omber/Graphics/tests/support/TestBitmaps.h>
#include <Omber/Math/ConstantBinaryFunction.h>
#include <Omber/Math/ConstantFunction.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Omber::DataModel::GUIWidgets::Testing {

class CPicture {
 public:
  CPicture(Graphics::I2DGraphics& graphics, int width, int height)
      : bitmap_(Graphics::Testing::MakeBitmap(width, height, 0u)), width_(width), height_(height) {
    graphics.SetSize(Core::C2DSize(width, height));
    Graphics::Testing::CRecordingSurface surface(*bitmap_);
    surface.SaveState();
    graphics.Draw(surface);
    surface.RestoreState();
    surface.Flush();
  }
  std::uint32_t At(int x, int y) const { return Graphics::Testing::PixelAt(*bitmap_, x, y); }
  // The (x, y) of every pixel that is not transparent.
  std::set<std::pair<int, int>> Painted() const {
    std::set<std::pair<int, int>> painted;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (At(x, y) != 0) painted.insert({x, y});
      }
    }
    return painted;
  }
  std::set<int> PaintedRows() const {
    std::set<int> rows;
    for (auto const& [x, y] : Painted()) rows.insert(y);
    return rows;
  }
  std::set<int> PaintedColumns() const {
    std::set<int> columns;
    for (auto const& [x, y] : Painted()) columns.insert(x);
    return columns;
  }

 private:
  std::unique_ptr<Graphics::CDIBBitmap> bitmap_;
  int width_, height_;
};

inline std::set<int> Range(int first, int last, int step = 1) {
  std::set<int> values;
  for (int v = first; v <= last; v += step) values.insert(v);
  return values;
}

// A curve function for tests: f(x) from a lambda, each x recorded. Not
// cloned by a curve that does not own it.
class CProbeFunction : public Math::CConstantFunction {
 public:
  explicit CProbeFunction(std::function<double(double)> f) : f_(std::move(f)) {}
  double f(double x) const override {
    asked.push_back(x);
    return f_(x);
  }
  mutable std::vector<double> asked;

 private:
  std::function<double(double)> f_;
};

// A surface function for tests: f(x, y) from a lambda.
class CLambdaSurface : public Math::CConstantBinaryFunction {
 public:
  explicit CLambdaSurface(std::function<double(double, double)> f) : f_(std::move(f)) {}
  double f(double x, double y) const override { return f_(x, y); }

 private:
  std::function<double(double, double)> f_;
};

}  // namespace Omber::DataModel::GUIWidgets::Testing
