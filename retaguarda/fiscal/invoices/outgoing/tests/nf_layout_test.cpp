/*
 * Checks the outgoing note's layout model on its own. The field table must name each check box and
 * number box once, with the expected defaults. Values are clamped to each box's range. save writes
 * one key per control in the layout section, and load reads them back, taking defaults for missing
 * or unreadable keys and clamping values that are out of range.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "platform/os/ini_profile.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_layout.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::fiscal {
namespace {

TEST(NfLayout, TableHoldsEveryControlOnceWithItsDefault) {
  std::set<std::string> checks, boxes;
  for (const LayoutField& field : layoutFields()) {
    // A field with no check box has an empty name, which the dereference skips.
    if (*field.checkBox) EXPECT_TRUE(checks.insert(field.checkBox).second) << field.checkBox;
    for (const NumberBoxDef& box : field.boxes) EXPECT_TRUE(boxes.insert(box.name).second) << box.name;
  }
  EXPECT_EQ(checks.size(), 68u);
  EXPECT_EQ(boxes.size(), 185u);

  const NfLayout layout;
  EXPECT_TRUE(layout.checked("CheckBox1"));
  EXPECT_FALSE(layout.checked("CheckBox62"));  // the discount is off
  EXPECT_FALSE(layout.checked("CheckBox26"));  // "Entrada"
  EXPECT_FALSE(layout.checked("CheckBox16"));  // instalments
  EXPECT_EQ(layout.value("CurrencyEdit15"), 110);
  EXPECT_EQ(layout.value("CurrencyEdit151"), 26);
  EXPECT_EQ(layout.value("CurrencyEdit200"), 15);
  EXPECT_EQ(layout.value("CurrencyEdit159"), 13);
  EXPECT_EQ(layout.value("CurrencyEdit172"), 6);
  EXPECT_EQ(layout.value("CurrencyEdit80"), 0);
  // Names outside the table throw invalid_argument, even on a const layout.
  EXPECT_THROW(layout.checked("CheckBox69"), std::invalid_argument);
  EXPECT_THROW(layout.value("CurrencyEdit208"), std::invalid_argument);
}

TEST(NfLayout, ValuesStayWithinTheirBoxes) {
  NfLayout layout;
  layout.setValue("CurrencyEdit15", 0);  // the note number's column may be 0
  EXPECT_EQ(layout.value("CurrencyEdit15"), 0);
  layout.setValue("CurrencyEdit30", 0);  // the customer's may not
  // Below the minimum becomes the minimum: 0 on a box starting at 1 reads back as 1, and 5000 as
  // 999.
  EXPECT_EQ(layout.value("CurrencyEdit30"), 1);
  layout.setValue("CurrencyEdit30", 5000);
  EXPECT_EQ(layout.value("CurrencyEdit30"), 999);
}

TEST(NfLayout, SavesOneKeyPerControlAndLoadsThemBack) {
  // The scratch folder is where defaultFile resolves, as the check below shows.
  testing::ScratchProgramDir dir;
  EXPECT_EQ(NfLayout::load(), NfLayout());  // no file yet: the defaults

  NfLayout layout;
  layout.setChecked("CheckBox62", true);
  layout.setChecked("CheckBox7", false);
  layout.setValue("CurrencyEdit200", 20);
  layout.setValue("CurrencyEdit15", 0);
  layout.save();
  EXPECT_EQ(NfLayout::defaultFile(), dir.path() / "Retaguarda.ini");

  os::IniProfile ini(NfLayout::defaultFile());
  // 68 check boxes plus 185 number boxes make 253 keys.
  EXPECT_EQ(ini.keys(kLayoutSection).size(), 68u + 185u);
  EXPECT_EQ(ini.readString(kLayoutSection, "CurrencyEdit200", ""), "20");
  EXPECT_EQ(NfLayout::load(), layout);

  // A key lost or spoilt by hand takes its default; a value out of range is brought back in.
  ini.writeString(kLayoutSection, "CurrencyEdit200", "abc");
  ini.writeString(kLayoutSection, "CurrencyEdit30", "-4");
  NfLayout loaded = NfLayout::load();
  // "abc" cannot be read as a number, so CurrencyEdit200 falls back to its default of 15; "-4" is
  // clamped to 1.
  EXPECT_EQ(loaded.value("CurrencyEdit200"), 15);
  EXPECT_EQ(loaded.value("CurrencyEdit30"), 1);
  // Keys left untouched keep their saved values.
  EXPECT_TRUE(loaded.checked("CheckBox62"));
}

}  // namespace
}  // namespace vexo::fiscal
