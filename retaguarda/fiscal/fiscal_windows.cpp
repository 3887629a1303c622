#include "retaguarda/fiscal/fiscal_windows.h"

#include "retaguarda/core/child_catalog.h"
#include "retaguarda/fiscal/inventario_cad.h"
#include "retaguarda/fiscal/inventario_itens_cad.h"

namespace vexo::fiscal {

void registerFiscalWindows() {
  using retaguarda::ChildContext;
  retaguarda::registerChildWindow("CadInventarioMnu",
                                  [](ChildContext& c) -> QWidget* { return new TInventarioCadFrm(c); });
  retaguarda::registerChildWindow("CadInventario_ItensMnu",
                                  [](ChildContext& c) -> QWidget* { return new TInventario_ItensCadFrm(c); });
}

}  // namespace vexo::fiscal
