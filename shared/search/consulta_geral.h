#pragma once
// TConsultaGeralListFrm: the generic search of the registration windows.
// A window's Consulta configures it for its table (SetStrValues), sets its
// caption and shows it modally; a double click on a row moves the window's
// own dataset to that row. One instance lives for the whole run; closing
// only hides it, and the next use for the same table finds it as it was.
//
//   auto& search = context.ConsultaGeralListFrm();
//   search.SetStrValues(dm.dataset("DstClasse"), nullptr, "CLASSE", "",
//                       {"CodClasse", "Nome", "OBS"}, {"CodClasse", "Classe_Cadastral", "Descritivo"}, {0});
//   search.setWindowTitle("Consulta de Classe Cadastral");
//   search.exec();
//
// Table, fields and captions come from the windows' code and must be plain
// identifiers (a field may be qualified, "GRUPOP.NOME"; the window uses the
// bare column name where it names a dataset's field or builds the join).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "shared/data/data_module.h"
#include "shared/data/dataset_model.h"
#include "shared/search/search_statement.h"

namespace vexo::search {

// Where the programs' searches differ, handed by the program that shows it.
struct SearchBehaviour {
  // Rows whose key (the first field) is 0 are never found.
  bool leavesOutKeyZero = false;
  // The status line says only that nothing was found, never how many rows were.
  bool tellsOnlyNothingFound = false;
};

class TConsultaGeralListFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TConsultaGeralListFrm(data::TDM1& dm, SearchBehaviour behaviour = {}, QWidget* parent = nullptr);

  // DataSet: positioned on the picked row. DataSet2: the second dataset of
  // a join (else null). HiddenColumns: the first columns, not shown nor offered.
  void SetStrValues(data::Dataset* dataSet, data::Dataset* dataSet2, const QString& table, const QString& joinTable,
                    const QStringList& fields, const QStringList& captions, const QList<int>& hiddenColumns);

  const SearchConfig& config() const { return config_; }
  data::Dataset* QryConsulta() const { return query_; }
  QString sortClause() const { return sortClause_; }
  QString statusText() const { return status_->text(); }
  // The picked row was found: the window closed on it.
  bool picked() const { return picked_; }

  QLineEdit* Edit1;      // "Texto:"
  QComboBox* ComboBox1;  // "Campo:"
  QComboBox* ComboBox2;  // "Mostrar registros que:"
  QTableView* DBGrid1;
  QPushButton* BitBtn2;  // "&Localizar"
  QPushButton* BitBtn1;  // "&Sair"

 public slots:
  void BitBtn2Click();     // search
  void BitBtn1Click();     // leave
  void DBGrid1DblClick();  // pick the current row
  void DBGrid1TitleClick(int column);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openQuery();
  void reportSearchFailure(const std::exception& error);
  void hideColumns();
  void rebuildGrid();
  void DtsQryConsultaDataChange();
  bool locatePicked();

  data::TDM1& dm_;
  SearchBehaviour behaviour_;
  data::Dataset* query_;
  data::DatasetModel* model_ = nullptr;
  QLabel* status_;
  SearchConfig config_;
  data::Dataset* dataSet_ = nullptr;
  data::Dataset* dataSet2_ = nullptr;
  QString baseSql_;  // the statement without its sort clause
  QString sortClause_;
  QString lastTable_;  // the table of the previous use
  bool picked_ = false;
};

}  // namespace vexo::search
