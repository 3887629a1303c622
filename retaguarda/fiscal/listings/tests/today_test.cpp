// The back office's "today" is the station clock's: with the clock set, the
// listings' initial dates, the warranty states, the incoming note's
// reception and the audit stamps follow it.
#include <gtest/gtest.h>

#include "retaguarda/core/listing/listing_statement.h"
#include "retaguarda/fiscal/common/warranty.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_cad.h"
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_list.h"
#include "retaguarda/fiscal/listings/encerrantes_list.h"
#include "retaguarda/fiscal/listings/venda_list.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "base/testing/manual_clock.h"

namespace vexo::fiscal::testing {
namespace {

// The ManualClock stays in force for each test, so any today taken from the machine instead of the
// station clock fails its case.
class TodayTest : public InventoryTest {
 public:
  // A day far from the machine's: 10/02/2031, mid-morning.
  vexo::testing::ManualClock clock{QDateTime(QDate(2031, 2, 10), QTime(10, 30))};
};

TEST_F(TodayTest, EveryTodayIsTheClocksDay) {
  // One end is a second before the clock's day begins and one is exactly at its start: the first
  // counts as ended, the second as in force.
  const db::Value endedYesterday(QDateTime(QDate(2031, 2, 9), QTime(23, 59, 59)));
  const db::Value endsToday(QDateTime(QDate(2031, 2, 10), QTime(0, 0)));
  auto* sales = open<TVendaListFrm>("ListagemdeVendas1");
  auto* readings = open<TEncerrantesListFrm>("ListagemdeEncerrantes1");
  auto* incoming = open<TEntradaNFCadFrm>("EntradaNotaMnu");
  ASSERT_TRUE(sales && readings && incoming);
  // New starts a record in the incoming note, whose DATAHORA_RECEBIMENTO is read in the cases
  // below.
  click(data::Command::New);
  struct Case {
    const char* what;
    QString got, expected;
  } cases[] = {
      {"first of the month", retaguarda::listing::firstOfMonth().toString("dd/MM/yyyy"), "01/02/2031"},
      {"sales from", sales->filterEdit("DateEdit1")->text(), "01/02/2031"},
      {"sales to", sales->filterEdit("DateEdit2")->text(), "10/02/2031"},
      {"readings to", readings->filterEdit("DateEdit2")->text(), "10/02/2031"},
      {"warranty ended yesterday", warrantyState(endedYesterday).text, " - Sem Garantia -"},
      {"warranty ends today", warrantyState(endsToday).text, " - Em Garantia -"},
      {"note's warranty ended yesterday", warrantyEndLook(endedYesterday).color.name(), QColor(Qt::red).name()},
      {"note's warranty ends today", warrantyEndLook(endsToday).color.name(), QColor(0, 128, 0).name()},
      {"incoming note's reception",
       incoming->mainDataset()->field("DATAHORA_RECEBIMENTO").toDateTime().toString("dd/MM/yyyy hh:mm"),
       "10/02/2031 10:30"},
      {"audit stamp", AuditStamp{}.now.toString("dd/MM/yyyy hh:mm"), "10/02/2031 10:30"},
  };
  // Each case prints its label, so a failure names which today went astray.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

}  // namespace
}  // namespace vexo::fiscal::testing
