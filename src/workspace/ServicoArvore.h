#pragma once
// The catalogue's object tree, as the connection and the execution engine ask
// for it to be built anew.
struct ServicoArvore {
    static constexpr const char* kNome = "a árvore de objetos";
    virtual ~ServicoArvore() = default;

    // Loads the whole tree; a load that fails keeps what it built and says why
    // in the general error box.
    virtual void MontarObjetos() = 0;
};
