/*
 * Checks Brazilian taxpayer numbers, state registrations and postal codes by digit arithmetic.
 * Each public check first turns the text into digits with digitsOf, which drops dots, dashes,
 * slashes and whitespace and refuses anything else. Small helpers then compute weighted sums and
 * modulo rules. State registrations dispatch through a static table keyed by the uppercase state
 * abbreviation. São Paulo is handled apart because its rural form begins with a letter. Postal
 * codes compare their first five digits with a second static table of ranges per state.
 */
#include "platform/sintegra/documents.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <vector>

namespace vexo::sintegra {
namespace {

using Digits = std::vector<int>;

// The digits of a number typed with punctuation; nothing when another
// character remains.
std::optional<Digits> digitsOf(const QString& text) {
  // Static, so the pattern is compiled once. Text made only of punctuation becomes empty and is
  // refused, so callers never receive an empty digit vector.
  static const QRegularExpression punctuation(R"([.\-/\s])");
  QString t = QString(text).remove(punctuation);
  if (t.isEmpty()) return std::nullopt;
  Digits d;
  for (QChar c : t) {
    if (c < u'0' || c > u'9') return std::nullopt;
    d.push_back(c.unicode() - '0');
  }
  return d;
}

// front() needs a non-empty vector, which digitsOf guarantees.
bool allEqual(const Digits& d) {
  return std::all_of(d.begin(), d.end(), [&](int x) { return x == d.front(); });
}
bool allZero(const Digits& d) {
  return std::all_of(d.begin(), d.end(), [](int x) { return x == 0; });
}

// Sum of digits [from, from + weights) times the weights.
int weighted(const Digits& d, size_t from, const std::vector<int>& weights) {
  int sum = 0;
  // Callers must ensure that from + weights.size() does not exceed d.size(); they do so by testing
  // the length first.
  for (size_t i = 0; i < weights.size(); ++i) sum += d[from + i] * weights[i];
  return sum;
}

// Weights n..2 for n digits.
std::vector<int> descending(int count) {
  std::vector<int> w;
  // Starting at count + 1 yields exactly count weights: descending(8) is 9,8,7,6,5,4,3,2.
  for (int i = count + 1; i >= 2; --i) w.push_back(i);
  return w;
}

// Modulo 11: remainder 0 or 1 gives 0, else 11 - remainder.
int mod11(int sum) {
  // Sum 100 leaves remainder 1 and gives 0. Sum 105 leaves remainder 6 and gives 5.
  int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}
// 11 - remainder, minus 10 when that reaches 10.
int mod11Wrapped(int sum) {
  // Remainder 0 makes 11, which becomes 1. Remainder 1 makes 10, which becomes 0. Remainder 4
  // gives 7.
  int d = 11 - sum % 11;
  return d >= 10 ? d - 10 : d;
}
// (sum * 10) mod 11, with 10 giving 0.
int mod11Times10(int sum) {
  // Sum 13 gives 130 % 11 = 9. Sum 1 gives 10, which becomes 0.
  int d = sum * 10 % 11;
  return d == 10 ? 0 : d;
}

// d must hold at least as many digits as the prefix.
bool startsWith(const Digits& d, std::initializer_list<int> prefix) {
  return std::equal(prefix.begin(), prefix.end(), d.begin());
}
// Reads count digits starting at from as one decimal number: digits 2,9,1 give 291.
int number(const Digits& d, size_t from, size_t count) {
  int n = 0;
  for (size_t i = from; i < from + count; ++i) n = n * 10 + d[i];
  return n;
}

// The common rule: nine digits, the last one mod 11 over the first eight.
bool nineDigitsMod11(const Digits& d) { return d.size() == 9 && d[8] == mod11(weighted(d, 0, descending(8))); }

// Two check digits at the end, each mod 11 with its weights.
bool twoCheckDigits(const Digits& d, size_t length, const std::vector<int>& w1, const std::vector<int>& w2) {
  // The second-to-last digit is checked over w1 and the last over w2. Every caller passes a w2 one
  // weight longer, so the last check also covers the first check digit.
  if (d.size() != length) return false;
  return d[length - 2] == mod11(weighted(d, 0, w1)) && d[length - 1] == mod11(weighted(d, 0, w2));
}

// Thirteen digits starting with 0 and then the given digit (1 for AC, 7 for DF), with two check
// digits over the first eleven and twelve digits.
bool acreOrDf(const Digits& d, int second) {
  return d.size() == 13 && d[0] == 0 && d[1] == second &&
         twoCheckDigits(d, 13, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

bool amapa(const Digits& d) {
  if (d.size() != 9 || !startsWith(d, {0, 3})) return false;
  // base is the first eight digits read as a number. In the first range 5 is added to the sum. In
  // the second range 9 is added and a result of 11 becomes 1. Outside both ranges nothing is added
  // and 11 becomes 0.
  int base = number(d, 0, 8), p = 0, fallback = 0;
  if (base >= 3000001 && base <= 3017000) p = 5;
  else if (base >= 3017001 && base <= 3019022) p = 9, fallback = 1;
  // With p = 5 and a weighted sum of 100: 105 % 11 = 6, so dv = 5.
  int dv = 11 - (p + weighted(d, 0, descending(8))) % 11;
  if (dv == 10) dv = 0;
  if (dv == 11) dv = fallback;
  return d[8] == dv;
}

bool amazonas(const Digits& d) {
  if (d.size() != 9) return false;
  int sum = weighted(d, 0, descending(8));
  // For sums 2 to 10 this equals mod11. The branch changes the result only for sums 0 and 1.
  return d[8] == (sum < 11 ? 11 - sum : mod11(sum));
}

bool bahia(const Digits& d) {
  if (d.size() != 8 && d.size() != 9) return false;
  size_t n = d.size();
  // The selector is the first digit of an 8-digit number or the second of a 9-digit one. A
  // selector of 6, 7 or 9 chooses mod 11; anything else chooses mod 10, where remainder r gives 10
  // - r and 0 stays 0.
  int selector = n == 8 ? d[0] : d[1];
  bool modulo10 = selector != 6 && selector != 7 && selector != 9;
  auto check = [&](int sum) {
    if (!modulo10) return mod11(sum);
    int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
  };
  // The second check digit comes first, over the base; the first one then
  // over the base followed by the second.
  int second = check(weighted(d, 0, descending(int(n) - 2)));
  // The base is the first n - 2 digits plus the computed second digit. The first check digit's
  // weights therefore run from n down to 2 over n - 1 digits.
  Digits withSecond(d.begin(), d.end() - 2);
  withSecond.push_back(second);
  int first = check(weighted(withSecond, 0, descending(int(n) - 1)));
  return d[n - 2] == first && d[n - 1] == second;
}

bool goias(const Digits& d) {
  if (d.size() != 9) return false;
  // Only the prefixes 10, 11 and 20 to 29 get as far as the check digit.
  int prefix = number(d, 0, 2);
  if (prefix != 10 && prefix != 11 && (prefix < 20 || prefix > 29)) return false;
  int r = weighted(d, 0, descending(8)) % 11;
  if (r == 1) {
    // Registrations 10103105 to 10119997 have been issued with check digit
    // 1 as well as 0 for this remainder; both are accepted there.
    int base = number(d, 0, 8);
    return d[8] == 0 || (d[8] == 1 && base >= 10103105 && base <= 10119997);
  }
  return d[8] == (r == 0 ? 0 : 11 - r);
}

// Takes d by value so it can left-pad it with zeros to eleven digits. Shorter numbers are checked
// as if zero-filled: ten weights cover indexes 0 to 9 and index 10 is the check digit.
bool matoGrosso(Digits d) {
  if (d.size() > 11) return false;
  d.insert(d.begin(), 11 - d.size(), 0);
  return d[10] == mod11(weighted(d, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool minasGerais(const Digits& d) {
  if (d.size() != 13) return false;
  // First check digit: a 0 after the 3-digit municipality, weights 1,2,1,2...,
  // the digits of the products summed, up to the next multiple of 10.
  Digits padded(d.begin(), d.begin() + 3);
  padded.push_back(0);
  padded.insert(padded.end(), d.begin() + 3, d.begin() + 11);
  int sum = 0;
  for (size_t i = 0; i < padded.size(); ++i) {
    // Even positions weigh 1 and odd ones 2. A two-digit product adds both of its digits: 7 × 2 =
    // 14 adds 1 + 4 = 5.
    int p = padded[i] * (i % 2 == 0 ? 1 : 2);
    sum += p / 10 + p % 10;
  }
  // A sum of 37 gives 3. A multiple of 10 gives 0 through the outer % 10.
  int first = (10 - sum % 10) % 10;
  if (d[11] != first) return false;
  // The second check digit covers the original twelve digits, the first check digit included but
  // the inserted 0 left out.
  return d[12] == mod11(weighted(d, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool pernambuco(const Digits& d) {
  // Nine-digit numbers carry two mod 11 digits, over 7 and then 8 digits. Fourteen-digit numbers
  // carry one wrapped digit over the first 13.
  if (d.size() == 9) return twoCheckDigits(d, 9, descending(7), descending(8));
  if (d.size() == 14) return d[13] == mod11Wrapped(weighted(d, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}));
  return false;
}

bool rioGrandeDoNorte(const Digits& d) {
  // Nine or ten digits starting with 20. The last digit checks every digit before it, with weights
  // from the length down to 2.
  if ((d.size() != 9 && d.size() != 10) || !startsWith(d, {2, 0})) return false;
  int base = int(d.size()) - 1;
  return d[base] == mod11Times10(weighted(d, 0, descending(base)));
}

bool rondonia(const Digits& d) {
  if (d.size() == 14) return d[13] == mod11Wrapped(weighted(d, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
  // The nine-digit form weighs only digits 3 to 7 and skips the first three.
  if (d.size() == 9) return d[8] == mod11Wrapped(weighted(d, 3, {6, 5, 4, 3, 2}));
  return false;
}

bool roraima(const Digits& d) {
  // The weights rise from 1 to 8, and the check digit is the plain remainder mod 9.
  return d.size() == 9 && startsWith(d, {2, 4}) && d[8] == weighted(d, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

// São Paulo's check digit: the remainder mod 11, its rightmost digit.
int spDigit(int sum) { return sum % 11 % 10; }

bool saoPaulo(const QString& typed) {
  QString t = typed.trimmed().toUpper();
  if (t.startsWith(u'P')) {  // rural producer: P + 8 digits, check digit, 3 digits
    auto d = digitsOf(t.mid(1));
    // The rural form has one check digit, at index 8. The three digits after it are not checked.
    return d && d->size() == 12 && !allZero(*d) && (*d)[8] == spDigit(weighted(*d, 0, {1, 3, 4, 5, 6, 7, 8, 10}));
  }
  auto d = digitsOf(t);
  // The ordinary form has check digits at indexes 8 and 11. The second one's eleven weights span
  // indexes 0 to 10, so they include the first check digit.
  return d && d->size() == 12 && !allZero(*d) && (*d)[8] == spDigit(weighted(*d, 0, {1, 3, 4, 5, 6, 7, 8, 10})) &&
         (*d)[11] == spDigit(weighted(*d, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool tocantins(const Digits& d) {
  if (d.size() == 9) return nineDigitsMod11(d);
  if (d.size() != 11) return false;
  // An eleven-digit number carries a two-digit kind at indexes 2 and 3, which must be 01, 02, 03
  // or 99. The kind is left out of the eight-digit base for the check digit.
  int kind = number(d, 2, 2);
  if (kind != 1 && kind != 2 && kind != 3 && kind != 99) return false;
  Digits base{d[0], d[1], d[4], d[5], d[6], d[7], d[8], d[9]};
  return d[10] == mod11(weighted(base, 0, descending(8)));
}

using Rule = std::function<bool(const Digits&)>;

// Built on first use and holds 26 states. SP is absent because Verifica_InscEst handles it
// directly.
const std::map<QString, Rule>& rules() {
  static const std::map<QString, Rule> table{
      {"AC", [](const Digits& d) { return acreOrDf(d, 1); }},
      {"AL",
       [](const Digits& d) {
         return d.size() == 9 && startsWith(d, {2, 4}) && d[8] == mod11Times10(weighted(d, 0, descending(8)));
       }},
      {"AP", amapa},
      {"AM", amazonas},
      {"BA", bahia},
      {"CE", nineDigitsMod11},
      {"DF", [](const Digits& d) { return acreOrDf(d, 7); }},
      {"ES", nineDigitsMod11},
      {"GO", goias},
      {"MA",
       [](const Digits& d) {
         return startsWith(d, {1, 2}) && nineDigitsMod11(d);
       }},
      {"MT", [](const Digits& d) { return matoGrosso(d); }},
      {"MS",
       [](const Digits& d) {
         return (startsWith(d, {2, 8}) || startsWith(d, {5, 0})) && nineDigitsMod11(d);
       }},
      {"MG", minasGerais},
      {"PA",
       [](const Digits& d) {
         return d.size() == 9 && (startsWith(d, {1, 5}) || (d[0] == 7 && d[1] >= 5)) && nineDigitsMod11(d);
       }},
      {"PB", nineDigitsMod11},
      {"PR",
       [](const Digits& d) {
         return twoCheckDigits(d, 10, {3, 2, 7, 6, 5, 4, 3, 2}, {4, 3, 2, 7, 6, 5, 4, 3, 2});
       }},
      {"PE", pernambuco},
      {"PI", nineDigitsMod11},
      {"RJ",
       [](const Digits& d) {
         return d.size() == 8 && d[7] == mod11(weighted(d, 0, {2, 7, 6, 5, 4, 3, 2}));
       }},
      {"RN", rioGrandeDoNorte},
      {"RS",
       [](const Digits& d) {
         return d.size() == 10 && d[9] == mod11(weighted(d, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
       }},
      {"RO", rondonia},
      {"RR", roraima},
      {"SC", nineDigitsMod11},
      {"SE", nineDigitsMod11},
      {"TO", tocantins},
  };
  return table;
}

struct CepRange {
  int from, to;  // the first five digits
};

// Inclusive ranges over the first five digits, so SP's 1000 is "01000". AM, DF and GO have two
// ranges each because their codes interleave with RR's and with each other's.
const std::map<QString, std::vector<CepRange>>& cepRanges() {
  static const std::map<QString, std::vector<CepRange>> table{
      {"SP", {{1000, 19999}}},
      {"RJ", {{20000, 28999}}},
      {"ES", {{29000, 29999}}},
      {"MG", {{30000, 39999}}},
      {"BA", {{40000, 48999}}},
      {"SE", {{49000, 49999}}},
      {"PE", {{50000, 56999}}},
      {"AL", {{57000, 57999}}},
      {"PB", {{58000, 58999}}},
      {"RN", {{59000, 59999}}},
      {"CE", {{60000, 63999}}},
      {"PI", {{64000, 64999}}},
      {"MA", {{65000, 65999}}},
      {"PA", {{66000, 68899}}},
      {"AP", {{68900, 68999}}},
      {"AM", {{69000, 69299}, {69400, 69899}}},
      {"RR", {{69300, 69399}}},
      {"AC", {{69900, 69999}}},
      {"DF", {{70000, 72799}, {73000, 73699}}},
      {"GO", {{72800, 72999}, {73700, 76799}}},
      {"RO", {{76800, 76999}}},
      {"TO", {{77000, 77999}}},
      {"MT", {{78000, 78899}}},
      {"MS", {{79000, 79999}}},
      {"PR", {{80000, 87999}}},
      {"SC", {{88000, 89999}}},
      {"RS", {{90000, 99999}}},
  };
  return table;
}

// Numbers whose digits are all the same, such as "111.111.111-11", are refused before any
// check-digit arithmetic.
bool cpfOrCnpj(const QString& text, size_t length, const std::vector<int>& w1, const std::vector<int>& w2) {
  auto d = digitsOf(text);
  return d && d->size() == length && !allEqual(*d) && twoCheckDigits(*d, length, w1, w2);
}

}  // namespace

bool Verifica_CPF(const QString& cpf) { return cpfOrCnpj(cpf, 11, descending(9), descending(10)); }

bool Verifica_CNPJ(const QString& cnpj) {
  return cpfOrCnpj(cnpj, 14, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

bool Verifica_InscEst(const QString& inscEstadual, const QString& uf) {
  QString state = uf.trimmed().toUpper();
  auto rule = rules().find(state);
  // SP is missing from the table but passes here. Any other unknown abbreviation gives false, even
  // with "ISENTO".
  if (rule == rules().end() && state != "SP") return false;
  // The exemption word is tested only after the state, so it passes only for a known state.
  if (inscEstadual.trimmed().compare("ISENTO", Qt::CaseInsensitive) == 0) return true;
  if (state == "SP") return saoPaulo(inscEstadual);  // the only rule with a letter
  // Zeros pass several states' check digits but are nobody's registration.
  auto d = digitsOf(inscEstadual);
  // rule is valid here: SP has already returned, and every other state missing from the table
  // returned false above.
  return d && !allZero(*d) && rule->second(*d);
}

bool Verifica_CEP_UF(const QString& cep, const QString& uf) {
  auto d = digitsOf(cep);
  if (!d || d->size() != 8) return false;
  // "01310-100" gives 1310, which lies inside SP's range.
  int prefix = number(*d, 0, 5);
  auto inRanges = [&](const std::vector<CepRange>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const CepRange& r) { return prefix >= r.from && prefix <= r.to; });
  };
  QString state = uf.trimmed().toUpper();
  // A blank state accepts any code whose prefix lies in some state's range. Prefixes below 1000
  // fit none.
  if (state.isEmpty())
    return std::any_of(cepRanges().begin(), cepRanges().end(),
                       [&](const auto& entry) { return inRanges(entry.second); });
  auto ranges = cepRanges().find(state);
  return ranges != cepRanges().end() && inRanges(ranges->second);
}

}  // namespace vexo::sintegra
