#pragma once
// The layout of the station's pre-printed invoice form: for each field of the
// outgoing note a check box that switches it on or off and number boxes that
// give its column, its line and the most characters (or lines) it takes, all
// by the names of the settings window's controls ("CheckBox1",
// "CurrencyEdit17"). Positions count from 1 on a page of 110 lines of 140
// columns at 17 characters per inch.
//
// The controls and their defaults are one table (layoutFields()): the settings
// window is built from it and the store reads and writes it. The values live
// in an INI file in the program directory, section [TSaidaNFConfigFrm], one
// key per control; a missing or unreadable key takes the control's default.
#include <QString>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::fiscal {

// What a number box gives, shown by its colour in the settings window.
enum class BoxRole { Column, Line, MaxChars, MaxLines };

struct NumberBoxDef {
  const char* name;  // "CurrencyEdit15"
  BoxRole role;
  int defaultValue;
};

// The group boxes of the settings window, top to bottom.
enum class LayoutGroup { Top, Customer, Items, Taxes, Carrier, AdditionalData, Bottom, Instalments };

struct LayoutField {
  LayoutGroup group;
  const char* checkBox;  // "CheckBox1"; empty for the item lines' shared boxes
  const char* caption;   // "Nº Nota Fiscal:"
  bool defaultChecked;
  std::vector<NumberBoxDef> boxes;
  bool minimumOne = true;  // the note number, the marks and the instalments may hold 0
};

// Every field of the form, in the settings window's order: 68 check boxes and
// 185 number boxes.
const std::vector<LayoutField>& layoutFields();
QString groupCaption(LayoutGroup group);
// The instalment group is kept but not shown.
inline bool groupShown(LayoutGroup group) { return group != LayoutGroup::Instalments; }
// Number boxes show three digits.
inline constexpr int kMaxBoxValue = 999;

class NfLayout {
 public:
  // The defaults.
  NfLayout();

  // The value of a control by its name; an unknown name throws std::invalid_argument.
  bool checked(std::string_view checkBoxName) const;
  int value(std::string_view numberBoxName) const;
  void setChecked(std::string_view checkBoxName, bool on);
  // Kept within the box's range (from 1, or 0 where the box allows it, to 999).
  void setValue(std::string_view numberBoxName, int value);

  // The layout of this installation: Retaguarda.ini in the program directory.
  // Each reader loads its own copy: the invoice window when it is created (to
  // enable its fields and limit their lengths) and again when it prints, so
  // the settings window may store new values at any time.
  static std::filesystem::path defaultFile();
  static NfLayout load();
  static NfLayout load(const std::filesystem::path& file);
  // Throws os::IniError when the file cannot be written.
  void save() const;
  void save(const std::filesystem::path& file) const;

  friend bool operator==(const NfLayout&, const NfLayout&) = default;

 private:
  std::map<std::string, bool, std::less<>> checks_;
  std::map<std::string, int, std::less<>> values_;
};

// The INI section of the layout.
inline constexpr const char* kLayoutSection = "TSaidaNFConfigFrm";

}  // namespace vexo::fiscal
