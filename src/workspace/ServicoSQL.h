#pragma once
// The execution engine, as the other subsystems use it: the one way SQL is run
// on the user's behalf, the execute command and the last-SQL file.
#include <QString>
#include <QStringList>

#include "workspace/Servico.h"

struct ServicoSQL {
    static constexpr const char* kNome = "o motor de execução de SQL";
    virtual ~ServicoSQL() = default;

    // Runs the text with the "%", "AT_OBJ", "%COMMIT" and "@" conventions on the
    // main connection; the outcome is written to the message list.
    virtual bool ExecutarSQL(const QString& texto) = 0;
    // The program's own statements, each handed to the server whole (never cut
    // at "@"), in order, all or none: the first refusal undoes the others since
    // the last "COMMIT" of the list, and the message list says so. True when all ran.
    virtual bool ExecutarComandos(const QStringList& comandos, bool atualizarArvore) {
        (void)comandos;
        (void)atualizarArvore;
        throw ServicoAusente(kNome);
    }
    // A query, whatever words it holds; its rows in the result grid.
    virtual bool ExecutarConsulta(const QString& consulta) {
        (void)consulta;
        throw ServicoAusente(kNome);
    }
    // The execute command (the button, and F9 in the editor).
    virtual void Executar() = 0;
    // The last-SQL file into the editor.
    virtual void CarregarUltimoSQL() = 0;
    // The editor into the last-SQL file; false when it could not be written,
    // and then the editor keeps its text.
    virtual bool SalvarUltimoSQL() = 0;
};
