// The outgoing note apart from its window, on a fresh station database
// alone, without widgets: its save, state changes and delete move stock
// exactly once per change, a second station's repeat moves nothing, a
// coupon gives back only what the island took; the counters, the printed
// flag and the fiscal codes.
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/os/testing/scratch_program_dir.h"
#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/fiscal/invoices/cfop_codes.h"
#include "retaguarda/fiscal/invoices/outgoing/tests/note_rows.h"
#include "shared/config/config_file.h"
#include "shared/db/error.h"

namespace vexo::fiscal::testing {
namespace {

// The station's program folder and database, made before the rows on them.
struct FreshStation {
  vexo::testing::ScratchProgramDir dir;
  db::testing::FreshDatabase database;
};

class SaidaNfStoreTest : public ::testing::Test, protected FreshStation, public NoteRows {
 public:
  SaidaNfStoreTest() : NoteRows(database) {}
  qint64 oil = 0, filter = 0, note = 0;

  void SetUp() override {
    setCurrentProgram(retaguarda::program());
    window = db::Attachment::connect(database.embedded());
    transaction.emplace(window);
    oil = addStock("7891", "ÓLEO 20W50", "100", "10");
    filter = addStock("7892", "FILTRO DE AR", "50", "20");
    note = addNote({.number = "000001"});
    addNoteItem(note, oil, "7891", "2.5");
    addNoteItem(note, filter, "7892", "1");
    addNoteItem(note, filter, "7892", "3");
  }
  void TearDown() override {
    transaction.reset();
    window.close();
  }
  // The transaction of the window's station.
  db::Transaction& tr() { return *transaction; }
  db::Attachment window;
  std::optional<db::Transaction> transaction;

  static Decimal dec(const char* text) { return *Decimal::parse(text); }
  static NoteItem row(qint64 product, const char* reference, const char* quantity, const char* price,
                      const char* subtotal, std::optional<Decimal> icms = {}) {
    NoteItem item;
    item.reference = reference;
    item.name = "PRODUTO " + QString(reference);
    item.unit = "Un";
    item.quantity = dec(quantity);
    item.unitPrice = dec(price);
    item.subtotal = dec(subtotal);
    item.icmsRate = icms;
    item.productKey = product;
    return item;
  }
  // A note of the oil (2,5 x 10) under the filter (1 x 20), as the window lists them.
  OutgoingNote typedNote() {
    OutgoingNote n;
    n.header = {{"NUM_NF", "000010"},
                {"NUM_FORM", "000011"},
                {"NOME_DESTINATARIO", "AUTO POSTO BOA VIAGEM"},
                {"CFOP", 5102},
                {"DATAHORA_EMISSAO", QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
                {"VALOR_TOTALPRODUTO", dec("45")},
                {"VALOR_TOTALNF", dec("45")}};
    n.items.addOnTop(row(filter, "7892", "1", "20", "20"));
    n.items.addOnTop(row(oil, "7891", "2.5", "10", "25", dec("17")));
    return n;
  }
  QStringList itemRows(qint64 key) {
    return rows(
        "select NUM_ITEM, REF_PRODUTOS, QUANTIDADE, PRC_VENDA, SUBTOTAL, ALIQUOTA_ICMS, COD_PRODUTOS, DATAHORA from "
        "PEDIDOS_ITENS where COD_PEDIDOS = :P order by NUM_ITEM",
        {{"P", key}});
  }
  qint64 count(const QString& table) { return stored("select count(*) from " + table).toInt64(); }
  QString header(qint64 key, const QString& columns) {
    return rows("select " + columns + " from PEDIDOS where COD_PEDIDOS = :P", {{"P", key}}).value(0);
  }
};

// A new note, changed, cancelled, changed while cancelled, enabled and
// deleted: after each step the stock is the hand sum of what the note holds.
TEST_F(SaidaNfStoreTest, ASavedNoteHoldsExactlyTheStockOfItsListThroughEachStep) {
  OutgoingNote n = typedNote();
  const qint64 key = saveOutgoingNote(tr(), n);
  tr().commitRetaining();
  EXPECT_EQ(header(key, "MODELO_NF, EMITENTE_NF, SITUACAO_NF, IMP_OK, ESPECIE, NUM_NF, CFOP, DATAHORA"),
            "1A|P|N|0|NF|000010|5102|" + n.value("DATAHORA_EMISSAO").toString());
  const QString sold = n.value("DATAHORA_EMISSAO").toString();
  EXPECT_EQ(itemRows(key), (QStringList{"1|7891|2.500|10.000|25.000|17.000|" + QString::number(oil) + "|" + sold,
                                        "2|7892|1.000|20.000|20.000|0.000|" + QString::number(filter) + "|" + sold}))
      << "numbered from the top; a row without a rate stores 0";
  EXPECT_EQ(stock(oil), "97.500") << "100 - 2,5";
  EXPECT_EQ(stock(filter), "49.000") << "50 - 1";

  // Changed: the oil down to 1, the filter up to 3.
  n.key = key;
  n.items = {};
  n.items.addOnTop(row(filter, "7892", "3", "20", "60"));
  n.items.addOnTop(row(oil, "7891", "1", "10", "10"));
  n.header.set("NOME_DESTINATARIO", "POSTO NOVO");
  EXPECT_EQ(saveOutgoingNote(tr(), n), key);
  tr().commitRetaining();
  EXPECT_EQ(stock(oil), "99.000");
  EXPECT_EQ(stock(filter), "47.000");
  EXPECT_EQ(header(key, "NOME_DESTINATARIO"), "POSTO NOVO");
  EXPECT_EQ(count("PEDIDOS_ITENS where COD_PEDIDOS = " + QString::number(key)), 2);

  ASSERT_TRUE(cancelNote(tr(), key));
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_EQ(stock(filter), "50.000");

  // A cancelled note keeps its items: a list of one row changes neither
  // items nor stock, and its totals follow the stored items (10 + 60).
  n.items = {};
  n.items.addOnTop(row(oil, "7891", "9", "10", "90"));
  n.header.set("VALOR_TOTALPRODUTO", dec("90"));
  n.header.set("VALOR_FRETE", dec("5"));
  saveOutgoingNote(tr(), n);
  tr().commitRetaining();
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_EQ(count("PEDIDOS_ITENS where COD_PEDIDOS = " + QString::number(key)), 2);
  EXPECT_EQ(header(key, "VALOR_TOTALPRODUTO, VALOR_TOTALNF, SITUACAO_NF"), "70.000|75.000|S");

  ASSERT_TRUE(enableNote(tr(), key));
  EXPECT_EQ(stock(oil), "99.000");
  EXPECT_EQ(stock(filter), "47.000");
  ASSERT_TRUE(deleteNote(tr(), key));
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_EQ(stock(filter), "50.000");
}

// A note deleted by another station meanwhile is not written again, and
// nothing of the save stays.
TEST_F(SaidaNfStoreTest, SavingANoteDeletedElsewhereFailsAndStoresNothing) {
  OutgoingNote n = typedNote();
  n.key = saveOutgoingNote(tr(), n);
  tr().commitRetaining();
  ASSERT_TRUE(deleteNote(tr(), *n.key));
  EXPECT_ANY_THROW(saveOutgoingNote(tr(), n));
  tr().rollbackRetaining();
  EXPECT_EQ(count("PEDIDOS where COD_PEDIDOS = " + QString::number(*n.key)), 0);
  EXPECT_EQ(count("PEDIDOS_ITENS where COD_PEDIDOS = " + QString::number(*n.key)), 0);
  EXPECT_EQ(stock(oil), "100.000");
}

TEST_F(SaidaNfStoreTest, AnEnteredItemKeepsTheListsPlacesExactly) {
  struct Case {
    const char *quantity, *price, *subtotal, *ipiValue, *rate;
    const char *quantityAfter, *priceAfter, *subtotalAfter, *ipiValueAfter, *rateAfter;
  };
  for (const Case& c : {Case{"2", "1.505", "3.01", "0.301", "17.5", "2", "1.505", "3.01", "0.30", "17.5"},
                        Case{"1.005", "1.0005", "3.345", "0.335", "10", "1.01", "1.001", "3.35", "0.34", "10"},
                        Case{"3", "2", "6", "0", "0", "3", "2", "6", "0", "0"}}) {
    SCOPED_TRACE(c.quantity);
    EnteredItem e;
    e.reference = "7891";
    e.quantity = dec(c.quantity);
    e.unitPrice = dec(c.price);
    e.subtotal = dec(c.subtotal);
    e.icmsRate = dec(c.rate);
    e.ipiValue = dec(c.ipiValue);
    e.productKey = oil;
    const NoteItem item = NoteItem::fromEntry(e);
    EXPECT_EQ(item.quantity, dec(c.quantityAfter));
    EXPECT_EQ(item.unitPrice, dec(c.priceAfter));
    EXPECT_EQ(item.subtotal, dec(c.subtotalAfter));
    EXPECT_EQ(item.ipiValue, dec(c.ipiValueAfter));
    EXPECT_EQ(item.icmsRate, dec(c.rateAfter));
  }
}

TEST_F(SaidaNfStoreTest, TheCountersGoUpByOneInTheConfigurationFile) {
  EXPECT_EQ(NoteCounters::load().nextNumber(), "000001") << "no file: 1";
  Config(CreateIniFile(retaguarda::program())).writeInteger("NOTAFISCAL", "NumNota", 41);
  NoteCounters counters = NoteCounters::load();
  EXPECT_EQ(counters.nextNumber(), "000041");
  EXPECT_EQ(counters.nextControl(), "000001");
  counters.advance();
  EXPECT_EQ(counters.nextNumber(), "000042");
  EXPECT_EQ(counters.nextControl(), "000002");
  const Config file(CreateIniFile(retaguarda::program()));
  EXPECT_EQ(file.readString("NOTAFISCAL", "NumNota", {}), "42");
  EXPECT_EQ(file.readString("NOTAFISCAL", "ControleForm", {}), "2");
  EXPECT_EQ(NoteCounters::load().nextNumber(), "000042");
}

TEST_F(SaidaNfStoreTest, ANoteIsMarkedPrintedOnce) {
  EXPECT_TRUE(markPrinted(tr(), note));
  EXPECT_FALSE(markPrinted(tr(), note)) << "already printed";
  tr().commitRetaining();
  EXPECT_EQ(header(note, "IMP_OK"), "1");
}

// The informant registered from another station counts at once.
TEST_F(SaidaNfStoreTest, TheFiscalCodesFollowTheCustomersStateAndTheInformantAsRegisteredNow) {
  const QString inside = "cod_cfop_codigo starting with 5", others = "cod_cfop_codigo starting with 6",
                abroad = "cod_cfop_codigo starting with 7";
  auto codes = [&](const QString& state) {
    return cfopListStatement(tr(), InvoiceDirection::Outgoing, state)
        .remove("select * from cfop_codigo where ")
        .remove(" order by cod_cfop_codigo");
  };
  EXPECT_FALSE(informantState(tr()));
  EXPECT_EQ(codes("SP"), others) << "no informant: every state is another";
  exec(
      "insert into SINTEGRA_INFO (COD_SINTEGRA_INFO, UF, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, "
      "ENABLED_SINTEGRA) values (1, 'SP', 0, 0, 1)");
  EXPECT_EQ(informantState(tr()), "SP");
  struct Case {
    const char* state;
    QString condition;
  };
  for (const Case& c : {Case{"SP", inside}, Case{"RJ", others}, Case{"EX", abroad},
                        Case{"", inside + " or " + others + " or " + abroad}}) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(codes(c.state), c.condition);
  }
}

TEST_F(SaidaNfStoreTest, CancelAndEnableMoveStockOutAndBackOnce) {
  moveNoteStock(tr(), note, StockMove::Take);  // as the entry window's save left it
  tr().commitRetaining();
  EXPECT_EQ(stock(oil), "97.500");
  EXPECT_EQ(stock(filter), "46.000");

  EXPECT_TRUE(cancelNote(tr(), note));
  EXPECT_EQ(state(note), "S");
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_EQ(stock(filter), "50.000");
  EXPECT_FALSE(cancelNote(tr(), note)) << "a repeated cancel";
  EXPECT_EQ(stock(oil), "100.000");

  EXPECT_TRUE(enableNote(tr(), note));
  EXPECT_EQ(state(note), "N");
  EXPECT_EQ(stock(oil), "97.500");
  EXPECT_EQ(stock(filter), "46.000");
  EXPECT_FALSE(enableNote(tr(), note)) << "a repeated re-enable";
  EXPECT_EQ(stock(filter), "46.000");
}

// Two stations show the same active note and both cancel it.
TEST_F(SaidaNfStoreTest, SecondStationsCancelMovesNothing) {
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction second(other);
  EXPECT_TRUE(cancelNote(tr(), note));
  EXPECT_FALSE(cancelNote(second, note));
  EXPECT_EQ(stock(oil), "102.500");
  EXPECT_EQ(stock(filter), "54.000");
  EXPECT_FALSE(deleteNote(second, 0)) << "the placeholder row stays";
  EXPECT_EQ(count("PEDIDOS where COD_PEDIDOS = 0"), 1);
}

TEST_F(SaidaNfStoreTest, DeleteGivesBackOnlyWhatTheNoteHolds) {
  struct Case {
    const char* state;
    const char* oilAfter;
  };
  for (const Case& c : {Case{"N", "102.500"}, Case{"S", "100.000"}}) {
    SCOPED_TRACE(c.state);
    exec("update PRODUTOS set EST_ATUAL = 100 where COD_PRODUTOS = :C", {{"C", oil}});
    const qint64 key = addNote({.state = c.state});
    addNoteItem(key, oil, "7891", "2.5");
    EXPECT_TRUE(deleteNote(tr(), key));
    EXPECT_EQ(stock(oil), c.oilAfter);
    EXPECT_EQ(count("PEDIDOS_ITENS where COD_PEDIDOS = " + QString::number(key)), 0);
    EXPECT_FALSE(deleteNote(tr(), key)) << "already gone";
    EXPECT_EQ(stock(oil), c.oilAfter);
  }
}

// The island stores a fuel row with the fuel's number in COD_PRODUTOS and
// NUM_SERIE and the day in REF_PRODUTOS; a shop row with the reference.
TEST_F(SaidaNfStoreTest, CouponDeleteGivesBackShopRowsByReference) {
  const qint64 fuel = addStock("GC", "GASOLINA COMUM", "1000", "5");
  exec("update PRODUTOS set ID_PRODUTOS = 1, TIPO_PRODUTO = 1 where COD_PRODUTOS = :C",
       {{"C", fuel}});  // fuel number 1
  const QString fuelStock = stock(fuel);
  const qint64 coupon = addNote({.model = "2D", .state = "0"});
  addNoteItem(coupon, 1, "16/12/2026", "30", "180", "1");  // key 1 is the oil: must not be credited
  addNoteItem(coupon, oil, "7891", "2");
  addNoteItem(coupon, filter, "7892", "1", "20", "SN-0001");  // a sold serial unit moved no stock
  ASSERT_EQ(oil, 1) << "the fuel row's number must name another product's key";

  EXPECT_FALSE(cancelNote(tr(), coupon)) << "a coupon is neither cancelled nor re-enabled";
  EXPECT_FALSE(enableNote(tr(), coupon));
  EXPECT_TRUE(deleteNote(tr(), coupon));
  EXPECT_EQ(stock(oil), "102.000");
  EXPECT_EQ(stock(filter), "50.000");
  EXPECT_EQ(stock(fuel), fuelStock);
}

// A statement failing inside the unit (the second product's stock would
// overflow its column) leaves the note and the first product as they were.
TEST_F(SaidaNfStoreTest, FailureLeavesNothingHalfDone) {
  const qint64 cancelled = addNote({.state = "S"});
  addNoteItem(cancelled, oil, "7891", "2.5");
  addNoteItem(cancelled, filter, "7892", "1");
  exec("update PRODUTOS set EST_ATUAL = -9223372036854775.000 where COD_PRODUTOS = :C", {{"C", filter}});
  EXPECT_ANY_THROW(enableNote(tr(), cancelled));
  EXPECT_EQ(state(cancelled), "S");
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_TRUE(tr().isActive());
}

// Goods kept by serial number leave by the units picked: each save, cancel,
// enable and delete moves exactly those units with the stock, so the stock
// figure and the units in stock agree after every step.
TEST_F(SaidaNfStoreTest, ANoteSellsExactlyTheSerialUnitsPickedAndGivesThemBack) {
  const qint64 pump = addSerialStock("7893", "BOMBA DAGUA", {"BA-01", "BA-02", "BA-03"});
  auto unit = [&](const char* number) { return StockUnit{unitKey(number), number}; };
  auto pumps = [&](std::vector<StockUnit> units) {
    NoteItem item = row(pump, "7893", QByteArray::number(qint64(units.size())).constData(), "300",
                        QByteArray::number(300 * qint64(units.size())).constData());
    item.units = std::move(units);
    return item;
  };
  auto agree = [&](const QStringList& inStock) {
    EXPECT_EQ(unitsInStock(pump), inStock);
    EXPECT_EQ(stock(pump), QString::number(inStock.size()) + ".000") << "the stock is the units in stock";
  };
  const StockUnit first = unit("BA-01"), third = unit("BA-03");
  OutgoingNote n = typedNote();
  EXPECT_EQ(unitsForSale(tr(), pump, {}, n.items).size(), 3u);
  n.items.addOnTop(pumps({first, third}));
  EXPECT_EQ(unitsForSale(tr(), pump, {}, n.items), std::vector<StockUnit>{unit("BA-02")}) << "not twice on one note";
  n.key = saveOutgoingNote(tr(), n);
  tr().commitRetaining();
  agree({"BA-02"});
  EXPECT_EQ(NoteItemList::read(tr(), *n.key).at(0).units, (std::vector<StockUnit>{first, third}))
      << "read back with the note";
  EXPECT_EQ(unitsForSale(tr(), pump, n.key, {}).size(), 3u) << "its own units are for sale again on the note";

  // Saved again with one unit swapped: BA-01 goes back, BA-02 leaves.
  n.items.takeAt(0);
  n.items.addOnTop(pumps({unit("BA-02"), third}));
  saveOutgoingNote(tr(), n);
  tr().commitRetaining();
  agree({"BA-01"});
  EXPECT_EQ(unitKey("BA-01"), first.key) << "a unit given back keeps its own row";

  ASSERT_TRUE(cancelNote(tr(), *n.key));
  agree({"BA-01", "BA-02", "BA-03"});
  ASSERT_TRUE(enableNote(tr(), *n.key));
  agree({"BA-01"});
  ASSERT_TRUE(deleteNote(tr(), *n.key));
  agree({"BA-01", "BA-02", "BA-03"});
  EXPECT_EQ(count("PEDIDOS_NSERIE"), 0);
}

// A unit another station sold meanwhile, a cancelled note's unit sold before
// it is enabled again, or an item of such goods without its units: refused,
// naming the unit, with nothing of the change stored.
TEST_F(SaidaNfStoreTest, AUnitSoldElsewhereMeanwhileIsRefusedAndNothingMoves) {
  const qint64 pump = addSerialStock("7893", "BOMBA DAGUA", {"BA-01", "BA-02"});
  const StockUnit one{unitKey("BA-01"), "BA-01"}, two{unitKey("BA-02"), "BA-02"};
  auto note = [&](std::vector<StockUnit> units, const char* quantity) {
    OutgoingNote n = typedNote();
    NoteItem item = row(pump, "7893", quantity, "300", "300");
    item.units = std::move(units);
    n.items.addOnTop(item);
    return n;
  };
  auto refusal = [&](const std::function<void()>& work) {
    try {
      work();
    } catch (const db::DbError& error) {
      tr().rollbackRetaining();
      return error.message();
    }
    return QString();
  };
  const OutgoingNote first = note({one, two}, "2"), second = note({two}, "1");
  const qint64 kept = saveOutgoingNote(tr(), first);
  tr().commitRetaining();
  EXPECT_TRUE(refusal([&] { saveOutgoingNote(tr(), second); }).contains("Nº de Série BA-02"));
  EXPECT_TRUE(refusal([&] { saveOutgoingNote(tr(), note({}, "1")); }).contains("escolha as unidades vendidas"));
  EXPECT_TRUE(refusal([&] { saveOutgoingNote(tr(), note({two}, "2")); }).contains("escolha as unidades vendidas"))
      << "the quantity is the number of units";
  EXPECT_EQ(count("PEDIDOS where MODELO_NF = '1A'"), 2) << "the fixture's note and the first";
  EXPECT_EQ(stock(pump), "0.000");

  ASSERT_TRUE(cancelNote(tr(), kept));
  const qint64 other = saveOutgoingNote(tr(), second);
  tr().commitRetaining();
  EXPECT_TRUE(refusal([&] { enableNote(tr(), kept); }).contains("Nº de Série BA-02"));
  EXPECT_EQ(state(kept), "S");
  EXPECT_EQ(unitsInStock(pump), QStringList{"BA-01"});
  EXPECT_EQ(stock(pump), "1.000");
  ASSERT_TRUE(deleteNote(tr(), other));
  EXPECT_EQ(unitsInStock(pump), (QStringList{"BA-01", "BA-02"}));
}

}  // namespace
}  // namespace vexo::fiscal::testing
