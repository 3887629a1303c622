#pragma once
// TSintegraInfoCadFrm, "Cadastro :: Informante do SIntegra": the single row
// of SINTEGRA_INFO, the station as the informant of the SINTEGRA file
// (records 10 and 11; its flags decide records 51, 53 and 55). A save first
// checks the CNPJ, the state registration and the postal code through the
// SINTEGRA library and stores nothing while any of them is wrong; a street
// without number ("s/n") keeps "s/n" as its complement.
#include <QCheckBox>
#include <functional>

#include "retaguarda/core/registration/registration_window.h"

namespace vexo::fiscal {

// The warning of a save: one line per wrong number, and the columns whose
// labels are marked. Empty numbers are not checked.
struct InformantWarning {
  QString text;
  QStringList columns;
};
InformantWarning informantWarning(const QString& cnpj, const QString& inscEstadual, const QString& cep,
                                  const QString& uf);
// Adds the typed values that the file's records 10 and 11 cannot hold,
// each value given by its column.
void addFileProblems(InformantWarning& warning, const std::function<QString(const QString& column)>& typed);

class TSintegraInfoCadFrm : public retaguarda::SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TSintegraInfoCadFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);
  Q_INVOKABLE void Abilita() { arrange(); }
  QCheckBox* CheckBox1() const { return withoutNumber_; }

 public slots:
  void CheckBox1Click();

 protected:
  bool canNew() override;
  bool checkBeforeMandatory() override;
  bool checkAfterMandatory() override;
  void arrangeExtra(data::DatasetState state) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString typed(const QString& column) const;
  QCheckBox* withoutNumber_ = nullptr;
};

}  // namespace vexo::fiscal
