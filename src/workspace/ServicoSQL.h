#pragma once
// The execution engine, as the other subsystems use it: the one way SQL is run
// on the user's behalf, the execute command and the last-SQL file.
#include <QString>

struct ServicoSQL {
    static constexpr const char* kNome = "o motor de execução de SQL";
    virtual ~ServicoSQL() = default;

    // Runs the text with the "%", "AT_OBJ", "%COMMIT" and "@" conventions on the
    // main connection; the outcome is written to the message list.
    virtual bool ExecutarSQL(const QString& texto) = 0;
    // The execute command (the button, and F9 in the editor).
    virtual void Executar() = 0;
    // The last-SQL file into the editor.
    virtual void CarregarUltimoSQL() = 0;
    // The editor into the last-SQL file; false when it could not be written,
    // and then the editor keeps its text.
    virtual bool SalvarUltimoSQL() = 0;
};
