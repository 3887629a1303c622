/*
 * Builds the Element values that report designs use; each builder sets the kind, rect and content
 * callback. Fields and memos set data, so they alone keep a band with hideWhenEmpty. The model
 * helpers hold a QPointer, so a deleted model yields 0 rows and empty texts.
 */
#include "platform/report/report.h"

#include <QAbstractItemModel>
#include <QPointer>

namespace vexo::report {

Element label(QRectF rect, const QString& text) {
  Element e;
  e.rect = rect;
  // The text is captured by value, so the label does not depend on the caller's string.
  e.text = [text](const Context&) { return text; };
  return e;
}

Element field(QRectF rect, TextFn text) {
  Element e;
  e.rect = rect;
  e.text = std::move(text);
  e.data = true;
  return e;
}

Element memo(QRectF rect, LinesFn lines) {
  Element e;
  e.kind = Element::Kind::Memo;
  e.rect = rect;
  // Only the horizontal part of this alignment is used when the lines are painted.
  e.align = Qt::AlignLeft | Qt::AlignTop;
  e.lines = std::move(lines);
  e.data = true;
  return e;
}

Element memo(QRectF rect, const QStringList& lines) {
  return memo(rect, [lines](const Context&) { return lines; });
}

Element rule(QRectF rect) {
  Element e;
  e.kind = Element::Kind::Rule;
  e.rect = rect;
  return e;
}

Element box(QRectF rect) {
  Element e;
  e.kind = Element::Kind::Box;
  e.rect = rect;
  return e;
}

Element picture(QRectF rect, const QString& path) {
  // Read on every run, so a logo replaced on disk shows in the next preview.
  return picture(rect, [path](const Context&) { return path.isEmpty() ? QImage() : QImage(path); });
}

Element picture(QRectF rect, ImageFn image) {
  Element e;
  e.kind = Element::Kind::Picture;
  e.rect = rect;
  e.align = Qt::AlignCenter;
  e.image = std::move(image);
  return e;
}

Element systemField(QRectF rect, SystemValue value, const QString& pattern) {
  Element e;
  e.rect = rect;
  e.system = value;
  // The pattern's %1 (and %2 for page numbers) is filled in only after all pages are laid out.
  e.text = [pattern](const Context&) { return pattern; };
  return e;
}

CountFn modelRows(const QAbstractItemModel* model) {
  QPointer<const QAbstractItemModel> m(model);
  // QPointer becomes null when the model is destroyed, so later repaints read 0 rows instead of a
  // dangling model.
  return [m](const Context&) { return m ? m->rowCount() : 0; };
}

TextFn modelText(const QAbstractItemModel* model, int column) {
  QPointer<const QAbstractItemModel> m(model);
  return [m, column](const Context& c) {
    return m ? m->data(m->index(c.row(), column), Qt::DisplayRole).toString() : QString();
  };
}

}  // namespace vexo::report
