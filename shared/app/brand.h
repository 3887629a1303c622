#pragma once
// The product's picture and name block, shared by the splash and the about box.
#include <QIcon>
#include <QWidget>

namespace vexo::app {

// A drawn fuel-pump emblem (the product's picture).
class PumpEmblem : public QWidget {
 public:
  explicit PumpEmblem(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {72, 88}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The emblem as the programs' window icon.
QIcon productIcon();

// Emblem, "Vexo-Posto" in large bold type and the two lines under it.
QWidget* makeBrandPanel(QWidget* parent);

}  // namespace vexo::app
