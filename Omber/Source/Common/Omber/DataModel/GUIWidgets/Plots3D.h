#pragma once
// 3-D plots of model values, drawn in position space (every coordinate is a
// position of a parameter configuration, 0 to 1 over a whole range):
//   C3DColorSurface  a surface as a mesh whose height and colour follow its
//                    value (128 x 128 samples on continuous axes, one per
//                    position on discrete ones);
//   C3DGrid          grid lines through the default point of three axes,
//                    one per position step;
//   C3DXYZCurves     two curves combined into one curve in space, with a
//                    band at half opacity down to the line of their
//                    default output positions.
// Counts taken from positions counts are capped at 4,096 per axis.
//
// Thread safety: the main thread only.

#include <Omber/Core/Color.h>
#include <Omber/DataModel/Controls/CurveViewer.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/DataModel/Controls/SurfaceViewer.h>
#include <Omber/DataModel/GUIWidgets/Object3D.h>
#include <Omber/Graphics/HSVColorMap.h>
#include <Omber/Graphics/VMath.h>

#include <vector>

namespace Omber::DataModel::GUIWidgets {

enum E3DDrawStyle { k3DDrawPoints = 0, k3DDrawWireframe = 1, k3DDrawSolid = 2 };

inline constexpr int kMax3DPositionsPerAxis = 4096;

class C3DColorSurface : public GUI::OpenGL::C3DObjectBase {
 public:
  explicit C3DColorSurface(Controls::IConstCaptureSurface* surface = nullptr);
  ~C3DColorSurface() override;

  void SetLowColor(Core::CColor const& color);
  void SetHighColor(Core::CColor const& color);
  void SetDrawStyle(E3DDrawStyle style);
  E3DDrawStyle GetDrawStyle() const { return drawStyle_; }
  unsigned glStyleFrom3DDrawStyle(E3DDrawStyle style) const;
  Controls::CSurfaceViewer& GetViewer() { return viewer_; }

 protected:
  void glDoRender() const override;

 private:
  Controls::CSurfaceViewer viewer_;
  Core::CColor lowColor_{0, 0, 0};
  Core::CColor highColor_{255, 255, 255};
  E3DDrawStyle drawStyle_ = k3DDrawSolid;
  Graphics::CHSVColorMap colorMap_;
  mutable std::vector<double> columnZ_;
  mutable std::vector<VMath::Vector3<double>> columnColors_;
  Core::TCommand<C3DColorSurface> invalidate_;
};

class C3DGrid : public GUI::OpenGL::C3DObjectBase {
 public:
  C3DGrid(Objects::IConstParamInfo* xInfo = nullptr, Objects::IConstParamInfo* yInfo = nullptr,
          Objects::IConstParamInfo* zInfo = nullptr);
  ~C3DGrid() override;

  void SetColor(Core::CColor const& color);
  Controls::CParamViewerConfig& GetXConfig() { return xConfig_; }
  Controls::CParamViewerConfig& GetYConfig() { return yConfig_; }
  Controls::CParamViewerConfig& GetZConfig() { return zConfig_; }

 protected:
  void glDoRender() const override;

 private:
  Controls::CParamViewerConfig xConfig_;
  Controls::CParamViewerConfig yConfig_;
  Controls::CParamViewerConfig zConfig_;
  Core::CColor color_{225, 225, 225};
  Core::TCommand<C3DGrid> invalidate_;
};

class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase {
 public:
  C3DXYZCurves(Controls::IConstCaptureCurve* xCurve = nullptr,
               Controls::IConstCaptureCurve* yCurve = nullptr);
  ~C3DXYZCurves() override;

  void SetColor(Core::CColor const& color);
  void SetPointsCount(int count);
  int GetPointsCount() const { return pointsCount_; }
  Controls::CCurveViewer& GetXViewer() { return xCurveViewer_; }
  Controls::CCurveViewer& GetYViewer() { return yCurveViewer_; }

 protected:
  void glDoRender() const override;

 private:
  Controls::CCurveViewer xCurveViewer_;
  Controls::CCurveViewer yCurveViewer_;
  Core::CColor color_{0, 0, 0};
  int pointsCount_ = 1024;
  Core::TCommand<C3DXYZCurves> invalidate_;
};

}  // namespace Omber::DataModel::GUIWidgets
