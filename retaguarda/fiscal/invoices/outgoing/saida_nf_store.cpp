#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"

namespace vexo::fiscal {

namespace {

const char* const kTake = "update PRODUTOS set EST_ATUAL = EST_ATUAL - :QUANTIDADE\nwhere Cod_Produtos = :Cod_Produtos";
const char* const kGiveBack =
    "update PRODUTOS set EST_ATUAL = EST_ATUAL + :QUANTIDADE\nwhere Cod_Produtos = :Cod_Produtos";

// A shop row of a coupon holds no serial number, or its own reference when
// the product keeps serial numbers; a fuel row holds the fuel's number and a
// serial unit's row the unit's number there.
const char* const kCouponShopRows =
    "select REF_PRODUTOS, QUANTIDADE from PEDIDOS_ITENS\n"
    "where COD_PEDIDOS = :COD_PEDIDOS and REF_PRODUTOS is not null and QUANTIDADE is not null\n"
    "and (NUM_SERIE is null or NUM_SERIE = REF_PRODUTOS)";

// Runs one change of a note's state or rows as a unit and commits it.
template <typename Work>
bool asUnit(db::Transaction& t, Work&& work) {
  bool changed = false;
  {
    db::Savepoint unit(t);
    changed = work();
    unit.release();
  }
  t.commitRetaining();
  return changed;
}

// Moves the state from Expected to Next; true when this call did it.
bool changeState(db::Transaction& t, qint64 key, const char* expected, const char* next) {
  return t.execute(
             "UPDATE PEDIDOS SET SITUACAO_NF = :NEXT\n"
             "WHERE COD_PEDIDOS = :COD_PEDIDOS AND SITUACAO_NF = :EXPECTED AND COD_PEDIDOS > 0",
             {{"NEXT", next}, {"COD_PEDIDOS", key}, {"EXPECTED", expected}}) == 1;
}

}  // namespace

void moveNoteStock(db::Transaction& t, qint64 codPedidos, StockMove move) {
  const QString sql = move == StockMove::Take ? kTake : kGiveBack;
  const auto items = t.select("select COD_PRODUTOS, QUANTIDADE from PEDIDOS_ITENS\nwhere COD_PEDIDOS = :Cod_Pedidos",
                              {{"Cod_Pedidos", codPedidos}});
  for (const db::Row& item : items) {
    if (item[0].isNull() || item[1].isNull()) continue;
    t.execute(sql, {{"QUANTIDADE", item[1]}, {"Cod_Produtos", item[0]}});
  }
}

void giveBackCouponStock(db::Transaction& t, qint64 codPedidos) {
  for (const db::Row& row : t.select(kCouponShopRows, {{"COD_PEDIDOS", codPedidos}}))
    t.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL + :QUANTIDADE where REFERENCIA = :REFERENCIA",
              {{"QUANTIDADE", row[1]}, {"REFERENCIA", row[0]}});
}

bool cancelNote(db::Transaction& t, qint64 codPedidos) {
  return asUnit(t, [&] {
    if (!changeState(t, codPedidos, "N", "S")) return false;
    moveNoteStock(t, codPedidos, StockMove::GiveBack);
    return true;
  });
}

bool enableNote(db::Transaction& t, qint64 codPedidos) {
  return asUnit(t, [&] {
    if (!changeState(t, codPedidos, "S", "N")) return false;
    moveNoteStock(t, codPedidos, StockMove::Take);
    return true;
  });
}

bool deleteNote(db::Transaction& t, qint64 codPedidos) {
  return asUnit(t, [&] {
    // The lock keeps another station from changing the state meanwhile.
    const auto note = t.selectOne(
        "select MODELO_NF, SITUACAO_NF from PEDIDOS where COD_PEDIDOS = :COD_PEDIDOS and COD_PEDIDOS > 0 with lock",
        {{"COD_PEDIDOS", codPedidos}});
    if (!note) return false;
    const QString model = (*note)[0].toString(), state = (*note)[1].toString();
    // A coupon took its shop rows' stock unless cancelled; a note only while
    // active ('N'): one in another state or none has taken nothing.
    if (model == "2D" && state != "S") giveBackCouponStock(t, codPedidos);
    else if (model != "2D" && state == "N") moveNoteStock(t, codPedidos, StockMove::GiveBack);
    // The items go with the header.
    return t.execute("delete from PEDIDOS where COD_PEDIDOS = :COD_PEDIDOS", {{"COD_PEDIDOS", codPedidos}}) == 1;
  });
}

}  // namespace vexo::fiscal
