/*
 * Sums what leaves each product, compares each sum with the product's stock read from PRODUTOS in
 * the caller's transaction, and formats the products that would go negative. shortfallQuestion and
 * shortfallNotice only format the result of stockShortfalls, and share one per-product line
 * layout.
 */
#include "retaguarda/fiscal/invoices/stock_shortfall.h"

#include <QStringList>
#include <algorithm>

#include "base/text/format.h"

namespace vexo::fiscal {

std::vector<StockShortfall> stockShortfalls(db::Transaction& t,
                                            const std::vector<std::pair<qint64, Decimal>>& leaving) {
  // Repeated keys merge here, so 3 and 4 of one product are checked once as 7.
  std::vector<std::pair<qint64, Decimal>> totals;  // one per product, in the order first given
  for (const auto& [product, quantity] : leaving) {
    auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& p) { return p.first == product; });
    if (it == totals.end()) totals.emplace_back(product, quantity);
    else it->second += quantity;
  }
  std::vector<StockShortfall> out;
  for (const auto& [product, quantity] : totals) {
    // Sums of zero or less take nothing out and skip the query.
    if (quantity <= Decimal()) continue;
    const auto row =
        t.selectOne("select NOME, coalesce(EST_ATUAL, 0) from PRODUTOS where COD_PRODUTOS = :P", {{"P", product}});
    // A key with no product row yields no entry.
    if (!row) continue;
    const Decimal stock = (*row)[1].toDecimal();
    // Null stock counts as zero by coalesce; stock 5 against 7 leaving is reported, 7 against 7 is
    // not.
    if (stock < quantity) out.push_back({(*row)[0].toString(), stock, quantity});
  }
  return out;
}

namespace {

QStringList productLines(const std::vector<StockShortfall>& shortfalls) {
  QStringList lines;
  for (const StockShortfall& s : shortfalls)
    lines << "   " + s.product + ": estoque " + text::formatNumber(s.stock, u",0.000") + ", saem " +
                 text::formatNumber(s.leaving, u",0.000");
  return lines;
}

}  // namespace

QString shortfallQuestion(const std::vector<StockShortfall>& shortfalls, const QString& change) {
  return (QStringList{"O estoque destes produtos ficará negativo:"} + productLines(shortfalls) +
          QStringList{"", "Deseja continuar com " + change + " assim mesmo?"})
      .join('\n');
}

QString shortfallNotice(const std::vector<StockShortfall>& shortfalls, const QString& change) {
  return (QStringList{change + " deixou negativo o estoque destes produtos:"} + productLines(shortfalls)).join('\n');
}

}  // namespace vexo::fiscal
