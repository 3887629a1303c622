#pragma once
// A second back office at another station, in the same test: its own data
// module and connection to the test's database, and its own main window,
// so that two clerks can work on one note through their windows.
#include <QApplication>
#include <memory>

#include "retaguarda/core/back_office_datasets.h"
#include "retaguarda/core/principal_frm.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"

namespace vexo::fiscal::testing {

class OtherStation {
 public:
  explicit OtherStation(const db::ConnectionParams& database)
      : dm(retaguarda::backOfficeDataModule()),
        principal((dm.connectDatabase(database), std::make_unique<retaguarda::TPrincipalFrm>(dm))),
        search(std::make_unique<search::TConsultaGeralListFrm>(dm)),
        picker(std::make_unique<search::TSelectFrm>(dm)) {
    dm.setCommandHost(principal.get());
    principal->setSearchWindows(search.get(), picker.get());
    principal->setEnabled(true);
    principal->show();
  }
  ~OtherStation() {
    principal.reset();
    dm.disconnectDatabase();
  }

  // The window of a menu item, opened (or brought forward) at this station.
  QWidget* open(const QString& menuItem) {
    QWidget* window = nullptr;
    principal->AddAChild(menuItem, &window);
    return window;
  }
  void click(data::Command command) { principal->clickCommand(command); }

  data::TDM1 dm;
  std::unique_ptr<retaguarda::TPrincipalFrm> principal;
  std::unique_ptr<search::TConsultaGeralListFrm> search;
  std::unique_ptr<search::TSelectFrm> picker;
};

}  // namespace vexo::fiscal::testing
