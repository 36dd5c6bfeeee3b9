#pragma once
// SQL files: the editor's text to and from any file, and the last-SQL file
// ULT.SQL that keeps it between connections and between runs of the program.
#include <QByteArray>
#include <QString>

class QPlainTextEdit;
class QSaveFile;
class TFPrincipal;

// The file's contents replace the editor's text (UTF-8 when they are valid
// UTF-8, otherwise Windows-1252), then the editor's colours are
// applied. An empty name (once trimmed) means ULT.SQL in the program's folder.
// A missing or unreadable file leaves the editor as it was; false then.
bool CarregarSQL(QPlainTextEdit* editor, const QString& arquivo);

// Writes `texto` exactly, nothing added, in the encoding the file was last read
// in (UTF-8, the system's code page, for a file never read or when a character
// has no byte in that encoding). An empty name means ULT.SQL, and every file
// in the program's folder is readable by its owner only. The text goes to a temporary file that
// then replaces the old one, so a failed save never leaves the old file cut short. False when the
// file could not be written.
bool SalvarSQL(const QString& texto, const QString& arquivo);

// The editor's whole text exactly as typed (no-break spaces stay what they are).
QString TextoDoEditor(const QPlainTextEdit* editor);

// The open and save buttons and the modified flag.
void SBAbrirClick(TFPrincipal& janela);
void SBSalvarClick(TFPrincipal& janela);
void SpeedButton1Click(TFPrincipal& janela);

// Writes and commits `bytes` through `arquivo` (not yet open); a file in the
// program's folder gets mode 0600. False on any failure, the old file whole.
bool GravarArquivoDoPrograma(QSaveFile& arquivo, const QByteArray& bytes);

// The text shown in status panel 1 when the editor's text could not be saved.
QString AvisoSQLNaoSalvo();
