#pragma once
// The copy of a result into a new table of another database, through the main
// window's second connection IBBancoCriar and its transaction.
#include <QString>

class TFPrincipal;

// The table a query reads: the text after the first "FROM" (as written, in
// capitals), up to the first blank or line break. Empty when there is none.
QString NomeTabelaDoSQL(const QString& sql);

// CREATE DATABASE for a new file with the user and password as string
// literals (quotes inside doubled), one clause a line.
QString ComandoCriarBanco(const QString& arquivo, const QString& usuario, const QString& senha);

// "Criar banco": asks for the target, creates the table there from the
// source table's definition and copies the result's rows in one transaction.
// A failure while copying rolls the rows back; the table, created and
// committed first, stays.
void Criarbanco1Click(TFPrincipal& janela);
