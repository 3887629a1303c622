/*
 * Builds the emulated printer's documents as 48-column lines and appends them to the printout
 * file. Each document function returns a QStringList, laid out mostly by spread (label left, value
 * right), centred or rule. text joins a list into newline-ended text, and append writes those
 * bytes at the file's end. No state is kept between calls, so the caller decides which pieces make
 * up a document and in what order.
 */
#include "platform/ecf/printout.h"

#include <QFile>

#include "platform/os/group_files.h"

namespace vexo::ecf::printout {
namespace {

// A full line of kColumns dashes, used above and below headings.
QString rule() { return QString(kColumns, u'-'); }
// Pads on the left only, with half the spare width rounded down: a 10-character text gets (48 -
// 10) / 2 = 19 blanks. A text of kColumns or more gets no padding and is not cut.
QString centred(const QString& s) { return QString((kColumns - std::min<int>(kColumns, s.size())) / 2, u' ') + s; }

// The named keys get fixed labels. Any other key is read as a rate in hundredths and shown as
// money, so key "1700" prints "Alíquota 17,00%".
QString totalizerName(const QString& key) {
  if (key == kSubstitution) return "Substituição tributária (F)";
  if (key == kExempt) return "Isento (I)";
  if (key == kNotLevied) return "Não incidência (N)";
  if (key == kCancellations) return "Cancelamentos";
  if (key == kDiscounts) return "Descontos";
  return "Alíquota " + Money{key.toLongLong()}.text() + "%";
}

QStringList totalizerLines(const Totalizers& t) {
  QStringList out;
  // One line per totalizer, in the order Totalizers iterates.
  for (const auto& [key, value] : t) out << spread(totalizerName(key), value.text());
  return out;
}

}  // namespace

QString spread(const QString& left, const QString& right) {
  // The right text keeps its full width after one blank, and the left text is cut or padded to the
  // room left. For example, a right value "8,30" leaves 48 - 4 - 1 = 43 columns for the label.
  int room = kColumns - int(right.size()) - 1;
  return left.left(room).leftJustified(room, u' ') + " " + right;
}

QStringList heading(const QString& model, const FiscalMemory& m, const QDateTime& at, const QString& title) {
  return {rule(),
          centred(model),
          centred("FAB: " + m.serialNumber),
          spread(at.toString("dd/MM/yyyy hh:mm:ss"), "COO:" + QString::number(m.coo).rightJustified(6, u'0')),
          centred(title),
          rule()};
}

QStringList couponOpening(const QString& customerId) {
  QStringList out;
  // An empty or all-blank customer id prints no line; any other id is printed trimmed.
  if (!customerId.trimmed().isEmpty()) out << "CNPJ/CPF consumidor: " + customerId.trimmed();
  out << "ITEM CÓDIGO DESCRIÇÃO" << spread("QTD x UNITÁRIO  ST", "VALOR(R$)");
  return out;
}

QStringList item(int number, const CouponItem& i) {
  // Item numbers are zero-padded to three digits; a number over 999 keeps all its digits.
  QStringList out{QString::number(number).rightJustified(3, u'0') + " " + i.code + " " + i.description};
  // The value column shows the item before its discount (total plus discount). A discounted item
  // adds a second line with the discount shown as negative.
  out << spread("    " + i.quantity.text() + " x " + i.unitPrice.text() + "  " + i.totalizer,
                (i.total + i.discount).text());
  if (i.discount.units > 0) out << spread("    desconto item", "-" + i.discount.text());
  return out;
}

QStringList couponTotal(Money subtotal, Money adjustment, bool surcharge, Money total) {
  QStringList out{spread("SUBTOTAL R$", subtotal.text())};
  // An adjustment of zero or less prints no line. A discount gets a leading minus and a surcharge
  // does not.
  if (adjustment.units > 0)
    out << spread(surcharge ? "ACRÉSCIMO R$" : "DESCONTO R$", (surcharge ? "" : "-") + adjustment.text());
  return out << spread("TOTAL R$", total.text());
}

QStringList payment(const QString& form, Money amount) {
  // A blank payment form is printed as "Dinheiro".
  return {spread(form.trimmed().isEmpty() ? "Dinheiro" : form.trimmed(), amount.text())};
}

QStringList couponEnd(Money change, const QString& message) {
  QStringList out{spread("TROCO R$", change.text()), rule()};
  // The message is cut every kColumns characters and each piece is trimmed, so a word can split
  // across two lines. An empty message adds no lines.
  for (int at = 0; at < message.size(); at += kColumns) out << message.mid(at, kColumns).trimmed();
  return out;
}

QStringList couponCancelled(Money total) {
  return {rule(), centred("CUPOM FISCAL CANCELADO"), spread("TOTAL R$", total.text())};
}

QStringList cancellationReceipt(int cancelledCoo, Money total) {
  return {spread("COO do cupom cancelado:", QString::number(cancelledCoo).rightJustified(6, u'0')),
          spread("Valor cancelado R$", total.text())};
}

QStringList totals(const FiscalMemory& m) {
  QStringList out{spread("Movimento do dia:", m.movementDay.isValid() ? m.movementDay.toString("dd/MM/yyyy") : "-"),
                  spread("Venda bruta R$", m.dayGross.text()), spread("Totalizador geral R$", m.grandTotal.text()),
                  spread("CRZ / CRO", QString::number(m.crz) + " / " + QString::number(m.cro))};
  return out + totalizerLines(m.dayTotals);
}

QStringList reduction(const Reduction& r) {
  QStringList out{spread("Movimento do dia:", r.day.toString("dd/MM/yyyy")),
                  spread("COO inicial / final", QString::number(r.firstCoo) + " / " + QString::number(r.lastCoo)),
                  spread("Venda bruta R$", r.gross.text()), spread("Totalizador geral R$", r.grandTotal.text()),
                  spread("CRZ / CRO", QString::number(r.crz) + " / " + QString::number(r.cro))};
  return out + totalizerLines(r.totalizers);
}

QStringList note(const QString& text) { return {centred(text)}; }

QString text(const QStringList& lines) {
  QString out;
  for (const QString& line : lines) out += line + u'\n';
  return out;
}

bool append(const QString& path, const QByteArray& bytes, QString* error) {
  QFile file(path);
  // Existence is checked before opening, because opening in append mode creates the file. Only a
  // file this call created is handed to shareWithGroup.
  const bool made = !file.exists();
  // Success needs the open, a write of every byte and a flush. After a short write, the bytes
  // already written stay in the file.
  const bool ok = file.open(QIODevice::Append) && file.write(bytes) == bytes.size() && file.flush();
  if (ok && made) os::shareWithGroup(file.handle());
  // The error is filled only when a pointer is given; it names the path and gives QFile's error
  // text.
  if (!ok && error) *error = "Não foi possível gravar a bobina " + path + ": " + file.errorString();
  return ok;
}

}  // namespace vexo::ecf::printout
