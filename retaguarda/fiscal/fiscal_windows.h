#pragma once
// The fiscal windows in the back office's menus: "CadInventarioMnu" and
// "CadInventario_ItensMnu" open TInventarioCadFrm and
// TInventario_ItensCadFrm; "EntradaNotaMnu" opens TEntradaNFCadFrm; the
// listings: "ListagemdeEncerrantes1" and "ListagemdeVendas1" open
// TEncerrantesListFrm and TVendaListFrm; "ListProdMnu" opens
// TProdutoListFrm; "ListEntradaNotaMnu" opens TEntradaNFListFrm (target
// vexo_fiscal).
// "ConfigNotaMnu" shows the invoice layout, TSaidaNFConfigFrm, modally.
namespace vexo::fiscal {

void registerFiscalWindows();

}  // namespace vexo::fiscal
