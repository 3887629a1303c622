// The preset window and the pump information window over the simulator.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "monitoria/app/preset_frm.h"
#include "monitoria/app/pump_info_frm.h"
#include "monitoria/app/tests/monitor_fixture.h"

namespace vexo::monitoria::testing {
namespace {

using ui::Answer;
using ui::Icon;

// Pumps that wait for a command: no automatic authorisation.
class Preset : public SimulatedMonitor {
 protected:
  Preset() : SimulatedMonitor(2, {1, 2}, false) {}
  void SetUp() override {
    open();
    ASSERT_TRUE(monitorShows(1, '1'));
  }
};

TEST_F(Preset, InMoneyIsConfirmedSentInCentsAndClosesTheWindow) {
  bool opened = false;
  onModal<TPresetBicoFrm>([&](TPresetBicoFrm& w) {
    opened = true;
    EXPECT_EQ(w.GroupBox1->title(), " Bomba 01:");
    EXPECT_TRUE(w.CurrencyEdit1->isEnabled());
    EXPECT_FALSE(w.CurrencyEdit2->isEnabled());
    EXPECT_TRUE(w.BitBtn3->isVisible());
    EXPECT_FALSE(w.BitBtn4->isVisible());
    EXPECT_EQ(window->presetWindow(), &w);

    QTest::keyClicks(w.CurrencyEdit1, "0");
    QTest::keyClick(w.CurrencyEdit1, Qt::Key_Return);  // Enter confirms
    EXPECT_EQ(prompt.texts(),
              QStringList{"Valor de Preset em Dinheiro inválido...\nVerifique o valor e tente novamente."});
    EXPECT_TRUE(w.isVisible());

    prompt.clear();
    w.CurrencyEdit1->clear();
    QTest::keyClicks(w.CurrencyEdit1, "25.5");  // the dot is the decimal comma
    EXPECT_EQ(w.CurrencyEdit1->text(), "25,5");
    prompt.answer({Answer::Yes});
    w.BitBtn3->click();
    EXPECT_FALSE(w.isVisible());
  });
  window->BitBtn3->click();
  ASSERT_TRUE(opened);
  EXPECT_EQ(window->presetWindow(), nullptr);
  EXPECT_EQ(prompt.texts(), (QStringList{"Deseja Confirmar o Preset em Dinheiro no valor de: R$ 25,50 ?",
                                         "Preset em Dinheiro efetuado com sucesso!"}));
  // Before the first sale of the run the preset goes at price level 1.
  EXPECT_TRUE(sawCommand("P010100002550"));
  EXPECT_TRUE(monitorShows(1, '9'));  // the preset authorised the pump
}

TEST_F(Preset, InLitresOnAPumpThatStartedFuelingMeanwhileIsRefusedAndTheWindowStaysOpen) {
  window->GBoxBomba1Click(2);
  bool stayedOpen = false;
  onModal<TPresetBicoFrm>([&](TPresetBicoFrm& w) {
    EXPECT_TRUE(w.CurrencyEdit2->isEnabled());
    EXPECT_TRUE(w.BitBtn4->isVisible());
    QTest::keyClicks(w.CurrencyEdit2, "20");
    // While the question is open the pump is authorised and a customer starts.
    prompt.beforeNextAnswer = [&] {
      pump(2).AutorizarBomba();
      sim.forecourt().liftNozzle(2, 1);
      ASSERT_TRUE(monitorShows(2, '2'));
      EXPECT_FALSE(w.BitBtn4->isEnabled());  // the main window disabled it
    };
    prompt.answer({Answer::Yes});
    w.BitBtn4Click();
    stayedOpen = w.isVisible();
  });
  window->BitBtn4->click();
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(prompt.boxes().size(), 2u);
  EXPECT_EQ(prompt.boxes()[0].text, "Deseja Confirmar o Preset em Litros no valor de: 20,000 ?");
  EXPECT_EQ(prompt.boxes()[1].text,
            "Não foi possível efetuar o Preset em Litros...\nEstado atual da bomba não permite preset, verifique "
            "estado e tente novamente.");
  EXPECT_EQ(prompt.boxes()[1].icon, Icon::Error);
  for (const std::string& c : sim.commands()) EXPECT_NE(c.front(), 'P') << c;
}

// A value that comes to nothing in the concentrator's units (under half a
// cent, under half a hundredth of a litre) would go as a preset of 0, which
// sets no limit at all: it is refused as a preset of 0 is, and the next
// value typed goes to its pump. Each pump stops where the hand arithmetic
// says, at 5,790 a litre.
TEST_F(Preset, ThatComesToNothingIsInvalidAndTheNextValueGoesToItsPump) {
  const struct {
    Qt::Key pumpKey;
    int pump;
    PresetKind kind;
    const char* tooSmall;
    const char* typed;
    const char* invalid;
    const char* question;
    const char* notice;
    std::string command;
    std::int64_t millilitres, cents;
  } cases[] = {
      {Qt::Key_F2, 2, PresetKind::Volume, "0,004", "10.5",
       "Valor de Preset em Litros inválido...\nVerifique o valor e tente novamente.",
       "Deseja Confirmar o Preset em Litros no valor de: 10,500 ?", "Preset em Litros efetuado com sucesso!",
       "P0211000105001", 10500, 6080},  // 10,5 l x 5,79 = 60,795
      {Qt::Key_F1, 1, PresetKind::Money, "0,001", "50",
       "Valor de Preset em Dinheiro inválido...\nVerifique o valor e tente novamente.",
       "Deseja Confirmar o Preset em Dinheiro no valor de: R$ 50,00 ?", "Preset em Dinheiro efetuado com sucesso!",
       "P010100005000", 8635, 5000},  // 50 / 5,79 = 8,6355 l; 8,635 l x 5,79 = 49,997
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    prompt.clear();
    sim.clearCommands();
    QTest::keyClick(window.get(), c.pumpKey);
    ASSERT_EQ(window->selectedPump(), c.pump);
    onModal<TPresetBicoFrm>([&](TPresetBicoFrm& w) {
      QLineEdit* edit = c.kind == PresetKind::Money ? w.CurrencyEdit1 : w.CurrencyEdit2;
      QTest::keyClicks(edit, c.tooSmall);
      prompt.answer({Answer::Yes});
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_EQ(prompt.texts(), QStringList{c.invalid});
      ASSERT_TRUE(w.isVisible());

      edit->clear();
      prompt.clear();
      prompt.recorded.answers.clear();
      QTest::keyClicks(edit, c.typed);
      prompt.answer({Answer::Yes});
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_FALSE(w.isVisible());
    });
    (c.kind == PresetKind::Money ? window->BitBtn3 : window->BitBtn4)->click();
    EXPECT_EQ(prompt.texts(), (QStringList{c.question, c.notice}));
    std::vector<std::string> presets;
    for (const std::string& s : sim.commands())
      if (s.front() == 'P') presets.push_back(s);
    EXPECT_EQ(presets, std::vector<std::string>{c.command});

    ASSERT_TRUE(monitorShows(c.pump, '9'));
    const std::size_t before = sales.sales.size();
    sim.forecourt().liftNozzle(c.pump, 1);
    ASSERT_TRUE(monitorShows(c.pump, '2'));
    sim.forecourt().dispense(c.pump, 30000);  // the preset stops the pump
    ASSERT_TRUE(waitFor([&] { return sales.sales.size() > before; }));
    const Fueling& sold = sales.sales.back().front();
    EXPECT_EQ(sold.pump, c.pump);
    EXPECT_EQ(sold.millilitres, c.millilitres);
    EXPECT_EQ(sold.cents, c.cents);
    ASSERT_TRUE(monitorShows(c.pump, '1'));
  }
}

TEST_F(Preset, OfAThousandLitresIsRefusedByTheLibrary) {
  onModal<TPresetBicoFrm>([&](TPresetBicoFrm& w) {
    QTest::keyClicks(w.CurrencyEdit2, "1000");
    prompt.answer({Answer::Yes});
    w.BitBtn4->click();
    EXPECT_FALSE(w.isVisible());  // closed also when the preset failed
  });
  window->BitBtn4->click();
  ASSERT_EQ(prompt.boxes().size(), 2u);
  EXPECT_EQ(prompt.boxes()[1].title, "Atenção :: Erro");
  EXPECT_EQ(prompt.boxes()[1].text,
            "ZeltPresetLitros - Erro nos parâmetros ou a bomba não está em estado DESAUTORAZADA OU BICOFORA.");
}

class PumpInformation : public SimulatedMonitor {
 protected:
  PumpInformation() : SimulatedMonitor(2, {1, 2, 3}, false) {}
};

TEST_F(PumpInformation, ShowsThePumpItsNozzlesAndFollowsAFueling) {
  open();
  ASSERT_TRUE(monitorShows(1, '1'));
  bool opened = false;
  onModal<TEncerrantesListMFrm>([&](TEncerrantesListMFrm& w) {
    opened = true;
    EXPECT_EQ(window->infoWindow(), &w);
    EXPECT_EQ(w.GBoxBombaXX->title(), " Bomba 01:");
    EXPECT_EQ(w.StatusLabel->text(), "Não Autorizada");
    EXPECT_EQ(w.LabelNumBicos->text(), "3");
    EXPECT_EQ(w.LabelFrentista->text(), "7 - Ana");
    EXPECT_EQ(w.LabelEncerrantes->text(), "0,000");
    EXPECT_EQ(w.BitBtn01->text(), "F1 - Liberar");
    EXPECT_TRUE(w.BitBtn02->isEnabled());
    EXPECT_FALSE(w.BitBtn03->isEnabled());
    EXPECT_FALSE(w.CheckBox1->isChecked());
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(w.GBoxBico[std::size_t(n - 1)]->isVisibleTo(&w)) << n;
    EXPECT_FALSE(w.GBoxBico[3]->isVisibleTo(&w));
    EXPECT_EQ(w.findChild<QLabel*>("LabelProduto3")->text(), "Diesel S10");

    // The automatic authorisation box: the next lift is authorised at once.
    w.CheckBox1->click();
    EXPECT_TRUE(pump(1).autoAuthorise());
    sim.forecourt().liftNozzle(1, 2);
    ASSERT_TRUE(waitFor([&] { return w.BitBtn01->text() == "F1 - Pausar"; }));
    EXPECT_EQ(w.StatusLabel->text(), "Abastecendo");
    sim.forecourt().dispense(1, 20500);

    // F1 pauses (and switches automatic authorisation off); F1 again resumes.
    prompt.answer({Answer::Yes});
    QTest::keyClick(&w, Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return w.BitBtn01->text() == "F1 - Liberar"; }));
    EXPECT_EQ(pump(1).state(), '8');
    EXPECT_FALSE(pump(1).autoAuthorise());
    prompt.answer({Answer::Yes});
    QTest::keyClick(&w, Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return pump(1).state() == '2'; }));
    EXPECT_TRUE(prompt.texts().contains("Deseja LIBERAR Abastecimento na Bomba 01?"));

    sim.forecourt().hangUp(1);
    ASSERT_TRUE(waitFor([&] { return !sales.sales.empty() && w.LabelUltBico->text() == "Bico 02"; }));
    EXPECT_EQ(w.findChild<QLabel*>("LabelLitros2")->text(), "20,500");
    EXPECT_EQ(w.findChild<QLabel*>("LabelTotalPagar2")->text(), "R$ 81,80");  // 20,5 l at 3,990
    EXPECT_EQ(w.findChild<QLabel*>("LabelEncLitros2")->text(), "1.020,500");
    EXPECT_EQ(w.findChild<QLabel*>("LabelEncDinheiro2")->text(), "R$ 5.871,80");
    EXPECT_FALSE(w.findChild<QLabel*>("LabelUltVenda2")->text().isEmpty());
    EXPECT_TRUE(w.findChild<QLabel*>("LabelUltVenda1")->text().isEmpty());
    EXPECT_EQ(w.LabelEncerrantes->text(), "5.871,800");
    EXPECT_EQ(w.texts().lastNozzle, "Bico 02");
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  });
  window->BitBtn2->click();
  ASSERT_TRUE(opened);
  EXPECT_EQ(window->infoWindow(), nullptr);
}

TEST_F(PumpInformation, OpensWithADoubleClickOnTheSelectedPumpDisplay) {
  open();
  bool opened = false;
  onModal<TEncerrantesListMFrm>([&](TEncerrantesListMFrm&) { opened = true; });
  QTest::mouseDClick(window->StatusImageXX, Qt::LeftButton);
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace vexo::monitoria::testing
