#pragma once
// The object builders: modal dialogs made for one use, opened by "Create" on
// the object tree and by the table window.
#include <QString>

class QWidget;

struct ServicoConstrutores {
    static constexpr const char* kNome = "os construtores de objetos";
    virtual ~ServicoConstrutores() = default;

    virtual void CriarTabela() = 0;
    // The text is the dialog's caption.
    virtual void CriarView(const QString& titulo) = 0;
    virtual void CriarProcedure(const QString& titulo) = 0;
    virtual void CriarGenerator(const QString& titulo) = 0;
    virtual void CriarTrigger(const QString& titulo) = 0;
    // The field type dialog on a field; an empty table keeps the one of its last use.
    virtual void AlterarTipoCampo(const QString& campo, const QString& tabela) = 0;
    // The generator window for an existing generator, made but not shown: the
    // caller captions, shows and lists it in "Janelas". It removes its entry
    // when it closes.
    virtual QWidget* AbrirGenerator(const QString& generator) = 0;
    // A table window's builders for its table, modal over `dono`: true when
    // they changed the table, which then rebuilds the window.
    virtual bool NovoCampo(QWidget* dono, const QString& tabela) = 0;
    virtual bool NovoIndice(QWidget* dono, const QString& tabela) = 0;
};
