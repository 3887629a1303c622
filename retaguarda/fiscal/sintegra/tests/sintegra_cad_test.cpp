// The Z-reduction and informant registrations on a real station database,
// driven through the back office's main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QTest>

#include "retaguarda/fiscal/sintegra/sintegra_info_cad.h"
#include "retaguarda/fiscal/sintegra/sintegra_reducao_z_cad.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "retaguarda/fiscal/sintegra/tests/sintegra_fixture.h"
#include "retaguarda/fiscal/sintegra/z_reduction.h"
#include "shared/testing/wait_for.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using data::DatasetState;

// These helpers drive registration windows directly and insert Z reductions on top of the
// inventory fixture.
class FiscalRegistrationTest : public InventoryTest {
 protected:
  static void type(retaguarda::RegistrationWindow* w, const QString& column, const QString& text) {
    // Sets the text without key events, so no per-key handler of the entry runs.
    qobject_cast<QLineEdit*>(w->control(column))->setText(text);
  }
  static QString shown(retaguarda::RegistrationWindow* w, const QString& column) {
    // Computed values are read from the child edit named "Computed" plus the column.
    return w->findChild<QLineEdit*>("Computed" + column)->text();
  }
  // Each row starts its counter at 1, with order '001' and model '2D'. The gross sale defaults to
  // "0", so the stored total alone is what a proposal can carry forward.
  void reduction(const QString& date, const QString& serial, int last, int z, int restart, const char* total,
                 const char* gross = "0") {
    exec(
        "insert into SINTEGRA_R60 (DATA_EMISSAO, NRO_SERIE_EQP, NRO_ORDEM_EQP, MODELO_DOC, NRO_CONTADOR_INICIO, "
        "NRO_CONTADOR_FIM, NRO_CONTADOR_Z, CONTADOR_REINICIO, VALOR_TOTAL_GERAL, VALOR_VENDA_BRUTA) values (:D, "
        ":S, '001', '2D', 1, :F, :Z, :R, :T, :G)",
        {{"D", date}, {"S", serial}, {"F", last}, {"Z", z}, {"R", restart}, {"T", total}, {"G", gross}});
  }
};

// Of the two BE0001 rows, the expectations follow the one with Z 41 and end counter 1500, not the
// one of the latest date, and the OTHER serial is ignored.
TEST_F(FiscalRegistrationTest, ANewReductionProposesItsCountersFromTheSerialsLastOne) {
  reduction("2024-03-05 00:00:00", "BE0001", 900, 30, 1, "500");
  reduction("2024-03-01 00:00:00", "BE0001", 1500, 41, 2, "1000");  // registered later, older date
  reduction("2024-03-06 00:00:00", "OTHER", 7000, 70, 7, "9000");
  auto* w = open<TSintegraReducaoZCadFrm>("CadReducaoZMnu");
  ASSERT_TRUE(w);
  click(Command::New);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  type(w, "DATA_EMISSAO", "06/03/24");
  type(w, "NRO_SERIE_EQP", "BE0001");
  w->Panel2Exit();
  data::Dataset* row = w->mainDataset();
  // 1500 + 2 = 1502. Z is 41 + 1 = 42, the restart counter 2 is kept, and the total 1000 is
  // carried over.
  EXPECT_EQ(row->field("NRO_CONTADOR_INICIO").toInt64(), 1502) << "two after the last coupon";
  EXPECT_EQ(row->field("NRO_CONTADOR_Z").toInt64(), 42);
  EXPECT_EQ(row->field("CONTADOR_REINICIO").toInt64(), 2);
  EXPECT_EQ(row->field("NRO_ORDEM_EQP").toString(), "001");
  EXPECT_EQ(w->decimalEntry("VALOR_TOTAL_GERAL")->value(), Decimal::fromInt(1000));
  // After the proposal, the focus is placed on the end counter, the next thing the operator must
  // type.
  EXPECT_EQ(QApplication::focusWidget(), w->control("NRO_CONTADOR_FIM"));

  // The gross sale is 200 + 5 = 205, since the cancellation counts in it as well as the rate row.
  w->decimalEntry("ALIQUOTA01")->setValue(Decimal(1700, 2));
  w->decimalEntry("VALOR_TPARCIAL01")->setValue(Decimal::fromInt(200));
  w->decimalEntry("CANCELAMENTO")->setValue(Decimal::fromInt(5));
  w->AtualizaT_Geral();
  EXPECT_EQ(w->decimalEntry("VALOR_TOTAL_GERAL")->value(), Decimal::fromInt(1205)) << "previous total + gross";
  type(w, "NRO_CONTADOR_FIM", "1600");
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  // The database concatenation gives decimals with a point; the windows show them with a comma.
  EXPECT_EQ(stored("select VALOR_VENDA_BRUTA || '|' || VALOR_TOTAL_GERAL || '|' || MODELO_DOC from SINTEGRA_R60 "
                   "where NRO_CONTADOR_FIM = 1600")
                .toString(),
            "205.00|1205.00|2D");
  // 17 % of 200 = 34, shown with two decimals and a comma.
  EXPECT_EQ(shown(w, "IMPOSTO01"), "34,00");
  // The main window is given a fixed size before the picture, so the screenshot check compares
  // like with like.
  principal->resize(1280, 900);
  QApplication::processEvents();
  screenshot(principal.get(), "sintegra_reducao_z");
}

TEST_F(FiscalRegistrationTest, ASecondReductionOfASerialOnADayIsRefusedOnInsertAndOnEdit) {
  reduction("2024-03-05 00:00:00", "BE0001", 1500, 41, 2, "1000");
  reduction("2024-03-06 00:00:00", "BE0001", 1600, 42, 2, "1100", "100");
  auto* w = open<TSintegraReducaoZCadFrm>("CadReducaoZMnu");
  const QString duplicate =
      "Já existe, com esta DATA, um registro para este Nº de SERIE.\nDigite uma Data ou um Nº "
      "de Série diferente";
  click(Command::New);
  type(w, "DATA_EMISSAO", "05/03/24");
  type(w, "NRO_SERIE_EQP", "BE0001");
  w->Panel2Exit();
  // The duplicate is already reported when the date and serial are left, before any save.
  EXPECT_EQ(boxTexts().back(), duplicate);
  type(w, "NRO_ORDEM_EQP", "001");
  for (const char* c : {"NRO_CONTADOR_INICIO", "NRO_CONTADOR_FIM", "NRO_CONTADOR_Z", "CONTADOR_REINICIO"})
    type(w, c, "1");
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(), duplicate + " e tente novamente...");
  EXPECT_EQ(count("SINTEGRA_R60"), 2) << "refused on insert as well";
  click(Command::Cancelar);

  // This is the stored row of 03-06, with total 1100 and gross 100.
  ASSERT_TRUE(w->mainDataset()->locate("NRO_CONTADOR_FIM", 1600));
  click(Command::Alterar);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Edit);
  w->decimalEntry("ALIQUOTA01")->setValue(Decimal(1700, 2));
  w->decimalEntry("VALOR_TPARCIAL01")->setValue(Decimal::fromInt(150));
  w->AtualizaT_Geral();
  EXPECT_EQ(w->decimalEntry("VALOR_TOTAL_GERAL")->value(), Decimal::fromInt(1150))
      << "stored total − stored gross + new gross";
  // Moving the edited row onto 05/03 collides with the other BE0001 row, so the edit is refused
  // like an insert.
  type(w, "DATA_EMISSAO", "05/03/24");
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(), duplicate + " e tente novamente...");
  // 07/03 is free, and the save stores the total recomputed from the new gross.
  type(w, "DATA_EMISSAO", "07/03/24");
  click(Command::Save);
  EXPECT_EQ(stored("select VALOR_TOTAL_GERAL from SINTEGRA_R60 where NRO_CONTADOR_FIM = 1600").toString(), "1150.00");
}

// The operator types the amounts of a new reduction and then of the stored
// one: each rate row's tax, the two sums, the gross sale and the grand total
// follow every key, before the save.
TEST_F(FiscalRegistrationTest, TypedAmountsShowTheirTaxesSumsAndGrossSaleAtOnce) {
  reduction("2024-03-05 00:00:00", "BE0001", 1500, 41, 2, "1000");
  auto* w = open<TSintegraReducaoZCadFrm>("CadReducaoZMnu");
  // Focus, select-all and real key clicks make each keystroke replace the old content and fire the
  // per-key recomputation.
  auto typeIn = [&](const char* column, const char* text) {
    QLineEdit* entry = w->decimalEntry(column);
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, text);
  };
  // The grand total entry, followed by the five computed displays, joined by '|' so one comparison
  // checks them all.
  auto displays = [&] {
    QStringList out{w->decimalEntry("VALOR_TOTAL_GERAL")->text()};
    for (const char* column : {"VENDA_BRUTA", "IMPOSTO01", "IMPOSTO02", "SOMA_VALORES", "SOMA_IMPOSTOS"})
      out << shown(w, column);
    return out.join('|');
  };
  click(Command::New);
  type(w, "DATA_EMISSAO", "06/03/24");
  auto* serial = qobject_cast<QLineEdit*>(w->control("NRO_SERIE_EQP"));
  serial->setFocus();
  QTest::keyClicks(serial, "BE0001");
  QTest::keyClick(serial, Qt::Key_Return);  // leaving the panel proposes the counters
  ASSERT_EQ(w->mainDataset()->field("NRO_CONTADOR_INICIO").toInt64(), 1502);
  type(w, "NRO_CONTADOR_FIM", "1600");
  // The point is taken as the decimal separator here: 5,50 enters the gross sale below.
  typeIn("CANCELAMENTO", "5.5");
  typeIn("DESCONTO", "2");
  typeIn("ALIQUOTA01", "17");
  typeIn("VALOR_TPARCIAL01", "200");
  typeIn("ALIQUOTA02", "12");
  typeIn("VALOR_TPARCIAL02", "50,25");
  // 5,50 + 2 + 200 + 50,25 = 257,75 on 1000; 17 % of 200 = 34; 12 % of 50,25 = 6,03.
  EXPECT_EQ(displays(), "1257,75|257,75|34,00|6,03|250,25|40,03");
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  EXPECT_EQ(stored("select VALOR_VENDA_BRUTA || '|' || VALOR_TOTAL_GERAL from SINTEGRA_R60 where NRO_CONTADOR_FIM = "
                   "1600")
                .toString(),
            "257.75|1257.75");

  click(Command::Alterar);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Edit);
  typeIn("VALOR_TPARCIAL01", "100");
  // 1257,75 - 257,75 + 157,75; 17 % of 100 = 17.
  EXPECT_EQ(displays(), "1157,75|157,75|17,00|6,03|150,25|23,03");
}

// A bad date left by Enter is one box. Enter has moved the focus to the
// serial; the date's box, coming up, takes the focus from the serial (the
// platform's focus-out with the active-window reason), which is no leaving
// of the serial by the operator. Then the date takes the focus back.
TEST_F(FiscalRegistrationTest, ABadDateLeftByEnterIsOneBox) {
  auto* w = open<TSintegraReducaoZCadFrm>("CadReducaoZMnu");
  ASSERT_TRUE(w);
  click(Command::New);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  auto* date = qobject_cast<QLineEdit*>(w->control("DATA_EMISSAO"));
  QWidget* serial = w->control("NRO_SERIE_EQP");
  date->setFocus();
  date->selectAll();
  // 31 February is no valid date, so Enter raises the date box.
  QTest::keyClicks(date, "31/02/2024");
  QTest::keyClick(date, Qt::Key_Return);
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma Data valida"});
  // This imitates the focus-out that the box itself causes on the serial, which must not raise a
  // second box.
  QFocusEvent toTheBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(serial, &toTheBox);
  ASSERT_TRUE(vexo::testing::waitFor([&] { return QApplication::focusWidget() == date; }));
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma Data valida"}) << "one box per bad entry";

  // The serial left empty by the operator still says so.
  date->selectAll();
  QTest::keyClicks(date, "06/03/2024");
  QTest::keyClick(date, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), serial);
  // With a valid date, Enter on the still-empty serial now gives the second box, the
  // mandatory-value message.
  QTest::keyClick(serial, Qt::Key_Return);
  EXPECT_EQ(boxTexts().size(), 2);
  EXPECT_TRUE(boxTexts().back().startsWith("É necessário um valor para  Nº Série."));
}

TEST_F(FiscalRegistrationTest, AValueWithoutItsRateIsRefusedOnSave) {
  auto* w = open<TSintegraReducaoZCadFrm>("CadReducaoZMnu");
  click(Command::New);
  type(w, "DATA_EMISSAO", "06/03/24");
  type(w, "NRO_SERIE_EQP", "BE0009");
  w->Panel2Exit();
  type(w, "NRO_ORDEM_EQP", "001");
  for (const char* c : {"NRO_CONTADOR_INICIO", "NRO_CONTADOR_FIM", "NRO_CONTADOR_Z", "CONTADOR_REINICIO"})
    type(w, c, "1");
  w->decimalEntry("ALIQUOTA01")->setValue(Decimal(1700, 2));
  w->decimalEntry("VALOR_TPARCIAL01")->setValue(Decimal::fromInt(200));
  w->decimalEntry("VALOR_TPARCIAL02")->setValue(Decimal::fromInt(100));  // no rate
  w->AtualizaT_Geral();
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(),
            "O valor da linha 2 da Tributação não tem alíquota.\nInforme a alíquota desse valor ou zere o valor.");
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(count("SINTEGRA_R60"), 0);
  // The focus goes to the rate of the line named in the message.
  EXPECT_EQ(QApplication::focusWidget(), w->decimalEntry("ALIQUOTA02"));

  w->decimalEntry("ALIQUOTA02")->setValue(Decimal(700, 2));
  click(Command::Save);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  EXPECT_EQ(count("SINTEGRA_R60"), 1);
}

// What record 60 cannot hold is refused as it is typed: a rate above
// 99,99 % and a total of more than ten digits before the comma.
TEST_F(FiscalRegistrationTest, ARateOrATotalTheTaxFileCannotHoldIsRefusedWhereItIsTyped) {
  auto* w = open<TSintegraReducaoZCadFrm>("CadReducaoZMnu");
  click(Command::New);
  auto* rate = w->decimalEntry("ALIQUOTA01");
  rate->setFocus();
  rate->selectAll();
  QTest::keyClicks(rate, "150");
  // The keys "1", "5" give 15; the "0" that would make 150 is dropped and the box explains why.
  EXPECT_EQ(rate->value(), Decimal::fromInt(15)) << "the key that made 150 % is dropped";
  EXPECT_EQ(boxTexts().back(), "A alíquota vai até 99,99 %: o arquivo do SIntegra não comporta uma maior.");
  rate->selectAll();
  QTest::keyClicks(rate, "99,99");
  EXPECT_EQ(rate->value(), Decimal(9999, 2));
  auto* value = w->decimalEntry("VALOR_TPARCIAL01");
  value->setFocus();
  value->selectAll();
  QTest::keyClicks(value, "123456789012");
  // Twelve digits are typed and the last two are dropped: 1234567890 keeps ten digits before the
  // comma.
  EXPECT_EQ(value->value(), Decimal::fromInt(1234567890)) << "ten digits before the comma";
}

TEST(ZReduction, AFirstReductionStartsFromZeros) {
  // With no previous reduction, the proposal starts at Z 1, start counter 2, restart 0 and a zero
  // grand total.
  const ZProposal p = proposeAfter(std::nullopt);
  EXPECT_EQ(p.contadorZ, 1);
  EXPECT_EQ(p.inicio, 2);
  EXPECT_EQ(p.reinicio, 0);
  EXPECT_TRUE(p.totalGeral.isZero());
  // 17,00 % of 10,05 = 1,7085, kept with four decimals and not rounded to cents by rateTax.
  EXPECT_EQ(rateTax(Decimal(1700, 2), Decimal(1005, 2)), Decimal(17085, 4));
}

// --------------------------------------------------------------- informant

class InformantTest : public FiscalRegistrationTest {
 protected:
  // Opens the informant window in insert mode with every field filled and UF SP; the save is left
  // to each test.
  TSintegraInfoCadFrm* fill(const QString& cnpj, const QString& ie, const QString& cep) {
    auto* w = open<TSintegraInfoCadFrm>("CadInformanteMnu");
    click(Command::New);
    type(w, "NOME_CONTRIBUINTE", "POSTO VEXO LTDA");
    type(w, "CGC", cnpj);
    type(w, "INSC_EST", ie);
    type(w, "FAX", "1133334444");
    type(w, "CEP", cep);
    type(w, "MUNICIPIO", "SAO PAULO");
    w->list("UF")->setCurrentText("SP");
    return w;
  }
};

TEST_F(InformantTest, WrongNumbersAreWarnedTogetherAndNothingIsStored) {
  // These numbers differ only in the last digit from the valid ones used by the other informant
  // tests.
  auto* w = fill("11.222.333/0001-82", "110.042.490.115", "99999-999");
  type(w, "NRO", "100");
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(),
            "Aviso:\n - O número de C.N.P.J. - 11.222.333/0001-82 não é um número de C.N.P.J. correto."
            "\n - O número de Inscrição Estadual - 110.042.490.115 não é um número de Inscrição Estadual correto."
            "\n - O CEP - 99999-999 não é CEP correto.");
  EXPECT_EQ(count("SINTEGRA_INFO"), 0);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  // Each refused field also has its label marked, not only its line in the box.
  for (const char* c : {"CGC", "INSC_EST", "CEP"}) EXPECT_TRUE(marked(w->label(c))) << c;
}

// What records 10 and 11 of the file cannot hold is refused on save, each
// field named: an 11-digit fax, a number of six digits, a 13-digit phone.
TEST_F(InformantTest, WhatTheFileCannotHoldIsRefused) {
  auto* w = fill("11.222.333/0001-81", "110.042.490.114", "01310100");
  // Digits are counted without punctuation: this fax has 11 digits, the number 6 and the phone 13,
  // against limits of 10, 5 and 12.
  type(w, "FAX", "(11) 93333-4444");
  type(w, "NRO", "100000");
  type(w, "TELEFONE", "55 11 93333-4444");
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(),
            "Aviso:"
            "\n - FAX: valor maior que o campo \"(11) 93333-4444\" (no máximo 10 dígitos): o arquivo do SIntegra não "
            "comporta esse valor."
            "\n - Nº: valor maior que o campo \"100000\" (no máximo 5 dígitos): o arquivo do SIntegra não comporta "
            "esse valor."
            "\n - Telefone: valor maior que o campo \"55 11 93333-4444\" (no máximo 12 dígitos): o arquivo do "
            "SIntegra não comporta esse valor.");
  EXPECT_EQ(count("SINTEGRA_INFO"), 0);
  for (const char* c : {"FAX", "NRO", "TELEFONE"}) EXPECT_TRUE(marked(w->label(c))) << c;
  // "(11) 3333-4444" has 10 digits, 1000 has 4 and "(11) 93333-4444" has 11, all within the
  // limits.
  type(w, "FAX", "(11) 3333-4444");
  type(w, "NRO", "1000");
  type(w, "TELEFONE", "(11) 93333-4444");
  click(Command::Save);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  EXPECT_EQ(count("SINTEGRA_INFO"), 1);
}

TEST_F(InformantTest, WithoutNumberTheComplementSaysSoAndASecondInformantIsRefused) {
  auto* w = fill("11.222.333/0001-81", "110.042.490.114", "01310100");
  // The checkbox writes "s/n" into the complement and disables the number field.
  w->CheckBox1()->click();
  EXPECT_EQ(qobject_cast<QLineEdit*>(w->control("COMPLEMENTO"))->text(), "s/n");
  EXPECT_FALSE(w->control("NRO")->isEnabled());
  screenshot(principal.get(), "sintegra_informante");
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join('|').toStdString();
  // coalesce to -1 shows that NRO is stored null; purpose 1 and IPI 0 are the values left by fill,
  // which sets neither.
  EXPECT_EQ(stored("select COMPLEMENTO || '|' || coalesce(NRO, -1) || '|' || COD_FINALIDADE || '|' || "
                   "CONTRIBUINTE_IPI from SINTEGRA_INFO")
                .toString(),
            "s/n|-1|1|0");

  // Only one informant may exist: New is refused and the window stays in browse.
  click(Command::New);
  EXPECT_EQ(boxTexts().back(), "Já existe um informante cadastrado. Escolha Alterar.");
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Browse);
}

}  // namespace
}  // namespace vexo::fiscal::testing
