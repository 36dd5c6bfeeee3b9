/*
 * Replaces the real boxes with scripted ones that return at once, so code that asks the user
 * something can run unattended. A test queues answers in roteiro_; each box that asks takes one
 * from the front through proxima(), turns it into its return value and is appended to exibidos_. A
 * missing or unfitting answer doesn't stop the run: the box falls back to No, cancel or nothing
 * chosen and notes a problem, which semSurpresas() and relatorio() bring out afterwards.
 * RoteiroDeDialogos ties the installation to a scope.
 */
#include "platform/DialogosRoteirizados.h"

#include <algorithm>

namespace platform {

namespace {

// Yes/No questions come here with Pergunta or Aviso from the public methods, and the icon is the
// sole thing that tells confirmar() from confirmarAviso() in the record.
TipoCaixa tipoDaPergunta(Icone icone) {
    return icone == Icone::Aviso ? TipoCaixa::ConfirmacaoAviso : TipoCaixa::Confirmacao;
}

// Covers the boxes with just an OK button. Nenhum, the icon mensagem() passes, falls to the
// default along with the question and warning icons.
TipoCaixa tipoDoAviso(Icone icone) {
    switch (icone) {
        case Icone::Erro:
            return TipoCaixa::Erro;
        case Icone::Informacao:
            return TipoCaixa::Informacao;
        default:
            return TipoCaixa::Mensagem;
    }
}

QString entreAspas(const QString& texto) {
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

}  // namespace

QString nomeDoTipo(TipoCaixa tipo) {
    switch (tipo) {
        case TipoCaixa::Confirmacao:
            return QStringLiteral("confirmação");
        case TipoCaixa::ConfirmacaoAviso:
            return QStringLiteral("confirmação com aviso");
        case TipoCaixa::ConfirmacaoOuCancelar:
            return QStringLiteral("confirmação com cancelar");
        case TipoCaixa::Erro:
            return QStringLiteral("erro");
        case TipoCaixa::Informacao:
            return QStringLiteral("informação");
        case TipoCaixa::Mensagem:
            return QStringLiteral("mensagem");
        case TipoCaixa::Entrada:
            return QStringLiteral("entrada");
        case TipoCaixa::AbrirArquivo:
            return QStringLiteral("abrir arquivo");
        case TipoCaixa::AbrirArquivos:
            return QStringLiteral("abrir arquivos");
        case TipoCaixa::SalvarArquivo:
            return QStringLiteral("salvar arquivo");
        case TipoCaixa::Login:
            return QStringLiteral("login");
    }
    return {};
}

// Words a scripted answer for problem notes and for the leftovers in relatorio(). For a login it
// names the user alone, so the password stays out of the report.
QString DialogosRoteirizados::Resposta::descricao() const {
    switch (tipo) {
        case Tipo::Sim:
            return QStringLiteral("responder Sim");
        case Tipo::Nao:
            return QStringLiteral("responder Não");
        case Tipo::Texto:
            // value(0) yields an empty string on an empty list, where indexing would be invalid.
            return QStringLiteral("digitar ") + entreAspas(valores.value(0));
        case Tipo::Arquivos:
            return QStringLiteral("escolher ") + valores.join(QLatin1String(", "));
        case Tipo::Login:
            return QStringLiteral("entrar com ") + entreAspas(valores.value(0));
        case Tipo::Aceitar:
            return QStringLiteral("aceitar");
        case Tipo::Cancelar:
            return QStringLiteral("cancelar");
    }
    return {};
}

// All the public scripting methods end here. Returning *this is what lets them be chained, and the
// order of the chain is the order in which the answers are used.
DialogosRoteirizados& DialogosRoteirizados::roteirizar(Resposta resposta) {
    roteiro_.push_back(std::move(resposta));
    return *this;
}

DialogosRoteirizados& DialogosRoteirizados::responderSim() {
    return roteirizar({Resposta::Tipo::Sim, {}});
}

DialogosRoteirizados& DialogosRoteirizados::responderNao() {
    return roteirizar({Resposta::Tipo::Nao, {}});
}

DialogosRoteirizados& DialogosRoteirizados::digitar(const QString& texto) {
    return roteirizar({Resposta::Tipo::Texto, {texto}});
}

DialogosRoteirizados& DialogosRoteirizados::escolherArquivo(const QString& caminho) {
    return roteirizar({Resposta::Tipo::Arquivos, {caminho}});
}

// The list is queued as it is, whatever its length; whether it suits the box is settled in
// escolhaArquivos(), once the mode is known.
DialogosRoteirizados& DialogosRoteirizados::escolherArquivos(const QStringList& caminhos) {
    return roteirizar({Resposta::Tipo::Arquivos, caminhos});
}

DialogosRoteirizados& DialogosRoteirizados::entrarCom(const QString& usuario,
                                                      const QString& senha) {
    return roteirizar({Resposta::Tipo::Login, {usuario, senha}});
}

DialogosRoteirizados& DialogosRoteirizados::aceitar() {
    return roteirizar({Resposta::Tipo::Aceitar, {}});
}

DialogosRoteirizados& DialogosRoteirizados::cancelar() {
    return roteirizar({Resposta::Tipo::Cancelar, {}});
}

QStringList DialogosRoteirizados::textos() const {
    QStringList saida;
    for (const CaixaExibida& caixa : exibidos_) saida << caixa.texto;
    return saida;
}

// Looks at both sides of the script: leftover answers mean that an expected box did not appear,
// and a noted problem means that a box lacked a fitting answer. With nothing scripted and nothing
// shown it is true.
bool DialogosRoteirizados::semSurpresas() const {
    return roteiro_.empty() &&
           std::all_of(exibidos_.begin(), exibidos_.end(),
                       [](const CaixaExibida& c) { return c.problema.isEmpty(); });
}

// Gives one entry per box in the order shown, then the unused answers. A Yes/No box met by an
// empty script reads: confirmação [Confirmação] "Continuar?" -> Não !! sem resposta no roteiro. A
// text with line breaks spreads its entry over several lines.
QString DialogosRoteirizados::relatorio() const {
    QStringList linhas;
    for (const CaixaExibida& caixa : exibidos_) {
        QString linha = nomeDoTipo(caixa.tipo) + QLatin1String(" [") + caixa.titulo +
                        QLatin1String("] ") + entreAspas(caixa.texto);
        if (!caixa.resposta.isEmpty()) linha += QLatin1String(" -> ") + caixa.resposta;
        if (!caixa.problema.isEmpty()) linha += QLatin1String(" !! ") + caixa.problema;
        linhas << linha;
    }
    for (const Resposta& sobra : roteiro_)
        linhas << QStringLiteral("resposta não usada: ") + sobra.descricao();
    return linhas.join(QLatin1Char('\n'));
}

// Drops the unused answers as well as the record, so check semSurpresas() first if leftovers
// matter.
void DialogosRoteirizados::limpar() {
    roteiro_.clear();
    exibidos_.clear();
}

// Notes the problem in the caller's box, which therefore has to be registered after this call, not
// before.
std::optional<DialogosRoteirizados::Resposta> DialogosRoteirizados::proxima(
    CaixaExibida& caixa, std::initializer_list<Resposta::Tipo> servem) {
    if (roteiro_.empty()) {
        caixa.problema = QStringLiteral("sem resposta no roteiro");
        return std::nullopt;
    }
    // The answer is used up even when it does not fit, so that the answers
    // after it stay with the boxes they were meant for.
    Resposta resposta = std::move(roteiro_.front());
    roteiro_.pop_front();
    if (std::find(servem.begin(), servem.end(), resposta.tipo) == servem.end()) {
        caixa.problema = QStringLiteral("a resposta do roteiro não serve: ") + resposta.descricao();
        return std::nullopt;
    }
    return resposta;
}

bool DialogosRoteirizados::perguntaSimNao(Icone icone, const QString& titulo,
                                          const QString& texto) {
    using T = Resposta::Tipo;
    // The four empty values are the default, the file options, the answer and the problem; the
    // last two are filled in below, before the box is moved into the record.
    CaixaExibida caixa{tipoDaPergunta(icone), titulo, texto, {}, {}, {}, {}};
    const auto resposta = proxima(caixa, {T::Sim, T::Nao, T::Aceitar, T::Cancelar});
    // Aceitar counts as Yes because Yes is the default button. Nao, Cancelar and no answer at all
    // come out as false, but just the last leaves a problem in the record.
    const bool sim = resposta && (resposta->tipo == T::Sim || resposta->tipo == T::Aceitar);
    caixa.resposta = sim ? QStringLiteral("Sim") : QStringLiteral("Não");
    registrar(std::move(caixa));
    return sim;
}

Resposta3 DialogosRoteirizados::perguntaSimNaoCancelar(const QString& titulo,
                                                       const QString& texto) {
    using T = Resposta::Tipo;
    CaixaExibida caixa{TipoCaixa::ConfirmacaoOuCancelar, titulo, texto, {}, {}, {}, {}};
    const auto resposta = proxima(caixa, {T::Sim, T::Nao, T::Aceitar, T::Cancelar});
    // Without a fitting answer the box is cancelled: nothing is done.
    Resposta3 r = Resposta3::Cancelar;
    // Cancelar needs no branch of its own, since r already starts there.
    if (resposta && (resposta->tipo == T::Sim || resposta->tipo == T::Aceitar)) r = Resposta3::Sim;
    if (resposta && resposta->tipo == T::Nao) r = Resposta3::Nao;
    caixa.resposta = r == Resposta3::Sim   ? QStringLiteral("Sim")
                     : r == Resposta3::Nao ? QStringLiteral("Não")
                                           : QStringLiteral("Cancelar");
    registrar(std::move(caixa));
    return r;
}

void DialogosRoteirizados::caixaOk(Icone icone, const QString& titulo, const QString& texto) {
    // Takes nothing from the script, so an unexpected OK box can't shift the answers meant for
    // later questions. It leaves no problem either: a test notices it through textos() or
    // exibidos().
    registrar({tipoDoAviso(icone), titulo, texto, {}, {}, QStringLiteral("OK"), {}});
}

std::optional<QString> DialogosRoteirizados::caixaEntrada(const QString& titulo,
                                                          const QString& prompt,
                                                          const QString& padrao) {
    using T = Resposta::Tipo;
    CaixaExibida caixa{TipoCaixa::Entrada, titulo, prompt, padrao, {}, {}, {}};
    const auto resposta = proxima(caixa, {T::Texto, T::Aceitar, T::Cancelar});
    std::optional<QString> texto;
    if (resposta && resposta->tipo == T::Texto) texto = resposta->valores.value(0);
    // Accepting returns the proposed text even when that is empty, which differs from the nullopt
    // of a cancelled box.
    if (resposta && resposta->tipo == T::Aceitar) texto = padrao;
    caixa.resposta = texto ? *texto : QStringLiteral("cancelado");
    registrar(std::move(caixa));
    return texto;
}

QStringList DialogosRoteirizados::escolhaArquivos(ModoArquivo modo, const OpcoesArquivo& opcoes) {
    using T = Resposta::Tipo;
    const TipoCaixa tipo = modo == ModoArquivo::Abrir         ? TipoCaixa::AbrirArquivo
                           : modo == ModoArquivo::AbrirVarios ? TipoCaixa::AbrirArquivos
                                                              : TipoCaixa::SalvarArquivo;
    CaixaExibida caixa{tipo, opcoes.titulo, opcoes.filtro, opcoes.nomeProposto, opcoes, {}, {}};
    auto resposta = proxima(caixa, {T::Arquivos, T::Cancelar});
    QStringList escolhidos;
    if (resposta && resposta->tipo == T::Arquivos) {
        // The public methods for a single file return just the first path, so a longer list would
        // lose the rest unnoticed. Two paths given to a save box are therefore noted as a problem
        // and nothing is chosen. By then proxima() has already used up the answer.
        if (modo != ModoArquivo::AbrirVarios && resposta->valores.size() != 1)
            caixa.problema =
                QStringLiteral("esta caixa escolhe um arquivo só: ") + resposta->descricao();
        else
            escolhidos = resposta->valores;
    }
    // An empty list scripted for a box that opens several files also ends as "cancelado", without
    // a problem, as the caller sees the same empty result in both cases.
    caixa.resposta =
        escolhidos.isEmpty() ? QStringLiteral("cancelado") : escolhidos.join(QLatin1Char('\n'));
    registrar(std::move(caixa));
    return escolhidos;
}

std::optional<Login> DialogosRoteirizados::caixaLogin(const QString& banco, const Login& inicial) {
    using T = Resposta::Tipo;
    // The initial user is recorded as the default, but the initial password isn't kept in the
    // record.
    CaixaExibida caixa{
        TipoCaixa::Login, QString::fromUtf16(kTituloLogin), banco, inicial.usuario, {}, {}, {}};
    const auto resposta = proxima(caixa, {T::Login, T::Aceitar, T::Cancelar});
    std::optional<Login> login;
    if (resposta && resposta->tipo == T::Login)
        login = Login{resposta->valores.value(0), resposta->valores.value(1)};
    // Hands back both initial values unchanged, so a password the caller supplied gets through
    // without being scripted.
    if (resposta && resposta->tipo == T::Aceitar) login = inicial;
    caixa.resposta = login ? login->usuario : QStringLiteral("cancelado");
    registrar(std::move(caixa));
    return login;
}

RoteiroDeDialogos::RoteiroDeDialogos() {
    auto roteiro = std::make_unique<DialogosRoteirizados>();
    // The raw pointer has to be taken before the move below, which empties the local owner. It
    // stays usable while the installed object lives.
    roteiro_ = roteiro.get();
    // anterior_ may be null here, when no implementation had been made yet; the destructor then
    // puts null back, and dialogos() makes the Qt dialogs when next called.
    anterior_ = instalarDialogos(std::move(roteiro));
}

// The pointer returned by instalarDialogos() is discarded, which destroys the scripted dialogs
// together with their record. References obtained through the scope end here, and nested scopes
// must close in reverse order for each to restore the right one.
RoteiroDeDialogos::~RoteiroDeDialogos() {
    // Whatever is in use now is ours (scopes nest), and goes with the scope.
    instalarDialogos(std::move(anterior_));
}

}  // namespace platform
