#pragma once
// The administration commands that the main window itself offers: "ShutDown"
// of a registered database. The "Opções" menu's own entries are connected by
// the administration subsystem when the window is made.
class QMenu;

struct ServicoAdministracao {
    static constexpr const char* kNome = "a administração do servidor";
    virtual ~ServicoAdministracao() = default;

    // `entrada` is the registered database's entry of the "Bancos" menu.
    virtual void DesligarBanco(QMenu* entrada) = 0;
};
