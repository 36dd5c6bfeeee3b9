#pragma once
// The execution engine: every piece of SQL run on the user's behalf goes
// through ExecutarSQL, on the main window's connection, transaction and query
// QSQL, and is reported in the message list. Also the execute, commit and
// rollback commands, the result grid and the message list's own commands.
#include <QDateTime>
#include <QString>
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
