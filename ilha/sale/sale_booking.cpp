/*
 * Writes a sale in two stages. reserve, run before the coupon prints, stores an ILHA_RESERVA row
 * holding the whole sale as JSON, claims each fueling and serial unit in ILHA_RESERVA_ITENS,
 * commits, then keeps that row locked; commitToReservation changes it under the same lock. book
 * deletes the reservation, locks the same units, inserts PEDIDOS and PEDIDOS_ITENS, takes each row
 * out of stock or the waiting list and adds the total to the open cash session in one commit. The
 * free functions read, release and describe this island's reservations and notices.
 */
#include "ilha/sale/sale_booking.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSysInfo>

#include "platform/os/paths.h"
#include "shared/db/error.h"
#include "base/text/format.h"
#include "base/clock/clock.h"

namespace vexo::ilha {
namespace {

const Decimal kZero;

QString cut(const QString& text, int width) { return text.left(width); }

}  // namespace

// Payment kinds 1 to 3 have their own CAIXAOPCL column; 4, and any other value, adds to EMOUTROS.
QString cashSessionColumn(int kind) {
  switch (kind) {
    case 1:
      return "EMDINHEIRO";
    case 2:
      return "EMCHEQUE";
    case 3:
      return "EMCARTAO";
    default:
      return "EMOUTROS";
  }
}

namespace {

// A date becomes midnight of that day as a timestamp; none becomes NULL.
db::Value optionalDate(const std::optional<QDate>& date) {
  return date ? db::Value(QDateTime(*date, QTime(0, 0))) : db::Value();
}
db::Value optionalInteger(const std::optional<int>& value) { return value ? db::Value(*value) : db::Value(); }

// The item's columns from the row's typed values: the serial columns for a
// serial unit or a fueling, the reference alone for a shop row.
db::Params itemParams(const SaleRow& row) {
  // PRM_QUANT and PRM_PRC come from a default RowPromotion when the row has none, while
  // PRM_ENABLED follows promoted(), not the optional.
  const RowPromotion promotion = row.promotion.value_or(RowPromotion{});
  // BASE_ICMS is the row's amount; the discount columns and the substitution base are always zero,
  // and ENABLED is NULL.
  db::Params p{{"COD_PRODUTOS", row.productCode},
               {"PRODUTO", row.name},
               {"QUANTIDADE", row.quantity},
               {"PRC_VENDA", row.price},
               {"SUBTOTAL", row.amount},
               {"BASE_ICMS", row.amount},
               {"PRM_QUANT", promotion.quantity},
               {"PRM_PRC", promotion.price},
               {"PRM_ENABLED", row.promoted() ? 1 : 0},
               {"COD_GRUPOP", row.group},
               {"COD_SUBGRUPOP", row.subgroup},
               {"COD_ECF", row.taxCode},
               {"ALIQUOTA_ICMS", row.icmsRate.value_or(kZero)},
               {"ALIQUOTA_IPI", row.ipiRate.value_or(kZero)},
               {"VALOR_ICMS", row.icmsValue},
               {"VALOR_IPI", row.ipiValue},
               {"CL_FIS", row.clFis},
               {"S_TRIB", row.sTrib},
               {"APR_UND", row.unit},
               {"VALOR_DESCONTO", kZero},
               {"PERC_DESCONTO", kZero},
               {"BASE_ICMS_SUBST", kZero},
               {"ENABLED", db::Value()}};
  // Checked before the kind, so whenever fueling() holds, the serial columns come from the sale
  // day and not from a serial unit.
  if (row.fueling()) {
    // The day of the sale stands for the unit's dates and its reference.
    p.set("NUM_SERIE", row.caption)
        .set("PRC_CUSTO_NSERIE", kZero)
        .set("FIM_GARANTIA_FABRICANTE", optionalDate(row.saleDay))
        .set("DATA_COMPRA_NSERIE", optionalDate(row.saleDay))
        .set("FIM_GARANTIA_APOS_VENDA", optionalDate(row.saleDay))
        .set("REF_PRODUTOS", text::formatDate(row.saleDay))
        .set("COD_NF_ENTRADA", db::Value());
  } else if (row.kind == SaleRow::Kind::Serial) {
    p.set("NUM_SERIE", row.caption)
        .set("PRC_CUSTO_NSERIE", row.unitCost.value_or(kZero))
        .set("FIM_GARANTIA_FABRICANTE", optionalDate(row.warrantyEnd))
        .set("DATA_COMPRA_NSERIE", optionalDate(row.purchaseDate))
        .set("FIM_GARANTIA_APOS_VENDA", optionalDate(row.warrantyAfterSale))
        .set("REF_PRODUTOS", row.productReference)
        .set("COD_NF_ENTRADA", optionalInteger(row.invoice));
  } else {
    // A shop row's caption is its product reference; every serial-unit column is sent as NULL,
    // because kInsertItem names them all.
    p.set("REF_PRODUTOS", row.caption);
    for (const char* none : {"NUM_SERIE", "PRC_CUSTO_NSERIE", "FIM_GARANTIA_FABRICANTE", "DATA_COMPRA_NSERIE",
                             "FIM_GARANTIA_APOS_VENDA", "COD_NF_ENTRADA"})
      p.set(none, db::Value());
  }
  return p;
}

// Every named parameter here must be set: itemParams fills the row's columns, and insertItem fills
// the order key, the item number and the stamp columns.
const char* const kInsertItem =
    "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, REF_PRODUTOS, NUM_ITEM, PRODUTO, COD_GRUPOP, "
    "COD_SUBGRUPOP, COD_ECF, PRC_VENDA, SUBTOTAL, VALOR_DESCONTO, PERC_DESCONTO, PRM_ENABLED, PRM_QUANT, PRM_PRC, "
    "QUANTIDADE, NUM_SERIE, DATA_COMPRA_NSERIE, PRC_CUSTO_NSERIE, FIM_GARANTIA_FABRICANTE, FIM_GARANTIA_APOS_VENDA, "
    "COD_NF_ENTRADA, BASE_ICMS, BASE_ICMS_SUBST, ALIQUOTA_ICMS, ALIQUOTA_IPI, VALOR_ICMS, VALOR_IPI, CL_FIS, "
    "S_TRIB, ENABLED, DATAHORA, ULTATUALCODSETOR, ULTATUALCODSETORUSER, ULTATUAL, APR_UND) values (:COD_PEDIDOS, "
    ":COD_PRODUTOS, :REF_PRODUTOS, :NUM_ITEM, :PRODUTO, :COD_GRUPOP, :COD_SUBGRUPOP, :COD_ECF, :PRC_VENDA, "
    ":SUBTOTAL, :VALOR_DESCONTO, :PERC_DESCONTO, :PRM_ENABLED, :PRM_QUANT, :PRM_PRC, :QUANTIDADE, :NUM_SERIE, "
    ":DATA_COMPRA_NSERIE, :PRC_CUSTO_NSERIE, :FIM_GARANTIA_FABRICANTE, :FIM_GARANTIA_APOS_VENDA, :COD_NF_ENTRADA, "
    ":BASE_ICMS, :BASE_ICMS_SUBST, :ALIQUOTA_ICMS, :ALIQUOTA_IPI, :VALOR_ICMS, :VALOR_IPI, :CL_FIS, :S_TRIB, "
    ":ENABLED, :DATAHORA, :ULTATUALCODSETOR, :ULTATUALCODSETORUSER, :ULTATUAL, :APR_UND)";

// Returns the new COD_PEDIDOS, which insertOrder reads as the first value of the returned row.
const char* const kInsertOrder =
    "insert into PEDIDOS (COD_VEND, COD_CLI_DESTINATARIO, CNPJ_DESTINATARIO, IE_DESTINATARIO, UF_DESTINATARIO, "
    "EMITENTE_NF, NUM_ITENS, DESCONTO, VALOR_TOTALPRODUTO, BASE_ICMS, COD_FORMA_PGT, FORMA_PGT, FIM_PED, "
    "COD_CAIXA_OP_CL, NOME_DESTINATARIO, CODPDV, MODELO_NF, ULTATUAL, ULTATUALCODSETOR, ULTATUALCODSETORUSER, "
    "DATAHORA, SITUACAO_NF, IMP_OK, IMP_TIPO, VALOR_TOTALNF, VALOR_IPI, VALOR_ICMS) values (:COD_VEND, "
    ":COD_CLI_DESTINATARIO, :CNPJ_DESTINATARIO, :IE_DESTINATARIO, :UF_DESTINATARIO, :EMITENTE_NF, :NUM_ITENS, "
    ":DESCONTO, :VALOR_TOTALPRODUTO, :BASE_ICMS, :COD_FORMA_PGT, :FORMA_PGT, :FIM_PED, :COD_CAIXA_OP_CL, "
    ":NOME_DESTINATARIO, :CODPDV, :MODELO_NF, :ULTATUAL, :ULTATUALCODSETOR, :ULTATUALCODSETORUSER, :DATAHORA, "
    ":SITUACAO_NF, :IMP_OK, :IMP_TIPO, :VALOR_TOTALNF, :VALOR_IPI, :VALOR_ICMS) returning COD_PEDIDOS";

}  // namespace

// Columns that keepCoupon copies as they are from BICOENC_TEMP into ILHA_CUPOM_BICOENC, and from
// PRODUTOS_NSERIE into ILHA_CUPOM_NSERIE; both tables of each pair must have every listed column.
const char* const kFuelingColumns =
    "COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO, PRODUTOS_DESC, "
    "NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE";
const char* const kSerialUnitColumns =
    "COD_PRODUTOS_NSERIE, NUM_SERIE, COD_NF_ENTRADA_ITENS, COD_PRODUTOS, ULTATUAL, ULTATUALCODSETORUSER, "
    "ULTATUALCODSETOR, DATA_COMPRA, GARANTIA_POSVENDA, FIM_GARANTIA_FABRICANTE, PRC_CUSTO, COD_NF_ENTRADA";

// The newest key of the point of sale comes once from the descending index
// IX_CAIXAOPCL_PDV_ULTIMO, and its row through the primary key: the lookup
// costs the same with 3 sessions or 3,000 (an "in" over the sub-select read
// every session and ran the sub-select for each).
std::optional<CashSession> lastCashSession(db::Transaction& transaction, int codPdv) {
  const auto row = transaction.selectOne(
      "Select CODCAIXAOPCL, STATE from CAIXAOPCL where \n"
      "codcaixaopcl = (Select max(codcaixaopcl) from CAIXAOPCL where (CODPDV = :CODPDV))",
      {{"CODPDV", codPdv}});
  // None when the point of sale has never had a session.
  if (!row) return std::nullopt;
  return CashSession{(*row)["CODCAIXAOPCL"].toInt(), (*row)["STATE"].toInt()};
}

// Only the newest session counts: an older one still open for this point of sale is never
// returned.
std::optional<int> openCashSession(db::Transaction& transaction, int codPdv) {
  const auto session = lastCashSession(transaction, codPdv);
  if (!session || !session->open()) return std::nullopt;
  return session->code;
}

// Index 0, and any kind outside 0 to 4, gives an empty text; 3 gives "3 - Cartão".
QString paymentText(int kind) {
  static const QStringList texts{"", "1 - Dinheiro", "2 - Cheque", "3 - Cartão", "4 - Outros"};
  return kind >= 0 && kind < texts.size() ? texts[kind] : QString();
}

// ---- the reservation's sale as text ---------------------------------------

namespace {

// kindName and kindOf round-trip the three kinds; an unknown name read back becomes a shop row.
QString kindName(SaleRow::Kind kind) {
  switch (kind) {
    case SaleRow::Kind::Serial:
      return "serie";
    case SaleRow::Kind::Fuel:
      return "abastecimento";
    default:
      return "loja";
  }
}
SaleRow::Kind kindOf(const QString& name) {
  if (name == "serie") return SaleRow::Kind::Serial;
  if (name == "abastecimento") return SaleRow::Kind::Fuel;
  return SaleRow::Kind::Shop;
}
// Decimals travel as their exact text, never as JSON numbers, so no amount passes through a binary
// double.
QString exact(const Decimal& d) { return QString::fromStdString(d.toString()); }
// A missing or unreadable value reads as the default Decimal instead of failing the whole sale.
Decimal exactFrom(const QJsonValue& v) { return Decimal::parse(v.toString().toStdString()).value_or(Decimal()); }
QJsonValue optionalExact(const std::optional<Decimal>& d) { return d ? QJsonValue(exact(*d)) : QJsonValue(); }
std::optional<Decimal> optionalExactFrom(const QJsonValue& v) {
  return v.isString() ? Decimal::parse(v.toString().toStdString()) : std::nullopt;
}
QJsonValue optionalDay(const std::optional<QDate>& d) {
  return d ? QJsonValue(d->toString(Qt::ISODate)) : QJsonValue();
}
// A text that isn't an ISO date reads as none, the same as a null.
std::optional<QDate> optionalDayFrom(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}
QJsonValue optionalInt(const std::optional<int>& v) { return v ? QJsonValue(*v) : QJsonValue(); }
// JSON keeps numbers as doubles, so an integer is taken only from a number value; anything else is
// none.
std::optional<int> optionalIntFrom(const QJsonValue& v) {
  return v.isDouble() ? std::optional<int>(v.toInt()) : std::nullopt;
}

// Every field of the row is written, optional ones as JSON null and an invalid sale day as null,
// so lineFrom can rebuild the row one to one.
QJsonObject lineObject(const SaleRow& r) {
  QJsonObject j{{"tipo", kindName(r.kind)},
                {"referencia", r.caption},
                {"nome", r.name},
                {"quantidade", exact(r.quantity)},
                {"preco", exact(r.price)},
                {"valor", exact(r.amount)},
                {"produto", r.productCode},
                {"precoLista", exact(r.listPrice)},
                {"referenciaProduto", r.productReference},
                {"custo", optionalExact(r.unitCost)},
                {"fimGarantia", optionalDay(r.warrantyEnd)},
                {"dataCompra", optionalDay(r.purchaseDate)},
                {"garantiaAposVenda", optionalDay(r.warrantyAfterSale)},
                {"notaEntrada", optionalInt(r.invoice)},
                {"dia", optionalDay(r.saleDay.isValid() ? std::optional<QDate>(r.saleDay) : std::nullopt)},
                {"grupo", r.group},
                {"subgrupo", r.subgroup},
                {"tributo", r.taxCode},
                {"clFis", r.clFis},
                {"sTrib", r.sTrib},
                {"aliquotaIcms", optionalExact(r.icmsRate)},
                {"aliquotaIpi", optionalExact(r.ipiRate)},
                {"valorIcms", exact(r.icmsValue)},
                {"valorIpi", exact(r.ipiValue)},
                {"unidade", r.unit},
                {"abastecimento", r.fuelingCode}};
  if (r.promotion)
    j["promocao"] = QJsonObject{{"quantidade", exact(r.promotion->quantity)}, {"preco", exact(r.promotion->price)}};
  return j;
}

// The inverse of lineObject: a field missing from the text takes the default of its reading
// helper.
SaleRow lineFrom(const QJsonObject& j) {
  SaleRow r;
  r.kind = kindOf(j["tipo"].toString());
  r.caption = j["referencia"].toString();
  r.name = j["nome"].toString();
  r.quantity = exactFrom(j["quantidade"]);
  r.price = exactFrom(j["preco"]);
  r.amount = exactFrom(j["valor"]);
  r.productCode = j["produto"].toInt();
  r.listPrice = exactFrom(j["precoLista"]);
  r.productReference = j["referenciaProduto"].toString();
  r.unitCost = optionalExactFrom(j["custo"]);
  r.warrantyEnd = optionalDayFrom(j["fimGarantia"]);
  r.purchaseDate = optionalDayFrom(j["dataCompra"]);
  r.warrantyAfterSale = optionalDayFrom(j["garantiaAposVenda"]);
  r.invoice = optionalIntFrom(j["notaEntrada"]);
  r.saleDay = optionalDayFrom(j["dia"]).value_or(QDate());
  r.group = j["grupo"].toInt();
  r.subgroup = j["subgrupo"].toInt();
  r.taxCode = j["tributo"].toInt();
  r.clFis = j["clFis"].toString();
  r.sTrib = j["sTrib"].toString();
  r.icmsRate = optionalExactFrom(j["aliquotaIcms"]);
  r.ipiRate = optionalExactFrom(j["aliquotaIpi"]);
  r.icmsValue = exactFrom(j["valorIcms"]);
  r.ipiValue = exactFrom(j["valorIpi"]);
  r.unit = j["unidade"].toString();
  r.fuelingCode = j["abastecimento"].toInt();
  // The promotion is set only when its object is present, so a row without one keeps SaleRow's own
  // default.
  if (j["promocao"].isObject()) {
    const QJsonObject promotion = j["promocao"].toObject();
    r.promotion = RowPromotion{exactFrom(promotion["quantidade"]), exactFrom(promotion["preco"])};
  }
  return r;
}

// A reservation an earlier version left keeps its row as the list's texts.
SaleRow lineFromColumns(const QJsonObject& j) {
  const QJsonArray c = j["colunas"].toArray();
  // A column past the end of the array reads as empty text, so a shorter list still gives a row.
  auto text = [&](int column) { return c.size() > column ? c[column].toString() : QString(); };
  auto number = [&](int column) { return text::parseNumber(text(column)); };
  // A column that isn't a number gives 0; a fraction keeps only its integer part.
  auto integer = [&](int column) { return int(number(column).value_or(kZero).integerPart()); };
  auto date = [&](int column) { return text::parseDate(text(column)); };
  SaleRow r;
  r.kind = kindOf(j["tipo"].toString());
  r.caption = j["referencia"].toString();
  r.name = text(sub::Produto);
  r.quantity = exactFrom(j["quantidade"]);
  r.price = exactFrom(j["preco"]);
  r.amount = exactFrom(j["valor"]);
  r.productCode = integer(sub::CodProdutos);
  r.listPrice = exactFrom(j["precoLista"]);
  if (text(sub::PrmEnabled) == "1")
    r.promotion = RowPromotion{number(sub::QuantPrm).value_or(kZero), number(sub::PrcPrm).value_or(kZero)};
  r.unitCost = number(sub::PrcCustoNSerie);
  if (r.fueling()) {
    // For a fueling, the manufacturer-warranty column carried the sale day, the same place
    // itemParams writes it.
    r.saleDay = date(sub::GarantiaFabricante).value_or(QDate());
  } else {
    r.warrantyEnd = date(sub::GarantiaFabricante);
    r.purchaseDate = date(sub::DataCompra);
    r.warrantyAfterSale = date(sub::GarantiaPosVenda);
    r.productReference = text(sub::RefProduto);
  }
  // Guarded, because integer() of an empty text would give invoice 0 instead of none.
  if (!text(sub::NotaEntrada).isEmpty()) r.invoice = integer(sub::NotaEntrada);
  r.group = integer(sub::CodGrupop);
  r.subgroup = integer(sub::CodSubGrupop);
  r.taxCode = integer(sub::CodEcf);
  r.clFis = text(sub::ClFis);
  r.sTrib = text(sub::STrib);
  // A rate the product did not have was shown as "0".
  auto rate = [&](int column) { return text(column) == "0" ? std::nullopt : number(column); };
  // A fueling always takes zero rates, whatever its columns show.
  r.icmsRate = r.fueling() ? std::optional<Decimal>(kZero) : rate(sub::AliquotaIcms);
  r.ipiRate = r.fueling() ? std::optional<Decimal>(kZero) : rate(sub::AliquotaIpi);
  r.icmsValue = number(sub::ValorIcms).value_or(kZero);
  r.ipiValue = number(sub::ValorIpi).value_or(kZero);
  r.unit = text(sub::AprUnd);
  r.fuelingCode = integer(sub::CodBicoEncTemp);
  return r;
}

// The customer is stored as its code and label; no total is stored, only the discount and each
// row, from which the order is rebuilt.
QString saleText(const SaleToBook& sale) {
  QJsonArray rows;
  for (const SaleRow& r : sale.order->rows()) rows.append(lineObject(r));
  const QJsonObject o{{"atendente", sale.attendant},
                      {"pagamento", sale.paymentKind},
                      {"cliente", sale.order->SaleCustomerCode},
                      {"nomeCliente", sale.customerLabel},
                      {"desconto", exact(sale.order->discount())},
                      {"linhas", rows}};
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void readSale(const QString& text, Reservation& r) {
  // A text that isn't a JSON object gives an empty object: no rows, the default discount, customer
  // -1 and attendant 0.
  const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
  std::vector<SaleRow> rows;
  for (const QJsonValue& v : o["linhas"].toArray()) {
    const QJsonObject j = v.toObject();
    // A row with "colunas" is in the older column-text form and goes through lineFromColumns.
    rows.push_back(j.contains("colunas") ? lineFromColumns(j) : lineFrom(j));
  }
  r.order.restore(std::move(rows), exactFrom(o["desconto"]), o["cliente"].toInt(-1));
  r.attendant = o["atendente"].toInt();
  r.paymentKind = o["pagamento"].toInt();
  r.customerLabel = o["nomeCliente"].toString();
}

}  // namespace

// Host name and program directory together, so two copies of the program on one machine are
// separate islands; cut to 255 characters, it is the text every reservation and notice is stored
// and looked up by.
QString islandName() {
  return (QSysInfo::machineHostName() + ":" + QString::fromStdString(os::programDirectory().string())).left(255);
}

// This island's reservations for the point of sale, oldest key first, each with its sale rebuilt
// from PEDIDO; a null COO_ESPERADO leaves expectedCoo unset and a null DECISAO reads as 0.
std::vector<Reservation> reservationsOf(const db::Attachment& attachment, int codPdv) {
  db::Transaction t(attachment);
  std::vector<Reservation> found;
  for (const db::Row& row : t.select(
           "select COD_ILHA_RESERVA, MODELO_ECF, COO_ESPERADO, PEDIDO, CUPOM_CANCELADO, ECF_SERIE, DATAHORA, "
           "DECISAO, RETIDA from ILHA_RESERVA where CODPDV = :CODPDV and ESTACAO = :ESTACAO order by COD_ILHA_RESERVA",
           {{"CODPDV", codPdv}, {"ESTACAO", islandName()}})) {
    Reservation r;
    r.key = row[0].toInt();
    r.printerModel = row[1].toInt();
    if (!row[2].isNull()) r.expectedCoo = row[2].toInt();
    readSale(row[3].toString(), r);
    // Only a nonzero CUPOM_CANCELADO counts; NULL and 0 both mean the coupon stands.
    r.couponCancelled = !row[4].isNull() && row[4].toInt() != 0;
    r.printerSerial = row[5].toString().trimmed();
    r.made = row[6].toDateTime();
    r.decision = row[7].isNull() ? 0 : row[7].toInt();
    r.heldForSupervisor = row[8].toString();
    found.push_back(std::move(r));
  }
  t.commit();
  return found;
}

// Locks the reservation row in the caller's transaction until that transaction ends. Returns false
// when the row is gone or another transaction holds its lock; any other database error propagates.
bool takeReservation(db::Transaction& t, int key) {
  try {
    return t.selectOne("select COD_ILHA_RESERVA from ILHA_RESERVA where COD_ILHA_RESERVA = :K with lock", {{"K", key}})
        .has_value();
  } catch (const db::DbError& e) {
    if (e.isLockConflict()) return false;
    throw;
  }
}

// True only while the row exists, read in a transaction of its own that commits at once.
bool reservationStands(const db::Attachment& attachment, int key) {
  db::Transaction t(attachment);
  const bool stands =
      t.scalar("select count(*) from ILHA_RESERVA where COD_ILHA_RESERVA = :K", {{"K", key}}).toInt() == 1;
  t.commit();
  return stands;
}

// A reservation held for the supervisor is deleted only once its decision is 2. The notice is
// added in the same transaction and only when the row was deleted, so a refused release leaves no
// notice. Returns whether exactly one row went.
bool releaseReservation(const db::Attachment& attachment, int key, const std::optional<Notice>& notice, int codPdv) {
  db::Transaction t(attachment);
  const QString sql = "delete from ILHA_RESERVA where COD_ILHA_RESERVA = :K and (RETIDA is null or DECISAO = 2)";
  const bool released = t.execute(sql, {{"K", key}}) == 1;
  if (released && notice) addNotice(t, codPdv, *notice);
  t.commit();
  return released;
}

// The notice is stamped with this island and the current time, its text cut to 500 characters; the
// caller's transaction commits it.
void addNotice(db::Transaction& t, int codPdv, const Notice& notice) {
  t.execute(
      "insert into ILHA_AVISO (CODPDV, ESTACAO, TIPO, TEXTO, DATAHORA) values (:CODPDV, :ESTACAO, :TIPO, :TEXTO, "
      ":DATAHORA)",
      {{"CODPDV", codPdv},
       {"ESTACAO", islandName()},
       {"TIPO", int(notice.kind)},
       {"TEXTO", notice.text.left(500)},
       {"DATAHORA", clock().now()}});
}

// Returns each notice with its key, oldest first, so the caller can pass those keys to
// dropNotices.
std::vector<std::pair<int, Notice>> noticesOf(const db::Attachment& attachment, int codPdv) {
  db::Transaction t(attachment);
  std::vector<std::pair<int, Notice>> found;
  for (const db::Row& row : t.select("select COD_ILHA_AVISO, TIPO, TEXTO from ILHA_AVISO where CODPDV = :CODPDV and "
                                     "ESTACAO = :ESTACAO order by COD_ILHA_AVISO",
                                     {{"CODPDV", codPdv}, {"ESTACAO", islandName()}}))
    found.push_back({row[0].toInt(), Notice{NoticeKind(row[1].toInt()), row[2].toString()}});
  t.commit();
  return found;
}

void dropNotices(const db::Attachment& attachment, const std::vector<int>& keys) {
  // No keys, no transaction.
  if (keys.empty()) return;
  db::Transaction t(attachment);
  for (int key : keys) t.execute("delete from ILHA_AVISO where COD_ILHA_AVISO = :K", {{"K", key}});
  t.commit();
}

// Reads as the reservation's time, its row count and its total due with two decimals, then each
// fueling as its code, name and litres with three decimals.
QString describeSale(const Reservation& r) {
  QStringList fuelings;
  for (const SaleRow& row : r.order.rows())
    if (row.fueling())
      fuelings << QString("%1 (%2, %3 L)")
                      .arg(QString::number(row.fuelingCode), row.name, text::formatNumber(row.quantity, u"0.000"));
  QString text = QString("venda de %1, %2 item(ns), total R$ %3")
                     .arg(r.made.toString("dd/MM/yyyy hh:mm"))
                     .arg(r.order.rowCount())
                     .arg(text::formatNumber(r.order.totalDue(), u"0.00"));
  if (!fuelings.isEmpty()) text += ", abastecimento(s) " + fuelings.join(", ");
  return text;
}

// Marks the reservation so that settleReservation no longer books it; unmarkCouponCancelled sets
// the mark back to NULL.
void markCouponCancelled(db::Transaction& t, int key) {
  t.execute("update ILHA_RESERVA set CUPOM_CANCELADO = 1 where COD_ILHA_RESERVA = :K", {{"K", key}});
}

void unmarkCouponCancelled(db::Transaction& t, int key) {
  t.execute("update ILHA_RESERVA set CUPOM_CANCELADO = null where COD_ILHA_RESERVA = :K", {{"K", key}});
}

// ---- the booking ------------------------------------------------------------

SaleBooking::SaleBooking(const db::Attachment& attachment, SaleToBook sale)
    : transaction_(attachment), sale_(std::move(sale)) {}

// Rolls back whatever is left uncommitted, which also releases the reservation's lock when book
// was never reached.
SaleBooking::~SaleBooking() { transaction_.rollback(); }

// The open session and the payment kind, before anything is printed or written.
void SaleBooking::checkSale() {
  // Read in the booking's own transaction, so session_ is the session that addToSession later adds
  // the sale to.
  const auto session = openCashSession(transaction_, sale_.codPdv);
  if (!session) throw SaleRefused("Caixa está Fechado\rRealize a abertura do caixa e tente novamente...");
  session_ = *session;
  // Checked after the session, so a closed cash session is reported before a missing payment kind.
  if (sale_.paymentKind < 1 || sale_.paymentKind > 4) throw SaleRefused("Escolha a forma de pagamento.");
}

// Any refusal (a unit held elsewhere or already sold, or a closed session) rolls everything back,
// so no reservation row or item claim is left. Each fueling and serial unit is claimed through its
// unique ILHA_RESERVA_ITENS row, which another island's reserve cannot insert a second time.
void SaleBooking::reserve(int printerModel, std::optional<int> expectedCoo, const QString& printerSerial) {
  if (!transaction_.isActive()) transaction_.start();
  try {
    checkSale();
    // An empty serial is stored as NULL and a long one cut to 40 characters; settleReservation
    // then finds no coupon to keep for a NULL serial.
    const int key = transaction_
                        .executeReturning(
                            "insert into ILHA_RESERVA (CODPDV, ESTACAO, MODELO_ECF, COO_ESPERADO, "
                            "DATAHORA, PEDIDO, ECF_SERIE) values (:CODPDV, :ESTACAO, :MODELO, :COO, :DATAHORA, "
                            ":PEDIDO, :SERIE) returning COD_ILHA_RESERVA",
                            {{"CODPDV", sale_.codPdv},
                             {"SERIE", printerSerial.isEmpty() ? db::Value() : db::Value(printerSerial.left(40))},
                             {"ESTACAO", islandName()},
                             {"MODELO", printerModel},
                             {"COO", expectedCoo ? db::Value(*expectedCoo) : db::Value()},
                             {"DATAHORA", clock().now()},
                             {"PEDIDO", saleText(sale_)}})[0]
                        .toInt();
    for (const SaleRow& row : sale_.order->rows()) {
      if (row.fueling()) holdFueling(key, row);
      if (row.kind == SaleRow::Kind::Serial) holdSerialUnit(key, row);
    }
    // Committed before the coupon prints, so from here on the claims are visible to every other
    // island.
    transaction_.commit();
    reservation_ = key;
    // Held until the booking: no settlement takes a sale that may be printing.
    transaction_.start();
    // Locks the row in a fresh transaction, which book and commitToReservation reuse, until that
    // transaction ends.
    takeReservation(transaction_, key);
  } catch (...) {
    transaction_.rollback();
    throw;
  }
}

// A change to the held reservation, committed; the reservation is held again.
void SaleBooking::commitToReservation(const std::function<void()>& change) {
  if (!transaction_.isActive()) transaction_.start();
  try {
    // The change runs in the transaction that holds the lock; once committed, the lock has to be
    // taken again in a new transaction.
    change();
    transaction_.commit();
    transaction_.start();
    takeReservation(transaction_, reservation_);
  } catch (...) {
    transaction_.rollback();
    throw;
  }
}

void SaleBooking::markCouponCancelled() {
  commitToReservation([this] { ilha::markCouponCancelled(transaction_, reservation_); });
}

// kNoCouponToPrint in COO_ESPERADO makes settleReservation book the sale with no coupon kept for
// it.
void SaleBooking::markNothingToPrint() {
  commitToReservation([this] {
    transaction_.execute("update ILHA_RESERVA set COO_ESPERADO = :COO where COD_ILHA_RESERVA = :K",
                         {{"COO", kNoCouponToPrint}, {"K", reservation_}});
  });
}

// Who holds a fueling or serial unit (`what`, "O abastecimento 12
// (Gasolina)"), for the cashier refused it: this island's held sale, or
// another point of sale's; empty when no committed reservation holds it.
static QString holder(db::Transaction& t, const QString& column, const db::Value& value, const QString& what,
                      int codPdv) {
  // Joins the claim to its reservation to learn which point of sale and island hold the unit.
  const auto row = t.selectOne(QString("select r.CODPDV, r.ESTACAO, r.COD_ILHA_RESERVA from ILHA_RESERVA_ITENS i join "
                                       "ILHA_RESERVA r on r.COD_ILHA_RESERVA = i.COD_ILHA_RESERVA where i.%1 = :V")
                                   .arg(column),
                               {{"V", value}});
  if (!row) return {};
  const int key = (*row)[2].toInt();
  // Same point of sale and same island name: the unit sits in a sale this island reserved and has
  // not settled.
  if ((*row)[0].toInt() == codPdv && (*row)[1].toString() == islandName())
    return QString(
               "%1 está na venda guardada nº %2 desta ilha, que espera ser resolvida (veja o aviso das vendas "
               "guardadas no início ou no fechamento de um pedido).")
        .arg(what)
        .arg(key);
  return QString("%1 está sendo vendido em outra ilha (PDV %2, estação %3, venda guardada nº %4).")
      .arg(what)
      .arg((*row)[0].toInt())
      .arg((*row)[1].toString())
      .arg(key);
}

QString heldFueling(db::Transaction& transaction, int fuelingCode, const QString& pump, int codPdv) {
  return holder(transaction, "COD_BICOENC_TEMP", fuelingCode,
                QString("O abastecimento %1 (%2)").arg(fuelingCode).arg(pump), codPdv);
}

// A row held by a reservation answers at once: a unique key taken, or a
// lock conflict while another island's reservation is not yet committed.
static void hold(db::Transaction& t, const QString& sql, const db::Params& params, const QString& column,
                 const db::Value& value, const QString& what, int codPdv) {
  try {
    t.execute(sql, params);
  } catch (const db::DbError& e) {
    // A lock conflict means another island's reserve has inserted the same claim and not yet
    // committed, so there is no holder to name.
    if (e.isLockConflict()) throw SaleRefused(what + " está sendo vendido em outra ilha.");
    if (!e.isUniqueViolation()) throw;
    // The claim is committed: the message names its reservation, or falls back to the short text
    // when the holding row can't be read.
    const QString held = holder(t, column, value, what, codPdv);
    throw SaleRefused(held.isEmpty() ? what + " está sendo vendido em outra ilha." : held);
  }
}

void SaleBooking::holdFueling(int reservation, const SaleRow& row) {
  const QString code = QString::number(row.fuelingCode);
  const QString pump = row.name;
  hold(transaction_, "insert into ILHA_RESERVA_ITENS (COD_ILHA_RESERVA, COD_BICOENC_TEMP) values (:R, :C)",
       {{"R", reservation}, {"C", row.fuelingCode}}, "COD_BICOENC_TEMP", row.fuelingCode,
       QString("O abastecimento %1 (%2)").arg(code, pump), sale_.codPdv);
  // The claim alone doesn't prove the fueling is unsold: it must still be exactly one row of the
  // waiting list BICOENC_TEMP.
  if (transaction_.scalar("select count(*) from BICOENC_TEMP where COD_BICOENC_TEMP = :C", {{"C", row.fuelingCode}})
          .toInt() != 1)
    throw SaleRefused(QString("O abastecimento %1 (%2) já foi vendido.").arg(code, pump));
}

void SaleBooking::holdSerialUnit(int reservation, const SaleRow& row) {
  hold(transaction_, "insert into ILHA_RESERVA_ITENS (COD_ILHA_RESERVA, NUM_SERIE) values (:R, :N)",
       {{"R", reservation}, {"N", row.caption}}, "NUM_SERIE", row.caption,
       QString("O número de série %1").arg(row.caption), sale_.codPdv);
  // Likewise for a serial unit: at least one PRODUTOS_NSERIE row must still carry the number.
  if (transaction_.scalar("select count(*) from PRODUTOS_NSERIE where NUM_SERIE = :N", {{"N", row.caption}}).toInt() <
      1)
    throw SaleRefused(QString("O número de série %1 já foi vendido.").arg(row.caption));
}

// A row another island holds answers a lock conflict at once (no wait).
static std::optional<db::Row> lockedRow(db::Transaction& t, const QString& sql, const db::Params& params,
                                        const QString& heldElsewhere) {
  try {
    return t.selectOne(sql, params);
  } catch (const db::DbError& e) {
    if (e.isLockConflict()) throw SaleRefused(heldElsewhere);
    throw;
  }
}

// Locks the waiting-list row in this transaction, so no other booking can delete it before the
// commit; a missing row means it was sold.
void SaleBooking::lockFueling(const SaleRow& row) {
  const QString code = QString::number(row.fuelingCode);
  const QString pump = row.name;
  if (!lockedRow(transaction_, "select COD_BICOENC_TEMP from BICOENC_TEMP where COD_BICOENC_TEMP = :C with lock",
                 {{"C", row.fuelingCode}},
                 QString("O abastecimento %1 (%2) está sendo vendido em outra ilha.").arg(code, pump)))
    throw SaleRefused(QString("O abastecimento %1 (%2) já foi vendido.").arg(code, pump));
}

// The same as lockFueling, for the serial unit's row.
void SaleBooking::lockSerialUnit(const SaleRow& row) {
  if (!lockedRow(transaction_, "select NUM_SERIE from PRODUTOS_NSERIE where NUM_SERIE = :N with lock",
                 {{"N", row.caption}},
                 QString("O número de série %1 está sendo vendido em outra ilha.").arg(row.caption)))
    throw SaleRefused(QString("O número de série %1 já foi vendido.").arg(row.caption));
}

// The reservation goes with the booking; gone already, its sale was booked
// (or released) by another settlement, and must not be booked twice; its
// coupon cancelled, it is never booked. Returns the coupon it expected,
// whichever path books it (the first try, a retry on a new connection, a
// settlement), so that the coupon's cancel can undo any booked sale.
std::optional<SaleBooking::ReservedCoupon> SaleBooking::settleReservation() {
  // Zero when reserve was never called on this booking, or after book committed: there is nothing
  // to settle.
  if (reservation_ == 0) return std::nullopt;
  const auto row = transaction_.selectOne(
      "select COO_ESPERADO, ECF_SERIE, RETIDA, DECISAO from ILHA_RESERVA where COD_ILHA_RESERVA = :K and "
      "coalesce(CUPOM_CANCELADO, 0) = 0",
      {{"K", reservation_}});
  // A sale held for the supervisor (RETIDA set) is booked only with DECISAO 1; a NULL or any other
  // decision refuses. For example, RETIDA set with DECISAO 2 is refused here, though
  // releaseReservation would delete it.
  if (row && !(*row)[2].isNull() && ((*row)[3].isNull() || (*row)[3].toInt() != 1))
    throw SaleRefused("Esta venda está guardada para o supervisor: ela só é gravada pela sua decisão.");
  // A cancelled coupon hides the row from the select, so it ends here along with a sale already
  // booked or released; a delete that finds no row means another transaction removed it first.
  if (!row || transaction_.execute("delete from ILHA_RESERVA where COD_ILHA_RESERVA = :K", {{"K", reservation_}}) != 1)
    throw SaleRefused("Esta venda já foi gravada, ou o seu Cupom Fiscal foi cancelado.");
  // A sale held since its printer lost its memory is booked by a supervisor's
  // decision: its number names no coupon of that memory.
  const db::Value coo = (*row)[0], serial = (*row)[1];
  // For example, COO_ESPERADO 123 with a non-empty serial and RETIDA NULL gives coupon 123 on that
  // trimmed serial; a NULL COO, kNoCouponToPrint or an empty serial gives none, and the order is
  // booked with no ILHA_CUPOM row.
  if (!(*row)[2].isNull() || coo.isNull() || coo.toInt() == kNoCouponToPrint || serial.isNull() ||
      serial.toString().trimmed().isEmpty())
    return std::nullopt;
  return ReservedCoupon{coo.toInt(), serial.toString().trimmed()};
}

// Order matters: the reservation is settled first, so a sale booked elsewhere is refused before
// anything is written; the units are locked before the order is inserted; keepCoupon copies the
// rows before lowerStock deletes them. Any failure rolls the whole booking back and rethrows.
int SaleBooking::book() {
  if (!transaction_.isActive()) transaction_.start();
  try {
    const auto coupon = settleReservation();
    checkSale();
    for (const SaleRow& row : sale_.order->rows()) {
      if (row.fueling()) lockFueling(row);
      if (row.kind == SaleRow::Kind::Serial) lockSerialUnit(row);
    }
    const int order = insertOrder();
    if (coupon) keepCoupon(order, *coupon);
    // Items are numbered from 1 in the list's order.
    int number = 1;
    for (const SaleRow& row : sale_.order->rows()) {
      insertItem(order, number++, row);
      lowerStock(row);
    }
    addToSession();
    if (notice_) addNotice(transaction_, sale_.codPdv, *notice_);
    transaction_.commit();
    // Cleared once committed: the reservation row is gone, and settleReservation then returns
    // none.
    reservation_ = 0;
    return order;
  } catch (...) {
    transaction_.rollback();
    throw;
  }
}

// The coupon the sale printed and what its booking takes from the waiting
// list and the serial units, kept so that the coupon's cancel can undo
// the booking (sale_cancel.h). Before the rows are deleted.
void SaleBooking::keepCoupon(int order, const ReservedCoupon& coupon) {
  // The ILHA_CUPOM row ties the new order to the printer serial and the COO that the reservation
  // expected.
  transaction_.execute(
      "insert into ILHA_CUPOM (COD_PEDIDOS, CODPDV, ESTACAO, ECF_SERIE, COO) values (:P, :CODPDV, :ESTACAO, :SERIE, "
      ":COO)",
      {{"P", order},
       {"CODPDV", sale_.codPdv},
       {"ESTACAO", islandName()},
       {"SERIE", coupon.printerSerial},
       {"COO", coupon.coo}});
  for (const SaleRow& row : sale_.order->rows()) {
    // Each copy is an insert-select, so a unit already gone from its table copies nothing here;
    // lowerStock then refuses it.
    if (row.fueling())
      transaction_.execute(QString("insert into ILHA_CUPOM_BICOENC (COD_PEDIDOS, %1) select :P, %1 from BICOENC_TEMP "
                                   "where COD_BICOENC_TEMP = :C")
                               .arg(kFuelingColumns),
                           {{"P", order}, {"C", row.fuelingCode}});
    if (row.kind == SaleRow::Kind::Serial)
      transaction_.execute(QString("insert into ILHA_CUPOM_NSERIE (COD_PEDIDOS, %1) select :P, %1 from "
                                   "PRODUTOS_NSERIE where NUM_SERIE = :N")
                               .arg(kSerialUnitColumns),
                           {{"P", order}, {"N", row.caption}});
  }
}

int SaleBooking::insertOrder() {
  const SaleOrder& order = *sale_.order;
  // ICMS and IPI are summed from each row's value rescaled to four decimals; BASE_ICMS and
  // VALOR_TOTALPRODUTO take the order's total, and VALOR_TOTALNF takes its total due.
  Decimal icms, ipi;
  for (const SaleRow& row : order.rows()) {
    icms += row.icmsValue.rescaled(4);
    ipi += row.ipiValue.rescaled(4);
  }
  const QDateTime now = clock().now();
  db::Params p{{"COD_VEND", sale_.attendant},
               {"COD_CLI_DESTINATARIO", order.SaleCustomerCode},
               {"EMITENTE_NF", "P"},
               {"NUM_ITENS", order.rowCount()},
               {"DESCONTO", order.discount()},
               {"VALOR_TOTALPRODUTO", order.total()},
               {"BASE_ICMS", order.total()},
               {"VALOR_TOTALNF", order.totalDue()},
               {"VALOR_ICMS", icms},
               {"VALOR_IPI", ipi},
               {"COD_FORMA_PGT", sale_.paymentKind},
               {"FORMA_PGT", paymentText(sale_.paymentKind)},
               {"FIM_PED", 1},
               {"COD_CAIXA_OP_CL", session_},
               {"NOME_DESTINATARIO", cut(sale_.customerLabel, 50)},
               {"CODPDV", sale_.codPdv},
               {"MODELO_NF", "2D"},
               {"DATAHORA", now},
               {"ULTATUAL", now},
               {"ULTATUALCODSETOR", 0},
               {"ULTATUALCODSETORUSER", 0},
               {"SITUACAO_NF", "0"},
               {"IMP_OK", 0},
               {"IMP_TIPO", "Cupom Fiscal"},
               {"CNPJ_DESTINATARIO", db::Value()},
               {"IE_DESTINATARIO", db::Value()},
               {"UF_DESTINATARIO", db::Value()}};
  // The back office keeps a company's state registration in INSCESTRG.
  if (!order.walkIn())
    if (auto c = transaction_.selectOne("Select * from cadastro where CODCLI = :CODCLI",
                                        {{"CODCLI", order.SaleCustomerCode}})) {
      // Columns are looked up by name, since the select takes every column of cadastro.
      auto text = [&](const char* column) { return (*c)[c->indexOf(column)]; };
      // Each recipient field stays NULL when the customer's column is NULL or no customer row is
      // found, and is cut to its column width otherwise.
      if (!text("CGCCPF").isNull()) p.set("CNPJ_DESTINATARIO", cut(text("CGCCPF").toString(), 30));
      if (!text("INSCESTRG").isNull()) p.set("IE_DESTINATARIO", cut(text("INSCESTRG").toString(), 30));
      if (!text("UF").isNull()) p.set("UF_DESTINATARIO", cut(text("UF").toString(), 3));
    }
  return transaction_.executeReturning(kInsertOrder, p)[0].toInt();
}

void SaleBooking::insertItem(int order, int number, const SaleRow& row) {
  // Both stamps take the same clock reading; the sector columns are 0, as in insertOrder.
  const QDateTime now = clock().now();
  db::Params p = itemParams(row);
  p.set("COD_PEDIDOS", order)
      .set("NUM_ITEM", number)
      .set("DATAHORA", now)
      .set("ULTATUAL", now)
      .set("ULTATUALCODSETOR", 0)
      .set("ULTATUALCODSETORUSER", 0);
  transaction_.execute(kInsertItem, p);
}

// Only a shop row's caption is a product reference: a fueling's is the
// fuel's number and a serial unit's its serial number, which may equal an
// unrelated reference. A sold serial unit and a sold fueling leave stock
// and the waiting list; each must still be there.
void SaleBooking::lowerStock(const SaleRow& row) {
  switch (row.kind) {
    case SaleRow::Kind::Shop:
      // Lowers the stock of every product with that reference by the sold quantity; when no row
      // matches, nothing changes and nothing is refused.
      transaction_.execute("Update Produtos set EST_ATUAL = EST_ATUAL - :EST_ATUAL where REFERENCIA=:REFERENCIA",
                           {{"EST_ATUAL", row.quantity}, {"REFERENCIA", row.caption}});
      break;
    case SaleRow::Kind::Serial:
      // A refusal here comes after the order and items were inserted; book rolls them back.
      if (transaction_.execute("delete from Produtos_NSerie where NUM_SERIE=:NUM_SERIE", {{"NUM_SERIE", row.caption}}) <
          1)
        throw SaleRefused(QString("O número de série %1 já foi vendido.").arg(row.caption));
      break;
    case SaleRow::Kind::Fuel:
      if (transaction_.execute("delete from BICOENC_TEMP where COD_BICOENC_TEMP = :C", {{"C", row.fuelingCode}}) != 1)
        throw SaleRefused(QString("O abastecimento %1 já foi vendido.").arg(row.fuelingCode));
      break;
  }
}

// Only the session the check found, and only while it is open.
void SaleBooking::addToSession() {
  const SaleOrder& order = *sale_.order;
  // The total due goes into Tot_Vendas, EmCaixaFechamento and the payment kind's column; the
  // discount goes into Tot_Descontos.
  db::Params p{{"TOTAL", order.totalDue()}, {"DESCONTO", order.discount()}, {"CODCAIXAOPCL", session_}};
  const QString column = cashSessionColumn(sale_.paymentKind);
  const int changed = transaction_.execute(
      QString("Update CAIXAOPCL set Tot_Vendas = Tot_Vendas + :TOTAL, EmCaixaFechamento = EmCaixaFechamento + "
              ":TOTAL, %1 = %1 + :TOTAL, Tot_Descontos = Tot_Descontos + :DESCONTO "
              "where CODCAIXAOPCL = :CODCAIXAOPCL and STATE = 1")
          .arg(column),
      p);
  // A session closed since checkSale matches no row, so the whole booking is refused and rolled
  // back.
  if (changed != 1) throw SaleRefused("Caixa está Fechado\rRealize a abertura do caixa e tente novamente...");
}

}  // namespace vexo::ilha
