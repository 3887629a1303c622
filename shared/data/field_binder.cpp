/*
 * Keeps entry controls and a dataset's fields in step. Each bind() overload wraps a control in a
 * Binding, which holds a load closure (field to control) and a store closure (control to field).
 * It also hooks the control's user-edit signal to storeFrom, using the binding's index. The
 * dataset's scroll, reset and state signals reload every control, and a single field's change
 * reloads only that field's controls. loading_ blocks stores while controls are being filled, and
 * typedIn_ marks the control whose store is running, so its own echo does not rewrite what is
 * being typed.
 */
#include "shared/data/field_binder.h"

#include <ibase.h>

#include <QScopedValueRollback>

#include "shared/data/dataset_model.h"
#include "base/text/format.h"

namespace vexo::data {

FieldBinder::FieldBinder(Dataset* dataset, QObject* parent) : QObject(parent), dataset_(dataset) {
  connect(dataset_, &Dataset::scrolled, this, &FieldBinder::load);
  connect(dataset_, &Dataset::rowsReset, this, &FieldBinder::load);
  connect(dataset_, &Dataset::stateChanged, this, &FieldBinder::load);
  // A field changed elsewhere shows in its controls; the control being typed
  // in keeps its text as typed (shown in the field's format it would jump to
  // "1,00" at the first digit of "17").
  connect(dataset_, &Dataset::fieldChanged, this, [this](const QString& field) {
    // Field names match without regard to case; a field bound to several controls reloads each of
    // them except the one being typed in.
    for (const auto& b : bindings_)
      if (b.field.compare(field, Qt::CaseInsensitive) == 0 && !loading_ && b.widget != typedIn_) {
        loading_ = true;
        b.load();
        loading_ = false;
      }
  });
}

std::optional<db::Value> FieldBinder::parse(const QString& field, const QString& text) const {
  // Text that is blank after trimming is NULL for any field, even one the dataset does not have,
  // because this check comes before the lookup.
  if (text.trimmed().isEmpty()) return db::Value();
  int index = dataset_->indexOf(field);
  // An unknown field gives no value, which the callers treat as "store nothing".
  if (index < 0) return std::nullopt;
  const db::Column& column = dataset_->columns()[index];
  switch (column.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      auto number = text::parseNumber(text);
      if (!number) return std::nullopt;
      if (column.scale == 0) {
        // An integer column refuses a number with a fraction: "17,5" differs from its rounding and
        // is refused, while "17,0" equals its rounding and is stored as its integer part, 17.
        if (number->scale() > 0 && number->rounded(0) != *number) return std::nullopt;
        return db::Value(number->integerPart());
      }
      // A scaled integer column keeps the parsed decimal as it is.
      return db::Value(*number);
    }
    case SQL_TYPE_DATE: {
      auto date = text::parseDate(text);
      return date ? std::optional<db::Value>(db::Value(*date)) : std::nullopt;
    }
    case SQL_TIMESTAMP: {
      auto moment = text::parseDateTime(text);
      return moment ? std::optional<db::Value>(db::Value(*moment)) : std::nullopt;
    }
    default:
      // Every other column type takes the text as typed, untrimmed.
      return db::Value(text);
  }
}

void FieldBinder::add(QWidget* widget, const QString& field, std::function<void()> load, std::function<void()> store) {
  bindings_.push_back({widget, field, std::move(load), std::move(store)});
}

void FieldBinder::storeFrom(const Binding& binding) {
  // Nothing is stored while controls are being loaded, or while the dataset is not editing, so
  // typing on a browsed row never reaches it.
  if (loading_ || !dataset_->isEditing()) return;
  // typedIn_ names this control only for the duration of store(), so the fieldChanged handler
  // skips reloading it and then forgets it.
  const QScopedValueRollback<QWidget*> typing(typedIn_, binding.widget);
  binding.store();
}

void FieldBinder::bind(QLineEdit* edit, const QString& field, const QString& format) {
  auto load = [this, edit, field, format] {
    // A field the dataset lacks clears the control instead of showing stale text.
    edit->setText(dataset_->hasField(field) ? displayText(dataset_->field(field), format) : QString());
  };
  auto store = [this, edit, field] {
    // Text that does not parse leaves the field unchanged and stays in the control as typed.
    if (auto value = parse(field, edit->text())) dataset_->setField(field, *value);
  };
  add(edit, field, load, store);
  // The lambda keeps the binding's index, not a reference, because later push_backs can move the
  // vector's elements. textEdited fires only on user edits, so setText in load never stores.
  connect(edit, &QLineEdit::textEdited, this, [this, n = bindings_.size() - 1] { storeFrom(bindings_[n]); });
}

void FieldBinder::bind(QPlainTextEdit* edit, const QString& field) {
  auto load = [this, edit, field] {
    edit->setPlainText(dataset_->hasField(field) ? dataset_->field(field).toString() : QString());
  };
  auto store = [this, edit, field] {
    QString text = edit->toPlainText();
    // An empty text is NULL; unlike a line edit, text of only spaces is stored as typed.
    // textChanged also fires on setPlainText, and loading_ stops that from storing.
    dataset_->setField(field, text.isEmpty() ? db::Value() : db::Value(text));
  };
  add(edit, field, load, store);
  connect(edit, &QPlainTextEdit::textChanged, this, [this, n = bindings_.size() - 1] { storeFrom(bindings_[n]); });
}

void FieldBinder::bind(QCheckBox* box, const QString& field, const db::Value& checked, const db::Value& unchecked) {
  auto load = [this, box, field, checked] {
    bool on = false;
    if (dataset_->hasField(field)) {
      db::Value v = dataset_->field(field);
      // The values are compared as text, so a field holding 1 matches a checked value of "1"; NULL
      // is always unchecked.
      on = !v.isNull() && v.toString() == checked.toString();
    }
    box->setChecked(on);
  };
  auto store = [this, box, field, checked, unchecked] {
    dataset_->setField(field, box->isChecked() ? checked : unchecked);
  };
  add(box, field, load, store);
  // toggled also fires when load calls setChecked; storeFrom drops those calls because loading_ is
  // set.
  connect(box, &QCheckBox::toggled, this, [this, n = bindings_.size() - 1] { storeFrom(bindings_[n]); });
}

void FieldBinder::bind(QComboBox* box, const QString& field) {
  auto load = [this, box, field] {
    int found = -1;
    if (dataset_->hasField(field)) {
      db::Value v = dataset_->field(field);
      // The search runs through every item, so the last match wins. A NULL or missing value leaves
      // found at -1, which shows no entry.
      for (int i = 0; i < box->count() && !v.isNull(); ++i)
        if (box->itemData(i).toString() == v.toString()) found = i;
    }
    box->setCurrentIndex(found);
  };
  // A list that shows no entry (its value is not among the entries) leaves
  // the field as it is: a data-aware list changes the field only by a pick.
  auto store = [this, box, field] {
    QVariant data = box->currentData();
    if (data.isValid()) dataset_->setField(field, db::Value(data.toString()));
  };
  add(box, field, load, store);
  // activated fires only on a user's pick, not on load's setCurrentIndex.
  connect(box, &QComboBox::activated, this, [this, n = bindings_.size() - 1] { storeFrom(bindings_[n]); });
}

void FieldBinder::bind(QButtonGroup* group, QWidget* box, const QString& field) {
  auto load = [this, group, field] {
    QAbstractButton* on = nullptr;
    if (dataset_->hasField(field) && !dataset_->field(field).isNull())
      on = group->button(int(dataset_->field(field).toInt64()));
    // The group is briefly made non-exclusive when nothing should be checked, so that the checked
    // button can be unchecked; it is exclusive again right after.
    group->setExclusive(on != nullptr);  // an exclusive group cannot show no choice
    for (QAbstractButton* button : group->buttons()) button->setChecked(button == on);
    group->setExclusive(true);
  };
  auto store = [this, group, field] {
    // checkedId is -1 when no button is checked, and then the field is left alone.
    if (group->checkedId() >= 0) dataset_->setField(field, db::Value(qint64(group->checkedId())));
  };
  // The binding records the box, not the group, so typedIn_ is compared against the box.
  add(box, field, load, store);
  connect(group, &QButtonGroup::idClicked, this, [this, n = bindings_.size() - 1] { storeFrom(bindings_[n]); });
}

void FieldBinder::load() {
  loading_ = true;
  // loading_ spans the whole pass, so no control's change signal can store while the others are
  // still being filled.
  for (const auto& b : bindings_) b.load();
  loading_ = false;
}

void FieldBinder::updateRecord() {
  if (!dataset_->isEditing()) return;
  // This pushes every binding at once, including those whose controls the user never touched; it
  // is skipped outside an edit.
  for (const auto& b : bindings_) b.store();
}

}  // namespace vexo::data
