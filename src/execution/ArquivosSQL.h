#pragma once
// SQL files: the editor's text to and from any file, and the last-SQL file
// ULT.SQL that keeps it between connections and between runs of the program.
#include <QString>

class QPlainTextEdit;
class TFPrincipal;

// The file's contents replace the editor's text, then the editor's colours are
// applied. An empty name (once trimmed) means ULT.SQL in the program's folder.
// A missing or unreadable file leaves the editor as it was; false then.
bool CarregarSQL(QPlainTextEdit* editor, const QString& arquivo);

// Writes `texto` exactly, nothing added, in the system's code page. An empty
// name means ULT.SQL. The text goes to a temporary file that then replaces the
// old one, so a failed save never leaves the old file cut short. False when the
// file could not be written.
bool SalvarSQL(const QString& texto, const QString& arquivo);

// The editor's whole text exactly as typed (no-break spaces stay what they are).
QString TextoDoEditor(const QPlainTextEdit* editor);

// The open and save buttons and the modified flag.
void SBAbrirClick(TFPrincipal& janela);
void SBSalvarClick(TFPrincipal& janela);
void SpeedButton1Click(TFPrincipal& janela);

// The text shown in status panel 1 when the editor's text could not be saved.
QString AvisoSQLNaoSalvo();
