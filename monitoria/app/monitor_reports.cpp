/*
 * Builds the monitor's printable reports on a shared frame: a title band with the maker's name and
 * a logo at the top right, and a footer with the page number, the site and the date.
 * allPumpsReport prints the lines from closingReadingsLines; legendReport prints one detail per
 * report legend entry; pumpReport prints a pump header and then four nozzle sections. Each
 * report's data sits in a shared_ptr that its lambdas capture by value, so the data outlives the
 * function that built the report, and the lambdas read it by the row being printed.
 */
#include "monitoria/app/monitor_reports.h"

#include <memory>

#include "monitoria/app/legend.h"
#include "monitoria/forecourt/zelt.h"
#include "platform/report/preview.h"
#include "shared/config/maker.h"
#include "base/text/format.h"

namespace vexo::monitoria {
namespace {

using namespace report;

const QColor kInk(0x1f, 0x2a, 0x37), kSoft(0x5b, 0x67, 0x75), kShade(0xe9, 0xee, 0xf4);
constexpr double kWidth = 186;  // A4 portrait inside the margins
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Cents become a decimal with two places before formatting: 123456 is 1234.56.
QString money(std::int64_t cents) { return text::formatNumber(Decimal(cents, 2), u"R$###,###,###0.00"); }

// The title band of the monitor's reports; the logo in the top right corner.
Band titleBand(const QString& title, const QString& logoPath) {
  Band b;
  b.name = "title";
  b.height = 26;
  b.add(label({0, 0, 140, 10}, title).points(17).bold().colored(kInk));
  b.add(label({0, 11, 140, 6}, maker::kName).points(11).colored(kSoft));
  // The logo's box ends at x 186, the full width, so the picture sits at the right edge.
  b.add(picture({146, 0, 40, 20}, logoPath).aligned(Qt::AlignRight | Qt::AlignTop));
  b.add(rule({0, 22, kWidth, 0.6}).colored(kInk));
  return b;
}

Band footerBand() {
  Band b;
  b.name = "pageFooter";
  b.height = 9;
  b.add(rule({0, 1, kWidth, 0.2}).colored(kSoft));
  // The footer is split into three boxes across the width: 0–40, 43–143 and 146–186.
  b.add(systemField({0, 3, 40, 5}, SystemValue::PageNumber, "Página %1").points(8).colored(kSoft));
  b.add(
      label({43, 3, 100, 5}, "Sistema Gerencial :: " + maker::kSite).points(8).colored(kSoft).aligned(Qt::AlignCenter));
  b.add(systemField({146, 3, 40, 5}, SystemValue::Date).points(8).colored(kSoft).aligned(kRight));
  return b;
}

Report frame(const QString& caption, const QString& title, const QString& logoPath) {
  Report r;
  r.caption = caption;
  r.title = titleBand(title, logoPath);
  r.pageFooter = footerBand();
  return r;
}

// "Name:" and its value on one line of a band.
void pair(Band& b, double x, double y, double labelWidth, const QString& name, const QString& value,
          double valueWidth = 60) {
  // The value starts where the label's width ends, on the same 5.5-high line.
  b.add(label({x, y, labelWidth, 5.5}, name).bold().colored(kInk));
  b.add(label({x + labelWidth, y, valueWidth, 5.5}, value));
}

}  // namespace

// Produces, for each pump, a bold heading with the number padded to two digits (pump 3 gives
// "Bomba 03:"), one line per nozzle with its volume at three places and its amount, a bold
// subtotal and a blank spacer, and then a bold grand total. Example: nozzle amounts of 1500 and
// 2550 cents give a subtotal of money(4050); the total sums the subtotals.
std::vector<ReadingLine> closingReadingsLines(const TZelt& monitor) {
  std::vector<ReadingLine> lines;
  std::int64_t total = 0;
  for (const auto& [number, pump] : monitor.pumps()) {
    lines.push_back({QString("Bomba %1:").arg(number, 2, 10, QChar('0')), {}, true});
    std::int64_t subtotal = 0;
    for (const auto& [j, nozzle] : pump->nozzles()) {
      lines.push_back({QString("   Bico %1: ").arg(j, 2, 10, QChar('0')) + nozzle->productName(),
                       text::formatNumber(Decimal(nozzle->closingVolume(), 3), u"###,###,###0.000") + " - " +
                           money(nozzle->closingAmount())});
      subtotal += nozzle->closingAmount();
    }
    lines.push_back({"Sub-Total:", money(subtotal), true});
    // The spacer is not a heading, so it prints through the plain fields with empty texts.
    lines.push_back({});
    total += subtotal;
  }
  lines.push_back({"Total: ", money(total), true});
  return lines;
}

Report allPumpsReport(const TZelt& monitor) {
  // The lines are read from the monitor once, here; the report prints this snapshot.
  auto lines = std::make_shared<const std::vector<ReadingLine>>(closingReadingsLines(monitor));
  // Unlike the legend and pump reports, this title band gets no logo path.
  Report r = frame("Listagem :: Encerrantes de Bomba", "Encerrantes de Bomba", {});
  DataBand rows;
  rows.name = "lines";
  rows.rows = [lines](const Context&) { return int(lines->size()); };
  auto line = [lines](const Context& c) -> const ReadingLine& { return (*lines)[std::size_t(c.row())]; };
  Predicate heading = [line](const Context& c) { return line(c).heading; };
  Predicate plain = [line](const Context& c) { return !line(c).heading; };
  Band detail;
  detail.name = "detail";
  detail.height = 5.5;
  // The shade marks headings that do not start with "Bomba", which are the Sub-Total and Total
  // lines.
  detail.add(box({0, 0, kWidth, 5.5}).filled(kShade).frame(0).shownWhen([line](const Context& c) {
    return line(c).heading && !line(c).name.startsWith("Bomba");
  }));
  // Each column gets a bold field shown on headings and a plain one shown otherwise. The
  // predicates are opposite, so each row prints one name and one value.
  for (bool bold : {false, true}) {
    detail.add(field({2, 0, 110, 5.5}, [line](const Context& c) { return line(c).name; })
                   .bold(bold)
                   .shownWhen(bold ? heading : plain));
    detail.add(field({112, 0, 72, 5.5}, [line](const Context& c) { return line(c).value; })
                   .bold(bold)
                   .aligned(kRight)
                   .shownWhen(bold ? heading : plain));
  }
  rows.detail = detail;
  r.data.push_back(rows);
  return r;
}

Report legendReport(const QString& logoPath) {
  auto entries = std::make_shared<const std::vector<LegendEntry>>(legendReportEntries());
  Report r = frame("Legenda :: Monitoria de Bombas", "Legenda :: Monitoria de Bombas", logoPath);
  DataBand rows;
  rows.name = "states";
  rows.rows = [entries](const Context&) { return int(entries->size()); };
  auto entry = [entries](const Context& c) -> const LegendEntry& { return (*entries)[std::size_t(c.row())]; };
  Band detail;
  detail.name = "detail";
  // The rule at 20.2 falls just inside the 21-high detail, separating one state from the next.
  detail.height = 21;
  detail.add(
      picture({0, 2, 16, 16}, [entry](const Context& c) { return drawStatePicture(entry(c).picture, 128).toImage(); }));
  detail.add(field({21, 2, 165, 6}, [entry](const Context& c) { return entry(c).name; }).points(11).bold());
  detail.add(field({21, 8.5, 165, 5}, [entry](const Context& c) { return entry(c).description; }));
  detail.add(
      field({21, 13.5, 165, 5}, [entry](const Context& c) { return entry(c).doubleClick; }).italic().colored(kSoft));
  detail.add(rule({0, 20.2, kWidth, 0.15}).colored(kShade.darker(115)));
  rows.detail = detail;
  r.data.push_back(rows);
  return r;
}

// The pump's header is placed in a data band of its own, ahead of the nozzle sections.
Report pumpReport(const PumpInfoTexts& pump, const QString& logoPath) {
  Report r = frame("Listagem :: Encerrantes de Bomba", "Encerrantes de Bomba", logoPath);
  Band head;
  head.name = "pump";
  head.height = 30;
  head.add(label({0, 1, 80, 7}, pump.caption.trimmed()).points(13).bold().colored(kInk));
  pair(head, 0, 9, 32, "Nº de Bicos:", pump.nozzleCount);
  pair(head, 0, 15, 32, "Frentista:", pump.attendant);
  pair(head, 0, 21, 32, "Encerrantes R$:", pump.closingTotal);
  pair(head, 100, 9, 30, "Última Venda:", pump.lastNozzle, 56);
  head.add(label({130, 15, 56, 5.5}, pump.lastSaleTime));
  DataBand top;
  top.name = "pump";
  top.detail = head;
  r.data.push_back(top);

  // The pump's texts are copied into a shared_ptr that the section lambdas keep alive.
  auto nozzles = std::make_shared<const PumpInfoTexts>(pump);
  DataBand sections;
  sections.name = "nozzles";
  // There are always four sections, read at rows 0 to 3, so nozzles must hold at least four slots.
  // An empty slot makes value return an empty QString, so its labels print with blank values.
  sections.rows = [](const Context&) { return 4; };
  auto value = [nozzles](const Context& c, QString NozzleInfoTexts::*member) {
    const auto& n = nozzles->nozzles[std::size_t(c.row())];
    return n ? (*n).*member : QString();
  };
  Band section;
  section.name = "nozzle";
  section.height = 34;
  section.add(box({0, 1, kWidth, 6.5}).filled(kShade).frame(0));
  section.add(
      field({2, 1, 60, 6.5}, [](const Context& c) { return QString("Bico %1").arg(c.row() + 1, 2, 10, QChar('0')); })
          .points(11)
          .bold());
  // Each label is 36 wide, with its 50-wide value right after it. The left column spans 2 to 88
  // and the right column 100 to 186.
  const struct {
    double x, y;
    const char* name;
    QString NozzleInfoTexts::*member;
  } fields[] = {
      {2, 9, "Produto:", &NozzleInfoTexts::product},
      {2, 15, "Preço por Litro:", &NozzleInfoTexts::price},
      {2, 21, "Encerrantes Litros:", &NozzleInfoTexts::closingLitres},
      {2, 27, "Encerrantes R$:", &NozzleInfoTexts::closingMoney},
      {100, 9, "Última Venda:", &NozzleInfoTexts::saleTime},
      {100, 15, "Litros:", &NozzleInfoTexts::saleLitres},
      {100, 21, "Valor R$:", &NozzleInfoTexts::saleAmount},
  };
  for (const auto& f : fields) {
    section.add(label({f.x, f.y, 36, 5.5}, f.name).bold().colored(kInk));
    // The member pointer is copied out, so the lambda holds it by value and not through the loop's
    // reference.
    auto member = f.member;
    section.add(field({f.x + 36, f.y, 50, 5.5}, [value, member](const Context& c) { return value(c, member); }));
  }
  sections.detail = section;
  r.data.push_back(sections);
  return r;
}

}  // namespace vexo::monitoria
