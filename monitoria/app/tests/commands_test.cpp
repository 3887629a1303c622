// The forecourt commands window over the simulator: the track map, the
// prices, the commands for all pumps, the automatic authorisation switch,
// its keys and the report of all pumps.
#include <QEnterEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "monitoria/app/commands_frm.h"
#include "monitoria/app/legend_frm.h"
#include "monitoria/app/monitor_reports.h"
#include "monitoria/app/tests/monitor_fixture.h"
#include "platform/report/testing/caught_reports.h"

namespace vexo::monitoria::testing {
namespace {

using ui::Answer;

// Two pumps, each with nozzles of fuels 1 and 3, and automatic authorisation off (the third
// argument), so a lifted nozzle waits for the operator instead of being authorised by the pump
// itself.
class Commands : public SimulatedMonitor {
 protected:
  Commands() : SimulatedMonitor(2, {1, 3}, false) {}
  // Waiting for pump 2 to show '1' lets start-up finish before the command log is cleared, so
  // sent() and sawCommand() see only what the test itself caused.
  void SetUp() override {
    open();
    ASSERT_TRUE(monitorShows(2, '1'));
    sim.clearCommands();
  }
  // Opens the window, runs `act` in it and closes it.
  void inWindow(std::function<void(TComandosPistaMFrm&)> act) {
    // Proves the modal hook ran; if the window never opened, `act` would not run and its
    // expectations would pass unseen.
    bool opened = false;
    onModal<TComandosPistaMFrm>([&](TComandosPistaMFrm& w) {
      opened = true;
      act(w);
    });
    // onModal was armed just above, before this click opens the commands window; it rejects the
    // window afterwards if `act` left it open.
    window->BitBtn6->click();
    ASSERT_TRUE(opened);
  }
  // The commands whose first character is `letter`, in the order the simulator received them; the
  // poll's own requests start with other letters and drop out.
  std::vector<std::string> sent(char letter) {
    std::vector<std::string> out;
    for (const std::string& c : sim.commands())
      if (c.front() == letter) out.push_back(c);
    return out;
  }
};

// One question box; No sends nothing and shows no notice, while Yes sends one map command for each
// pump and nozzle (two pumps times two nozzles gives four) and then the success notice.
TEST_F(Commands, TheTrackMapIsSentOnlyOnYes) {
  inWindow([&](TComandosPistaMFrm& w) {
    prompt.answer({Answer::No});
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(prompt.boxes().size(), 1u);  // the question, and no notice
    EXPECT_TRUE(sent('X').empty());

    prompt.answer({Answer::Yes});
    QTest::keyClick(&w, Qt::Key_F1);
  });
  EXPECT_EQ(sent('X'), (std::vector<std::string>{"X0111000000", "X0132000000", "X0211000000", "X0232000000"}));
  EXPECT_EQ(prompt.texts().last(), "MAPA DE PISTA enviado com sucesso");
}

// The prices are read from committedFuels when F2 is pressed, not at start-up: 2.459 goes out as
// 002459 and 4.1996 as 004200, while 10.000 is refused by the library, which shows an error box
// between the question and the success notice.
TEST_F(Commands, ThePricesAreTheCommittedOnesInThousandthsAtLevelOne) {
  committedFuels[0].price = *Decimal::parse("2.459");   // changed since the monitor started
  committedFuels[1].price = *Decimal::parse("4.1996");  // rounds to 4,200
  committedFuels[2].price = *Decimal::parse("10.000");  // too dear for the concentrator
  inWindow([&](TComandosPistaMFrm& w) {
    prompt.answer({Answer::Yes});
    QTest::keyClick(&w, Qt::Key_F2);
  });
  EXPECT_EQ(sent('X'), (std::vector<std::string>{"X0011002459", "X0021004200"}));
  ASSERT_EQ(prompt.boxes().size(), 3u);
  EXPECT_EQ(prompt.boxes()[1].text,
            "ZeltProgramarPreco - Erro nos parâmetros. Algum parâmetro está fora de limite ou bomba não está "
            "configurada no arquivo Zelt.ini.");
  EXPECT_EQ(prompt.boxes()[2].text.toStdString(), "PROGRAMAÇÃO DE PREÇO enviada com sucesso");
}

// Each key asks once, sends one command per pump (deauthorising all sends a single E00) and then
// shows its notice.
TEST_F(Commands, ActOnEveryPump) {
  const struct {
    Qt::Key key;
    const char* question;
    std::vector<std::string> commands;
    const char* notice;
  } cases[] = {
      {Qt::Key_F4,
       "Tem certeza que deseja FECHAR TODAS AS BOMBAS?",
       {"U01", "U02"},
       "Comando de FECHAMENTO de todas as bombas enviado com sucesso"},
      {Qt::Key_F3,
       "Tem certeza que deseja ABRIR TODAS AS BOMBAS?",
       {"L01", "L02"},
       "Comando de ABERTURA de todas as bombas enviado com sucesso"},
      {Qt::Key_F6,
       "Tem certeza que deseja AUTORIZAR TODAS AS BOMBAS?",
       {"S01", "S02"},
       "Comando de AUTORIZAÇÃO de todas as bombas enviado com sucesso"},
      {Qt::Key_F7,
       "Tem certeza que deseja DESAUTORIZAR TODAS AS BOMBAS?",
       {"E00"},
       "Comando de DESAUTORIZAÇÃO de todas as bombas enviado com sucesso"},
  };
  inWindow([&](TComandosPistaMFrm& w) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.question);
      // Both logs are cleared for each case so its expectations see only its own question, notice
      // and commands.
      prompt.clear();
      sim.clearCommands();
      prompt.answer({Answer::Yes});
      QTest::keyClick(&w, c.key);
      std::vector<std::string> sentNow;
      for (const std::string& s : sim.commands())
        if (s.front() != 'B') sentNow.push_back(s);
      EXPECT_EQ(sentNow, c.commands);
      EXPECT_EQ(prompt.texts(), (QStringList{c.question, c.notice}));
    }
  });
}

// With automatic authorisation off, the lifted nozzle sits at '5'; five passes of the poll with no
// S command show that no pump authorises it.
TEST_F(Commands, TheAutomaticAuthorisationSwitchActsOnEveryPumpAndStartsOverOnActivation) {
  sim.forecourt().liftNozzle(2, 1);
  ASSERT_TRUE(monitorShows(2, '5'));
  ASSERT_TRUE(passesGoBy(5));      // each of them would have authorised it at once
  EXPECT_TRUE(sent('S').empty());  // nobody authorises it

  inWindow([&](TComandosPistaMFrm& w) {
    prompt.answer({Answer::Yes, Answer::Yes});
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_TRUE(pump(1).autoAuthorise());
    EXPECT_TRUE(pump(2).autoAuthorise());
    EXPECT_TRUE(w.autoAuthoriseToggle());
    // Switching it on also serves the customer already waiting at pump 2, which moves to '2' after
    // S02.
    ASSERT_TRUE(monitorShows(2, '2'));  // the waiting customer is served
    EXPECT_TRUE(sawCommand("S02"));

    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_FALSE(pump(1).autoAuthorise());
    EXPECT_FALSE(pump(2).autoAuthorise());
    EXPECT_EQ(prompt.texts(),
              (QStringList{"Tem certeza que deseja HABILITAR a propriedade AUTO-AUTORIZAR em todas as bombas?",
                           "Comando de AUTO-AUTORIZAR todas as bombas enviado com sucesso",
                           "Tem certeza que deseja DESABILITAR a propriedade AUTO-AUTORIZAR em todas as bombas?",
                           "Comando de AUTO-AUTORIZAR todas as bombas enviado com sucesso"}));

    // Switched on, then left for the legend (Esc) and back: it starts over.
    prompt.clear();
    prompt.answer({Answer::Yes});
    QTest::keyClick(&w, Qt::Key_F8);
    bool legend = false;
    onModal<TLegendaEstadoListMFrm>([&](TLegendaEstadoListMFrm&) { legend = true; });
    // Esc opens the legend rather than closing the commands window; on the way back the switch
    // starts over as off, so the next F8 asks to HABILITAR again even though it was on.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(legend);
    EXPECT_TRUE(w.isVisible());  // Esc opened the legend instead of closing
    prompt.answer({Answer::No});
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_EQ(prompt.texts().last(),
              "Tem certeza que deseja HABILITAR a propriedade AUTO-AUTORIZAR em todas as bombas?");
  });
}

TEST_F(Commands, ShowTheHelpOfTheButtonUnderTheMouse) {
  inWindow([&](TComandosPistaMFrm& w) {
    EXPECT_EQ(w.GroupBox1->title(), " Mapear Produto: ");
    // The enter event is sent straight to the button, because the offscreen platform has no real
    // mouse to move.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(w.BitBtn02, &enter);
    // Hovering a button puts its caption in the group box title and its help text in Memo1.
    EXPECT_EQ(w.GroupBox1->title(), " F2 - &Programar Preços: ");
    EXPECT_FALSE(w.Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(w.BitBtn05->isEnabled());
  });
}

TEST_F(Commands, F10ListsTheClosingReadingsOfAllPumps) {
  report::testing::CaughtReports caught;
  // BitBtn1 produces exactly one report, which CaughtReports intercepts.
  inWindow([&](TComandosPistaMFrm& w) { w.BitBtn1->click(); });
  ASSERT_EQ(caught.count(), 1);
  const std::vector<ReadingLine> shown = closingReadingsLines(*window->monitor());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().name, "Bomba 01:");
  EXPECT_EQ(shown.back().value, "R$0,00");
}

}  // namespace
}  // namespace vexo::monitoria::testing
