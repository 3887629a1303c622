#pragma once
// The island program's start: the shared start-up with the island's data
// module, its settings window on the database failure paths and its main
// window, then the generic search window. main() and the tests run it.
#include <QStringList>
#include <memory>

#include "ilha/app/principal_frm.h"
#include "shared/app/startup.h"
#include "shared/data/data_module.h"
#include "shared/search/consulta_geral.h"

namespace vexo::ilha {

class IslandProgram {
 public:
  // InstanceName: the single-copy name; empty gives "Ilha".
  explicit IslandProgram(QStringList arguments, DispatcherFactory dispatcher = makePrinterDispatcher,
                         QString instanceName = {});
  ~IslandProgram();

  // Runs the start-up; once started, the main window is enabled and shown.
  app::Startup::Outcome start();

  app::Startup& startup() { return *startup_; }
  data::TDM1* dataModule() const { return dm_.get(); }
  TPrincipalFrm* mainWindow() const { return principal_.get(); }

 private:
  DispatcherFactory dispatcher_;
  std::unique_ptr<data::TDM1> dm_;
  std::unique_ptr<TPrincipalFrm> principal_;
  std::unique_ptr<search::TConsultaGeralListFrm> search_;
  std::unique_ptr<app::Startup> startup_;
};

}  // namespace vexo::ilha
