/*
 * Rules shared by the customer and contact windows: stripping a document to its digits and asking
 * the database for another row with the same digits. They also build the warning text shown before
 * a save and compute the next contact date. documentHolder reuses documentDigits, and
 * documentWarnings calls the sintegra checks.
 */
#include "retaguarda/core/registration/customer_rules.h"

#include "platform/sintegra/documents.h"
#include "base/text/states.h"

namespace vexo::retaguarda {

// Keeps the digits in order: "1.2-3" gives "123", and a document without digits gives an empty
// string.
QString documentDigits(const QString& document) {
  QString digits;
  for (QChar c : document)
    if (c.isDigit()) digits += c;
  return digits;
}

std::optional<QString> documentHolder(db::Transaction& t, DocumentRows rows, const db::Value& self,
                                      const QString& document, const std::optional<db::Value>& kind) {
  const QString digits = documentDigits(document);
  if (digits.isEmpty()) return std::nullopt;
  // The digits in their order, anything but digits around them.
  QString pattern = "[^0-9]*";
  // For "123" the pattern is "[^0-9]*1[^0-9]*2[^0-9]*3[^0-9]*"; SIMILAR TO matches the whole
  // value, so "1-23" matches and "1234" does not.
  for (QChar digit : digits) pattern += QString(digit) + "[^0-9]*";
  QString sql =
      QString("select first 1 NOME from %1 where %2 <> :SELF and CGCCPF similar to cast(:PATTERN as varchar(2000))")
          .arg(rows.table, rows.key);
  // A null self becomes -1 so that the <> test is not unknown for every row.
  db::Params params{{"SELF", self.isNull() ? db::Value(qint64(-1)) : self}, {"PATTERN", pattern}};
  if (kind) {
    sql += " and TIPOPESSOA = :KIND";
    // The kind is compared with =, so a null kind matches no row.
    params.set("KIND", *kind);
  }
  const auto holder = t.selectOne(sql, params);
  if (!holder) return std::nullopt;
  // The single selected column, NOME, of the first matching row.
  return (*holder)[0].toString();
}

namespace {

// An exempt company ("ISENTO") has no registration to check, whatever its
// state: abroad ("EX") or not yet chosen.
bool exempt(const QString& registration) { return registration.trimmed().compare("ISENTO", Qt::CaseInsensitive) == 0; }

}  // namespace

QString documentWarnings(const QString& personKind, const QString& document, const QString& registration,
                         const QString& uf) {
  // The library is given the number without its punctuation.
  QString number = document;
  // Spaces are not removed, so a spaced number reaches the library with them.
  number.remove('.').remove('-').remove('/');
  QString warnings;
  // Any kind but the two constants gives no warnings at all.
  if (personKind == kCompany) {
    if (number.isEmpty()) warnings += "\n - Você não cadastrou o C.N.P.J..";
    else if (!sintegra::Verifica_CNPJ(number))
      warnings += "\n - O número de C.N.P.J. - " + document + " não é um número de C.N.P.J. correto.";
    if (registration.isEmpty()) warnings += "\n - Você não cadastrou a Inscrição Estadual.";
    else if (!exempt(registration) && !sintegra::Verifica_InscEst(registration, uf))
      warnings +=
          "\n - O número de Inscrição Estadual - " + registration + " não é um número de Inscrição Estadual correto.";
  } else if (personKind == kPerson) {
    if (number.isEmpty()) warnings += "\n - Você não cadastrou o CPF.";
    else if (!sintegra::Verifica_CPF(number))
      warnings += "\n - O número de C.P.F - " + document + " não é um número de C.P.F correto.";
  }
  return warnings;
}

QString documentQuestion(const QString& warnings) { return "Aviso:" + warnings + "\nDeseja continuar assim mesmo?"; }

QDateTime nextContact(const QDateTime& now) { return now.addMonths(1); }

}  // namespace vexo::retaguarda
