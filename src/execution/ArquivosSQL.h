#pragma once
// SQL files: the editor's text to and from any file, and the last-SQL file
// ULT.SQL that keeps it between connections and between runs of the program.
#include <QByteArray>
#include <QString>

class QPlainTextEdit;
class TFPrincipal;

// The file's contents replace the editor's text (UTF-8 when they are valid
// UTF-8, otherwise Windows-1252), then the editor's colours are
// applied. An empty name (once trimmed) means ULT.SQL in the program's folder.
// A missing or unreadable file leaves the editor as it was; false then.
bool CarregarSQL(QPlainTextEdit* editor, const QString& arquivo);

// Writes `texto` exactly, nothing added, in the encoding and with the line
// ends the file was last read in (UTF-8, the system's code page, and CR LF for
// a file never read; UTF-8 when a character has no byte in that encoding);
// with `comoOEditor`, in those of the file the editor's text was last loaded
// from ("Salvar como"). An empty name means ULT.SQL, and every file in the
// program's folder is readable by its owner only. A failed save (full disk,
// read-only folder or file) leaves the old file as it was; false then.
bool SalvarSQL(const QString& texto, const QString& arquivo, bool comoOEditor = false);

// The editor's whole text exactly as typed (no-break spaces stay what they are).
QString TextoDoEditor(const QPlainTextEdit* editor);

// The open and save buttons and the modified flag.
void SBAbrirClick(TFPrincipal& janela);
void SBSalvarClick(TFPrincipal& janela);
void SpeedButton1Click(TFPrincipal& janela);

// Writes `bytes` as the whole file; a file in the program's folder gets mode
// 0600. False on any failure (the message in `erro`), the old file whole.
bool GravarArquivoDoPrograma(const QString& caminho, const QByteArray& bytes,
                             QString* erro = nullptr);

// The text shown in status panel 1 when the editor's text could not be saved.
QString AvisoSQLNaoSalvo();
