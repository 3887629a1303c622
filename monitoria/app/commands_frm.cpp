/*
 * A dialog of commands that act on the whole forecourt. The constructor adds eleven buttons
 * through addButton, which records each button's hint and filters its mouse events, so hovering a
 * button shows its help in the box below; function keys click the same buttons. Each command asks
 * a yes/no question and does nothing when declined or when the main window has no monitor;
 * otherwise it sends the command for every pump or nozzle and then shows a notice. toggle_ holds
 * the auto-authorise state between clicks and is reset by FormActivate when the window shows and
 * after the legend or report closes.
 */
#include "monitoria/app/commands_frm.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "monitoria/app/amounts.h"
#include "monitoria/app/keyed_buttons.h"
#include "monitoria/app/legend_frm.h"
#include "monitoria/app/monitor_reports.h"
#include "monitoria/app/monitoria_frm.h"
#include "monitoria/forecourt/zelt.h"
#include "platform/report/preview.h"
#include "shared/program.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"

namespace vexo::monitoria {
namespace {

using ui::Icon;

// True only for Yes. The default is No, so a prompt that answers with its default declines every
// command.
bool yes(const QString& question) {
  return ui::prompt().ask("Atenção", question, ui::Buttons::YesNo, ui::Answer::No, Icon::Question) == ui::Answer::Yes;
}

// An information box with the same title as the questions.
void notice(const QString& text) { ui::prompt().message("Atenção", text, Icon::Information); }

}  // namespace

// helpShown_ starts as the dialog itself, so the first button hovered always differs from it and
// shows its help.
TComandosPistaMFrm::TComandosPistaMFrm(TMonitoriaFrm& main, QWidget* parent)
    : QDialog(parent), main_(main), helpShown_(this) {
  setObjectName("ComandosPistaMFrm");
  setWindowTitle("Comandos de Pista");
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  column->addLayout(grid);

  // The order of these calls sets each button's place in buttons_, and with it its cell in the
  // grid below.
  BitBtn01 = addButton("F1 - &Mapear Produtos", "BitBtn01",
                       "Envia ao Zelt o mapa de pista: o produto de cada bico de cada bomba. Use quando a comunicação "
                       "com o Zelt é estabelecida pela primeira vez ou quando o mapa de pista é modificado.");
  BitBtn02 = addButton("F2 - &Programar Preços", "BitBtn02",
                       "Envia ao Zelt os preços de venda dos combustíveis, como estão cadastrados agora, no nível de "
                       "preço 1.");
  BitBtn03 =
      addButton("F3 - &Abrir Bombas", "BitBtn03", "Abre todas as bombas, liberando-as novamente para abastecimentos.");
  BitBtn04 = addButton("F4 - &Fechar Bombas", "BitBtn04",
                       "Fecha todas as bombas para manutenção e/ou intervenção. Nenhuma bomba abastece até ser "
                       "aberta de novo.");
  BitBtn05 =
      addButton("F5 - &Nível de Preço", "BitBtn05", "Troca do nível de preço das bombas. Não disponível nesta versão.");
  BitBtn06 = addButton("F6 - A&utorizar Bombas", "BitBtn06", "Autoriza o abastecimento em todas as bombas.");
  BitBtn07 = addButton("F7 - &Desautorizar Bombas", "BitBtn07",
                       "Desautoriza todas as bombas e desliga a auto-autorização de cada uma delas.");
  BitBtn08 = addButton("F8 - Auto-A&utoriza Bombas", "BitBtn08",
                       "Liga ou desliga a auto-autorização em todas as bombas. Com ela ligada, a bomba é autorizada "
                       "assim que o bico é retirado do suporte.");
  BitBtn09 = addButton("F9 - &Legenda de Estados", "BitBtn09", "Mostra a legenda dos estados das bombas.");
  BitBtn1 = addButton("F10 - Listar &Encerrantes", "BitBtn1",
                      "Lista os encerrantes de todas as bombas, com o sub-total de cada bomba e o total.");
  BitBtnEsc = addButton("Esc - Fecha&r", "BitBtnEsc", "Fecha esta janela.");
  // F5 stays disabled; its key is still taken by keyPressEvent, which clicks only enabled buttons,
  // so pressing it does nothing.
  BitBtn05->setEnabled(false);
  // Six rows per column: indexes 0 to 5 (F1 to F6) fill column 0, and 6 to 10 fill column 1. For
  // example, BitBtn1 at index 9 goes to row 3, column 1.
  for (std::size_t i = 0; i < buttons_.size(); ++i) grid->addWidget(buttons_[i], int(i % 6), int(i / 6));

  GroupBox1 = new QGroupBox(" Mapear Produto: ", this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setStyleSheet("QGroupBox { font-weight: bold; }");
  auto* help = new QVBoxLayout(GroupBox1);
  Memo1 = new QPlainTextEdit(GroupBox1);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(90);
  help->addWidget(Memo1);
  column->addWidget(GroupBox1);
  StatusBar1 = new QLabel("Selecione a opção desejada. Passe o mouse sobre os botões para ver a ajuda...", this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setStyleSheet("color: #495057; border-top: 1px solid #ced4da; padding-top: 4px;");
  column->addWidget(StatusBar1);

  connect(BitBtn01, &QPushButton::clicked, this, &TComandosPistaMFrm::BitBtn01Click);
  connect(BitBtn02, &QPushButton::clicked, this, &TComandosPistaMFrm::BitBtn02Click);
  // The commands that differ only in their question, their call and their notice. Each lambda
  // captures its entry by value, because the array ends with the constructor.
  const struct {
    QPushButton* button;
    const char* question;
    void (TZelt::*operation)();
    const char* done;
  } allPumps[] = {
      {BitBtn03, "Tem certeza que deseja ABRIR TODAS AS BOMBAS?", &TZelt::AbrirTodasBombas,
       "Comando de ABERTURA de todas as bombas enviado com sucesso"},
      {BitBtn04, "Tem certeza que deseja FECHAR TODAS AS BOMBAS?", &TZelt::FecharTodasBombas,
       "Comando de FECHAMENTO de todas as bombas enviado com sucesso"},
      {BitBtn06, "Tem certeza que deseja AUTORIZAR TODAS AS BOMBAS?", &TZelt::AutorizarTodasBombas,
       "Comando de AUTORIZAÇÃO de todas as bombas enviado com sucesso"},
  };
  for (const auto& c : allPumps)
    connect(c.button, &QPushButton::clicked, this, [this, c] {
      // Declining, or having no monitor, returns before any command or notice.
      if (!yes(c.question) || !main_.monitor()) return;
      (main_.monitor()->*c.operation)();
      notice(c.done);  // also after failures, each of which showed its own box
    });
  connect(BitBtn07, &QPushButton::clicked, this, [this] {
    if (!yes("Tem certeza que deseja DESAUTORIZAR TODAS AS BOMBAS?") || !main_.monitor()) return;
    main_.monitor()->DesautorizarTodasBombas();
    notice("Comando de DESAUTORIZAÇÃO de todas as bombas enviado com sucesso");
  });
  connect(BitBtn08, &QPushButton::clicked, this, &TComandosPistaMFrm::BitBtn08Click);
  // The legend runs modally, so FormActivate runs only after it closes and resets the toggle.
  connect(BitBtn09, &QPushButton::clicked, this, [this] {
    TLegendaEstadoListMFrm::open(main_.logoPath(), this);
    FormActivate();
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    // Without a monitor there is no report, but the toggle is still reset.
    if (main_.monitor()) report::showReport(allPumpsReport(*main_.monitor()), this);
    FormActivate();
  });
  // Only the button closes the window; the Esc key is bound to the legend in keyPressEvent.
  connect(BitBtnEsc, &QPushButton::clicked, this, &QDialog::reject);
}

// The hint is stored both as the tooltip and as the "hint" property that showHelp reads.
// Auto-default is off, so a focused button never becomes the dialog's default for Enter. The
// dialog filters the button's events so that eventFilter sees Enter and MouseMove.
QPushButton* TComandosPistaMFrm::addButton(const QString& caption, const QString& name, const QString& hint) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setProperty("hint", hint);
  b->setAutoDefault(false);
  b->setMinimumSize(230, 36);
  b->setStyleSheet("text-align: left; padding-left: 10px;");
  b->setMouseTracking(true);
  b->installEventFilter(this);
  buttons_.push_back(b);
  return b;
}

// Only push buttons change the help. Every event is passed on to QDialog's filter, so the buttons
// still receive it.
bool TComandosPistaMFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
    if (auto* b = qobject_cast<QPushButton*>(watched)) showHelp(b);
  return QDialog::eventFilter(watched, event);
}

void TComandosPistaMFrm::showHelp(QPushButton* button) {
  // Repeated MouseMove events over the same button leave the help box as it is.
  if (button == helpShown_) return;
  helpShown_ = button;
  GroupBox1->setTitle(" " + button->text() + ": ");
  Memo1->setPlainText(button->property("hint").toString());
}

// The window is activated when it comes up and when the user comes back to
// it from the legend or the report preview; its own boxes do not take the
// user away from it.
void TComandosPistaMFrm::showEvent(QShowEvent* event) {
  // Resets the toggle before the dialog is shown.
  FormActivate();
  QDialog::showEvent(event);
}

// With toggle_ false, the next F8 asks to enable auto-authorisation.
void TComandosPistaMFrm::FormActivate() { toggle_ = false; }

// A bound key counts as handled even when its button is disabled, so only keys outside the map
// reach QDialog's own handling.
void TComandosPistaMFrm::keyPressEvent(QKeyEvent* event) {
  // Esc opens the legend rather than closing the window.
  if (!clickKeyedButton(event, {{Qt::Key_F1, BitBtn01},
                                {Qt::Key_F2, BitBtn02},
                                {Qt::Key_F3, BitBtn03},
                                {Qt::Key_F4, BitBtn04},
                                {Qt::Key_F5, BitBtn05},
                                {Qt::Key_F6, BitBtn06},
                                {Qt::Key_F7, BitBtn07},
                                {Qt::Key_F8, BitBtn08},
                                {Qt::Key_Escape, BitBtn09}}))
    QDialog::keyPressEvent(event);
}

// Sends the product map nozzle by nozzle, over every nozzle of every pump, and then always shows
// the success notice.
void TComandosPistaMFrm::BitBtn01Click() {
  if (!yes("Deseja enviar o mapa de pista para o Zelt?\n\nEsta opção deve ser utilizada quando a comunicação é "
           "estabelecida pela 1ª vez com o Zelt ou quando é modificado o mapa de pista.") ||
      !main_.monitor())
    return;
  for (const auto& [number, pump] : main_.monitor()->pumps())
    for (const auto& [j, nozzle] : pump->nozzles()) nozzle->MapearProduto();  // each failure shows its box
  notice("MAPA DE PISTA enviado com sucesso");
}

// A failure to read the prices reports the error and returns before any price is sent.
void TComandosPistaMFrm::BitBtn02Click() {
  if (!yes("Deseja enviar os preços dos produtos para o Zelt?") || !main_.monitor()) return;
  std::vector<FuelSetup> fuels;
  try {
    fuels = main_.committedFuels();  // the prices as committed now, not as at start-up
  } catch (const std::exception& error) {
    ui::reportError(QStringLiteral("Falha ao ler os preços dos produtos"), error);
    return;
  }
  for (const FuelSetup& fuel : fuels)
    main_.monitor()->ProgramarPreco(fuel.product, 1, concentratorUnits(fuel.price, 3));
  notice("PROGRAMAÇÃO DE PREÇO enviada com sucesso");
}

// With toggle_ false, the question asks to enable and each pump gets setAutoAuthorise(true);
// toggle_ then flips, so the next click asks to disable. Declining leaves toggle_ unchanged.
void TComandosPistaMFrm::BitBtn08Click() {
  const QString question = toggle_
                               ? "Tem certeza que deseja DESABILITAR a propriedade AUTO-AUTORIZAR em todas as bombas?"
                               : "Tem certeza que deseja HABILITAR a propriedade AUTO-AUTORIZAR em todas as bombas?";
  if (!yes(question) || !main_.monitor()) return;
  for (const auto& [number, pump] : main_.monitor()->pumps()) pump->setAutoAuthorise(!toggle_);
  toggle_ = !toggle_;
  notice("Comando de AUTO-AUTORIZAR todas as bombas enviado com sucesso");
}

}  // namespace vexo::monitoria
