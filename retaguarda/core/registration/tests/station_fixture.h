#pragma once
// The back office offscreen over a fresh station database: the real main
// window with the registration windows in its menus, the data module, the
// search windows, and a prompt that records every box and answers from a
// queue. Rows are seeded through a second attachment, as another station
// would write them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/testing/back_office_fixture.h"
#include "retaguarda/core/registration/registration_window.h"
#include "retaguarda/core/registration/registration_windows.h"
#include "shared/log/audit_log.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::retaguarda::testing {

class StationTest : public BackOfficeFixture {
 public:
  void registerWindows() override { registerRegistrationWindows(); }

  // Opens (or brings forward) the window of a menu item.
  template <typename Window = RegistrationWindow>
  Window* open(const QString& menuItem) {
    QWidget* window = nullptr;
    principal->AddAChild(menuItem, &window);
    QApplication::processEvents();
    return qobject_cast<Window*>(window);
  }
  // A side button, as the operator clicks it.
  void click(data::Command command) { principal->clickCommand(command); }

  // Another station's statement, committed at once.
  void exec(const QString& sql, const db::Params& params = {}) {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.execute(sql, params);
    t.commit();
  }
  // Another station's PSQL block (rows made in a loop), committed at once;
  // its variables keep their colons.
  void execBlock(const QString& psql) {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    t.executeDdl(psql);
    t.commit();
  }
  db::Value stored(const QString& sql, const db::Params& params = {}) {
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    return t.scalar(sql, params);
  }
  qint64 count(const QString& table) { return stored("select count(*) from " + table).toInt64(); }

  qint64 addPump(int number, const db::Value& attendant = {}) {
    exec("insert into BOMBA (ID_BOMBA, QNT_BICO, AUTO_AUTORIZA, COD_FRENTISTA) values (:N, 0, 1, :F)",
         {{"N", number}, {"F", attendant}});
    return stored("select COD_BOMBA from BOMBA where ID_BOMBA = :N", {{"N", number}}).toInt64();
  }
  // A fuel (kind 1) or a shop product (kind 0).
  qint64 addProduct(const QString& reference, const QString& name, const db::Value& number, int kind = 1) {
    exec(
        "insert into PRODUTOS (REFERENCIA, NOME, ID_PRODUTOS, TIPO_PRODUTO, EST_ATUAL, PRC_VENDA, EST_MIN, "
        "ENABLE_NUMSERIE, APR_UND) values (:R, :N, :I, :K, 1000, 5.99, 0, 0, 'Lt')",
        {{"R", reference}, {"N", name}, {"I", number}, {"K", kind}});
    return stored("select COD_PRODUTOS from PRODUTOS where REFERENCIA = :R", {{"R", reference}}).toInt64();
  }
  // A nozzle written as the nozzle window writes it, counted on its pump.
  void addNozzle(qint64 pump, int number, qint64 product, qint64 tank = -1) {
    exec("insert into BICO (COD_BOMBA, ID_BICO, COD_PRODUTOS, COD_TANQUE, COD_FRENTISTA) values (:B, :I, :P, :T, -1)",
         {{"B", pump}, {"I", number}, {"P", product}, {"T", tank}});
    exec("update BOMBA set QNT_BICO = QNT_BICO + 1 where COD_BOMBA = :B", {{"B", pump}});
  }
  qint64 addTank(int number, qint64 product, const Decimal& capacity, const Decimal& volume) {
    exec("insert into TANQUE (ID_TANQUE, COD_PRODUTOS, LITROS, LITROS_ATUAL) values (:N, :P, :C, :V)",
         {{"N", number}, {"P", product}, {"C", capacity}, {"V", volume}});
    return stored("select COD_TANQUE from TANQUE where ID_TANQUE = :N", {{"N", number}}).toInt64();
  }
  qint64 nozzleCount(int pumpNumber) {
    return stored("select QNT_BICO from BOMBA where ID_BOMBA = :N", {{"N", pumpNumber}}).toInt64();
  }

  static QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
  static QStringList numbers(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n) out << QString::number(n);
    return out;
  }
  // A label as the mandatory check leaves it: red and bold.
  static bool marked(const QLabel* label) {
    return label->font().bold() && label->palette().color(QPalette::WindowText) == QColor(Qt::red);
  }
  // Picks an entry of a list as the operator does.
  static void pick(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  QString log() const { return dir.read(QFileInfo(auditLogPath(retaguarda::program())).fileName()); }
  QStringList boxTexts() const { return prompt.texts(); }
};

}  // namespace vexo::retaguarda::testing
