// The application object. An exception that escapes an event handler stops at
// the event loop's door, is shown in the general error box, and the program
// goes on, so that no exception ever unwinds through Qt's own frames further.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace platform {

inline constexpr char16_t kErroDesconhecido[] = u"Erro desconhecido.";

class Aplicacao : public QApplication {
    Q_OBJECT

public:
    Aplicacao(int& argc, char** argv);

    bool notify(QObject* receptor, QEvent* evento) override;

    // What notify() does: QApplication's delivery of the event to `receptor`
    // under the guard. False when an exception was caught.
    static bool notificarProtegido(QApplication& aplicacao, QObject* receptor, QEvent* evento);
};

// Gives the message of the exception types it knows, none for the others.
using LeitorDeMensagem = std::function<std::optional<QString>(std::exception_ptr)>;

// Leitores registered later are asked first, and before what() of a
// std::exception, so a type may say more than what() does.
void registrarLeitorDeMensagem(LeitorDeMensagem leitor);

template <class Excecao, class Funcao>
void registrarMensagemDe(Funcao mensagem) {
    registrarLeitorDeMensagem(
        [mensagem = std::move(mensagem)](std::exception_ptr e) -> std::optional<QString> {
            try {
                std::rethrow_exception(e);
            } catch (const Excecao& excecao) {
                return QString(mensagem(excecao));
            } catch (...) {
                return std::nullopt;
            }
        });
}

// The registered leitores, then what() (as UTF-8), then kErroDesconhecido.
QString mensagemDaExcecao(std::exception_ptr excecao);

// The general error box: the message with OK, through dialogos(). From
// another thread the box is shown later by the user-interface thread.
void mostrarExcecao(std::exception_ptr excecao);

// Runs a handler's work; whatever it throws goes to the general error box, so
// no exception reaches Qt's frames and the program goes on.
template <class Funcao>
void protegido(Funcao&& funcao) {
    try {
        funcao();
    } catch (...) {
        mostrarExcecao(std::current_exception());
    }
}

}  // namespace platform
