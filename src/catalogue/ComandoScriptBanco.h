#pragma once
// "Script do banco", the last entry of the "Opções" menu: the whole database's
// definition script into the editor.
class TFPrincipal;
class QAction;

// Adds the entry to the window's "Opções" menu, enabled while connected.
void LigarScriptBanco(TFPrincipal& janela);
// The entry of that window, or none.
QAction* AcaoScriptBanco(TFPrincipal& janela);
// The command: asks before it replaces a text in the editor, shows the wait
// window while the script is made.
void ScriptDoBancoClick(TFPrincipal& janela);
