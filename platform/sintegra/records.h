#pragma once
// The SINTEGRA library's record builders (Convênio ICMS 57/95 magnetic
// file). Each builder takes the record's fields as the display texts the
// caller holds, in the order of the public layout, and returns one line:
// the 126-character record, or an error line that begins with "-", carries
// a four-character code (the record's number) and the message from its
// sixth character on. Lines built between Inicia_SIntegra and
// Finaliza_SIntegra are counted for Registro90.
//
// Value forms accepted: dates "dd/mm/yyyy" (a time after them is ignored);
// amounts in the Brazilian form ("1234,56", "1.234,56", "12"), rounded half
// away from zero to the field's decimals; numbers and documents with or
// without punctuation. A party abroad (UF "EX") has no CNPJ and no state
// registration in the file: zeros and "ISENTO", whatever was passed.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "base/text/decimal.h"

namespace vexo::sintegra {

struct Registro10Campos {
  QString cnpj, inscEstadual, nomeContribuinte, municipio, uf, fax, dataInicial, dataFinal;
  QString codConvenio;    // "1" to "3"
  QString codNatureza;    // "1" to "3"
  QString codFinalidade;  // position in the purpose list, "1" to "4" ("4", undoing, is written as code 5)
};
struct Registro11Campos {
  QString logradouro, numero, complemento, bairro, cep, nomeContato, telefone;
};
struct Registro50Campos {
  QString cnpj, inscEstadual, data, uf, modelo, serie, numero, cfop, emitente;
  QString valorTotal, baseIcms, valorIcms, isenta, outras, aliquota, situacao;
};
struct Registro51Campos {
  QString cnpj, inscEstadual, data, uf, serie, numero, cfop;
  QString valorTotal, valorIpi, isentaIpi, outrasIpi, brancos, situacao;
};
struct Registro53Campos {
  QString cnpj, inscEstadual, data, uf, modelo, serie, numero, cfop, emitente;
  QString baseIcmsSt, icmsRetido, despesasAcessorias, situacao, codAntecipacao, brancos;
};
struct Registro54Campos {
  QString cnpj, modelo, serie, numero, cfop, cst, numeroItem, codProduto;
  QString quantidade, valorProduto, desconto, baseIcms, baseIcmsSt, valorIpi, aliquota;
};
// Record 54 from the values themselves, for the many items of a month: the
// line is written as the values come, with no text made for a field. The
// same layout and refusals as Registro54Campos, which comes down to it.
// Given a unit price, the product value is the quantity times it, refused
// like any figure too large for its field.
struct Registro54Valores {
  QStringView cnpj, modelo, serie, numero, cst, codProduto;
  qint64 cfop = 0, numeroItem = 0;
  Decimal quantidade{}, valorProduto{}, desconto{}, baseIcms{}, baseIcmsSt{}, valorIpi{}, aliquota{};
  std::optional<Decimal> precoUnitario{};
};
struct Registro55Campos {
  QString cnpj, inscEstadual, data, uf, ufFavorecida, banco, agencia, numeroGnre, valor;
  QString vencimento, mesAnoReferencia, numeroConvenio;
};
struct Registro60MCampos {
  QString data, numeroSerie, numeroOrdem, modeloDocumento, cooInicio, cooFim, contadorZ, contadorReinicio;
  QString vendaBruta, totalGeral, brancos;
};
struct Registro60ACampos {
  QString data, numeroSerie;
  // A rate in hundredths ("1700"), a whole percent ("0017" or "17"), a rate
  // with comma ("17,00"), or "F", "I", "N", "CANC", "DESC", "ISS".
  QString situacaoTributaria;
  QString valor, brancos;
};
struct Registro70Campos {
  QString cnpj, inscEstadual, data, uf, modelo, serie, subserie, numero, cfop;
  QString valorTotal, baseIcms, valorIcms, isenta, outras;
  QString modalidadeFrete;  // its first digit: 0, 1 (CIF) or 2 (FOB); empty is 0
  QString situacao;
};
struct Registro74Campos {
  QString data, codProduto, quantidade, valorProduto, codPosse, cnpjPossuidor, inscEstadualPossuidor, ufPossuidor,
      brancos;
};
struct Registro75Campos {
  QString dataInicial, dataFinal, codProduto, ncm, descricao, unidade;
  QString aliquotaIpi, aliquotaIcms, reducaoBase, baseIcmsSt;
};

// Pure builders: the line, counted nowhere.
QString build(const Registro10Campos&);
QString build(const Registro11Campos&);
QString build(const Registro50Campos&);
QString build(const Registro51Campos&);
QString build(const Registro53Campos&);
QString build(const Registro54Campos&);
QString build(const Registro54Valores&);
QString build(const Registro55Campos&);
QString build(const Registro60MCampos&);
QString build(const Registro60ACampos&);
QString build(const Registro70Campos&);
QString build(const Registro74Campos&);
QString build(const Registro75Campos&);

// Record 54's line with another ICMS base or substitution base (the item's
// share of its note's), or the error line when it does not fit the field.
QString withBaseIcms54(const QString& line, const Decimal& baseIcms);
QString withBaseIcmsSt54(const QString& line, const Decimal& baseIcmsSt);
// The amounts of a record 54 line, as written: its quantity (three
// decimals), product value, discount, ICMS base and substitution base.
struct Valores54 {
  Decimal quantidade, valorProduto, desconto, baseIcms, baseIcmsSt;
};
Valores54 amountsOf54(const QString& line);

// One file: Inicia_SIntegra forgets the lines counted so far, Finaliza_SIntegra
// ends the file. A cancelled run simply never calls Finaliza_SIntegra.
void Inicia_SIntegra();
void Finaliza_SIntegra();

// The builders of the file: the line, counted when it is a record.
QString Registro10(const Registro10Campos&);
QString Registro11(const Registro11Campos&);
QString Registro50(const Registro50Campos&);
QString Registro51(const Registro51Campos&);
QString Registro53(const Registro53Campos&);
QString Registro54(const Registro54Campos&);
QString Registro54(const Registro54Valores&);
QString Registro55(const Registro55Campos&);
QString Registro60M(const Registro60MCampos&);
QString Registro60A(const Registro60ACampos&);
QString Registro70(const Registro70Campos&);
QString Registro74(const Registro74Campos&);
QString Registro75(const Registro75Campos&);

// The totals of the records built since Inicia_SIntegra: one pair (type,
// count) per type present other than 10, 11 and 90 (60M and 60A count as 60),
// then 99 with every line of the file, the records 90 included. Nine pairs
// fit one record; more make a second record, and the two come back joined
// by CR LF. Needs the record 10 of the file (its CNPJ and registration).
QString Registro90();

// A line that the builders return for a refused record.
inline bool isErrorLine(const QString& line) { return line.startsWith(u'-'); }
inline QString errorMessage(const QString& line) { return line.mid(5); }

}  // namespace vexo::sintegra
