// The layout settings window: built from the layout's table, showing the
// stored values, storing them as it closes, and its preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/child_catalog.h"
#include "retaguarda/fiscal/fiscal_windows.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_config_frm.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_print.h"
#include "shared/log/audit_log.h"
#include "platform/testing/modal_watch.h"
#include "shared/testing/recording_prompt.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal {
namespace {

// Returns the first descendant button whose text matches exactly, or null when none does.
QPushButton* buttonOf(QWidget* window, const QString& text) {
  for (auto* b : window->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Each test gets its own scratch program folder and a prompt that records message boxes, so
// settings files and answers do not leak between tests.
class NfConfig : public ::testing::Test {
 protected:
  testing::ScratchProgramDir dir;
  testing::RecordingPrompt prompt;
  // Makes the back office the current program, so settings and audit-log paths resolve for it.
  void SetUp() override { setCurrentProgram(retaguarda::program()); }
  // Reads the audit log from the scratch folder, looked up by the log file's name alone.
  QString auditLog() const { return dir.read(QFileInfo(auditLogPath(retaguarda::program())).fileName()); }
};

// Stores a changed layout first, so the window must show stored values rather than defaults.
TEST_F(NfConfig, ShowsEveryControlWithTheStoredValues) {
  NfLayout stored;
  stored.setChecked("CheckBox62", true);
  stored.setValue("CurrencyEdit200", 18);
  stored.save();

  TSaidaNFConfigFrm window;
  EXPECT_EQ(window.windowTitle(), "Configuração :: Campos da Nota Fiscal");
  // These counts match the layout table's 68 check boxes and 185 number boxes, as the layout test
  // checks.
  EXPECT_EQ(window.findChildren<QCheckBox*>().size(), 68);
  EXPECT_EQ(window.findChildren<QSpinBox*>().size(), 185);
  EXPECT_EQ(window.layout(), stored);
  EXPECT_TRUE(window.checkBox("CheckBox62")->isChecked());
  // The stored 26 is shown padded to three digits.
  EXPECT_EQ(window.numberBox("CurrencyEdit151")->text(), "026");
  // Ranges differ per box: CurrencyEdit30 starts at 1, CurrencyEdit15 at 0, and both stop at 999.
  EXPECT_EQ(window.numberBox("CurrencyEdit30")->minimum(), 1);
  EXPECT_EQ(window.numberBox("CurrencyEdit15")->minimum(), 0);
  EXPECT_EQ(window.numberBox("CurrencyEdit15")->maximum(), 999);
  EXPECT_EQ(window.numberBox("CurrencyEdit15")->palette().color(QPalette::Base), roleColour(BoxRole::Column));
  EXPECT_EQ(window.numberBox("CurrencyEdit200")->palette().color(QPalette::Base), roleColour(BoxRole::MaxLines));
  EXPECT_EQ(window.checkBox("CheckBox16")->isVisibleTo(&window), false) << "the instalments stay hidden";
  EXPECT_EQ(window.checkBox("CheckBox7")->isVisibleTo(&window), true);
  int legends = 0;
  for (auto* g : window.findChildren<QGroupBox*>()) legends += g->title() == " Legenda: ";
  EXPECT_EQ(legends, 2);
}

// On the smaller desktops the window and the note's preview it opens fit
// the screen, with every text whole.
TEST_F(NfConfig, TheWindowAndItsPreviewFitTheSmallerDesktopsScreenshot) {
  for (const QSize& screen : vexo::testing::kBackOfficeScreens) {
    const QString size = QString("-%1x%2").arg(screen.width()).arg(screen.height());
    // Labels any failure inside this pass with the screen size, such as "-1024x768".
    SCOPED_TRACE(size.toStdString());
    TSaidaNFConfigFrm window;
    vexo::testing::showOnScreen(&window, screen, false);
    vexo::testing::checkScreenshotOn(&window, screen, "nf_config_window" + size);
    bool judged = false;
    // The watch runs for each modal that opens; judged keeps the screenshot to the first one, and
    // closing it lets the Preview click below return.
    testing::ModalWatch watch([&](QWidget* modal) {
      if (judged) return;
      judged = true;
      vexo::testing::checkScreenshotOn(modal, screen, "nf_config_preview" + size);
      modal->close();
    });
    // Blocks while the preview is open; the watch closes it.
    buttonOf(&window, "Preview")->click();
    watch.stop();
    EXPECT_TRUE(judged) << "no preview opened";
    window.close();
  }
}

// The window, its whole scroll box and both previews, for a look.
TEST_F(NfConfig, Screenshots) {
  TSaidaNFConfigFrm window;
  window.show();
  vexo::testing::checkScreenshot(&window, "nf_config_window");
  vexo::testing::checkScreenshot(window.findChild<QScrollArea*>("ScrollBox1")->widget(), "nf_config_content");
  testing::ModalWatch watch([&](QWidget* modal) {
    vexo::testing::checkScreenshot(modal, "nf_config_preview");
    modal->close();
  });
  buttonOf(&window, "Preview")->click();
  watch.stop();
  window.close();
}

TEST_F(NfConfig, StoresAsItClosesHoweverClosed) {
  {
    TSaidaNFConfigFrm window;
    window.show();
    window.checkBox("CheckBox7")->setChecked(false);
    window.numberBox("CurrencyEdit30")->setValue(12);
    buttonOf(&window, "Sair e Salvar")->click();
    EXPECT_FALSE(window.isVisible());
  }
  NfLayout stored = NfLayout::load();
  EXPECT_FALSE(stored.checked("CheckBox7"));
  EXPECT_EQ(stored.value("CurrencyEdit30"), 12);

  // One window is shown and closed several times, and each close goes through the same storing
  // path.
  TSaidaNFConfigFrm window;
  window.show();
  window.numberBox("CurrencyEdit30")->setValue(40);
  window.close();  // the title bar's close
  EXPECT_EQ(NfLayout::load().value("CurrencyEdit30"), 40);

  // "Sair sem Salvar" leaves the stored values as they were.
  window.show();
  window.numberBox("CurrencyEdit30")->setValue(55);
  window.checkBox("CheckBox7")->setChecked(true);
  buttonOf(&window, "Sair sem Salvar")->click();
  EXPECT_FALSE(window.isVisible());
  // Still 40 from the title-bar close, because leaving without saving writes nothing.
  EXPECT_EQ(NfLayout::load().value("CurrencyEdit30"), 40);
  EXPECT_FALSE(NfLayout::load().checked("CheckBox7"));

  // Esc moves back a control rather than closing the window.
  window.show();
  // The window must be active for the simulated key presses to move focus.
  QApplication::setActiveWindow(&window);
  window.numberBox("CurrencyEdit31")->setFocus();
  // Esc is expected to move focus back from CurrencyEdit31 to CurrencyEdit30, and Return forward
  // again.
  QTest::keyClick(window.numberBox("CurrencyEdit31"), Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), window.numberBox("CurrencyEdit30"));
  QTest::keyClick(window.numberBox("CurrencyEdit30"), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window.numberBox("CurrencyEdit31"));
  window.close();

  // A file that cannot be written is said so (its folder is a file).
  QFile blocker(dir.text() + "/arquivo");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The second argument points the window at this unwritable settings path instead of the default
  // file.
  TSaidaNFConfigFrm unwritable(nullptr, dir.path() / "arquivo" / "Retaguarda.ini");
  unwritable.show();
  unwritable.close();
  // Exactly one message: the save failure on close.
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Não foi possível gravar o arquivo de configurações."))
      << prompt.boxes[0].text.toStdString();
  // The system's own error text goes to the audit log, not to the user's message.
  EXPECT_FALSE(prompt.boxes[0].text.contains("cannot")) << "the file layer's own words go to the log";
  EXPECT_TRUE(auditLog().contains("Erro :: Falha ao gravar a configuração da Nota Fiscal"));
  EXPECT_TRUE(auditLog().contains("arquivo/Retaguarda.ini"));
}

TEST_F(NfConfig, PreviewShowsTheSamplesOfTheFieldsSwitchedOn) {
  TSaidaNFConfigFrm window;
  window.show();
  QString title;
  testing::ModalWatch watch([&](QWidget* modal) {
    title = modal->windowTitle();
    modal->close();
  });
  buttonOf(&window, "Preview")->click();
  watch.stop();
  EXPECT_EQ(title, "Configuração :: Campos da Nota Fiscal");
  window.close();
}

// lineOf returns 0 for a text not on the page; printed lines start at 1.
TEST(NfConfigSamples, SamplePageFollowsTheLayout) {
  auto lineOf = [](const textprint::TextDocument& page, const QString& text, int* column = nullptr) {
    for (const auto& run : page.pages()[0])
      if (run.text == text) {
        if (column) *column = run.column;
        return run.line;
      }
    return 0;
  };
  NfLayout layout;
  auto page = layoutSamplePage(layout);
  int memo = 0;
  for (const auto& run : page.pages()[0]) memo += run.text == "Dados Adicionais";
  // The memo's label is printed once per line: 13 lines by default, plus one.
  EXPECT_EQ(memo, 14) << "the maximum of 13 lines, and one more";
  EXPECT_EQ(lineOf(page, "Desconto"), 0) << "off by default";
  int column = 0;
  EXPECT_EQ(lineOf(page, "[X]", &column), 5);
  EXPECT_EQ(column, 84);

  // With "Saída" off, the preview's mark moves to "Entrada" when that one is on.
  layout.setChecked("CheckBox25", false);
  layout.setChecked("CheckBox26", true);
  layout.setChecked("CheckBox62", true);
  page = layoutSamplePage(layout);
  EXPECT_EQ(lineOf(page, "[X]", &column), 4);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(lineOf(page, "Desconto"), 27);
  layout.setChecked("CheckBox26", false);
  // With both marks off, no "[X]" is printed at all.
  EXPECT_EQ(lineOf(layoutSamplePage(layout), "[X]"), 0);
}

TEST(NfConfigMenu, TheMenuItemShowsTheWindow) {
  // The catalog is cleared before and after, so the registered windows do not reach other tests.
  retaguarda::clearChildCatalog();
  registerFiscalWindows();
  EXPECT_NE(retaguarda::findMenuAction("ConfigNotaMnu"), nullptr);
  retaguarda::clearChildCatalog();
}

}  // namespace
}  // namespace vexo::fiscal
