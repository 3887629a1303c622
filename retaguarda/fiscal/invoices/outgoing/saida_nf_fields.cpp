/*
 * Holds the table that ties each layout check box and length box to the note column it governs,
 * and reads the character lengths of a table's columns, keeping them per table for the rest of the
 * process. layoutEntries names the entry fields the layout governs. columnLengths gives the column
 * limits that any length taken from the layout must stay within.
 */
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_fields.h"

#include <mutex>

namespace vexo::fiscal {

// Forty-five entries. Each column appears once and each check box appears once, so a column can be
// looked up by its box or a box by its column without ambiguity.
const std::vector<LayoutEntry>& layoutEntries() {
  // A function-local static, built on the first call. Every caller gets a reference to the same
  // vector.
  static const std::vector<LayoutEntry> entries = {
      {"CheckBox1", "NUM_NF", "CurrencyEdit17"},
      {"CheckBox4", "NATUREZA_OP", "CurrencyEdit21"},
      {"CheckBox5", "CFOP", {}},
      {"CheckBox6", "IE_SUBST_TRIB", "CurrencyEdit27"},
      {"CheckBox7", "NOME_DESTINATARIO", "CurrencyEdit32"},
      {"CheckBox8", "CNPJ_DESTINATARIO", "CurrencyEdit35"},
      {"CheckBox2", "DATAHORA_EMISSAO", {}},
      {"CheckBox12", "ENDERECO_DESTINATARIO", "CurrencyEdit38"},
      {"CheckBox11", "BAIRRO_DESTINATARIO", "CurrencyEdit41"},
      {"CheckBox13", "CEP_DESTINATARIO", "CurrencyEdit44"},
      {"CheckBox67", "VENCIMENTO", {}},
      {"CheckBox52", "DATAHORA_SAIDAENTRADA", {}},
      {"CheckBox9", "CIDADE_DESTINATARIO", "CurrencyEdit45"},
      {"CheckBox10", "FONE_DESTINATARIO", "CurrencyEdit48"},
      {"CheckBox15", "UF_DESTINATARIO", {}},
      {"CheckBox14", "IE_DESTINATARIO", "CurrencyEdit51"},
      {"CheckBox63", "DATAHORA_SAIDA", {}},
      {"CheckBox62", "DESCONTO", "CurrencyEdit12"},
      {"CheckBox27", "BASE_ICMS", "CurrencyEdit85"},
      {"CheckBox28", "VALOR_ICMS", "CurrencyEdit13"},
      {"CheckBox29", "BASE_ICMS_SUBST", "CurrencyEdit89"},
      {"CheckBox30", "VALOR_ICMS_SUBST", "CurrencyEdit8"},
      {"CheckBox31", "VALOR_TOTALPRODUTO", "CurrencyEdit4"},
      {"CheckBox32", "VALOR_FRETE", "CurrencyEdit95"},
      {"CheckBox33", "VALOR_SEGURO", "CurrencyEdit98"},
      {"CheckBox34", "OUTRAS_DESPESAS", "CurrencyEdit101"},
      {"CheckBox35", "VALOR_IPI", "CurrencyEdit5"},
      {"CheckBox36", "VALOR_TOTALNF", "CurrencyEdit104"},
      {"CheckBox37", "TRANSP_NOME", "CurrencyEdit7"},
      {"CheckBox38", "TRANSP_FRETE_CONTA", {}},
      {"CheckBox39", "TRANSP_PLACA_VEICULO", "CurrencyEdit111"},
      {"CheckBox40", "TRANSP_UF_VEICULO", {}},
      {"CheckBox41", "TRANSP_CNPJ_CPF", "CurrencyEdit117"},
      {"CheckBox42", "TRANSP_ENDER", "CurrencyEdit120"},
      {"CheckBox43", "TRANSP_MUNICIPIO", "CurrencyEdit123"},
      {"CheckBox44", "TRANSP_UF", {}},
      {"CheckBox45", "TRANSP_IE", "CurrencyEdit129"},
      {"CheckBox46", "TRANSP_QNT", "CurrencyEdit132"},
      {"CheckBox47", "TRANSP_ESPECIE", "CurrencyEdit135"},
      {"CheckBox48", "TRANSP_MARCA", "CurrencyEdit138"},
      {"CheckBox49", "TRANSP_NRO", "CurrencyEdit141"},
      {"CheckBox50", "TRANSP_PESO_B", "CurrencyEdit144"},
      {"CheckBox51", "TRANSP_PESO_L", "CurrencyEdit147"},
      {"CheckBox53", "DADOS_ADICIONAIS", {}},
      {"CheckBox65", "NUM_FORM", "CurrencyEdit172"},
  };
  return entries;
}

const std::map<QString, int>& columnLengths(db::Transaction& transaction, const QString& table) {
  // The mutex serialises both the lookup and the query. Two first calls for the same table
  // therefore run one query, and the second finds the cached map.
  static std::mutex guard;
  static std::map<QString, std::map<QString, int>> known;
  std::lock_guard lock(guard);
  auto it = known.find(table);
  // Returning a reference into the static map is allowed because std::map insertions never move
  // existing nodes. A map handed out earlier stays valid as other tables are added.
  if (it != known.end()) return it->second;
  std::map<QString, int> lengths;
  // Reads each column's name and declared character length from the system tables, for character
  // columns of the listed field types only. The name is trimmed so the keys compare equal to plain
  // column names such as NOME_DESTINATARIO.
  for (const db::Row& r : transaction.select(
           "select trim(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS RF "
           "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
           "where RF.RDB$RELATION_NAME = :TABLE and F.RDB$CHARACTER_LENGTH is not null "
           "and F.RDB$FIELD_TYPE in (14, 37)",
           {{"TABLE", table}}))
    lengths[r[0].toString()] = r[1].toInt();
  if (lengths.empty()) return known[QString()];  // not read: nothing is clamped, and it is read again next time
  // Only a non-empty result is cached under the table. From then on, every call for that table
  // returns this same map without querying.
  return known[table] = std::move(lengths);
}

}  // namespace vexo::fiscal
