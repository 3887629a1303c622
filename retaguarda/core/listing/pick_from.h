#pragma once
// Picking a row with the back office's picker (TSelectFrm): its caption, its
// statement, the letter that starts its search, and what its OK button does;
// shown modally. A failure to open its statement passes on.
#include <QChar>
#include <QString>
#include <functional>

#include "retaguarda/core/child_catalog.h"

class QGroupBox;
class QPushButton;

namespace vexo::retaguarda::listing {

void pickFrom(ChildContext& context, const QString& caption, const QString& sql, QChar firstLetter,
              std::function<void()> onOk);

// The picker's button ("...", BitBtn1) beside Entry, a field of the edit
// group's grid; it never takes the focus.
QPushButton* addPickerButton(QGroupBox* group, QWidget* entry, const QString& hint);

}  // namespace vexo::retaguarda::listing
