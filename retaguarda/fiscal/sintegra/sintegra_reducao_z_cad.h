#pragma once
// TSintegraReducaoZCadFrm, "Cadastro :: Redução Z": the daily Z reductions
// of the fiscal printers (SINTEGRA_R60), one per serial number and day, the
// rows of record 60 of the SINTEGRA file. Leaving the date and serial of a
// new row proposes its counters from the printer's last reduction; the
// gross sale, the taxes of the rate rows and the grand total follow every
// amount typed.
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::fiscal {

class TSintegraReducaoZCadFrm : public retaguarda::SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TSintegraReducaoZCadFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }

 public slots:
  // Leaving the date and the serial number of a new row.
  void Panel2Exit();
  void AtualizaT_Geral();

 protected:
  void setDefaults() override;
  void prepareEdit() override;
  void writeOwnValues() override;
  bool checkBeforeMandatory() override;
  QString computedText(const QString& column) const override;
  void arrangeExtra(data::DatasetState) override { refreshComputed(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An amount of the row: the entry while editing, the column otherwise.
  Decimal amount(const QString& column) const;
  Decimal gross() const;
  QString serialText() const;
  std::optional<QDate> dateTyped() const;

  bool haveBase_ = false;  // the base of the grand total is known
  Decimal baseTotal_, storedGross_;
};

}  // namespace vexo::fiscal
