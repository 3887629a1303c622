#pragma once
// The fiscal windows in the back office's menus: "CadInventarioMnu" and
// "CadInventario_ItensMnu" open TInventarioCadFrm and
// TInventario_ItensCadFrm (target vexo_fiscal).
namespace vexo::fiscal {

void registerFiscalWindows();

}  // namespace vexo::fiscal
