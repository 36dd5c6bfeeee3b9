#pragma once
// The execution engine: every piece of SQL run on the user's behalf goes
// through ExecutarSQL, on the main window's connection, transaction and query
// QSQL, and is reported in the message list. Also the execute, commit and
// rollback commands, the result grid and the message list's own commands.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "execution/DivisaoScript.h"

class QPoint;
class TFPrincipal;
class ModeloResultado;

// Installs the engine's service (workspace/ServicoSQL.h) and wires the grid,
// the message list and the SQL files into every main window made afterwards.
void InstalarExecucao();

// Runs `texto` (with the "%", "AT_OBJ" and "@" conventions) and returns the
// outcome. Never throws: every failure ends in the message list.
bool ExecutarSQL(TFPrincipal& janela, const QString& texto);

// The program's own statements (a catalogue name, a typed body), each handed
// to the server whole: never cut at "@", nor read for "%", "AT_OBJ" or the
// words that tell a query. They run in order under a savepoint of the main
// transaction, "COMMIT" commits it; the first that fails (or a refused
// commit) undoes the others back to the savepoint, and the rest does not run.
// True when they all ran. The tree is refreshed after definitions when
// `atualizarArvore`.
bool ExecutarComandos(TFPrincipal& janela, const QStringList& comandos, bool atualizarArvore);
// A query whatever words it holds: its rows in the grid.
bool ExecutarConsulta(TFPrincipal& janela, const QString& consulta);

// The export asked for at the very end of the editor's text (after trailing
// blanks and line breaks): "EXPORTAR XLS", "EXPORTAR TXT" or "EXPORTAR GDB",
// and the text before it. Anywhere else "EXPORTAR" is text.
struct SufixoExportacao {
    enum Tipo { Nenhum, Xls, Txt, Gdb } tipo;
    QString corpo;
};
SufixoExportacao SufixoDeExportacao(const QString& texto);

// The server's clock, read on the main connection and transaction (which it
// starts when none is active).
QDateTime LerHoraServidor(TFPrincipal& janela);

// "hh:nn:ss" of the time between two server timestamps.
QString Duracao(const QDateTime& de, const QDateTime& ate);

// The commands.
void SBExecutarClick(TFPrincipal& janela);
void SBCommitClick(TFPrincipal& janela);
void SBRolbackClick(TFPrincipal& janela);

// The message list.
void LBMensagensMouseMove(TFPrincipal& janela, const QPoint& posicao);
void Limpar1Click(TFPrincipal& janela);
void Mostraritem1Click(TFPrincipal& janela);
void CriarArquivo1Click(TFPrincipal& janela);

// The grid's model, made with the window.
ModeloResultado* ModeloGridSQL(TFPrincipal& janela);
