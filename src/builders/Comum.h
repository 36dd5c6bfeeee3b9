#pragma once
// What the builders share: the column types they offer, the look of their
// windows and editors, and the one way their statements reach the server.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The column types every builder that offers types lists, in this order.
const QStringList& TiposDeCampo();

// Whether a typed column type stays one column's type inside the statement:
// brackets balanced, and outside quotes no comma at the top level, no ";" and
// no comment. Anything else would add clauses of its own.
bool TipoSeguro(const QString& tipo);
// The box that refuses such a type.
void RecusarTipo(const QString& tipo);

// Letters typed into the control come out in upper case.
void Maiusculas(QLineEdit* campo);
void Maiusculas(QComboBox* caixa);

// A dialog with only the close box; `fixa` also fixes its size (a single border).
void MolduraDialogo(QDialog* dialogo, int largura, int altura, bool fixa = true);
void CentrarNaTela(QWidget* janela);

// The builders' SQL editor: black, white "Courier New" of 13 pixels, both
// scroll bars, coloured as the main editor on every key release; typed
// letters go in upper case when `maiusculas`.
QPlainTextEdit* EditorSQL(QWidget* pai, bool maiusculas);

// Runs the reads of a builder on the worker, behind the wait window.
void NoTrabalhador(const std::function<void()>& leitura);

// Hands the text to the execution engine; its outcome.
bool EnviarSQL(const QString& texto);
// Hands the builder's statements to the engine, each as one statement (never
// cut at "@"), all or none: true when every one ran (and "COMMIT" committed).
bool EnviarComandos(const QStringList& comandos, bool atualizarArvore = false);
// The engine's message list, in an error box: why the server refused.
void MostrarRecusa();
// A name for a statement: quoted as the server needs it when it is one the
// catalogue gave (one of `doCatalogo`), otherwise as typed.
QString NomeParaComando(const QString& nome, const QStringList& doCatalogo);

// The row pictures of the new table's column list: 0 column, 1 primary key,
// 2 foreign key.
QIcon ImagemDaLinha(int imagem);
