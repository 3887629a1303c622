/*
 * Opens the shared picker modally with a caption, a statement, a first search letter and an OK
 * action. It also puts a narrow "..." button beside a field in a group's layout.
 */
#include "retaguarda/core/listing/pick_from.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "shared/search/select_frm.h"

namespace vexo::retaguarda::listing {

void pickFrom(ChildContext& context, const QString& caption, const QString& sql, QChar firstLetter,
              std::function<void()> onOk) {
  search::TSelectFrm& picker = context.SelectFrm();
  picker.setWindowTitle(caption);
  picker.setQuery(sql);
  picker.setOkAction(std::move(onOk));
  picker.SelectFirstChar = firstLetter;
  // The statement is opened before exec, so the picker already holds rows when it shows.
  picker.QrySelect()->open();
  picker.exec();
}

QPushButton* addPickerButton(QGroupBox* group, QWidget* entry, const QString& hint) {
  auto* row = new QWidget(group);
  // The new row takes the field's slot in the group's layout first; only then can the field move
  // into the row's own line without losing its place.
  group->layout()->replaceWidget(entry, row);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(entry, 1);
  auto* button = new QPushButton("...", row);
  button->setObjectName("BitBtn1");
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedWidth(32);
  line->addWidget(button);
  return button;
}

}  // namespace vexo::retaguarda::listing
