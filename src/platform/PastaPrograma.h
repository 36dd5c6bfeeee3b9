// The folder where the program keeps its work files (Banco.exp, Bancos.ini,
// ULT.SQL, Resultado.txt, Informacoes.txt). The program takes no command line
// and reads no environment variable, so only the code decides it.
#pragma once

#include <QString>

namespace platform {

// Absolute, without a trailing separator. Decided on first use and kept for
// the run: the executable's folder when it is writable and not part of an
// installed prefix, otherwise the per-user data folder (made if missing).
QString pastaPrograma();

// Fixes the folder for the rest of the run (tests point it at a temporary
// folder). An empty path goes back to deciding it on next use.
void definirPastaPrograma(const QString& pasta);

// `nomeArquivo` inside the program's folder.
QString arquivoNaPasta(const QString& nomeArquivo);

// The file whose presence makes the executable's folder part of an installed
// prefix: the desktop entry that the install puts beside it (bin/../share/...).
QString marcaDeInstalacao(const QString& pastaExecutavel);
bool programaInstalado(const QString& pastaExecutavel);

// The rule of pastaPrograma(), on given folders.
QString escolherPastaPrograma(const QString& pastaExecutavel, const QString& pastaDados);

}  // namespace platform
