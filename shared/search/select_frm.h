#pragma once
// TSelectFrm: the picker with an incremental search by name. Its own query
// lists the companies and persons; each caller sets its caption, its query
// (any statement with a NOME column) and the action of its OK button, opens
// the query and shows it modally. A statement that ends in ORDER BY its
// NOME column is read a screen at a time: the typed text reopens it from the
// first name at or after that text (the text a parameter, the order through
// the name's index), so no picker reads every row before it shows:
//
//   auto& picker = context.SelectFrm();
//   picker.setWindowTitle("Selecione o Fornecedor");
//   picker.setQuery("SELECT CODCLI, NOME FROM CADASTRO WHERE TIPO = 'F' ORDER BY NOME");
//   picker.setOkAction([&] { use(picker.QrySelect()->field("CODCLI")); picker.accept(); });
//   picker.SelectFirstChar = typedLetter;   // optional: the letter that opened it
//   picker.QrySelect()->open();
//   picker.exec();
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "shared/data/data_module.h"
#include "shared/data/dataset_model.h"

namespace vexo::search {

class TSelectFrm : public QDialog {
  Q_OBJECT
 public:
  static QString defaultQuery();

  explicit TSelectFrm(data::TDM1& dm, QWidget* parent = nullptr);

  data::Dataset* QrySelect() const { return query_; }
  // Replaces the query's statement (closing it).
  void setQuery(const QString& sql);
  // The OK button's action (replacing the previous caller's).
  void setOkAction(std::function<void()> action) { okAction_ = std::move(action); }

  // A letter that becomes the first of the search when the picker shows;
  // reset to the null character then.
  QChar SelectFirstChar;

  QGroupBox* GroupBox1;  // "  Localizar  "
  QLineEdit* Edit1;
  QTableView* DBGrid1;
  QPushButton* OkBtn;
  QPushButton* SairBtn;

 public slots:
  void OkBtnClick();
  void SairBtnClick();
  // Moves to the first row whose NOME begins with the text (ignoring case,
  // for a statement not sorted by its name).
  void Edit1Change();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reopenFrom(const QString& text);

  data::Dataset* query_;
  data::DatasetModel* model_;
  QString sql_;          // the caller's statement
  QString fromNameSql_;  // the same from a name on; empty when it is not sorted by its name
  std::function<void()> okAction_;
};

}  // namespace vexo::search
