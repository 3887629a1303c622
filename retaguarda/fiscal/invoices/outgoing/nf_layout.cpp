/*
 * Holds the layout of the pre-printed invoice form: a fixed table of fields, each with its group,
 * check-box name, caption, default on/off state and number boxes (control name, role and default),
 * plus whether its boxes must be at least 1. NfLayout starts from the table's defaults, keyed by
 * control name. checked, value, setChecked and setValue throw std::invalid_argument for any name
 * the table lacks. setValue and load clamp each value between the box's minimum and kMaxBoxValue.
 * load reads the layout section of an ini file over the defaults, and save adds the absent keys
 * first, then rewrites only the values that differ.
 */
#include "retaguarda/fiscal/invoices/outgoing/nf_layout.h"

#include <algorithm>
#include <stdexcept>

#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"
#include "shared/config/config_file.h"

namespace vexo::fiscal {

namespace {

// Single-letter role names keep each table row short.
constexpr BoxRole C = BoxRole::Column, L = BoxRole::Line, M = BoxRole::MaxChars, N = BoxRole::MaxLines;
using G = LayoutGroup;

std::vector<LayoutField> buildFields() {
  // Each row holds the group, the check-box name, the caption, whether it starts checked, the
  // boxes, and whether those boxes must be at least 1; rows that omit the last member take
  // LayoutField's default. The order here is the order buildGroup shows the rows in. The Items row
  // with an empty check-box name has no on/off state, only its values. The Instalments rows
  // default to 0 and allow 0.
  return {
      // The top of the form.
      {G::Top,
       "CheckBox1",
       "Nº Nota Fiscal:",
       true,
       {{"CurrencyEdit15", C, 110}, {"CurrencyEdit16", L, 2}, {"CurrencyEdit17", M, 13}},
       false},
      {G::Top, "CheckBox25", "Saída", true, {{"CurrencyEdit82", C, 84}, {"CurrencyEdit81", L, 5}}, false},
      {G::Top, "CheckBox26", "Entrada", false, {{"CurrencyEdit84", C, 5}, {"CurrencyEdit83", L, 4}}, false},
      {G::Top,
       "CheckBox4",
       "Natureza da Op:",
       true,
       {{"CurrencyEdit23", C, 1}, {"CurrencyEdit22", L, 12}, {"CurrencyEdit21", M, 42}}},
      {G::Top, "CheckBox5", "CFOP:", true, {{"CurrencyEdit26", C, 43}, {"CurrencyEdit25", L, 12}}},
      {G::Top,
       "CheckBox6",
       "Insc. Est. Substituto Tributário:",
       true,
       {{"CurrencyEdit29", C, 52}, {"CurrencyEdit28", L, 12}, {"CurrencyEdit27", M, 23}}},
      // The customer.
      {G::Customer,
       "CheckBox7",
       "Nome / R. Social:",
       true,
       {{"CurrencyEdit30", C, 1}, {"CurrencyEdit31", L, 16}, {"CurrencyEdit32", M, 80}}},
      {G::Customer,
       "CheckBox8",
       "CNPJ / CPF:",
       true,
       {{"CurrencyEdit33", C, 87}, {"CurrencyEdit34", L, 16}, {"CurrencyEdit35", M, 19}}},
      {G::Customer, "CheckBox2", "Data da Emissão", true, {{"CurrencyEdit20", C, 120}, {"CurrencyEdit19", L, 16}}},
      {G::Customer,
       "CheckBox12",
       "Endereço:",
       true,
       {{"CurrencyEdit36", C, 1}, {"CurrencyEdit37", L, 19}, {"CurrencyEdit38", M, 70}}},
      {G::Customer,
       "CheckBox11",
       "Bairro / Distrito:",
       true,
       {{"CurrencyEdit39", C, 76}, {"CurrencyEdit40", L, 19}, {"CurrencyEdit41", M, 16}}},
      {G::Customer,
       "CheckBox13",
       "CEP:",
       true,
       {{"CurrencyEdit42", C, 100}, {"CurrencyEdit43", L, 19}, {"CurrencyEdit44", M, 11}}},
      {G::Customer, "CheckBox67", "Vencimento:", true, {{"CurrencyEdit177", C, 60}, {"CurrencyEdit176", L, 22}}},
      {G::Customer,
       "CheckBox52",
       "Data de Saída/Ent.",
       true,
       {{"CurrencyEdit152", C, 120}, {"CurrencyEdit150", L, 19}}},
      {G::Customer,
       "CheckBox9",
       "Município:",
       true,
       {{"CurrencyEdit47", C, 1}, {"CurrencyEdit46", L, 22}, {"CurrencyEdit45", M, 19}}},
      {G::Customer,
       "CheckBox10",
       "Fone / Fax:",
       true,
       {{"CurrencyEdit50", C, 30}, {"CurrencyEdit49", L, 22}, {"CurrencyEdit48", M, 15}}},
      {G::Customer, "CheckBox15", "U.F.:", true, {{"CurrencyEdit54", C, 80}, {"CurrencyEdit55", L, 22}}},
      {G::Customer,
       "CheckBox14",
       "Insc. Estadual:",
       true,
       {{"CurrencyEdit53", C, 87}, {"CurrencyEdit52", L, 22}, {"CurrencyEdit51", M, 19}}},
      {G::Customer, "CheckBox63", "Hora de Saída", true, {{"CurrencyEdit164", C, 120}, {"CurrencyEdit161", L, 22}}},
      // The items: the first item's line and the most items the form holds, then one column per field.
      {G::Items, "", "Itens:", true, {{"CurrencyEdit151", L, 26}, {"CurrencyEdit200", N, 15}}},
      {G::Items, "CheckBox54", "Referência:", true, {{"CurrencyEdit162", C, 1}, {"CurrencyEdit160", M, 7}}},
      {G::Items, "CheckBox56", "Produto:", true, {{"CurrencyEdit165", C, 14}, {"CurrencyEdit163", M, 28}}},
      {G::Items, "CheckBox59", "Cl. Fisc.:", true, {{"CurrencyEdit199", C, 62}, {"CurrencyEdit197", M, 3}}},
      {G::Items, "CheckBox60", "Sit. Trib.:", true, {{"CurrencyEdit203", C, 65}, {"CurrencyEdit201", M, 3}}},
      {G::Items, "CheckBox3", "Unidade:", true, {{"CurrencyEdit155", C, 70}, {"CurrencyEdit154", M, 4}}},
      {G::Items, "CheckBox55", "Quant.:", true, {{"CurrencyEdit189", C, 82}, {"CurrencyEdit187", M, 15}}},
      {G::Items, "CheckBox57", "Preço:", true, {{"CurrencyEdit194", C, 94}, {"CurrencyEdit192", M, 15}}},
      {G::Items, "CheckBox58", "Sub-Total:", true, {{"CurrencyEdit168", C, 114}, {"CurrencyEdit166", M, 15}}},
      {G::Items, "CheckBox61", "ICMS:", true, {{"CurrencyEdit207", C, 118}, {"CurrencyEdit205", M, 5}}},
      {G::Items, "CheckBox64", "IPI:", true, {{"CurrencyEdit175", C, 123}, {"CurrencyEdit178", M, 5}}},
      {G::Items, "CheckBox66", "Valor IPI:", true, {{"CurrencyEdit171", C, 135}, {"CurrencyEdit170", M, 15}}},
      {G::Items, "CheckBox62", "Desconto:", false, {{"CurrencyEdit186", C, 122}, {"CurrencyEdit12", M, 15}}},
      // Taxes and totals.
      {G::Taxes,
       "CheckBox27",
       "Base Cálc. ICMS:",
       true,
       {{"CurrencyEdit87", C, 26}, {"CurrencyEdit86", L, 45}, {"CurrencyEdit85", M, 25}}},
      {G::Taxes,
       "CheckBox28",
       "Valor ICMS:",
       true,
       {{"CurrencyEdit88", C, 48}, {"CurrencyEdit14", L, 45}, {"CurrencyEdit13", M, 23}}},
      {G::Taxes,
       "CheckBox29",
       "Base ICMS Subst.:",
       true,
       {{"CurrencyEdit91", C, 77}, {"CurrencyEdit90", L, 45}, {"CurrencyEdit89", M, 25}}},
      {G::Taxes,
       "CheckBox30",
       "Valor ICMS Subst.:",
       true,
       {{"CurrencyEdit93", C, 106}, {"CurrencyEdit92", L, 45}, {"CurrencyEdit8", M, 25}}},
      {G::Taxes,
       "CheckBox31",
       "Valor Total Prod.:",
       true,
       {{"CurrencyEdit94", C, 135}, {"CurrencyEdit6", L, 45}, {"CurrencyEdit4", M, 25}}},
      {G::Taxes,
       "CheckBox32",
       "Valor do Frete:",
       true,
       {{"CurrencyEdit97", C, 26}, {"CurrencyEdit96", L, 48}, {"CurrencyEdit95", M, 25}}},
      {G::Taxes,
       "CheckBox33",
       "Valor Seguro:",
       true,
       {{"CurrencyEdit100", C, 48}, {"CurrencyEdit99", L, 48}, {"CurrencyEdit98", M, 23}}},
      {G::Taxes,
       "CheckBox34",
       "Outras despesas:",
       true,
       {{"CurrencyEdit103", C, 77}, {"CurrencyEdit102", L, 48}, {"CurrencyEdit101", M, 25}}},
      {G::Taxes,
       "CheckBox35",
       "Valor Total do IPI:",
       true,
       {{"CurrencyEdit11", C, 106}, {"CurrencyEdit10", L, 48}, {"CurrencyEdit5", M, 25}}},
      {G::Taxes,
       "CheckBox36",
       "Valor Total Nota:",
       true,
       {{"CurrencyEdit106", C, 135}, {"CurrencyEdit105", L, 48}, {"CurrencyEdit104", M, 25}}},
      // The carrier and the goods carried.
      {G::Carrier,
       "CheckBox37",
       "Nome / R. Social:",
       true,
       {{"CurrencyEdit107", C, 1}, {"CurrencyEdit9", L, 52}, {"CurrencyEdit7", M, 60}}},
      {G::Carrier,
       "CheckBox38",
       "Frete Por Conta:",
       true,
       {{"CurrencyEdit110", C, 79}, {"CurrencyEdit109", L, 52}, {"CurrencyEdit108", M, 2}}},
      {G::Carrier,
       "CheckBox39",
       "Placa Veiculo:",
       true,
       {{"CurrencyEdit113", C, 86}, {"CurrencyEdit112", L, 52}, {"CurrencyEdit111", M, 10}}},
      {G::Carrier, "CheckBox40", "U.F.:", true, {{"CurrencyEdit116", C, 99}, {"CurrencyEdit115", L, 52}}},
      {G::Carrier,
       "CheckBox41",
       "C.N.P.J / C.P.F.:",
       true,
       {{"CurrencyEdit119", C, 109}, {"CurrencyEdit118", L, 52}, {"CurrencyEdit117", M, 18}}},
      {G::Carrier,
       "CheckBox42",
       "Endereço:",
       true,
       {{"CurrencyEdit122", C, 1}, {"CurrencyEdit121", L, 55}, {"CurrencyEdit120", M, 60}}},
      {G::Carrier,
       "CheckBox43",
       "Município:",
       true,
       {{"CurrencyEdit125", C, 68}, {"CurrencyEdit124", L, 55}, {"CurrencyEdit123", M, 19}}},
      {G::Carrier, "CheckBox44", "U.F.:", true, {{"CurrencyEdit128", C, 99}, {"CurrencyEdit127", L, 55}}},
      {G::Carrier,
       "CheckBox45",
       "Insc. Estadual:",
       true,
       {{"CurrencyEdit131", C, 109}, {"CurrencyEdit130", L, 55}, {"CurrencyEdit129", M, 18}}},
      {G::Carrier,
       "CheckBox46",
       "Quantidade:",
       true,
       {{"CurrencyEdit134", C, 20}, {"CurrencyEdit133", L, 57}, {"CurrencyEdit132", M, 13}}},
      {G::Carrier,
       "CheckBox47",
       "Espécie:",
       true,
       {{"CurrencyEdit137", C, 24}, {"CurrencyEdit136", L, 57}, {"CurrencyEdit135", M, 14}}},
      {G::Carrier,
       "CheckBox48",
       "Marca:",
       true,
       {{"CurrencyEdit140", C, 47}, {"CurrencyEdit139", L, 57}, {"CurrencyEdit138", M, 14}}},
      {G::Carrier,
       "CheckBox49",
       "Número:",
       true,
       {{"CurrencyEdit143", C, 86}, {"CurrencyEdit142", L, 57}, {"CurrencyEdit141", M, 13}}},
      {G::Carrier,
       "CheckBox50",
       "Peso Bruto:",
       true,
       {{"CurrencyEdit146", C, 110}, {"CurrencyEdit145", L, 57}, {"CurrencyEdit144", M, 14}}},
      {G::Carrier,
       "CheckBox51",
       "Peso Líquido:",
       true,
       {{"CurrencyEdit149", C, 130}, {"CurrencyEdit148", L, 57}, {"CurrencyEdit147", M, 17}}},
      // The additional data.
      {G::AdditionalData,
       "CheckBox53",
       " Dados Adicionais: ",
       true,
       {{"CurrencyEdit158", C, 1}, {"CurrencyEdit157", L, 62}, {"CurrencyEdit156", M, 52}, {"CurrencyEdit159", N, 13}}},
      // Below the groups.
      {G::Bottom,
       "CheckBox65",
       "Nº de Controle:",
       true,
       {{"CurrencyEdit174", C, 5}, {"CurrencyEdit173", L, 5}, {"CurrencyEdit172", M, 6}}},
      {G::Bottom,
       "CheckBox68",
       "Nº da Nota:",
       true,
       {{"CurrencyEdit180", C, 114}, {"CurrencyEdit181", L, 83}, {"CurrencyEdit169", M, 13}}},
      // The invoice instalments: three rows of number, due date and value, kept but unused.
      {G::Instalments,
       "CheckBox16",
       "Número:",
       false,
       {{"CurrencyEdit1", C, 0}, {"CurrencyEdit2", L, 0}, {"CurrencyEdit3", M, 0}},
       false},
      {G::Instalments,
       "CheckBox17",
       "Vencimento:",
       false,
       {{"CurrencyEdit57", C, 0}, {"CurrencyEdit58", L, 0}, {"CurrencyEdit59", M, 0}},
       false},
      {G::Instalments,
       "CheckBox18",
       "Valor:",
       false,
       {{"CurrencyEdit60", C, 0}, {"CurrencyEdit61", L, 0}, {"CurrencyEdit62", M, 0}},
       false},
      {G::Instalments,
       "CheckBox19",
       "Número:",
       false,
       {{"CurrencyEdit63", C, 0}, {"CurrencyEdit64", L, 0}, {"CurrencyEdit65", M, 0}},
       false},
      {G::Instalments,
       "CheckBox20",
       "Vencimento:",
       false,
       {{"CurrencyEdit66", C, 0}, {"CurrencyEdit67", L, 0}, {"CurrencyEdit68", M, 0}},
       false},
      {G::Instalments,
       "CheckBox21",
       "Valor:",
       false,
       {{"CurrencyEdit69", C, 0}, {"CurrencyEdit70", L, 0}, {"CurrencyEdit71", M, 0}},
       false},
      {G::Instalments,
       "CheckBox22",
       "Número:",
       false,
       {{"CurrencyEdit72", C, 0}, {"CurrencyEdit73", L, 0}, {"CurrencyEdit74", M, 0}},
       false},
      {G::Instalments,
       "CheckBox23",
       "Vencimento:",
       false,
       {{"CurrencyEdit75", C, 0}, {"CurrencyEdit76", L, 0}, {"CurrencyEdit77", M, 0}},
       false},
      {G::Instalments,
       "CheckBox24",
       "Valor:",
       false,
       {{"CurrencyEdit78", C, 0}, {"CurrencyEdit79", L, 0}, {"CurrencyEdit80", M, 0}},
       false},
  };
}

// A box's table default and the lowest value it may hold (1 or 0).
struct BoxInfo {
  int defaultValue;
  int minimum;
};

// Built once from the table; std::less<> lets a string_view look a name up without building a
// string. If a box name appeared twice, the later row's entry would win.
const std::map<std::string, BoxInfo, std::less<>>& boxInfo() {
  static const auto info = [] {
    std::map<std::string, BoxInfo, std::less<>> m;
    for (const LayoutField& field : layoutFields())
      for (const NumberBoxDef& box : field.boxes) m[box.name] = {box.defaultValue, field.minimumOne ? 1 : 0};
    return m;
  }();
  return info;
}

// Every NfLayout name goes through here or through its own maps, so an unknown name throws instead
// of adding an entry.
const BoxInfo& findBox(std::string_view name) {
  auto it = boxInfo().find(name);
  if (it == boxInfo().end()) throw std::invalid_argument("no such layout box: " + std::string(name));
  return it->second;
}

// Clamps in long long before narrowing to int. With minimum 1, a 0 becomes 1; anything above
// kMaxBoxValue becomes kMaxBoxValue.
int clampBox(const BoxInfo& box, long long value) {
  return int(std::clamp<long long>(value, box.minimum, kMaxBoxValue));
}

}  // namespace

const std::vector<LayoutField>& layoutFields() {
  // A function-local static, built once, so the references layoutFields and boxInfo hand out stay
  // valid for the program's life.
  static const std::vector<LayoutField> fields = buildFields();
  return fields;
}

// Top and Bottom get no caption, so their group boxes show no title.
QString groupCaption(LayoutGroup group) {
  switch (group) {
    case G::Top:
      return {};
    case G::Customer:
      return QStringLiteral(" Destinatário / Remetente: ");
    case G::Items:
      return QStringLiteral(" Dados do Produto: ");
    case G::Taxes:
      return QStringLiteral(" Cálculo do Imposto: ");
    case G::Carrier:
      return QStringLiteral("Transportador / Volumes Transportados: ");
    case G::AdditionalData:
      return QStringLiteral(" Dados Adicionais: ");
    case G::Bottom:
      return {};
    case G::Instalments:
      return QStringLiteral(" Fatura: ");
  }
  // Only for a value outside the listed groups.
  return {};
}

// Only rows with a check-box name get an on/off entry, while every box gets its table default.
// These defaults are taken as given, without clamping.
NfLayout::NfLayout() {
  for (const LayoutField& field : layoutFields()) {
    if (*field.checkBox) checks_[field.checkBox] = field.defaultChecked;
    for (const NumberBoxDef& box : field.boxes) values_[box.name] = box.defaultValue;
  }
}

// Unlike std::map::operator[], an unknown name throws instead of adding a false entry.
bool NfLayout::checked(std::string_view name) const {
  auto it = checks_.find(name);
  if (it == checks_.end()) throw std::invalid_argument("no such layout check box: " + std::string(name));
  return it->second;
}

int NfLayout::value(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) throw std::invalid_argument("no such layout box: " + std::string(name));
  return it->second;
}

// Only names that already exist can be set; the set of keys never grows.
void NfLayout::setChecked(std::string_view name, bool on) {
  auto it = checks_.find(name);
  if (it == checks_.end()) throw std::invalid_argument("no such layout check box: " + std::string(name));
  it->second = on;
}

// findBox throws for an unknown name; values_ holds the same names because both come from the
// table. For example, setValue("CurrencyEdit1", -5) stores 0, since that instalment box's minimum
// is 0.
void NfLayout::setValue(std::string_view name, int value) {
  const BoxInfo& box = findBox(name);
  values_.find(name)->second = clampBox(box, value);
}

// Retaguarda.ini in the program's directory.
std::filesystem::path NfLayout::defaultFile() { return os::programDirectory() / "Retaguarda.ini"; }

NfLayout NfLayout::load() { return load(defaultFile()); }

NfLayout NfLayout::load(const std::filesystem::path& file) {
  NfLayout layout;
  // Without a file, the table's defaults are the layout and nothing is reported.
  if (!std::filesystem::exists(file)) return layout;
  const os::IniProfile ini(file);
  // Each key's current default is the fallback, so a key absent from the file keeps the table's
  // value.
  for (auto& [name, on] : layout.checks_) on = ini.readBool(kLayoutSection, name, on);
  for (auto& [name, value] : layout.values_)
    value = clampBox(findBox(name), ini.readInteger(kLayoutSection, name, value));
  return layout;
}

void NfLayout::save() const { save(defaultFile()); }

void NfLayout::save(const std::filesystem::path& file) const {
  os::IniProfile ini(file, stationFileAccess());
  // Each write is one locked rewrite of the file: the missing keys go in one
  // step, then only the values that changed are rewritten.
  std::vector<os::IniEntry> entries;
  // On/off states are written as "1" and "0".
  for (const auto& [name, on] : checks_) entries.push_back({kLayoutSection, name, on ? "1" : "0"});
  for (const auto& [name, value] : values_) entries.push_back({kLayoutSection, name, std::to_string(value)});
  // Only the keys not yet in the section are added, each with this layout's value.
  ini.addMissing(entries);
  for (const auto& [name, on] : checks_)
    if (ini.readBool(kLayoutSection, name, !on) != on) ini.writeBool(kLayoutSection, name, on);
  for (const auto& [name, value] : values_)
    if (ini.readInteger(kLayoutSection, name, value + 1) != value) ini.writeInteger(kLayoutSection, name, value);
}

}  // namespace vexo::fiscal
