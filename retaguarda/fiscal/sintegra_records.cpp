/*
 * Builds the SINTEGRA records of one month from database rows read through RowSource. Each record
 * method formats fields with the sintegra_text helpers and renders a line with the vexo::sintegra
 * builders. It hands the line to handleLine_; a false answer counts the record as failed and
 * appends a labelled listing of its fields to the caller's error text. The informant row is read
 * once and cached; it feeds records 10 and 11 and decides whether 51, 53 and 55 are written at
 * all. onFetch and onRecord report progress. productRecords_ is raised when records 54 or 74 find
 * rows.
 */
#include "retaguarda/fiscal/sintegra_records.h"

#include "platform/sintegra/records.h"
#include "shared/text/format.h"

namespace vexo::fiscal {

// Only the year and month of the argument matter: any day of a month gives the first of that month
// at 00:00:00.
QDateTime periodStart(const QDate& month) { return QDateTime(QDate(month.year(), month.month(), 1), QTime(0, 0)); }
QDateTime periodEnd(const QDate& month) {
  const QDate first(month.year(), month.month(), 1);
  // Going to the next month's first day and stepping back one day gives the last day whatever the
  // month's length: the 29th for a leap February, the 30th for April. The time 23:59:59.999 keeps
  // every moment of that day inside a BETWEEN filter.
  return QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
}

namespace sintegra_text {

QString text(const db::Value& v) {
  // A null value of any type yields an empty string.
  if (v.isNull()) return {};
  const auto& s = v.storage();
  // Decimal and double storage both go through toDecimal, so both print with the same general
  // decimal format.
  if (std::holds_alternative<Decimal>(s)) return text::formatGeneral(v.toDecimal());
  if (std::holds_alternative<double>(s)) return text::formatGeneral(v.toDecimal());
  if (std::holds_alternative<QDateTime>(s)) return text::formatDateTime(v.toDateTime(), u"c");
  if (std::holds_alternative<QDate>(s)) return text::formatDate(v.toDate());
  return v.toString();
}

// The value is rounded to four places before being formatted with the two-decimal pattern.
QString amount(const db::Value& v) { return text::formatNumber(v.toDecimal().rounded(4), u"0.00"); }

// Only the date part of a date-time is kept. A null value gives an empty string rather than a
// formatted default date.
QString shortDate(const db::Value& v) { return v.isNull() ? QString() : text::formatDate(v.toDateTime().date()); }

QString stateRegistration(const db::Value& v) {
  const QString raw = text(v);
  // ISENTO in any letter case, with surrounding spaces, is returned trimmed and in upper case.
  if (raw.trimmed().compare("ISENTO", Qt::CaseInsensitive) == 0) return raw.trimmed().toUpper();
  QString digits;
  // Any other registration keeps only its ASCII digits: "123.456-78" becomes "12345678".
  for (QChar c : raw)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// Keeps the last seven characters, then trims: "000123456" gives "0123456".
QString noteNumber(const db::Value& v) { return text(v).right(7).trimmed(); }

// Unlike text, every non-null value is read as a decimal, whatever its stored type.
QString general(const db::Value& v) { return v.isNull() ? QString() : text::formatGeneral(v.toDecimal()); }

}  // namespace sintegra_text

namespace {

using namespace sintegra_text;
namespace lib = vexo::sintegra;

// Each model list ends with one more closing parenthesis than it opens. That parenthesis closes
// the "AND (" that notes() and sRegistro70 write just before the list. sRegistro75 adds a further
// ")" after it to close its IN subquery.
const QString kFiveModels =
    "(modelo_nf = '01') OR\n(modelo_nf = '1A') OR\n(modelo_nf = '03') "
    "OR\n(modelo_nf = '06') OR\n(modelo_nf = '22'))";
const QString kTwoModels = "(modelo_nf = '01') OR\n(modelo_nf = '1A'))";
const QString kTransportModels =
    "(modelo_nf = '07') OR\n(modelo_nf = '08') OR\n(modelo_nf = '09') "
    "OR\n(modelo_nf = '10') OR\n(modelo_nf = '11'))";

// A field of a refused record's listing: its label and value.
QString entry(const QString& label, const QString& value) { return label + value; }
// A rate as the listing shows it: times 100.
QString hundredfold(const db::Value& v) { return text::formatGeneral(v.toDecimal() * Decimal::fromInt(100)); }
// The two leading line breaks leave a blank line between listings when several failures are
// appended to the same error text.
QString listingText(const QStringList& lines) { return "\n\n" + lines.join('\n'); }

}  // namespace

// The two passes over the notes of the month: the outgoing notes (PEDIDOS)
// and the incoming ones (NF_ENTRADA), with their own columns.
struct SintegraRecords::Pass {
  // For each pass: the header table and its key, the date column that filters the period, and the
  // counterpart's CNPJ, IE and UF columns. Then the items table and its key, and the key and date
  // labels used in failure listings.
  QString table, key, dateColumn, cnpj, ie, uf, items, itemKey, keyLabel, dateLabel;
  // True only for the pedidos pass; sRegistro53 uses it to choose a field's content.
  bool outgoing;
};

namespace {
// Declared ahead because it is defined at the end of the file. Index 0 is the outgoing pass and
// index 1 the incoming one; the record loops walk indices 0 and 1.
const SintegraRecords::Pass* passes();
}

SintegraRecords::SintegraRecords(RowSource& rows, SintegraOptions options, LineHandler handleLine)
    : rows_(rows), options_(std::move(options)), handleLine_(std::move(handleLine)) {}

const db::Row& SintegraRecords::informant() {
  // informantRead_ is set even when the query returns no rows, so an empty sintegra_info is not
  // queried again.
  if (!informantRead_) {
    informant_ = rows_.rows("SELECT * FROM sintegra_info");
    informantRead_ = true;
  }
  static const db::Row none;
  // Without an informant, a static empty row is returned. Callers detect it through size() == 0
  // instead of indexing it.
  return informant_.empty() ? none : informant_.front();
}

bool SintegraRecords::ipiTaxpayer() {
  const db::Row& i = informant();
  // With no informant this is false, so record 51 is skipped entirely.
  return i.size() > 0 && i["CONTRIBUINTE_IPI"].toInt() == 1;
}

bool SintegraRecords::taxSubstitute() {
  const db::Row& i = informant();
  // With no informant this is false, so records 53 and 55 are skipped.
  return i.size() > 0 && i["SUBSTITUTO_TRIBUTARIO"].toInt() == 1;
}

void SintegraRecords::fetching(int record) const {
  // Called before each query so the progress callback can show which record is being fetched.
  if (onFetch) onFetch(record);
}

db::Params SintegraRecords::period() const {
  // The keys match the :datahora_ini and :datahora_fim placeholders in the note and GNRE queries.
  return {{"datahora_ini", periodStart(options_.month)}, {"datahora_fim", periodEnd(options_.month)}};
}

// A rejected line does not stop the caller. The false result means only that the run was
// cancelled, so loops end on cancellation and keep going after a failure.
bool SintegraRecords::deliver(int record, const QString& line, const QStringList& listing, QString& errors,
                              RecordCounts& counts) {
  if (handleLine_(line)) {
    ++counts.written;
  } else {
    ++counts.failed;
    errors += listingText(listing);
  }
  // Progress reports the running totals after every line, written or failed.
  if (onRecord) onRecord(record, counts);
  return !isCancelled();
}

// Value of a column of the informant; empty when there is no informant.
static QString of(const db::Row& row, const char* column) {
  // A missing informant or a missing column both give an empty field rather than an error.
  return row.size() > 0 && row.has(column) ? text(row[column]) : QString();
}

// Unlike the counted records, this replaces the error text instead of appending to it. Its outcome
// is reported to onRecord as a one-record count of its own.
bool SintegraRecords::sRegistro10(QString& errors) {
  const db::Row& i = informant();
  lib::Registro10Campos c{of(i, "CGC"),
                          of(i, "INSC_EST"),
                          of(i, "NOME_CONTRIBUINTE"),
                          of(i, "MUNICIPIO"),
                          of(i, "UF"),
                          of(i, "FAX"),
                          shortDate(periodStart(options_.month)),
                          shortDate(periodEnd(options_.month)),
                          "3",
                          QString::number(options_.nature),
                          QString::number(options_.purpose)};
  const QString line = lib::Registro10(c);
  const bool ok = handleLine_(line);
  if (!ok)
    errors = QStringList{entry("    CNPJ: ", c.cnpj),
                         entry("    IE: ", c.inscEstadual),
                         entry("    Nome: ", c.nomeContribuinte),
                         entry("    Municipio: ", c.municipio),
                         entry("    UF: ", c.uf),
                         entry("    Fax: ", c.fax),
                         entry("    Data Inicial: ", c.dataInicial),
                         entry("    Data Final: ", c.dataFinal),
                         entry("    Cod. Convênio: ", c.codConvenio),
                         entry("    Cod. Natureza: ", c.codNatureza),
                         entry("    Cod. Finalidade: ", c.codFinalidade)}
                 .join('\n');
  // The pair is one written or one failed, matching the shape of the counts used by the other
  // records.
  if (onRecord) onRecord(10, {ok ? 1 : 0, ok ? 0 : 1});
  return ok;
}

bool SintegraRecords::sRegistro11(QString& errors) {
  const db::Row& i = informant();
  lib::Registro11Campos c{of(i, "LOGRADOURO"), of(i, "NRO"),          of(i, "COMPLEMENTO"), of(i, "BAIRRO"),
                          of(i, "CEP"),        of(i, "NOME_CONTATO"), of(i, "TELEFONE")};
  // A failure of record 11 lists the informant's address and contact fields, as record 10 does for
  // its identity fields.
  const bool ok = handleLine_(lib::Registro11(c));
  if (!ok)
    errors = QStringList{entry("    Logradouro: ", c.logradouro),
                         entry("    Número: ", c.numero),
                         entry("    Complemento: ", c.complemento),
                         entry("    Bairro: ", c.bairro),
                         entry("    Cep: ", c.cep),
                         entry("    Contato: ", c.nomeContato),
                         entry("    Telefone: ", c.telefone)}
                 .join('\n');
  if (onRecord) onRecord(11, {ok ? 1 : 0, ok ? 0 : 1});
  return ok;
}

bool SintegraRecords::sRegistro90() {
  // The trailer has no fields, so a failure leaves no listing and only the count reports it.
  const bool ok = handleLine_(lib::Registro90());
  if (onRecord) onRecord(90, {ok ? 1 : 0, ok ? 0 : 1});
  return ok;
}

std::vector<db::Row> SintegraRecords::notes(const Pass& pass, const QString& models) {
  // The query ends with "AND (" followed directly by the model list, whose extra closing
  // parenthesis completes the condition before ORDER BY.
  return rows_.rows("SELECT * FROM " + pass.table + " WHERE \n(" + pass.dateColumn +
                        " BETWEEN :datahora_ini AND :datahora_fim) AND (\n" + models + "\nORDER BY " + pass.dateColumn,
                    period());
}

bool SintegraRecords::sRegistro50(QString& errors, RecordCounts& counts) {
  // Failures are measured against the count on entry, so the result reflects only this record's
  // lines even though counts is shared.
  const int before = counts.failed;
  for (int p = 0; p < 2; ++p) {
    const Pass& pass = passes()[p];
    fetching(50);
    for (const db::Row& note : notes(pass, kFiveModels)) {
      // Items are grouped by ICMS rate, so a note yields one record per distinct rate. A note
      // whose items carry two rates gives two records, each with that group's sums.
      const auto groups = rows_.rows(
          "SELECT aliquota_icms, sum(subtotal) "
          "subtotal, sum(base_icms) base_icms, "
          "sum(valor_icms) valor_icms FROM " +
              pass.items + " WHERE \n" + pass.key + " = :key\nGROUP BY aliquota_icms",
          {{"key", note[pass.key]}});
      for (const db::Row& group : groups) {
        // Exempt and other amounts come from the note, not the group, so they repeat on every rate
        // record of the same note.
        lib::Registro50Campos c{text(note[pass.cnpj]),
                                stateRegistration(note[pass.ie]),
                                shortDate(note[pass.dateColumn]),
                                text(note[pass.uf]),
                                text(note["MODELO_NF"]),
                                text(note["SERIE_NF"]),
                                noteNumber(note["NUM_NF"]),
                                text(note["CFOP"]),
                                text(note["EMITENTE_NF"]),
                                amount(group["SUBTOTAL"]),
                                amount(group["BASE_ICMS"]),
                                amount(group["VALOR_ICMS"]),
                                amount(note["VALOR_ISENTO_ICMS"]),
                                amount(note["OUTRAS_DESPESAS"]),
                                amount(group["ALIQUOTA_ICMS"]),
                                text(note["SITUACAO_NF"])};
        const QStringList listing{entry(pass.keyLabel, text(note[pass.key])),
                                  entry("    CNPJ: ", c.cnpj),
                                  entry("    IE: ", c.inscEstadual),
                                  entry(pass.dateLabel, c.data),
                                  entry("    UF: ", c.uf),
                                  entry("    Modelo: ", c.modelo),
                                  entry("    Serie: ", c.serie),
                                  entry("    Nro: ", c.numero),
                                  entry("    CFOP: ", c.cfop),
                                  entry("    Emitente: ", c.emitente),
                                  entry("    Valor_Total: ", c.valorTotal),
                                  entry("    Base ICMS: ", c.baseIcms),
                                  entry("    Valor ICMS: ", c.valorIcms),
                                  entry("    Isenta: ", c.isenta),
                                  entry("    Outras: ", c.outras),
                                  entry("    Aliquota: ", hundredfold(group["ALIQUOTA_ICMS"])),
                                  entry("    Situacao: ", c.situacao)};
        // On cancellation both loops are left at once, and the result still tells whether any line
        // of this record failed.
        if (!deliver(50, lib::Registro50(c), listing, errors, counts)) return counts.failed == before;
      }
    }
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro51(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  // When the informant is not an IPI taxpayer, nothing is written and the record counts as
  // successful.
  if (!ipiTaxpayer()) return true;
  for (int p = 0; p < 2; ++p) {
    const Pass& pass = passes()[p];
    fetching(51);
    // Record 51 uses only the two models of kTwoModels, one row per note with no item grouping.
    for (const db::Row& note : notes(pass, kTwoModels)) {
      lib::Registro51Campos c{text(note[pass.cnpj]),
                              stateRegistration(note[pass.ie]),
                              shortDate(note[pass.dateColumn]),
                              text(note[pass.uf]),
                              text(note["SERIE_NF"]),
                              noteNumber(note["NUM_NF"]),
                              text(note["CFOP"]),
                              amount(note["VALOR_TOTALNF"]),
                              amount(note["VALOR_IPI"]),
                              amount(note["VALOR_ISENTO_IPI"]),
                              amount(note["OUTRAS_DESPESAS"]),
                              text(note["BRANCOS"]),
                              text(note["SITUACAO_NF"])};
      const QStringList listing{entry(pass.keyLabel, text(note[pass.key])),
                                entry("    CNPJ: ", c.cnpj),
                                entry("    IE: ", c.inscEstadual),
                                entry("    Emissao: ", c.data),
                                entry("    UF: ", c.uf),
                                entry("    Serie: ", c.serie),
                                entry("    Nro: ", c.numero),
                                entry("    CFOP: ", c.cfop),
                                entry("    Valor Total: ", c.valorTotal),
                                entry("    Valor IPI: ", c.valorIpi),
                                entry("    Isenta IPI: ", c.isentaIpi),
                                entry("    Outras IPI: ", c.outrasIpi),
                                entry("    Brancos: ", c.brancos),
                                entry("    Situacao:  ", c.situacao)};
      if (!deliver(51, lib::Registro51(c), listing, errors, counts)) return counts.failed == before;
    }
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro53(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  // Nothing is written unless the informant is a tax substitute; the method then returns true.
  if (!taxSubstitute()) return true;
  for (int p = 0; p < 2; ++p) {
    const Pass& pass = passes()[p];
    fetching(53);
    for (const db::Row& note : notes(pass, kTwoModels)) {
      lib::Registro53Campos c{text(note[pass.cnpj]),
                              stateRegistration(note[pass.ie]),
                              shortDate(note["DATAHORA_EMISSAO"]),
                              text(note[pass.uf]),
                              text(note["MODELO_NF"]),
                              text(note["SERIE_NF"]),
                              noteNumber(note["NUM_NF"]),
                              text(note["CFOP"]),
                              text(note["EMITENTE_NF"]),
                              amount(note["BASE_ICMS_SUBST"]),
                              amount(note["ICMS_RETIDO"]),
                              amount(note["OUTRAS_DESPESAS"]),
                              text(note["SITUACAO_NF"]),
                              pass.outgoing ? " " : "",
                              text(note["BRANCOS"])};
      const QStringList listing{entry(pass.keyLabel, text(note[pass.key])),
                                entry("    CNPJ: ", c.cnpj),
                                entry("    IE: ", c.inscEstadual),
                                entry("    Emissao: ", c.data),
                                entry("    UF: ", c.uf),
                                entry("    Modelo: ", c.modelo),
                                entry("    Serie: ", c.serie),
                                entry("    Nro: ", c.numero),
                                entry("    CFOP: ", c.cfop),
                                entry("    Emitente: ", c.emitente),
                                entry("    Base ICMS: ", c.baseIcmsSt),
                                entry("    ICMS Retido: ", c.icmsRetido),
                                entry("    Despesas: ", c.despesasAcessorias),
                                entry("    Situacao: ", c.situacao),
                                entry("    Brancos: ", c.brancos)};
      if (!deliver(53, lib::Registro53(c), listing, errors, counts)) return counts.failed == before;
    }
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro54(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  for (int p = 0; p < 2; ++p) {
    const Pass& pass = passes()[p];
    fetching(54);
    const auto found = notes(pass, kFiveModels);
    // Raised as soon as either pass finds a note, even if that note has no items. Nothing in this
    // class clears it.
    if (!found.empty()) productRecords_ = true;
    for (const db::Row& note : found) {
      const auto items =
          rows_.rows("SELECT * FROM " + pass.items + " WHERE \n" + pass.key + " = :key\nORDER BY num_item",
                     {{"key", note[pass.key]}});
      for (const db::Row& item : items) {
        lib::Registro54Campos c{text(note[pass.cnpj]),
                                text(note["MODELO_NF"]),
                                text(note["SERIE_NF"]),
                                noteNumber(note["NUM_NF"]),
                                text(note["CFOP"]),
                                text(item["S_TRIB"]),
                                text(item["NUM_ITEM"]),
                                text(item["REF_PRODUTOS"]),
                                amount(item["QUANTIDADE"]),
                                amount(item["SUBTOTAL"]),
                                amount(item["VALOR_DESCONTO"]),
                                amount(note["BASE_ICMS"]),
                                amount(note["BASE_ICMS_SUBST"]),
                                amount(note["VALOR_IPI"]),
                                amount(item["ALIQUOTA_ICMS"])};
        const QStringList listing{entry("    Cod_Pedidos: ", text(note[pass.key])),
                                  entry("    Cod_Pedidos_Itens: ", text(item[pass.itemKey])),
                                  entry("    CNPJ: ", c.cnpj),
                                  entry("    Modelo: ", c.modelo),
                                  entry("    Serie: ", c.serie),
                                  entry("    Nro: ", c.numero),
                                  entry("    CFOP: ", c.cfop),
                                  entry("    CST: ", c.cst),
                                  entry("    Nº Item: ", c.numeroItem),
                                  entry("    Codigo Produto: ", c.codProduto),
                                  entry("    Quantidade: ", c.quantidade),
                                  entry("    Valor Produto: ", c.valorProduto),
                                  entry("    Valor Desconto: ", c.desconto),
                                  entry("    Base ICMS: ", c.baseIcms),
                                  entry("    Base ICMS Subst: ", c.baseIcmsSt),
                                  entry("    Valor IPI: ", c.valorIpi),
                                  entry("    Aliquota ICMS: ", hundredfold(item["ALIQUOTA_ICMS"]))};
        if (!deliver(54, lib::Registro54(c), listing, errors, counts)) return counts.failed == before;
      }
    }
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro55(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  // GNRE guides are written only for a tax substitute; otherwise the method returns true at once.
  if (!taxSubstitute()) return true;
  fetching(55);
  // Guides are selected by their own date column within the month and kept in date order.
  const auto guides = rows_.rows(
      "SELECT * FROM sintegra_gnre WHERE \n(datahora_gnre BETWEEN "
      ":datahora_ini AND :datahora_fim)\nORDER BY "
      "datahora_gnre",
      period());
  for (const db::Row& g : guides) {
    lib::Registro55Campos c{text(g["CNPJ_SUBST"]),      text(g["IE_SUBST"]),           shortDate(g["DATAHORA_GNRE"]),
                            text(g["UF_SUBST"]),        text(g["UF_FAVORECIDA"]),      text(g["BANCO_GNRE"]),
                            text(g["AGENCIA_GNRE"]),    text(g["NRO_GNRE"]),           amount(g["VALOR_GNRE"]),
                            text(g["DATA_VENCIMENTO"]), text(g["MES_ANO_REFERENCIA"]), text(g["NRO_CONVENIO"])};
    const QStringList listing{entry("    Cod_Sintegra_GNRE: ", text(g["COD_SINTEGRA_GNRE"])),
                              entry("    CNPJ: ", c.cnpj),
                              entry("    IE: ", c.inscEstadual),
                              entry("    Data_GNRE: ", c.data),
                              entry("    UF Substituto: ", c.uf),
                              entry("    UF Favorecida: ", c.ufFavorecida),
                              entry("    Banco: ", c.banco),
                              entry("    Agencia: ", c.agencia),
                              entry("    Nro GNRE: ", c.numeroGnre),
                              entry("    Valor GNRE: ", c.valor),
                              entry("    Vencimento: ", c.vencimento),
                              entry("    Mes/Ano: ", c.mesAnoReferencia),
                              entry("    Nº Convenio: ", c.numeroConvenio)};
    // Leaving with break rather than return gives the same result, since nothing follows the loop.
    if (!deliver(55, lib::Registro55(c), listing, errors, counts)) break;
  }
  return counts.failed == before;
}

namespace {

// The analytic entries of one Z reduction: the totals with a code of their
// own, then the rate totals. A rate keeps its two decimals ("17,00" is
// written 1700, "8,80" 0880).
struct Analytic {
  QString code, value, filler;
};
// Coded totals come first, in the fixed order of the table below, and only when greater than zero.
// Rate entries follow only when both rate and value are positive. Worked example: CANCELAMENTO 5
// with ALIQUOTA01 17 on VALOR_TPARCIAL01 300 and all else zero gives CANC 5.00 and then 17.00 with
// 300.00.
std::vector<Analytic> analytics(const db::Row& z) {
  std::vector<Analytic> out;
  // Coded entries share the 60M filler column, while each rate entry takes its own BRANCOS_60A0n
  // column.
  const QString filler = text(z["BRANCOS_60M"]);
  const std::pair<const char*, const char*> coded[] = {{"CANCELAMENTO", "CANC"}, {"DESCONTO", "DESC"},
                                                       {"ISSQN", "ISS"},         {"SUBSTITUICAO_TRIBUTARIA", "F"},
                                                       {"ISENTO", "I"},          {"NAO_INCIDENCIA", "N"}};
  for (const auto& [column, code] : coded)
    if (z[column].toDecimal() > Decimal()) out.push_back({code, amount(z[column]), filler});
  for (int n = 1; n <= 5; ++n) {
    const db::Value& rate = z["ALIQUOTA0" + QString::number(n)];
    const db::Value& value = z["VALOR_TPARCIAL0" + QString::number(n)];
    if (rate.toDecimal() > Decimal() && value.toDecimal() > Decimal())
      out.push_back(
          {text::formatNumber(rate.toDecimal(), u"0.00"), amount(value), text(z["BRANCOS_60A0" + QString::number(n)])});
  }
  return out;
}

}  // namespace

// Each reduction gives one 60M line followed by its 60A lines. Lines go through a local counter
// instead of deliver, so progress and cancellation are checked once per reduction rather than once
// per line.
bool SintegraRecords::sRegistro60(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(60);
  // The placeholders are named data_ini and data_fim here, so the period is passed explicitly
  // instead of through period().
  const auto reductions = rows_.rows(
      "SELECT * FROM sintegra_r60 WHERE\n(data_emissao BETWEEN "
      ":data_ini AND :data_fim)\nORDER BY data_emissao",
      {{"data_ini", periodStart(options_.month)}, {"data_fim", periodEnd(options_.month)}});
  for (const db::Row& z : reductions) {
    const QString key = text(z["COD_SINTEGRA_R60"]), date = text(z["DATA_EMISSAO"]);
    lib::Registro60MCampos m{date,
                             text(z["NRO_SERIE_EQP"]),
                             text(z["NRO_ORDEM_EQP"]),
                             text(z["MODELO_DOC"]),
                             text(z["NRO_CONTADOR_INICIO"]),
                             text(z["NRO_CONTADOR_FIM"]),
                             text(z["NRO_CONTADOR_Z"]),
                             text(z["CONTADOR_REINICIO"]),
                             amount(z["VALOR_VENDA_BRUTA"]),
                             amount(z["VALOR_TOTAL_GERAL"]),
                             text(z["BRANCOS_60M"])};
    // Counts and records a failure like deliver, but without notifying progress or checking
    // cancellation.
    auto count = [&](const QString& line, const QStringList& listing) {
      if (handleLine_(line)) {
        ++counts.written;
      } else {
        ++counts.failed;
        errors += listingText(listing);
      }
    };
    count(lib::Registro60M(m),
          {entry("    Cod_Sintegra_R60M: ", key), entry("    Emissao: ", date), entry("    Nº Serie: ", m.numeroSerie),
           entry("    Nº Ordem: ", m.numeroOrdem), entry("    Modelo: ", m.modeloDocumento),
           entry("    Nº Contador Inicio: ", m.cooInicio), entry("    Nº Contador Fim: ", m.cooFim),
           entry("    Nº Contador Z: ", m.contadorZ), entry("    Contador Reinicio: ", m.contadorReinicio),
           entry("    Venda Bruta: ", m.vendaBruta), entry("    Total Geral: ", m.totalGeral),
           entry("    Brancos: ", m.brancos)});
    // Each analytic entry reuses the reduction's date and serial, so its lines always follow their
    // own 60M line.
    for (const Analytic& a : analytics(z)) {
      lib::Registro60ACampos c{date, m.numeroSerie, a.code, a.value, a.filler};
      count(lib::Registro60A(c), {entry("    Cod_Sintegra_R60: ", key), entry("    Emissao: ", date),
                                  entry("    Nº PDV: ", c.numeroSerie), entry("    Aliquota: ", c.situacaoTributaria),
                                  entry("    Total Parcial: ", c.valor), entry("    Brancos: ", c.brancos)});
    }
    // Progress is reported after the reduction's last line, and a cancellation takes effect only
    // between reductions.
    if (onRecord) onRecord(60, counts);
    if (isCancelled()) break;
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro70(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(70);
  // Only incoming notes of the transport models are read, and they are filtered by emission date,
  // not by the receipt date that the incoming pass uses.
  const auto found = rows_.rows(
      "SELECT * FROM NF_Entrada WHERE \n(datahora_emissao BETWEEN "
      ":datahora_ini AND "
      ":datahora_fim) AND (\n" +
          kTransportModels + "\nORDER BY datahora_emissao",
      period());
  for (const db::Row& note : found) {
    lib::Registro70Campos c{
        text(note["CNPJ_FORNECEDOR"]),     text(note["IE_FORNECEDOR"]),     shortDate(note["DATAHORA_EMISSAO"]),
        text(note["UF_FORNECEDOR"]),       text(note["MODELO_NF"]),         text(note["SERIE_NF"]),
        text(note["SUBSERIE_NF"]),         noteNumber(note["NUM_NF"]),      text(note["CFOP"]),
        amount(note["VALOR_TOTALNF"]),     amount(note["BASE_ICMS"]),       amount(note["VALOR_ICMS"]),
        amount(note["VALOR_ISENTO_ICMS"]), amount(note["OUTRAS_DESPESAS"]), text(note["TRANSP_FRETE_CONTA"]),
        text(note["SITUACAO_NF"])};
    const QStringList listing{entry("    Cod_Nf_Entrada: ", text(note["COD_NF_ENTRADA"])),
                              entry("    CNPJ: ", c.cnpj),
                              entry("    IE: ", c.inscEstadual),
                              entry("    Emissao: ", c.data),
                              entry("    UF: ", c.uf),
                              entry("    Modelo: ", c.modelo),
                              entry("    Serie: ", c.serie),
                              entry("    Sub-Serie: ", c.subserie),
                              entry("    Nº: ", c.numero),
                              entry("    CFOP: ", c.cfop),
                              entry("    Total: ", c.valorTotal),
                              entry("    Base ICMS: ", c.baseIcms),
                              entry("    Valor ICMS: ", c.valorIcms),
                              entry("    Isenta: ", c.isenta),
                              entry("    Outras: ", c.outras),
                              entry("    CIF/FOB: ", c.modalidadeFrete),
                              entry("    Situacao: ", c.situacao)};
    if (!deliver(70, lib::Registro70(c), listing, errors, counts)) break;
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro74(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(74);
  // The same parameter serves the header query and the items query.
  const db::Params inventory{{"COD_INVENTARIO", options_.inventory}};
  // Generated items carry no date of their own: they take the inventory's.
  const auto header = rows_.rows("SELECT DATAHORA FROM INVENTARIO WHERE COD_INVENTARIO = :COD_INVENTARIO", inventory);
  // With no inventory header, the fallback date is null and shortDate turns it into an empty
  // field.
  const db::Value inventoryDate = header.empty() ? db::Value() : header.front()["DATAHORA"];
  const auto items = rows_.rows(
      "SELECT * FROM INVENTARIO_ITENS WHERE \nCOD_INVENTARIO = "
      ":COD_INVENTARIO\nORDER BY datahora, cod_produtos",
      inventory);
  if (!items.empty()) productRecords_ = true;
  for (const db::Row& item : items) {
    const db::Value& own = item["DATAHORA"];
    // An item's own date wins; only undated items take the inventory's date.
    lib::Registro74Campos c{shortDate(own.isNull() ? inventoryDate : own),
                            text(item["COD_PRODUTOS"]),
                            general(item["QUANTIDADE"]),
                            general(item["VALOR_PRODUTO"]),
                            item["COD_POSSE"].isNull() ? QString() : QString::number(item["COD_POSSE"].toInt64()),
                            text(item["CNPJ_POSSUIDOR"]),
                            text(item["IE_EST_POSSUIDOR"]),
                            text(item["UF_POSSUIDOR"]),
                            QString()};
    const QStringList listing{entry("    Data do Inventário: ", c.data),
                              entry("    Código do Produto: ", c.codProduto),
                              entry("    Quantidade: ", c.quantidade),
                              entry("    Valor do Produto: ", c.valorProduto),
                              entry("    Código de Posse: ", c.codPosse),
                              entry("    CNPJ Possuidor/Proprietário: ", c.cnpjPossuidor),
                              entry("    Insc.Est Possuidor/Proprietário: ", c.inscEstadualPossuidor),
                              entry("    UF Possuidor/Proprietário: ", c.ufPossuidor)};
    if (!deliver(74, lib::Registro74(c), listing, errors, counts)) break;
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro75(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(75);
  // Each branch selects these ten columns, and the final ORDER BY refers to them by position.
  const QString columns =
      "SELECT distinct ref_produtos, cl_fis, produto, apr_und, s_trib,\n"
      "aliquota_ipi, aliquota_icms, reducao_base_icms, base_icms_subst, "
      "datahora\n";
  // The tail of the column list, repeated for the products branch, which must rename referencia
  // and nome to line up with the item branches.
  const QString secondLine =
      "aliquota_ipi, aliquota_icms, reducao_base_icms, "
      "base_icms_subst, datahora\n";
  // The first branch unites items of outgoing notes selected by emission date; the second, items
  // of incoming notes selected by receipt date, both limited to the five models. The ")" after
  // each model list closes its IN subquery.
  QString sql = columns +
                "FROM pedidos_itens WHERE\ncod_pedidos IN (\nSELECT cod_pedidos FROM "
                "pedidos WHERE\n"
                "(datahora_emissao BETWEEN :datahora_ini AND :datahora_fim) AND (\n" +
                kFiveModels + ")\nunion\n" + columns +
                "FROM nf_entrada_itens WHERE\ncod_nf_entrada IN (\nSELECT cod_nf_entrada "
                "FROM nf_entrada WHERE\n"
                "(datahora_recebimento BETWEEN :datahora_ini AND :datahora_fim) AND (\n" +
                kFiveModels + ")\n";
  db::Params params = period();
  // With an inventory chosen, the products of its items are added, so each record 74 product also
  // gets a record 75.
  if (!options_.inventory.isNull()) {
    sql +=
        "union\nSELECT distinct referencia ref_produtos, cl_fis, nome "
        "produto, apr_und, s_trib,\n" +
        secondLine +
        "FROM produtos WHERE\nreferencia IN (\nSELECT cod_produtos FROM "
        "INVENTARIO_ITENS WHERE \n"
        "COD_INVENTARIO = :COD_INVENTARIO)\n";
    params.set("COD_INVENTARIO", options_.inventory);
  }
  // The rows of one product lie together, its first row first.
  sql += "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10";

  // The period dates are formatted once and written on every product line.
  const QString start = shortDate(periodStart(options_.month)), end = shortDate(periodEnd(options_.month));
  // Holds the previous row's code. DISTINCT still returns several rows for a product whose other
  // columns differ, such as two ICMS rates, and only the first of them yields a record.
  QString last;
  for (const db::Row& product : rows_.rows(sql, params)) {
    const QString code = text(product["REF_PRODUTOS"]);
    // Worked example: rows A at 17, A at 12, then B produce records for the first A row and for B.
    // The second A row only reports progress.
    if (code != last) {
      last = code;
      lib::Registro75Campos c{start,
                              end,
                              code,
                              text(product["CL_FIS"]),
                              text(product["PRODUTO"]),
                              text(product["APR_UND"]),
                              amount(product["ALIQUOTA_IPI"]),
                              amount(product["ALIQUOTA_ICMS"]),
                              amount(product["REDUCAO_BASE_ICMS"]),
                              text(product["BASE_ICMS_SUBST"])};
      const QStringList listing{entry("    Data Inicial: ", start),
                                entry("    Data Final: ", end),
                                entry("    Codigo Produto: ", code),
                                entry("    NCM: ", c.ncm),
                                entry("    Descricao: ", c.descricao),
                                entry("    Unidade: ", c.unidade),
                                entry("    CST: ", text(product["S_TRIB"])),
                                entry("    Aliquota IPI: ", hundredfold(product["ALIQUOTA_IPI"])),
                                entry("    Aliquota ICMS: ", hundredfold(product["ALIQUOTA_ICMS"])),
                                entry("    Reducao Base ICMS: ", hundredfold(product["REDUCAO_BASE_ICMS"])),
                                entry("    Base ICMS Subst: ", c.baseIcmsSt)};
      // Cancellation stops the scan; a failed line does not.
      if (!deliver(75, lib::Registro75(c), listing, errors, counts)) break;
    } else {
      // Skipped duplicate rows still report progress, so the callback sees every row the query
      // returned.
      if (onRecord) onRecord(75, counts);
    }
  }
  return counts.failed == before;
}

namespace {
const SintegraRecords::Pass* passes() {
  // The order is fixed: the outgoing pedidos pass first, then the incoming nf_entrada pass, as the
  // record loops expect.
  static const SintegraRecords::Pass list[2] = {
      {"pedidos", "COD_PEDIDOS", "DATAHORA_EMISSAO", "CNPJ_DESTINATARIO", "IE_DESTINATARIO", "UF_DESTINATARIO",
       "pedidos_itens", "COD_PEDIDOS_ITENS", "    Cod_Pedidos: ", "    Emissao: ", true},
      {"nf_entrada", "COD_NF_ENTRADA", "DATAHORA_RECEBIMENTO", "CNPJ_FORNECEDOR", "IE_FORNECEDOR", "UF_FORNECEDOR",
       "nf_entrada_itens", "COD_NF_ENTRADA_ITENS", "    Cod_NF_Entrada: ", "    Recebimento: ", false}};
  return list;
}
}  // namespace

}  // namespace vexo::fiscal
