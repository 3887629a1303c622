#include "retaguarda/fiscal/inventory/inventory_store.h"

namespace vexo::fiscal {

// A product is in an inventory by its reference (the item's COD_PRODUTOS).
const char* const kNotListedYet =
    "not exists (select 1 from INVENTARIO_ITENS i where i.COD_INVENTARIO = :COD_INVENTARIO "
    "and i.COD_PRODUTOS = produtos.referencia)";

qint64 productCount(db::Transaction& t, const db::Value& inventory) {
  return t
      .scalar(QString("select count(*) PRODUTOS from PRODUTOS where COD_PRODUTOS > 0 and ") + kNotListedYet,
              {{"COD_INVENTARIO", inventory}})
      .toInt64();
}

// A product without a possession of its own is the station's own goods in
// its own hands (possession 1), whose owner's CNPJ is zeros and whose state
// registration is blank: record 74 refuses an item without possession.
void generateItems(db::Transaction& t, const db::Value& inventory, const db::Value& date) {
  t.execute(
      "Insert into INVENTARIO_ITENS\n"
      "(Cod_Inventario, Cod_Produtos, Produto, Cod_Posse, Quantidade, Valor_Produto, UF_POSSUIDOR, CNPJ_POSSUIDOR, "
      "IE_EST_POSSUIDOR, valor_unitario, DATAHORA)\n"
      "select \n"
      "cast(:COD_INVENTARIO as integer)\n"
      ",referencia, nome, coalesce(cod_posse, 1), est_atual, (prc_custo*est_atual) valor_produto, UF_POSSUIDOR, "
      "iif(coalesce(cod_posse, 1) = 1, '00000000000000', CNPJ_POSSUIDOR), "
      "iif(coalesce(cod_posse, 1) = 1, '', IE_EST_POSSUIDOR), prc_custo, cast(:DATAHORA as timestamp)\n"
      "from produtos where cod_produtos > 0 and " +
          QString(kNotListedYet),
      {{"COD_INVENTARIO", inventory}, {"DATAHORA", date}});
}

void deleteItems(db::Transaction& t, const db::Value& inventory) {
  t.execute("delete from Inventario_Itens where Cod_Inventario = :Cod_Inventario", {{"Cod_Inventario", inventory}});
}

void zeroNegativeQuantities(db::Transaction& t, const db::Value& inventory) {
  t.execute(
      "update INVENTARIO_ITENS set VALOR_PRODUTO = 0 where (COD_INVENTARIO = :COD_INVENTARIO) and  (QUANTIDADE < 0)",
      {{"COD_INVENTARIO", inventory}});
  t.execute("update INVENTARIO_ITENS set QUANTIDADE = 0 where (COD_INVENTARIO = :COD_INVENTARIO) and  (QUANTIDADE < 0)",
            {{"COD_INVENTARIO", inventory}});
}

void deleteItemsWithoutQuantity(db::Transaction& t, const db::Value& inventory) {
  t.execute("delete from INVENTARIO_ITENS where (COD_INVENTARIO = :COD_INVENTARIO) and (QUANTIDADE <= 0)",
            {{"COD_INVENTARIO", inventory}});
}

void deleteItemsWithoutTotal(db::Transaction& t, const db::Value& inventory) {
  t.execute("delete from INVENTARIO_ITENS where (COD_INVENTARIO = :COD_INVENTARIO) and (VALOR_PRODUTO <= 0)",
            {{"COD_INVENTARIO", inventory}});
}

}  // namespace vexo::fiscal
