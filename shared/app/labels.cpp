/*
 * Styles labels by changing their palette and font. Unfilled-field labels turn red and bold, and
 * link labels turn blue and underlined under the mouse. Both go back by setting an empty palette
 * and font, so the widget takes its parent's look again. A dynamic property on each label turns
 * the hover look on or off. CamposNaoPreenchidos clears it and CamposPreenchidos does not restore
 * it, so the label stays without hover until makeLinkLabel runs again.
 */
#include "shared/app/labels.h"

#include <QEvent>
#include <QMouseEvent>

namespace vexo::app {
namespace {

const char* const kHoverProperty = "vexoLinkHover";

void setLook(QWidget* widget, const QColor& colour, bool bold, bool underline) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, colour);
  widget->setPalette(pal);
  QFont font = widget->font();
  font.setBold(bold);
  font.setUnderline(underline);
  widget->setFont(font);
}

// Back to the look the widget inherits: its group's colours (the disabled
// ones while the group is disabled) and font.
void inheritLook(QWidget* widget) {
  widget->setPalette(QPalette());
  widget->setFont(QFont());
}

// Hover look and click of a link label.
class LinkFilter : public QObject {
 public:
  LinkFilter(QLabel* label, std::function<bool()> active, std::function<void()> click)
      : QObject(label), active_(std::move(active)), click_(std::move(click)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* label = static_cast<QLabel*>(watched);
    // The property is read on every event, so the most recent CamposNaoPreenchidos or
    // makeLinkLabel call decides.
    const bool hover = label->property(kHoverProperty).toBool();
    switch (event->type()) {
      case QEvent::Enter:
        if (hover && active_()) Hyperlink_On(label);
        break;
      case QEvent::Leave:
        // Leave resets the look even when active_ turned false after Enter, so a label cannot stay
        // blue.
        if (hover) Hyperlink_Off(label);
        break;
      case QEvent::MouseButtonRelease:
        // A click checks only the left button and active_(), not the hover property, so a label
        // marked unfilled still runs click_ while active.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && active_() && click_) click_();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  std::function<bool()> active_;
  std::function<void()> click_;
};

}  // namespace

void CamposNaoPreenchidos(QLabel* label) {
  if (!label) return;
  setLook(label, Qt::red, true, false);
  label->setProperty(kHoverProperty, false);
}

void CamposPreenchidos(QLabel* label) {
  if (label) inheritLook(label);
}

void Hyperlink_On(QWidget* sender) {
  if (sender) setLook(sender, Qt::blue, false, true);
}

void Hyperlink_Off(QWidget* sender) {
  if (sender) inheritLook(sender);
}

void makeLinkLabel(QLabel* label, std::function<bool()> active, std::function<void()> click) {
  label->setProperty(kHoverProperty, true);
  label->installEventFilter(new LinkFilter(label, std::move(active), std::move(click)));
}

}  // namespace vexo::app
