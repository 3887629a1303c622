#pragma once
// Binds entry controls to a dataset's fields: each control shows the current
// row, and what the user types goes into the row being edited. An empty
// entry is NULL; numbers and dates are typed the Brazilian way.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <functional>

#include "shared/data/dataset.h"

namespace vexo::data {

class FieldBinder : public QObject {
  Q_OBJECT
 public:
  explicit FieldBinder(Dataset* dataset, QObject* parent = nullptr);

  void bind(QLineEdit* edit, const QString& field, const QString& format = {});
  void bind(QPlainTextEdit* edit, const QString& field);
  // Checked when the field equals Checked; writes Checked or Unchecked.
  void bind(QCheckBox* box, const QString& field, const db::Value& checked = 1, const db::Value& unchecked = 0);
  // A list of choices whose item data holds the stored values; with no entry
  // current the field is left as it is.
  void bind(QComboBox* box, const QString& field);
  // A radio group whose button ids are the stored numbers; with no button
  // of the field's value none is checked.
  void bind(QButtonGroup* group, QWidget* box, const QString& field);

  // Shows the current row in every control.
  void load();
  // Takes every control's value into the row being edited.
  void updateRecord();

  // The value an entry's text stands for in the field's type; nothing when
  // the text is not a valid value of that type (an empty text is NULL).
  std::optional<db::Value> parse(const QString& field, const QString& text) const;

 private:
  struct Binding {
    QWidget* widget;
    QString field;
    std::function<void()> load;
    std::function<void()> store;
  };
  void add(QWidget* widget, const QString& field, std::function<void()> load, std::function<void()> store);
  void storeFrom(const Binding& binding);

  Dataset* dataset_;
  std::vector<Binding> bindings_;
  bool loading_ = false;
  QWidget* typedIn_ = nullptr;  // the control whose edit is being stored
};

}  // namespace vexo::data
