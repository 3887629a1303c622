#pragma once
// The frame that the main windows of the back office and the island share:
// the client area with the background picture, the logo label and the exit
// question.
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QToolBar>

namespace vexo::app {

// An MDI client area with a picture stretched over it.
class BackgroundArea : public QMdiArea {
 public:
  using QMdiArea::QMdiArea;
  void setPicture(const QPixmap& picture);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void stretch();
  QPixmap picture_;
};

// Loads the program directory's "background.jpg" into the area; false when
// there is none.
bool loadBackground(BackgroundArea& area);

// The station-name label `LogoLabel` at the right end of the top tool bar:
// right-aligned, greyed, in bold Arial Black.
QLabel* addLogoLabel(QToolBar* top, const QString& text);

// "Sair do Sistema?" with the reminder of backups: true on Yes.
bool confirmExit();

}  // namespace vexo::app
