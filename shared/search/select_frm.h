#pragma once
// TSelectFrm: the picker with an incremental search by name. Its own query
// lists the companies and persons; each caller sets its caption, its query
// (any statement with a NOME column) and the action of its OK button, opens
// the query and shows it modally:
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
  // Moves to the first row whose NOME begins with the text, ignoring case.
  void Edit1Change();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  data::Dataset* query_;
  data::DatasetModel* model_;
  std::function<void()> okAction_;
};

}  // namespace vexo::search
