#pragma once
// What the record life cycle needs of a program's main window: its side
// buttons (each with its menu mirror), the menu separator, the status bar
// and the active child window whose operations the buttons call.
#include <QObject>
#include <QString>

namespace vexo::data {

enum class Command { New, Save, Alterar, Cancelar, Del, Consulta, Gerar, Imprimir, Limpar, Atualizar };

// The child operation a button calls ("New", "EditCancel", ...); empty for
// the refresh button, which belongs to the main window.
QString operationOf(Command command);

class CommandHost {
 public:
  virtual ~CommandHost() = default;
  virtual QObject* activeChild() const = 0;
  virtual void setCommandVisible(Command command, bool visible) = 0;
  virtual void setSeparatorVisible(bool visible) = 0;
  virtual void setStatusText(int panel, const QString& text) = 0;
  virtual void setPaintingFrozen(bool frozen) = 0;
};

// The eleven flags of HandleBtn, in its order.
struct ButtonFlags {
  bool New = false, Save = false, Alterar = false, Cancelar = false, Del = false, Consulta = false, Gerar = false,
       Imprimir = false, Limpar = false, Atualizar = false, Linha = false;
  friend bool operator==(const ButtonFlags&, const ButtonFlags&) = default;
};

}  // namespace vexo::data
