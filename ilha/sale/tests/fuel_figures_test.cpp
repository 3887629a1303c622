// Fifty fuelings sold one by one on each printer model: money presets, litre
// presets and free fuelings, the pump's arithmetic done here by hand (a
// money preset stops at the last whole millilitre the preset pays for; the
// pump charges litres x price rounded to the cent and adds it to the
// nozzle's money reading). Each sale's coupon, its booking and the pump
// must say the same amount; the day's sales must equal the movement of the
// nozzles' closing readings, and the reduction Z must show the fuel under
// substitution (F), a fuel registered without a tax situation of its own
// too. The figures are printed:
//   build/tests/ilha_fuel_figures_tests
#include <gtest/gtest.h>

#include <cstdio>

#include "ilha/sale/coupon_sequences.h"
#include "ilha/sale/sale_catalog.h"
#include "ilha/sale/sale_closing.h"
#include "ilha/sale/testing/island_database_fixture.h"
#include "platform/ecf/bemafi32.h"
#include "platform/ecf/mp20fi32.h"
#include "platform/ecf/sersweda.h"
#include "base/text/format.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;

namespace {

struct Fuel {
  int id;
  const char* name;
  std::int64_t priceMilli;  // R$ per litre in thousandths
};
const Fuel kFuels[] = {{1, "Gasolina Comum", 5790}, {2, "Etanol", 3990}, {3, "Diesel S10", 6349}};
const std::int64_t kOpeningMoneyReading = 12345678;  // cents on every nozzle's money reading at the start

// One fueling as the pump made it.
struct Pumped {
  const Fuel* fuel;
  const char* kind;
  std::int64_t millilitres, cents;
};

// Money presets, litre presets and free fuelings, in turn, over the three fuels.
std::vector<Pumped> pumpFifty() {
  const std::int64_t moneyPresets[] = {2550, 5000, 1000, 3333, 10000, 1234, 777, 20000};  // cents
  const std::int64_t litrePresets[] = {10500, 20000, 12500, 7250, 30000, 500, 1, 45678};  // millilitres
  std::vector<Pumped> out;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 50; ++i) {
    const Fuel& fuel = kFuels[(i / 3) % 3];
    std::int64_t ml = 0;
    const char* kind = "";
    switch (i % 3) {
      case 0:
        kind = "preset R$";
        ml = moneyPresets[(i / 3) % 8] * 10000 / fuel.priceMilli;
        break;
      case 1:
        kind = "preset L";
        ml = litrePresets[(i / 3) % 8];
        break;
      default:
        kind = "livre";
        seed = seed * 1103515245u + 12345u;
        ml = i == 2 ? 1 : 1 + std::int64_t((seed >> 8) % 60000);
    }
    out.push_back({&fuel, kind, ml, (ml * fuel.priceMilli + 5000) / 10000});
  }
  return out;
}

Decimal cents(std::int64_t c) { return Decimal(c, 2); }
Decimal litres(std::int64_t ml) { return Decimal(ml, 3); }

class FuelFigures : public vexo::ilha::testing::IslandDatabaseFixture, public ::testing::WithParamInterface<int> {
 protected:
  vexo::testing::RecordingSleeper sleeper;
  std::unique_ptr<PrinterDispatcher> dispatcher;
  std::unique_ptr<SaleClosing> closing;
  LoadedBematechFi1Library fi1{MP20FI32_LIBRARY, [](const QString&, const QString&) {}};
  std::map<int, std::int64_t> moneyReading;  // by nozzle, in cents

  void SetUp() override {
    IslandDatabaseFixture::SetUp();
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (1, 1, 'Ana')");
    // The last fuel as the fuel window and the installation guide register
    // it: no tax situation, printer tax code or ICMS rate of its own.
    for (const Fuel& f : kFuels) {
      const bool ofTheGuide = &f == &kFuels[2];
      sql(QString("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, "
                  "ENABLE_NUMSERIE, APR_UND, TIPO_PRODUTO, ID_PRODUTOS, S_TRIB, COD_ECF, ALIQUOTA_ICMS) values "
                  "(%1, 'C%1', '%2', 0, %3, 0, 0, 'L', 1, %1, %4)")
              .arg(f.id)
              .arg(f.name)
              .arg(text::formatNumber(Decimal(f.priceMilli, 3), u"0.000").replace(',', '.'))
              .arg(ofTheGuide ? "null, null, null" : "'060', 1, 17"));
      moneyReading[f.id] = kOpeningMoneyReading;
    }
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE, TOT_VENDAS, EMDINHEIRO, EMCHEQUE, EMCARTAO, EMOUTROS, "
        "EMCAIXAFECHAMENTO, TOT_DESCONTOS) values (11, 3, 1, 0, 0, 0, 0, 0, 0, 0)");
    dm.IBTransaction1().commitRetaining();
    PrinterSettings settings;
    settings.model = GetParam();
    PrinterLibraries libraries;
    libraries.fi1 = &fi1;
    dispatcher = std::make_unique<PrinterDispatcher>(settings, libraries);
    dispatcher->ECF_Inicializa();
    dispatcher->ECF_Abre_Porta();
    closing = std::make_unique<SaleClosing>(ClosingSetup{&dm, dispatcher.get(), 3, "T01", [](int) {}});
  }

  std::optional<ecf::FiscalMemory> memory() {
    switch (GetParam()) {
      case kBematechFi1:
        return ecf::mp20::printer().memory();
      case kBematechFi2:
        return ecf::bemafi::printer().memory();
      case kZanthusQz1000:
      case kSwedaIfs7000:
        return ecf::sweda::printer().memory();
      default:
        return std::nullopt;
    }
  }

  // The pump's record and the fueling waiting at the island, as the
  // forecourt monitor leaves them.
  WaitingFueling record(const Pumped& p) {
    const int nozzle = p.fuel->id;
    moneyReading[nozzle] += p.cents;
    const QString values = QString("%1, %1, 1, %1, %2, %3, '%4', 1, %5, %6, %7")
                               .arg(nozzle)
                               .arg(moneyReading[nozzle] * 10)  // litres reading: any growing figure
                               .arg(text::formatNumber(cents(moneyReading[nozzle]), u"0.00").replace(',', '.'))
                               .arg(p.fuel->name)
                               .arg(text::formatNumber(litres(p.millilitres), u"0.000").replace(',', '.'))
                               .arg(text::formatNumber(cents(p.cents), u"0.00").replace(',', '.'))
                               .arg(text::formatNumber(Decimal(p.fuel->priceMilli, 3), u"0.000").replace(',', '.'));
    const QString columns =
        "ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO, PRODUTOS_DESC, NIVEL_PRECO, LITROS, "
        "DINHEIRO, PRECO";
    sql("insert into BICOENC (" + columns + ") values (" + values + ")");
    const int code = dm.IBTransaction1()
                         .executeReturning("insert into BICOENC_TEMP (COD_BICOENC_TEMP, " + columns + ") values (0, " +
                                           values + ") returning COD_BICOENC_TEMP")[0]
                         .toInt();
    dm.IBTransaction1().commitRetaining();
    const auto row = dm.IBTransaction1().selectOne(
        "select ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, LITROS, PRECO, DINHEIRO from "
        "BICOENC_TEMP where COD_BICOENC_TEMP = :C",
        {{"C", code}});
    WaitingFueling f;
    f.code = code;
    f.nozzle = (*row)[0].toInt();
    f.pump = (*row)[1].toInt();
    f.attendant = (*row)[2].toInt();
    f.fuel = (*row)[3].toInt();
    f.description = (*row)[4].toString();
    f.litres = (*row)[5].toDecimal();
    f.price = (*row)[6].toDecimal();
    f.amount = (*row)[7].toDecimal();
    f.taxCode = SaleCatalog(dm.IBTransaction1(), "T01").fuelTaxCode(f.fuel);
    return f;
  }

  Decimal money(const QString& query) { return dm.IBTransaction1().scalar(query).toDecimal(); }
};

TEST_P(FuelFigures, CouponBookingAndPumpAgreeAndTheDayMatchesTheReadings) {
  const int model = GetParam();
  int agreeing = 0, litresWithin = 0;
  Decimal worstLitres;
  Decimal pumped;
  for (const Pumped& p : pumpFifty()) {
    const WaitingFueling f = record(p);
    SaleToClose sale;
    sale.order.addFueling(f);
    sale.attendant = 1;
    sale.attendantName = "Ana";
    sale.paymentKind = 1;
    sale.customerLabel = "Venda Avulso.";
    prompt.answers = {Answer::Yes};
    ASSERT_EQ(closing->close(sale), SaleClosing::Outcome::Booked) << prompt.texts().join(" / ").toStdString();
    const Decimal pump = cents(p.cents);
    pumped += pump;
    const QString last = "(select max(COD_PEDIDOS) from PEDIDOS)";
    const Decimal booked = money("select SUBTOTAL from PEDIDOS_ITENS where COD_PEDIDOS = " + last);
    const Decimal order = money("select VALOR_TOTALNF from PEDIDOS where COD_PEDIDOS = " + last);
    const Decimal coupon = memory() ? memory()->lastCoupon.value().total.decimal() : booked;  // the GP-2000 prints none
    EXPECT_EQ(booked, pump) << p.kind << " " << p.millilitres << " ml";
    EXPECT_EQ(order, pump);
    EXPECT_EQ(coupon, pump);
    if (booked == pump && order == pump && coupon == pump) ++agreeing;
    const Decimal printed = couponQuantity(litres(p.millilitres), Decimal(p.fuel->priceMilli, 3), pump);
    const Decimal off = (printed - litres(p.millilitres)).abs();
    if (off <= Decimal(1, 3)) ++litresWithin;
    worstLitres = std::max(worstLitres, off);
  }
  // The day: the session, the orders, and the nozzles' readings.
  Decimal movement;
  for (const auto& [nozzle, reading] : moneyReading) {
    const Decimal closingReading =
        money(QString("select max(ENC_DINHEIRO) from BICOENC where ID_BICO = %1").arg(nozzle));
    movement += closingReading - cents(kOpeningMoneyReading);
    EXPECT_EQ(closingReading, cents(reading));
  }
  const Decimal sold = money("select sum(SUBTOTAL) from PEDIDOS_ITENS");
  const Decimal session = money("select TOT_VENDAS from CAIXAOPCL where CODCAIXAOPCL = 11");
  EXPECT_EQ(sold, movement);
  EXPECT_EQ(session, movement);
  EXPECT_EQ(pumped, movement);
  EXPECT_EQ(agreeing, 50);
  EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from PEDIDOS_ITENS where COD_ECF = 2").toInt(), 50)
      << "every fuel line under FF";

  QString reduction = "-";
  if (memory()) {
    const Decimal dayF = memory()->dayTotals.count(ecf::kSubstitution)
                             ? memory()->dayTotals.at(ecf::kSubstitution).decimal()
                             : Decimal();
    EXPECT_EQ(dayF, movement) << "the day's fuel under substitution (F)";
    prompt.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    dispatcher->ECF_Reducao_Z();
    const auto z = memory()->lastReduction;
    ASSERT_TRUE(z.has_value()) << prompt.texts().join(" / ").toStdString();
    const Decimal zF =
        z->totalizers.count(ecf::kSubstitution) ? z->totalizers.at(ecf::kSubstitution).decimal() : Decimal();
    EXPECT_EQ(zF, movement);
    reduction = text::formatNumber(zF, u"#,##0.00");
  }
  std::printf(
      "[figures] modelo %d: %d de 50 vendas com cupom = PEDIDOS_ITENS = bomba; litros impressos a 0,001 da bomba: "
      "%d de 50 (maior diferença %s L); vendas do dia %s = movimento dos encerrantes %s = caixa %s; Redução Z "
      "em F: %s\n",
      model, agreeing, litresWithin, text::formatNumber(worstLitres, u"0.0000").toUtf8().constData(),
      text::formatNumber(sold, u"#,##0.00").toUtf8().constData(),
      text::formatNumber(movement, u"#,##0.00").toUtf8().constData(),
      text::formatNumber(session, u"#,##0.00").toUtf8().constData(), reduction.toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(Models, FuelFigures,
                         ::testing::Values(kBematechFi1, kBematechFi2, kZanthusQz1000, kSwedaIfs7000, kGeneralGp2000));

}  // namespace
