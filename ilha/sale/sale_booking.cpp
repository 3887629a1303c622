#include "ilha/sale/sale_booking.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSysInfo>

#include "platform/os/paths.h"
#include "shared/db/error.h"
#include "shared/text/format.h"
#include "shared/util/clock.h"

namespace vexo::ilha {
namespace {

const Decimal kZero;

QString cut(const QString& text, int width) { return text.left(width); }

// A sale-list text the booking stores as a number or a date; a text that is
// neither refuses the sale before printing.
Decimal number(const QString& text) {
  if (auto value = text::parseNumber(text)) return *value;
  throw SaleRefused(QString("Valor inválido na lista de venda: \"%1\".").arg(text));
}
int integer(const QString& text) { return int(number(text).integerPart()); }
db::Value optionalDate(const QString& text) {
  if (text.isEmpty()) return {};
  if (auto value = text::parseDate(text)) return QDateTime(*value, QTime(0, 0));
  throw SaleRefused(QString("Data inválida na lista de venda: \"%1\".").arg(text));
}
db::Value optionalInteger(const QString& text) { return text.isEmpty() ? db::Value() : db::Value(integer(text)); }

QString sessionColumn(int kind) {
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

// The item's columns, checked: the serial columns for a serial unit or a
// fueling (sub 7 not "0"), the reference alone for a shop row.
db::Params itemParams(const SaleRow& row) {
  const auto& s = row.sub;
  db::Params p{{"COD_PRODUTOS", integer(s[sub::CodProdutos])},
               {"PRODUTO", s[sub::Produto]},
               {"QUANTIDADE", row.quantity},
               {"PRC_VENDA", row.price},
               {"SUBTOTAL", row.amount},
               {"BASE_ICMS", row.amount},
               {"PRM_QUANT", number(s[sub::QuantPrm])},
               {"PRM_PRC", number(s[sub::PrcPrm])},
               {"PRM_ENABLED", integer(s[sub::PrmEnabled])},
               {"COD_GRUPOP", integer(s[sub::CodGrupop])},
               {"COD_SUBGRUPOP", integer(s[sub::CodSubGrupop])},
               {"COD_ECF", integer(s[sub::CodEcf])},
               {"ALIQUOTA_ICMS", number(s[sub::AliquotaIcms])},
               {"ALIQUOTA_IPI", number(s[sub::AliquotaIpi])},
               {"VALOR_ICMS", number(s[sub::ValorIcms])},
               {"VALOR_IPI", number(s[sub::ValorIpi])},
               {"CL_FIS", s[sub::ClFis]},
               {"S_TRIB", s[sub::STrib]},
               {"APR_UND", s[sub::AprUnd]},
               {"VALOR_DESCONTO", kZero},
               {"PERC_DESCONTO", kZero},
               {"BASE_ICMS_SUBST", kZero},
               {"ENABLED", db::Value()}};
  if (s[sub::NumSerie] != "0") {
    p.set("NUM_SERIE", row.caption)
        .set("PRC_CUSTO_NSERIE", number(s[sub::PrcCustoNSerie]))
        .set("FIM_GARANTIA_FABRICANTE", optionalDate(s[sub::GarantiaFabricante]))
        .set("DATA_COMPRA_NSERIE", optionalDate(s[sub::GarantiaAposVenda]))
        .set("FIM_GARANTIA_APOS_VENDA", optionalDate(s[sub::DataCompraNSerie]))
        .set("REF_PRODUTOS", s[sub::CodNFEntrada])
        .set("COD_NF_ENTRADA", optionalInteger(s[sub::RefNumSerie]));
  } else {
    p.set("REF_PRODUTOS", row.caption);
    for (const char* none : {"NUM_SERIE", "PRC_CUSTO_NSERIE", "FIM_GARANTIA_FABRICANTE", "DATA_COMPRA_NSERIE",
                             "FIM_GARANTIA_APOS_VENDA", "COD_NF_ENTRADA"})
      p.set(none, db::Value());
  }
  return p;
}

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

// The newest key of the point of sale comes once from the descending index
// IX_CAIXAOPCL_PDV_ULTIMO, and its row through the primary key: the lookup
// costs the same with 3 sessions or 3,000 (an "in" over the sub-select read
// every session and ran the sub-select for each).
std::optional<CashSession> lastCashSession(db::Transaction& transaction, int codPdv) {
  const auto row = transaction.selectOne(
      "Select CODCAIXAOPCL, STATE from CAIXAOPCL where \n"
      "codcaixaopcl = (Select max(codcaixaopcl) from CAIXAOPCL where (CODPDV = :CODPDV))",
      {{"CODPDV", codPdv}});
  if (!row) return std::nullopt;
  return CashSession{(*row)["CODCAIXAOPCL"].toInt(), (*row)["STATE"].toInt()};
}

std::optional<int> openCashSession(db::Transaction& transaction, int codPdv) {
  const auto session = lastCashSession(transaction, codPdv);
  if (!session || !session->open()) return std::nullopt;
  return session->code;
}

QString paymentText(int kind) {
  static const QStringList texts{"", "1 - Dinheiro", "2 - Cheque", "3 - Cartão", "4 - Outros"};
  return kind >= 0 && kind < texts.size() ? texts[kind] : QString();
}

// ---- the reservation's sale as text ---------------------------------------

namespace {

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
QString exact(const Decimal& d) { return QString::fromStdString(d.toString()); }
Decimal exactFrom(const QJsonValue& v) { return Decimal::parse(v.toString().toStdString()).value_or(Decimal()); }

QString saleText(const SaleToBook& sale) {
  QJsonArray rows;
  for (const SaleRow& r : sale.order->rows()) {
    QJsonArray subs;
    for (const QString& text : r.sub) subs.append(text);
    rows.append(QJsonObject{{"tipo", kindName(r.kind)},
                            {"referencia", r.caption},
                            {"colunas", subs},
                            {"quantidade", exact(r.quantity)},
                            {"preco", exact(r.price)},
                            {"valor", exact(r.amount)},
                            {"produto", r.productCode},
                            {"precoLista", exact(r.listPrice)}});
  }
  const QJsonObject o{{"atendente", sale.attendant},
                      {"pagamento", sale.paymentKind},
                      {"cliente", sale.order->SaleCustomerCode},
                      {"nomeCliente", sale.customerLabel},
                      {"desconto", exact(sale.order->discount())},
                      {"linhas", rows}};
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void readSale(const QString& text, Reservation& r) {
  const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
  std::vector<SaleRow> rows;
  for (const QJsonValue& v : o["linhas"].toArray()) {
    const QJsonObject j = v.toObject();
    SaleRow row;
    row.kind = kindOf(j["tipo"].toString());
    row.caption = j["referencia"].toString();
    const QJsonArray subs = j["colunas"].toArray();
    for (int i = 0; i < sub::Count && i < subs.size(); ++i) row.sub[i] = subs[i].toString();
    row.quantity = exactFrom(j["quantidade"]);
    row.price = exactFrom(j["preco"]);
    row.amount = exactFrom(j["valor"]);
    row.productCode = j["produto"].toInt();
    row.listPrice = exactFrom(j["precoLista"]);
    rows.push_back(std::move(row));
  }
  r.order.restore(std::move(rows), exactFrom(o["desconto"]), o["cliente"].toInt(-1));
  r.attendant = o["atendente"].toInt();
  r.paymentKind = o["pagamento"].toInt();
  r.customerLabel = o["nomeCliente"].toString();
}

}  // namespace

QString islandName() {
  return (QSysInfo::machineHostName() + ":" + QString::fromStdString(os::programDirectory().string())).left(255);
}

std::vector<Reservation> reservationsOf(const db::Attachment& attachment, int codPdv) {
  db::Transaction t(attachment);
  std::vector<Reservation> found;
  for (const db::Row& row :
       t.select("select COD_ILHA_RESERVA, MODELO_ECF, COO_ESPERADO, PEDIDO, CUPOM_CANCELADO from ILHA_RESERVA "
                "where CODPDV = :CODPDV and ESTACAO = :ESTACAO order by COD_ILHA_RESERVA",
                {{"CODPDV", codPdv}, {"ESTACAO", islandName()}})) {
    Reservation r;
    r.key = row[0].toInt();
    r.printerModel = row[1].toInt();
    if (!row[2].isNull()) r.expectedCoo = row[2].toInt();
    readSale(row[3].toString(), r);
    r.couponCancelled = !row[4].isNull() && row[4].toInt() != 0;
    found.push_back(std::move(r));
  }
  t.commit();
  return found;
}

bool takeReservation(db::Transaction& t, int key) {
  try {
    return t.selectOne("select COD_ILHA_RESERVA from ILHA_RESERVA where COD_ILHA_RESERVA = :K with lock", {{"K", key}})
        .has_value();
  } catch (const db::DbError& e) {
    if (e.isLockConflict()) return false;
    throw;
  }
}

bool reservationStands(const db::Attachment& attachment, int key) {
  db::Transaction t(attachment);
  const bool stands =
      t.scalar("select count(*) from ILHA_RESERVA where COD_ILHA_RESERVA = :K", {{"K", key}}).toInt() == 1;
  t.commit();
  return stands;
}

void releaseReservation(const db::Attachment& attachment, int key) {
  db::Transaction t(attachment);
  t.execute("delete from ILHA_RESERVA where COD_ILHA_RESERVA = :K", {{"K", key}});
  t.commit();
}

void markCouponCancelled(db::Transaction& t, int key) {
  t.execute("update ILHA_RESERVA set CUPOM_CANCELADO = 1 where COD_ILHA_RESERVA = :K", {{"K", key}});
}

void unmarkCouponCancelled(db::Transaction& t, int key) {
  t.execute("update ILHA_RESERVA set CUPOM_CANCELADO = null where COD_ILHA_RESERVA = :K", {{"K", key}});
}

// ---- the booking ------------------------------------------------------------

SaleBooking::SaleBooking(const db::Attachment& attachment, SaleToBook sale)
    : transaction_(attachment), sale_(std::move(sale)) {}

SaleBooking::~SaleBooking() { transaction_.rollback(); }

// The session and every value, before anything is printed or written.
void SaleBooking::checkSale() {
  const auto session = openCashSession(transaction_, sale_.codPdv);
  if (!session) throw SaleRefused("Caixa está Fechado\rRealize a abertura do caixa e tente novamente...");
  session_ = *session;
  if (sale_.paymentKind < 1 || sale_.paymentKind > 4) throw SaleRefused("Escolha a forma de pagamento.");
  for (const SaleRow& row : sale_.order->rows()) itemParams(row);  // every text must be a valid number or date
}

void SaleBooking::reserve(int printerModel, std::optional<int> expectedCoo) {
  if (!transaction_.isActive()) transaction_.start();
  try {
    checkSale();
    const int key = transaction_
                        .executeReturning(
                            "insert into ILHA_RESERVA (CODPDV, ESTACAO, MODELO_ECF, COO_ESPERADO, "
                            "DATAHORA, PEDIDO) values (:CODPDV, :ESTACAO, :MODELO, :COO, :DATAHORA, "
                            ":PEDIDO) returning COD_ILHA_RESERVA",
                            {{"CODPDV", sale_.codPdv},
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
    transaction_.commit();
    reservation_ = key;
    // Held until the booking: no settlement takes a sale that may be printing.
    transaction_.start();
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

void SaleBooking::markNothingToPrint() {
  commitToReservation([this] {
    transaction_.execute("update ILHA_RESERVA set COO_ESPERADO = :COO where COD_ILHA_RESERVA = :K",
                         {{"COO", kNoCouponToPrint}, {"K", reservation_}});
  });
}

// A row held by another island's reservation answers at once: a unique key
// taken, or a lock conflict while that island's reservation is not yet
// committed.
static void hold(db::Transaction& t, const QString& sql, const db::Params& params, const QString& heldElsewhere) {
  try {
    t.execute(sql, params);
  } catch (const db::DbError& e) {
    if (e.isLockConflict() || e.isUniqueViolation()) throw SaleRefused(heldElsewhere);
    throw;
  }
}

void SaleBooking::holdFueling(int reservation, const SaleRow& row) {
  const QString code = row.sub[sub::CodBicoEncTemp];
  const QString pump = row.sub[sub::Produto];
  hold(transaction_, "insert into ILHA_RESERVA_ITENS (COD_ILHA_RESERVA, COD_BICOENC_TEMP) values (:R, :C)",
       {{"R", reservation}, {"C", integer(code)}},
       QString("O abastecimento %1 (%2) está sendo vendido em outra ilha.").arg(code, pump));
  if (transaction_.scalar("select count(*) from BICOENC_TEMP where COD_BICOENC_TEMP = :C", {{"C", integer(code)}})
          .toInt() != 1)
    throw SaleRefused(QString("O abastecimento %1 (%2) já foi vendido.").arg(code, pump));
}

void SaleBooking::holdSerialUnit(int reservation, const SaleRow& row) {
  hold(transaction_, "insert into ILHA_RESERVA_ITENS (COD_ILHA_RESERVA, NUM_SERIE) values (:R, :N)",
       {{"R", reservation}, {"N", row.caption}},
       QString("O número de série %1 está sendo vendido em outra ilha.").arg(row.caption));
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

void SaleBooking::lockFueling(const SaleRow& row) {
  const QString code = row.sub[sub::CodBicoEncTemp];
  const QString pump = row.sub[sub::Produto];
  if (!lockedRow(transaction_, "select COD_BICOENC_TEMP from BICOENC_TEMP where COD_BICOENC_TEMP = :C with lock",
                 {{"C", integer(code)}},
                 QString("O abastecimento %1 (%2) está sendo vendido em outra ilha.").arg(code, pump)))
    throw SaleRefused(QString("O abastecimento %1 (%2) já foi vendido.").arg(code, pump));
}

void SaleBooking::lockSerialUnit(const SaleRow& row) {
  if (!lockedRow(transaction_, "select NUM_SERIE from PRODUTOS_NSERIE where NUM_SERIE = :N with lock",
                 {{"N", row.caption}},
                 QString("O número de série %1 está sendo vendido em outra ilha.").arg(row.caption)))
    throw SaleRefused(QString("O número de série %1 já foi vendido.").arg(row.caption));
}

// The reservation goes with the booking; gone already, its sale was booked
// (or released) by another settlement, and must not be booked twice; its
// coupon cancelled, it is never booked.
void SaleBooking::settleReservation() {
  if (reservation_ == 0) return;
  if (transaction_.execute("delete from ILHA_RESERVA where COD_ILHA_RESERVA = :K and coalesce(CUPOM_CANCELADO, 0) = 0",
                           {{"K", reservation_}}) != 1)
    throw SaleRefused("Esta venda já foi gravada, ou o seu Cupom Fiscal foi cancelado.");
}

int SaleBooking::book() {
  if (!transaction_.isActive()) transaction_.start();
  try {
    settleReservation();
    checkSale();
    for (const SaleRow& row : sale_.order->rows()) {
      if (row.fueling()) lockFueling(row);
      if (row.kind == SaleRow::Kind::Serial) lockSerialUnit(row);
    }
    const int order = insertOrder();
    int number = 1;
    for (const SaleRow& row : sale_.order->rows()) {
      insertItem(order, number++, row);
      lowerStock(row);
    }
    addToSession();
    transaction_.commit();
    reservation_ = 0;
    return order;
  } catch (...) {
    transaction_.rollback();
    throw;
  }
}

int SaleBooking::insertOrder() {
  const SaleOrder& order = *sale_.order;
  Decimal icms, ipi;
  for (const SaleRow& row : order.rows()) {
    icms += number(row.sub[sub::ValorIcms]).rescaled(4);
    ipi += number(row.sub[sub::ValorIpi]).rescaled(4);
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
      auto text = [&](const char* column) { return (*c)[c->indexOf(column)]; };
      if (!text("CGCCPF").isNull()) p.set("CNPJ_DESTINATARIO", cut(text("CGCCPF").toString(), 30));
      if (!text("INSCESTRG").isNull()) p.set("IE_DESTINATARIO", cut(text("INSCESTRG").toString(), 30));
      if (!text("UF").isNull()) p.set("UF_DESTINATARIO", cut(text("UF").toString(), 3));
    }
  return transaction_.executeReturning(kInsertOrder, p)[0].toInt();
}

void SaleBooking::insertItem(int order, int number, const SaleRow& row) {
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
      transaction_.execute("Update Produtos set EST_ATUAL = EST_ATUAL - :EST_ATUAL where REFERENCIA=:REFERENCIA",
                           {{"EST_ATUAL", row.quantity}, {"REFERENCIA", row.caption}});
      break;
    case SaleRow::Kind::Serial:
      if (transaction_.execute("delete from Produtos_NSerie where NUM_SERIE=:NUM_SERIE", {{"NUM_SERIE", row.caption}}) <
          1)
        throw SaleRefused(QString("O número de série %1 já foi vendido.").arg(row.caption));
      break;
    case SaleRow::Kind::Fuel:
      if (transaction_.execute("delete from BICOENC_TEMP where COD_BICOENC_TEMP = :C",
                               {{"C", integer(row.sub[sub::CodBicoEncTemp])}}) != 1)
        throw SaleRefused(QString("O abastecimento %1 já foi vendido.").arg(row.sub[sub::CodBicoEncTemp]));
      break;
  }
}

// Only the session the check found, and only while it is open.
void SaleBooking::addToSession() {
  const SaleOrder& order = *sale_.order;
  db::Params p{{"TOTAL", order.totalDue()}, {"DESCONTO", order.discount()}, {"CODCAIXAOPCL", session_}};
  const QString column = sessionColumn(sale_.paymentKind);
  const int changed = transaction_.execute(
      QString("Update CAIXAOPCL set Tot_Vendas = Tot_Vendas + :TOTAL, EmCaixaFechamento = EmCaixaFechamento + "
              ":TOTAL, %1 = %1 + :TOTAL, Tot_Descontos = Tot_Descontos + :DESCONTO "
              "where CODCAIXAOPCL = :CODCAIXAOPCL and STATE = 1")
          .arg(column),
      p);
  if (changed != 1) throw SaleRefused("Caixa está Fechado\rRealize a abertura do caixa e tente novamente...");
}

}  // namespace vexo::ilha
