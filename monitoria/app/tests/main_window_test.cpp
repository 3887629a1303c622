// The main window offscreen: the pump boxes, the selection with the mouse
// and F1-F12, the double-click command of every state, the right-hand
// display and its buttons, closing.
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "monitoria/app/pump_box.h"
#include "monitoria/app/tests/monitor_fixture.h"
#include "monitoria/forecourt/monitor_profile.h"

namespace vexo::monitoria::testing {
namespace {

using ui::Answer;
using ui::Icon;

// Seven pumps with the default nozzles and automatic authorisation on: an odd count that leaves
// the second row short.
class SevenPumps : public SimulatedMonitor {
 protected:
  SevenPumps() : SimulatedMonitor(7) {}
};

TEST_F(SevenPumps, StandInRowsOfFourAndThreeAndF8NamesAPumpThatDoesNotExist) {
  open();
  std::vector<QPoint> places;
  for (int n = 1; n <= 7; ++n) {
    // Box object names count from 0 while titles count from 1 with two digits, so pump 7 is
    // BoxBomba6 titled " Bomba 07:".
    PumpBox* box = window->findChild<PumpBox*>("BoxBomba" + QString::number(n - 1));
    ASSERT_NE(box, nullptr) << n;
    EXPECT_EQ(box->title(), QString(" Bomba %1:").arg(n, 2, 10, QChar('0')));
    places.push_back(box->pos());
  }
  EXPECT_EQ(window->findChild<PumpBox*>("BoxBomba7"), nullptr);
  // The first four boxes share one row, left to right; each of the last three lies below and in
  // the same column as the box four places before it (pump 5 under pump 1).
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(places[k].y(), places[0].y());
    EXPECT_GT(places[k].x(), places[k - 1].x());
  }
  for (int k = 4; k < 7; ++k) {
    EXPECT_GT(places[k].y(), places[0].y());
    EXPECT_EQ(places[k].x(), places[k - 4].x());
  }

  EXPECT_EQ(window->selectedPump(), 1);  // the first pump is selected at start
  // F7 still selects pump 7 while a button has focus; selecting moves the running-amount watch
  // from pump 1 to pump 7.
  QTest::keyClick(window->BitBtn2, Qt::Key_F7);
  EXPECT_EQ(window->selectedPump(), 7);
  EXPECT_EQ(window->GBoxBombaXX->title(), " Bomba 07:");
  EXPECT_TRUE(pump(7).watchRunningAmount());
  EXPECT_FALSE(pump(1).watchRunningAmount());
  EXPECT_TRUE(prompt.boxes().empty());

  // With no pump 8, F8 shows an error box and the selection stays on pump 7.
  QTest::keyClick(window.get(), Qt::Key_F8);
  ASSERT_EQ(prompt.boxes().size(), 1u);
  EXPECT_EQ(prompt.boxes()[0].title, "Atenção");
  EXPECT_EQ(prompt.boxes()[0].text, "A bomba selecionada não existe");
  EXPECT_EQ(prompt.boxes()[0].icon, Icon::Error);
  EXPECT_EQ(window->selectedPump(), 7);
}

TEST_F(SevenPumps, TheBoxesFollowTheForecourtAndTheSelectedPumpShowsItsRunningAmount) {
  open();
  sim.forecourt().setOffline(3, true);
  ASSERT_TRUE(monitorShows(3, '0'));
  EXPECT_EQ(window->pumpBox(3)->stateText(), "Fora do Ar");
  EXPECT_EQ(window->pumpBox(3)->picture(), StatePicture::ForaDoAr);

  // A customer at the selected pump: authorised at once, then fueling.
  ASSERT_TRUE(sim.forecourt().liftNozzle(1, 1));
  ASSERT_TRUE(monitorShows(1, '2'));
  // 10 litres at 5,790 gives 57,90 in the running amount, while the litres label stays at 0,000
  // and BitBtn3 is disabled until the sale ends.
  sim.forecourt().dispense(1, 10000);  // 10 litres at 5,790
  ASSERT_TRUE(waitFor([&] { return window->LabelTotalPagar->text() == "57,90"; }));
  EXPECT_EQ(window->LabelLitros->text(), "0,000");
  EXPECT_EQ(window->StatusLabelXX->text(), "Abastecendo");
  EXPECT_FALSE(window->BitBtn3->isEnabled());
  // Back on the fueling pump, the display keeps what it showed until the
  // next running amount arrives.
  window->GBoxBomba1Click(2);
  // Reselecting clears the display to 0,00 until the next running amount arrives.
  window->GBoxBomba1Click(1);
  EXPECT_EQ(window->LabelTotalPagar->text(), "0,00");
  ASSERT_TRUE(waitFor([&] { return window->LabelTotalPagar->text() == "57,90"; }));

  ASSERT_TRUE(sim.forecourt().hangUp(1));
  // Either '1' or '9' is accepted once the sale is recorded.
  ASSERT_TRUE(waitFor([&] { return sales.sales.size() == 1 && (pump(1).state() == '1' || pump(1).state() == '9'); }));
  EXPECT_EQ(window->pumpBox(1)->Litros->text(), "10,000");
  EXPECT_EQ(window->pumpBox(1)->TotalPagar->text(), "R$ 57,90");
  EXPECT_EQ(window->LabelProduto->text(), "Gasolina Comum");
  EXPECT_EQ(window->LabelPrcLitro->text(), "5,790");
  EXPECT_EQ(window->LabelLitros->text(), "10,000");
  EXPECT_TRUE(window->BitBtn3->isEnabled());
  EXPECT_TRUE(window->BitBtn4->isEnabled());

  // Another pump's selection shows its own last sale; back on pump 1 the
  // fiscal coupon button is offered for its sale.
  window->GBoxBomba1Click(2);
  // Pump 2 has no sale, so the display shows 0,00 and BitBtn1 is disabled.
  EXPECT_EQ(window->LabelTotalPagar->text(), "0,00");
  EXPECT_FALSE(window->BitBtn1->isEnabled());
  // A click on the box's Status label also selects the pump and brings back its last sale.
  QTest::mouseClick(window->pumpBox(1)->Status, Qt::LeftButton);
  EXPECT_EQ(window->selectedPump(), 1);
  EXPECT_EQ(window->LabelTotalPagar->text(), "57,90");
  EXPECT_TRUE(window->BitBtn1->isEnabled());
  window->BitBtn1->click();
  EXPECT_EQ(prompt.texts().back(), "Em Construção.");
}

TEST_F(SevenPumps, ClosingAsksFirstAndStopsThePoll) {
  open();
  prompt.answer({Answer::No});
  // Esc asks to close; after No the window and its monitor both stay.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_EQ(prompt.boxes().size(), 1u);
  EXPECT_EQ(prompt.boxes()[0].title, "Confirmação");
  EXPECT_EQ(prompt.boxes()[0].text, "Fechar tela de Monitoria de Bombas?");
  EXPECT_TRUE(window->isVisible());
  ASSERT_NE(window->monitor(), nullptr);

  prompt.answer({Answer::Yes});
  // With Yes the window hides and monitor() becomes null.
  window->BitBtn5->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->monitor(), nullptr);
  // The poll's timer went with it: nothing is left to start a pass.
  sim.clearCommands();
  // After the log is cleared, one round of events sends nothing, so no timer is left to start a
  // pass.
  QCoreApplication::processEvents();
  EXPECT_TRUE(sim.commands().empty());
}

// The double click over a scripted concentrator, one state after the other.
class DoubleClick : public ::testing::Test {
 protected:
  // Pump 3 is selected; with ScriptedZelt each state set by SetEstado stays, because the state
  // request returns no pumps.
  void SetUp() override {
    setCurrentProgram(monitoria::program());
    window = std::make_unique<TMonitoriaFrm>(zelt, sales, stationOf(3), MonitorOptions{});
    window->show();
    window->GBoxBomba1Click(3);
  }
  HookedPrompt prompt;
  ScriptedZelt zelt;  // answers the state request with no pumps: the states stay as set
  RecordedSales sales;
  std::unique_ptr<TMonitoriaFrm> window;
};

// Each state runs twice, with No and then Yes: '0' and '7' only inform and send nothing, the
// others ask, and only Yes sends the state's call; LerEstado calls are the poll's reads and are
// left out of `sent`.
TEST_F(DoubleClick, AsksAndSendsTheCommandOfThePumpsState) {
  const struct {
    char state;
    const char* text;
    const char* call;  // on Yes; empty: nothing is sent
    bool question;
  } cases[] = {
      {'0', "Estado do Bico DESCONHECIDO ou Bomba FORA DO AR...\nVerifique suas configurações, e tente novamente.", "",
       false},
      {'7', "Estado do Bico DESCONHECIDO ou Bomba FORA DO AR...\nVerifique suas configurações, e tente novamente.", "",
       false},
      {'1', "Deseja AUTORIZAR Abastecimento na Bomba 03?", "AutorizarBomba 3", true},
      {'5', "Deseja AUTORIZAR Abastecimento na Bomba 03?", "AutorizarBomba 3", true},
      {'2', "Deseja PAUSAR Abastecimento na Bomba 03?", "DesautorizarBomba 3", true},
      {'6', "BOMBA FECHADA, tem certeza que deseja ABRIR a Bomba 03?", "AbrirBomba 3", true},
      {'8', "Deseja LIBERAR Abastecimento na Bomba 03?", "ContinuarAbastecimento 3", true},
      {'9', "Deseja DESAUTORIZAR Abastecimento na Bomba 03?", "DesautorizarBomba 3", true},
  };
  TBomba& pump = *window->monitor()->pump(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.state));
    pump.SetEstado(c.state);
    for (Answer answer : {Answer::No, Answer::Yes}) {
      prompt.clear();
      zelt.takeCalls();
      // An answer is queued only for a question, so the informing states leave nothing queued for
      // the next case.
      if (c.question) prompt.answer({answer});
      QTest::mouseDClick(window->pumpBox(3)->Estado, Qt::LeftButton);
      ASSERT_EQ(prompt.boxes().size(), 1u);
      EXPECT_EQ(prompt.boxes()[0].text, c.text);
      EXPECT_EQ(prompt.boxes()[0].question, c.question);
      EXPECT_EQ(prompt.boxes()[0].icon, c.question ? Icon::Question : Icon::Information);
      std::vector<std::string> sent;
      for (const std::string& call : zelt.takeCalls())
        if (call.rfind("LerEstado", 0) != 0) sent.push_back(call);
      if (answer == Answer::Yes && *c.call) EXPECT_EQ(sent, std::vector<std::string>{c.call});
      else EXPECT_TRUE(sent.empty());
    }
  }
  // A pausing or deauthorising command also switches automatic authorisation off.
  EXPECT_FALSE(pump.autoAuthorise());
}

// A double click with state '3' or '4' shows no box at all, whether it lands on the total or on
// the box itself.
TEST_F(DoubleClick, OnASaleBeingReadDoesNothing) {
  window->monitor()->pump(3)->SetEstado('3');
  QTest::mouseDClick(window->pumpBox(3)->TotalPagar, Qt::LeftButton);
  window->monitor()->pump(3)->SetEstado('4');
  QTest::mouseDClick(window->pumpBox(3), Qt::LeftButton);
  EXPECT_TRUE(prompt.boxes().empty());
}

TEST_F(DoubleClick, ThePictureOfAStateWithoutOneStaysAndTheButtonsFollowTheSelectedPump) {
  TBomba& pump = *window->monitor()->pump(3);
  pump.SetEstado('9');
  EXPECT_EQ(window->selectedPicture(), StatePicture::Autorizada);
  EXPECT_TRUE(window->BitBtn3->isEnabled());
  EXPECT_TRUE(window->BitBtn1->isEnabled());
  // '4' has no picture of its own, so the box keeps Autorizada from '9' while its text and the
  // buttons change.
  pump.SetEstado('4');
  EXPECT_EQ(window->pumpBox(3)->stateText(), "Desconhecido");
  EXPECT_EQ(window->pumpBox(3)->picture(), StatePicture::Autorizada);
  EXPECT_FALSE(window->BitBtn3->isEnabled());
  EXPECT_FALSE(window->BitBtn4->isEnabled());
  // Another pump's change leaves the selected display alone.
  window->monitor()->pump(1)->SetEstado('6');
  EXPECT_EQ(window->StatusLabelXX->text(), "Desconhecido");
  EXPECT_EQ(window->pumpBox(1)->picture(), StatePicture::Fechada);
}

TEST_F(DoubleClick, ClosingAPumpFromTheInformationWindowAsksWithItsNumber) {
  prompt.answer({Answer::Yes});
  window->FecharBombaPopMnuClick();
  // This question names the pump without the leading zero used by the double-click questions;
  // std::find is used because poll calls may sit around FecharBomba 3.
  EXPECT_EQ(prompt.texts(), QStringList{"Tem certeza que deseja FECHAR a Bomba 3?"});
  std::vector<std::string> calls = zelt.takeCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "FecharBomba 3"), calls.end());
}

}  // namespace
}  // namespace vexo::monitoria::testing
