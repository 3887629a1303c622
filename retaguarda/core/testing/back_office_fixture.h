#pragma once
// A test of the back office's windows: the main window on a fresh database
// behind the back office's data module, shown and active, with the search
// window and the customer picker, and the child windows the test registers.
#include <QApplication>
#include <QTest>
#include <memory>

#include "retaguarda/core/back_office_datasets.h"
#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/child_catalog.h"
#include "retaguarda/core/principal_frm.h"
#include "shared/data/testing/data_module_fixture.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"

namespace vexo::retaguarda::testing {

class BackOfficeFixture : public vexo::testing::DataModuleFixture {
 public:
  std::unique_ptr<TPrincipalFrm> principal;
  std::unique_ptr<search::TConsultaGeralListFrm> search;
  std::unique_ptr<search::TSelectFrm> picker;

  BackOfficeFixture() : DataModuleFixture(backOfficeDataModule(), program()) {}

  // The child windows the test's main window can open.
  virtual void registerWindows() {}

  void SetUp() override {
    DataModuleFixture::SetUp();
    clearChildCatalog();
    registerWindows();
    principal = std::make_unique<TPrincipalFrm>(dm);
    dm.setCommandHost(principal.get());
    search = std::make_unique<search::TConsultaGeralListFrm>(dm);
    picker = std::make_unique<search::TSelectFrm>(dm);
    principal->setSearchWindows(search.get(), picker.get());
    principal->setEnabled(true);
    principal->show();
    QApplication::setActiveWindow(principal.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(principal.get()));
  }
  void TearDown() override {
    principal.reset();
    clearChildCatalog();
  }
};

}  // namespace vexo::retaguarda::testing
