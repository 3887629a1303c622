#pragma once
// The registration window's richer fields and layouts, for the windows that
// hold more than one edit group over a grid (stock products, customers,
// invoices, inventories). Everything here is declared in
// registration_window.h and works through the Description:
//
// Layout
//   - Field::tab puts a field on a tab page (pages in the order their first
//     field comes; a field without a tab stays on the page of the field
//     before it); Field::box puts it in a titled group of entries. Fields
//     without a box are rows of label and control; consecutive boxes stand
//     side by side. A description without tabs or boxes lays out as before.
//   - An empty Description::grid makes a window without a grid: the edit
//     group fills the window and, browsing, the first field takes the focus.
//
// Look-ups (FieldKind::Lookup)
//   - keys are stored as the list holds them: a text key ("060", an NCM code
//     "2710.12.59") stays that text; a number stays a number;
//   - ListQuery::moreFields shows more columns in the drop-down (the code and
//     its description);
//   - ListQuery::dependsOn makes a dependent list: its parameter follows
//     that column of the row, and when the operator changes that column the
//     look-up loses its value (the subgroup of a changed group).
//
// Other kinds
//   - UnboundText, UnboundDecimal: always shown, never loaded or written by
//     the pattern; the window fills and writes them (a product's entries).
//   - Date: a date typed with a two-digit year ("dd/mm/yy"; 00-49 are 20xx).
//     Leaving it with a text that is not a date says "Digite uma Data valida"
//     and keeps the focus there; an empty text is null.
//   - Picker: the read-only name of the row's key (PickerQuery::nameSql)
//     with a button. The button, Space or a letter opens the picker
//     (TSelectFrm) with the picker's caption and statement, the letter as
//     its first search letter; OK writes the key into the column and the
//     name into the edit and moves the focus on. Delete empties it (null).
//   - Radio: a group titled by the caption with one button per choice;
//     the chosen button's index is the stored number (an action code).
//   - Computed: a read-only display whose text the window gives
//     (RegistrationWindow::computedText), refreshed on every change of an
//     entry or of the row.
//
// Hooks for windows with rules of their own: canEditCancel and canDelete
// may refuse the command (the placeholder row with key 0); the mandatory
// check CamposPreenchidos may be replaced; numeric entries whose text is
// not a number refuse the save (entriesReadable).
#include <QAbstractButton>
#include <QButtonGroup>
#include <QStackedWidget>

#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

// The controls of one field (internal to the pattern's sources).
struct RegistrationWindow::FieldControls {
  Field field;
  QLabel* label = nullptr;
  QWidget* control = nullptr;  // what takes the focus
  QWidget* widget = nullptr;   // what the layout places
  QLineEdit* edit = nullptr;   // Text, Display, Date, Picker (the name), Computed
  QLineEdit* view = nullptr;   // entries: the column's read-only view
  QStackedWidget* stack = nullptr;
  widgets::DecimalEdit* decimal = nullptr;  // DecimalEntry, UnboundDecimal
  QLineEdit* text = nullptr;                // TextEntry, UnboundText
  QComboBox* combo = nullptr;
  QCheckBox* check = nullptr;
  QButtonGroup* radios = nullptr;     // Radio
  QAbstractButton* button = nullptr;  // Picker
  data::Dataset* list = nullptr;
  db::Value loaded = {};  // entries: the column's value when the edit began
  bool unbound() const { return field.kind == FieldKind::UnboundText || field.kind == FieldKind::UnboundDecimal; }
};

}  // namespace vexo::retaguarda
