// The lines are joined from many fields: QStringBuilder makes each one in a
// single allocation. (Every lambda that joins says it returns a QString.)
#define QT_USE_QSTRINGBUILDER
#include "platform/sintegra/records.h"

#include <QMutex>
#include <map>
#include <stdexcept>

#include "base/text/format.h"
#include "platform/sintegra/fields.h"

namespace vexo::sintegra {
namespace {

using namespace field;

// Each body must add up to exactly this many characters, and record() refuses any line of another
// length.
constexpr int kLineLength = 126;
// The codes that situation() accepts in records 50, 51, 53 and 70.
const QStringList kSituations{"N", "S", "E", "X", "2", "4"};
const QStringList kEmitters{"P", "T"};

// The line of one record, or the error line with the record's code.
template <class Body>
QString record(const QString& code, Body&& body) {
  // Any field function may throw FieldError. Its message is placed after "-" and the
  // four-character code, so errorMessage, which reads from index 5, gets the message back. The
  // length check turns a body whose widths do not add up to 126 into an error line, so a malformed
  // record is never returned.
  try {
    QString line = body();
    if (line.size() != kLineLength) return "-" + code + "Registro com tamanho inválido";
    return line;
  } catch (const FieldError& e) {
    return "-" + code + e.message;
  }
}

QString blanks(int width) { return QString(width, u' '); }

// N2 document model; the system's "1A" is model 01 in the file.
void writeModel(LineWriter& line, QStringView value) {
  const QStringView m = value.trimmed();
  // "1A" is matched case-insensitively after trimming and written as "01". Any other value goes
  // through digits, so "1" becomes "01" and a third digit is refused.
  if (m.compare(u"1A", Qt::CaseInsensitive) == 0) return line.text(u"01");
  line.digits("Modelo", m, 2);
}
QString model(const QString& value) {
  // The empty type makes the writer hold only the two model digits, which the callers then pass to
  // documentNumber.
  LineWriter line(u"", 2);
  writeModel(line, value);
  return line.take();
}

// N6 document number; models 06 and 22 keep their last six digits.
bool keepsLastSixDigits(QStringView model) {
  bool number = false;
  // Works on the model as written ("06") or as given ("6"). A model that is not a number, such as
  // "1A", never keeps the last six digits.
  const int n = model.trimmed().toInt(&number);
  return number && (n == 6 || n == 22);
}
QString documentNumber(const QString& value, const QString& modelField) {
  // For models 06 and 22, up to 30 digits are accepted and only the tail is kept: "1234567"
  // becomes "234567". Every other model, and the empty model that records 51 and 70 pass, refuses
  // more than six digits.
  if (keepsLastSixDigits(modelField)) return digits("Número", value, 30).right(6);
  return digits("Número", value, 6);
}

// A party abroad (UF "EX") has zeros for CNPJ and "ISENTO" for state
// registration.
bool abroad(const QString& ufValue) { return ufValue.trimmed().compare(u"EX", Qt::CaseInsensitive) == 0; }
QString partyCnpj(const QString& cnpj, const QString& ufValue, const char* label = "CNPJ") {
  // When the party is abroad, the CNPJ text is never read, so even an invalid one is not refused.
  return abroad(ufValue) ? QString(14, u'0') : digits(label, cnpj, 14);
}
QString partyRegistration(const QString& registration, const QString& ufValue) {
  return stateRegistration(abroad(ufValue) ? QStringLiteral("ISENTO") : registration, 14);
}

QString situation(const QString& value) { return choice("Situação", value, kSituations); }
QString rate4(const char* label, const QString& value) { return amount(label, value, 4, 2); }
QString money(const char* label, const QString& value, int width) { return amount(label, value, width, 2); }

// Record 10's purpose: the list offers normal, total and additive
// rectification and undoing, whose code is 5 (there is no code 4).
QString purpose(const QString& value) {
  QString p = value.trimmed();
  // The list position "4" becomes code 5 before the check, and a "5" passed directly is accepted
  // as well.
  if (p == "4") p = "5";
  return choice("Cod. Finalidade", p, {"1", "2", "3", "5"});
}

// MMAAAA from "mm/aaaa", "mmaaaa" or a date.
QString monthYear(const QString& value) {
  // A full date is tried first, so "15/03/2024" gives "032024". Otherwise the digits are padded on
  // the left: "3/2024" gives "32024", which becomes "032024". An empty value gives "000000", which
  // fails the month check.
  if (auto d = parseDate(value)) return d->toString("MMyyyy");
  QString m = digits("Mês/Ano", value, 6);
  int month = m.left(2).toInt();
  if (month < 1 || month > 12 || m.mid(2).toInt() < 1900)
    throw FieldError{"Campo Mês/Ano: mês inválido \"" + value + "\""};
  return m;
}

// 60A totalizer: keywords left-aligned; rates as four digits with two
// implied decimals ("1700"). A number under 100 is a whole percent (the
// pattern "0000" of a rate gives "0017"), so 17 % is written "1700" either way.
QString taxSituation(const QString& value) {
  QString v = value.trimmed().toUpper();
  // Keywords are blank-filled on the right, so "F" is written "F   ".
  if (QStringList{"F", "I", "N", "CANC", "DESC", "ISS"}.contains(v)) return alpha(v, 4);
  // A rate with a comma keeps two decimals: "17,00" gives "1700" and "7,5" gives "0750".
  if (v.contains(u',')) return rate4("Aliquota", v);
  auto n = scaled(v, 0);
  if (!n || *n <= 0 || *n > 9999) throw FieldError{"Campo Aliquota: código inválido \"" + value + "\""};
  // "17" and "0017" both become 1700, while "1700" and "700" are taken as hundredths ("0700" is 7
  // %). So "100" gives "0100", which is 1 %. Zero, a value above 9999 and non-integers are
  // refused.
  qint64 hundredths = *n < 100 ? *n * 100 : *n;
  return QString::number(hundredths).rightJustified(4, u'0');
}

// Record 70's freight: the first digit of the text ("[1] - Emitente").
QString freight(const QString& value) {
  // The first digit wins even when it is not 0 to 2, and choice then refuses it. A text with no
  // digit at all, the empty text included, gives "0".
  for (QChar c : value)
    if (c.isDigit()) return choice("CIF/FOB", QString(c), {"0", "1", "2"});
  return "0";
}

// State shared across the whole process by Inicia_SIntegra, Finaliza_SIntegra, the counting
// builders and Registro90, always under the mutex. Because counts is a std::map, the types come
// out in ascending order, and that fixes the order of the pairs in record 90.
struct Session {
  QMutex mutex;
  std::map<int, int> counts;   // record type -> records built
  // Cut from the written record 10 line, positions 2 to 15 and 16 to 29, so record 90 repeats
  // exactly what record 10 wrote.
  QString cnpj, inscEstadual;  // of the file's record 10, as written
  bool hasRecord10 = false;

  void reset() {
    counts.clear();
    cnpj.clear();
    inscEstadual.clear();
    hasRecord10 = false;
  }
};

Session& session() {
  // Built once, on first use, and never destroyed before exit.
  static Session s;
  return s;
}

QString counted(int type, const QString& line) {
  // Error lines pass through uncounted, so refused records never reach the totals. A second record
  // 10 replaces the informant and is counted twice.
  if (isErrorLine(line)) return line;
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  ++s.counts[type];
  if (type == 10) {
    s.cnpj = line.mid(2, 14);
    s.inscEstadual = line.mid(16, 14);
    s.hasRecord10 = true;
  }
  return line;
}

}  // namespace

QString build(const Registro10Campos& c) {
  return record("0010", [&]() -> QString {
    auto start = parseDate(c.dataInicial), end = parseDate(c.dataFinal);
    // Compared only when both dates parse; an unparseable date is refused afterwards by date()
    // with its own label.
    if (start && end && *start > *end) throw FieldError{"Campo Data Final: anterior à data inicial"};
    // Widths: 2+14+14+35+30+2+10+8+8+1+1+1 = 126.
    return "10" + digits("CNPJ", c.cnpj, 14) + stateRegistration(c.inscEstadual, 14) + alpha(c.nomeContribuinte, 35) +
           alpha(c.municipio, 30) + uf("UF", c.uf) + digits("Fax", c.fax, 10) + date("Data Inicial", c.dataInicial) +
           date("Data Final", c.dataFinal) + choice("Cod. Convênio", c.codConvenio, {"1", "2", "3"}) +
           choice("Cod. Natureza", c.codNatureza, {"1", "2", "3"}) + purpose(c.codFinalidade);
  });
}

QString build(const Registro11Campos& c) {
  return record("0011", [&]() -> QString {
    return "11" + alpha(c.logradouro, 34) + digits("Número", c.numero, 5) + alpha(c.complemento, 22) +
           alpha(c.bairro, 15) + digits("Cep", c.cep, 8) + alpha(c.nomeContato, 28) +
           digits("Telefone", c.telefone, 12);
  });
}

QString build(const Registro50Campos& c) {
  return record("0050", [&]() -> QString {
    // The model is built once, so documentNumber sees the written code; "1A" becomes "01" and
    // keeps the six-digit rule.
    QString m = model(c.modelo);
    return "50" + partyCnpj(c.cnpj, c.uf) + partyRegistration(c.inscEstadual, c.uf) + date("Emissao", c.data) +
           uf("UF", c.uf) + m + alpha(c.serie.trimmed(), 3) + documentNumber(c.numero, m) + digits("CFOP", c.cfop, 4) +
           choice("Emitente", c.emitente, kEmitters) + money("Valor_Total", c.valorTotal, 13) +
           money("Base ICMS", c.baseIcms, 13) + money("Valor ICMS", c.valorIcms, 13) + money("Isenta", c.isenta, 13) +
           money("Outras", c.outras, 13) + rate4("Aliquota", c.aliquota) + situation(c.situacao);
  });
}

QString build(const Registro51Campos& c) {
  return record("0051", [&]() -> QString {
    // The struct's brancos is not read; the twenty blanks are always written.
    return "51" + partyCnpj(c.cnpj, c.uf) + partyRegistration(c.inscEstadual, c.uf) + date("Emissao", c.data) +
           uf("UF", c.uf) + alpha(c.serie.trimmed(), 3) + documentNumber(c.numero, {}) + digits("CFOP", c.cfop, 4) +
           money("Valor Total", c.valorTotal, 13) + money("Valor IPI", c.valorIpi, 13) +
           money("Isenta IPI", c.isentaIpi, 13) + money("Outras IPI", c.outrasIpi, 13) + blanks(20) +
           situation(c.situacao);
  });
}

QString build(const Registro53Campos& c) {
  return record("0053", [&]() -> QString {
    QString m = model(c.modelo);
    // Trimmed so that a blank code matches the empty choice that the list allows.
    QString anticipation = c.codAntecipacao.trimmed();
    return "53" + partyCnpj(c.cnpj, c.uf) + partyRegistration(c.inscEstadual, c.uf) + date("Emissao", c.data) +
           uf("UF", c.uf) + m + alpha(c.serie.trimmed(), 3) + documentNumber(c.numero, m) + digits("CFOP", c.cfop, 4) +
           choice("Emitente", c.emitente, kEmitters) + money("Base ICMS", c.baseIcmsSt, 13) +
           money("ICMS Retido", c.icmsRetido, 13) + money("Despesas", c.despesasAcessorias, 13) +
           situation(c.situacao) + choice("Antecipação", anticipation, {"", "1", "2", "3", "4", "5", "6"}) + blanks(29);
  });
}

namespace {

// An amount of a record 54 text: zero when empty.
Decimal decimalOf(const char* label, const QString& value) {
  // A blank text gives the default Decimal; any other text that text::parseNumber rejects is
  // refused under the field's label.
  if (value.trimmed().isEmpty()) return {};
  const auto number = text::parseNumber(value);
  if (!number) throw FieldError{"Campo " + QString::fromUtf8(label) + ": valor inválido \"" + value + "\""};
  return *number;
}
// Goes through digits, so punctuation is dropped, a value too wide for the field is refused, and
// an empty text gives 0.
qint64 wholeOf(const char* label, const QString& value, int width) { return digits(label, value, width).toLongLong(); }

// Quantity x unit price where the price is given, to the cent.
Decimal productValue(const Registro54Valores& v) {
  // Without a unit price, the given product value is used as it stands. With one, quantity times
  // price is rounded to the cent: 3 × 1,999 is 5,997, written 6,00. An overflow becomes an
  // ordinary field refusal.
  if (!v.precoUnitario) return v.valorProduto;
  try {
    return (v.quantidade * *v.precoUnitario).rounded(2);
  } catch (const std::overflow_error&) {
    throw FieldError{"Campo Valor Produto: valor maior que o campo \"" + text::formatGeneral(v.quantidade) + " x " +
                     text::formatGeneral(*v.precoUnitario) + "\""};
  }
}

}  // namespace

QString build(const Registro54Campos& c) {
  Registro54Valores values;
  try {
    // The views point into c's strings, which outlive the call to build(values) below. All text
    // parsing happens here, outside record(), so its refusals are caught separately.
    values = Registro54Valores{.cnpj = c.cnpj,
                               .modelo = c.modelo,
                               .serie = c.serie,
                               .numero = c.numero,
                               .cst = c.cst,
                               .codProduto = c.codProduto,
                               .cfop = wholeOf("CFOP", c.cfop, 4),
                               .numeroItem = wholeOf("Nº Item", c.numeroItem, 3),
                               .quantidade = decimalOf("Quantidade", c.quantidade),
                               .valorProduto = decimalOf("Valor Produto", c.valorProduto),
                               .desconto = decimalOf("Valor Desconto", c.desconto),
                               .baseIcms = decimalOf("Base ICMS", c.baseIcms),
                               .baseIcmsSt = decimalOf("Base ICMS Subst", c.baseIcmsSt),
                               .valorIpi = decimalOf("Valor IPI", c.valorIpi),
                               .aliquota = decimalOf("Aliquota ICMS", c.aliquota)};
  } catch (const FieldError& e) {
    // The same error form that record() gives, so callers cannot tell which stage refused.
    return "-0054" + e.message;
  }
  return build(values);
}

QString build(const Registro54Valores& v) {
  return record("0054", [&]() -> QString {
    // Widths: 2+14+2+3+6+4+3+3+14+11+12×5+4 = 126. This places the quantity at position 52 and the
    // product value, discount, ICMS base and substitution base at 63, 75, 87 and 99, the offsets
    // that amountsOf54 and with54Amount rely on.
    LineWriter line(u"54");
    line.digits("CNPJ", v.cnpj, 14);
    writeModel(line, v.modelo);
    line.alpha(v.serie.trimmed(), 3);
    // The same rule as documentNumber, applied to the model as given; the digits are made as text
    // only for models 06 and 22.
    if (keepsLastSixDigits(v.modelo)) line.text(digits("Número", v.numero.toString(), 30).right(6));
    else line.digits("Número", v.numero, 6);
    line.number("CFOP", v.cfop, 4);
    line.alpha(v.cst.trimmed(), 3);
    line.number("Nº Item", v.numeroItem, 3);
    line.whole("Codigo Produto", v.codProduto, 14);
    line.amount("Quantidade", v.quantidade, 11, 3);
    // productValue may throw FieldError, which record() turns into the error line.
    line.amount("Valor Produto", productValue(v), 12, 2);
    line.amount("Valor Desconto", v.desconto, 12, 2);
    line.amount("Base ICMS", v.baseIcms, 12, 2);
    line.amount("Base ICMS Subst", v.baseIcmsSt, 12, 2);
    line.amount("Valor IPI", v.valorIpi, 12, 2);
    line.amount("Aliquota ICMS", v.aliquota, 4, 2);
    return line.take();
  });
}

namespace {
// Record 54's line with its 12-digit amount at Position (counted from 1)
// replaced.
QString with54Amount(const QString& line, int position, const char* label, const Decimal& value) {
  return record("0054", [&]() -> QString {
    // Any line that is not a well-formed record 54, an error line included, gives "-0054Registro
    // 54 inválido".
    if (!line.startsWith(u"54") || line.size() != kLineLength) throw FieldError{"Registro 54 inválido"};
    // Written through a 12-wide writer, so the amount gets the same rounding and the same
    // too-large refusal as in build.
    LineWriter amount(u"", 12);
    amount.amount(label, value, 12, 2);
    QString out = line;
    // Positions are counted from 1. Exactly 12 characters are replaced, so the line stays 126
    // long.
    out.replace(position - 1, 12, amount.take());
    return out;
  });
}
Decimal amountAt(const QString& line, int position, int width, int decimals) {
  // The digits are not checked: text that is not a number reads as 0. For example, "00000002500"
  // at 52 with 3 decimals is 2.5.
  return Decimal(line.mid(position - 1, width).toLongLong(), decimals);
}
}  // namespace

QString withBaseIcms54(const QString& line, const Decimal& baseIcms) {
  // Position 87 follows 86 characters of record 54: 2+14+2+3+6+4+3+3+14+11+12+12.
  return with54Amount(line, 87, "Base ICMS", baseIcms);
}

QString withBaseIcmsSt54(const QString& line, const Decimal& baseIcmsSt) {
  // The substitution base follows the 12-digit ICMS base, at 87+12.
  return with54Amount(line, 99, "Base ICMS Subst", baseIcmsSt);
}

Valores54 amountsOf54(const QString& line) {
  // A line that is not a record 54 gives every amount as the default Decimal.
  if (!line.startsWith(u"54") || line.size() != kLineLength) return {};
  return {amountAt(line, 52, 11, 3), amountAt(line, 63, 12, 2), amountAt(line, 75, 12, 2), amountAt(line, 87, 12, 2),
          amountAt(line, 99, 12, 2)};
}

QString build(const Registro55Campos& c) {
  return record("0055", [&]() -> QString {
    // Widths: 2+14+14+8+2+2+3+4+20+13+8+6+30 = 126.
    return "55" + digits("CNPJ", c.cnpj, 14) + stateRegistration(c.inscEstadual, 14) + date("Data_GNRE", c.data) +
           uf("UF Substituto", c.uf) + uf("UF Favorecida", c.ufFavorecida) + digits("Banco", c.banco, 3) +
           digits("Agencia", c.agencia, 4) + alpha(c.numeroGnre.trimmed(), 20) + money("Valor GNRE", c.valor, 13) +
           date("Vencimento", c.vencimento) + monthYear(c.mesAnoReferencia) + alpha(c.numeroConvenio.trimmed(), 30);
  });
}

QString build(const Registro60MCampos& c) {
  return record("060M", [&]() -> QString {
    return "60M" + date("Emissao", c.data) + alpha(c.numeroSerie.trimmed(), 20) + digits("Nº Ordem", c.numeroOrdem, 3) +
           alpha(c.modeloDocumento.trimmed(), 2) + digits("Nº Contador Inicio", c.cooInicio, 6) +
           digits("Nº Contador Fim", c.cooFim, 6) + digits("Nº Contador Z", c.contadorZ, 6) +
           digits("Contador Reinicio", c.contadorReinicio, 3) + money("Venda Bruta", c.vendaBruta, 16) +
           money("Total Geral", c.totalGeral, 16) + blanks(37);
  });
}

QString build(const Registro60ACampos& c) {
  return record("060A", [&]() -> QString {
    return "60A" + date("Emissao", c.data) + alpha(c.numeroSerie.trimmed(), 20) + taxSituation(c.situacaoTributaria) +
           money("Total Parcial", c.valor, 12) + blanks(79);
  });
}

QString build(const Registro70Campos& c) {
  return record("0070", [&]() -> QString {
    return "70" + partyCnpj(c.cnpj, c.uf) + partyRegistration(c.inscEstadual, c.uf) + date("Emissao", c.data) +
           uf("UF", c.uf) + model(c.modelo) + alpha(c.serie.trimmed(), 1) + alpha(c.subserie.trimmed(), 2) +
           documentNumber(c.numero, {}) + digits("CFOP", c.cfop, 4) + money("Total", c.valorTotal, 13) +
           money("Base ICMS", c.baseIcms, 14) + money("Valor ICMS", c.valorIcms, 14) + money("Isenta", c.isenta, 14) +
           money("Outras", c.outras, 14) + freight(c.modalidadeFrete) + situation(c.situacao);
  });
}

QString build(const Registro74Campos& c) {
  return record("0074", [&]() -> QString {
    QString posse = choice("Código de Posse", c.codPosse, {"1", "2", "3"});
    bool ownInOwnHands = posse == "1";  // no possessor to name
    // Only goods held in the owner's own hands may leave the state blank. For other possession
    // codes, an empty state is refused by uf().
    QString possessorUf =
        ownInOwnHands && c.ufPossuidor.trimmed().isEmpty() ? blanks(2) : uf("UF Possuidor", c.ufPossuidor);
    // For code 1, the CNPJ is zeros and the registration is blanks, whatever texts were passed.
    return "74" + date("Data do Inventário", c.data) + whole("Código do Produto", c.codProduto, 14) +
           amount("Quantidade", c.quantidade, 13, 3) + money("Valor do Produto", c.valorProduto, 13) + posse +
           (ownInOwnHands ? QString(14, u'0') : partyCnpj(c.cnpjPossuidor, c.ufPossuidor, "CNPJ Possuidor")) +
           (ownInOwnHands ? blanks(14) : partyRegistration(c.inscEstadualPossuidor, c.ufPossuidor)) + possessorUf +
           blanks(45);
  });
}

QString build(const Registro75Campos& c) {
  return record("0075", [&]() -> QString {
    return "75" + date("Data Inicial", c.dataInicial) + date("Data Final", c.dataFinal) +
           whole("Codigo Produto", c.codProduto, 14) + alpha(c.ncm.trimmed(), 8) + alpha(c.descricao.trimmed(), 53) +
           alpha(c.unidade.trimmed(), 6) + amount("Aliquota IPI", c.aliquotaIpi, 5, 2) +
           rate4("Aliquota ICMS", c.aliquotaIcms) + amount("Reducao Base ICMS", c.reducaoBase, 5, 2) +
           money("Base ICMS Subst", c.baseIcmsSt, 13);
  });
}

void Inicia_SIntegra() {
  // Both calls just reset the session. Lines counted before Inicia_SIntegra stay counted until one
  // of them runs.
  QMutexLocker lock(&session().mutex);
  session().reset();
}

void Finaliza_SIntegra() {
  QMutexLocker lock(&session().mutex);
  session().reset();
}

QString Registro10(const Registro10Campos& c) { return counted(10, build(c)); }
QString Registro11(const Registro11Campos& c) { return counted(11, build(c)); }
QString Registro50(const Registro50Campos& c) { return counted(50, build(c)); }
QString Registro51(const Registro51Campos& c) { return counted(51, build(c)); }
QString Registro53(const Registro53Campos& c) { return counted(53, build(c)); }
QString Registro54(const Registro54Campos& c) { return counted(54, build(c)); }
QString Registro54(const Registro54Valores& v) { return counted(54, build(v)); }
QString Registro55(const Registro55Campos& c) { return counted(55, build(c)); }
// 60M and 60A share type 60, so record 90 reports them as one pair.
QString Registro60M(const Registro60MCampos& c) { return counted(60, build(c)); }
QString Registro60A(const Registro60ACampos& c) { return counted(60, build(c)); }
QString Registro70(const Registro70Campos& c) { return counted(70, build(c)); }
QString Registro74(const Registro74Campos& c) { return counted(74, build(c)); }
QString Registro75(const Registro75Campos& c) { return counted(75, build(c)); }

// The record 90 layout is "90", the 14-character CNPJ, the 14-character registration, 95
// characters of ten-character pairs padded with blanks, then the number of records 90. Records 10
// and 11 give no pair but are included in the 99 total.
QString Registro90() {
  constexpr int kPairsPerRecord = 9;
  Session& s = session();
  QMutexLocker lock(&s.mutex);
  // hasRecord10 is set only by a record 10 that was built without error through Registro10.
  if (!s.hasRecord10) return "-0090Registro 10 não gerado: o registro 90 não tem informante";

  QStringList pairs;
  int lines = 0;
  for (const auto& [type, count] : s.counts) {
    lines += count;
    if (type != 10 && type != 11) pairs << QString::number(type) + QString::number(count).rightJustified(8, u'0');
  }
  // One record for every full nine pairs, plus one. With 8 pairs, a single record holds them and
  // the 99 pair; with 9, the 99 pair starts a second record. The record 90 lines are added to the
  // 99 total, because Registro90 never counts itself. For example, records 10, 11 and three 50
  // give "5000000003" and a 99 total of 6.
  int records = int(pairs.size()) / kPairsPerRecord + 1;  // the pair 99 always follows
  pairs << "99" + QString::number(lines + records).rightJustified(8, u'0');

  QStringList out;
  for (int r = 0; r < records; ++r) {
    // mid past the end gives an empty list, so a record's pairs are simply whatever remains.
    QString body = pairs.mid(r * kPairsPerRecord, kPairsPerRecord).join(QString());
    out << "90" + s.cnpj + s.inscEstadual + body.leftJustified(kLineLength - 31, u' ') + QString::number(records);
  }
  // The records are joined by CR LF, with no line end after the last.
  return out.join("\r\n");
}

}  // namespace vexo::sintegra
