#pragma once
// "Comparar com outro banco" and "Script do banco", the last two entries of
// the "Opções" menu: the statements that make the connected database's
// definition equal to another's, and the whole database's definition script,
// into the editor.
class TFPrincipal;
class QAction;

// Adds the two entries to the window's "Opções" menu, enabled while connected.
void LigarScriptBanco(TFPrincipal& janela);
// The entries of that window, or none.
QAction* AcaoScriptBanco(TFPrincipal& janela);
QAction* AcaoCompararBanco(TFPrincipal& janela);
// The commands: ask before they replace a text in the editor; the catalogues
// are read on a worker behind the wait window, "Cancelar" stops them.
void ScriptDoBancoClick(TFPrincipal& janela);
// Asks for the other database and its login; that database's definition is
// the model, the connected one is the one the statements change.
void CompararBancoClick(TFPrincipal& janela);
