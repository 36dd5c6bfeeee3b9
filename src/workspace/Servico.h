#pragma once
// What one subsystem offers the others is a small interface, installed once
// when the program starts. Whoever needs it asks for it here; asking for one
// that nobody installed is an error that says so, never a silent no-op.
//
//   struct ServicoX { static constexpr const char* kNome = "..."; virtual ... = 0; };
//   Servico<ServicoX>::instalar(implementacao);   // once, by its subsystem
//   Servico<ServicoX>::obter().Metodo(...);        // anywhere
#include <QString>
#include <QtGlobal>
#include <stdexcept>

// The error of a service asked for before anyone installed it.
class ServicoAusente : public std::logic_error {
public:
    explicit ServicoAusente(const char* nome)
        : std::logic_error(QStringLiteral("Recurso não disponível nesta versão: %1.")
                               .arg(QString::fromUtf8(nome))
                               .toStdString()) {}
};

template <class Interface>
class Servico {
public:
    // Installing a second implementation is a programming error: it would
    // silently take the place of the first.
    static void instalar(Interface& implementacao) {
        if (atual_ && atual_ != &implementacao)
            qFatal("Servico: %s instalado duas vezes", Interface::kNome);
        atual_ = &implementacao;
    }

    static bool instalado() { return atual_ != nullptr; }

    static Interface& obter() {
        if (!atual_) throw ServicoAusente(Interface::kNome);
        return *atual_;
    }

    // For tests: `implementacao` takes the installed one's place for the
    // scope, and the one before comes back after it.
    class Substituto {
    public:
        explicit Substituto(Interface& implementacao) : anterior_(atual_) {
            atual_ = &implementacao;
        }
        ~Substituto() { atual_ = anterior_; }
        Substituto(const Substituto&) = delete;
        Substituto& operator=(const Substituto&) = delete;

    private:
        Interface* anterior_;
    };

private:
    inline static Interface* atual_ = nullptr;
};
