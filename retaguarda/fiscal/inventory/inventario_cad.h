#pragma once
// TInventarioCadFrm, "Cadastro :: Inventário": the stock inventories
// (INVENTARIO), each with a responsible person picked from SETORUSER, a date
// and a description. LISTAR (Gerar) fills the current inventory with one
// item per product from the products' stock; IMPRIMIR prints it
// (TInventarioRepFrm); deleting an inventory removes its items with it, in
// the same unit. A click on a column title sorts the list.
#include <QDateEdit>
#include <QPushButton>

#include "retaguarda/core/registration/registration_window.h"

namespace vexo::fiscal {

class TInventarioCadFrm : public retaguarda::SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TInventarioCadFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }
  // The responsible edit emptied and the date back to today.
  Q_INVOKABLE void LimparCampos();

  QLineEdit* Edit1() const;  // the responsible person's name, read-only
  QDateEdit* DateTimePicker1() const { return date_; }
  QPushButton* BitBtn1() const { return picker_; }

 public slots:
  void Gerar();
  void Imprimir();
  void BitBtn1Click(QChar firstLetter = {});
  void Seleciona_Responsavel();
  void DBGrid1TitleClick(int column);

 protected:
  void setDefaults() override { LimparCampos(); }
  void writeOwnValues() override;
  void changeWork(db::Transaction& transaction, bool inserted) override;
  void afterSave(bool inserted) override;
  void deleteWork(db::Transaction& transaction, const db::Value& key) override;
  void arrangeExtra(data::DatasetState state) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildDateAndPicker();

  QDateEdit* date_ = nullptr;
  QStackedWidget* dateStack_ = nullptr;
  QPushButton* picker_ = nullptr;
};

}  // namespace vexo::fiscal
