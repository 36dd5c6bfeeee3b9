/*
 * Builds the program's message, question, input, file and login boxes on top of Qt and holds the
 * implementation in use. A caller gets it from dialogos() and calls a public method of Dialogos,
 * which fills in a missing title and hands the work to a protected virtual. DialogosQt answers
 * those virtuals with modal dialogs that run their own event loop, so the call returns after the
 * user has answered. The one shared state is the pointer kept by emUso(), which instalarDialogos()
 * swaps. Texts and file filters pass through quebrasDeLinha() and filtroQt() on their way to Qt.
 */
#include "platform/Dialogos.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace platform {

namespace {

// Takes the title as a UTF-16 array, as the header keeps its defaults, and builds a QString from
// it just when the caller gave none.
QString ouPadrao(const QString& titulo, const char16_t* padrao) {
    return titulo.isEmpty() ? QString::fromUtf16(padrao) : titulo;
}

// The pointer lives in a function-local static, so it exists from the first call on, whatever the
// order in which other globals are initialised. It starts out null; dialogos() relies on that to
// make the Qt dialogs late.
std::unique_ptr<Dialogos>& emUso() {
    static std::unique_ptr<Dialogos> dialogos;
    return dialogos;
}

// A modal widget comes first because a box opened from inside a modal dialog must belong to that
// dialog, not to the window blocked behind it. With no active window either, the result is null
// and the box has no parent.
QWidget* janelaDona() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon iconeQt(Icone icone) {
    switch (icone) {
        case Icone::Pergunta:
            return QMessageBox::Question;
        case Icone::Aviso:
            return QMessageBox::Warning;
        case Icone::Erro:
            return QMessageBox::Critical;
        case Icone::Informacao:
            return QMessageBox::Information;
        case Icone::Nenhum:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Dialogos::~Dialogos() = default;

bool Dialogos::confirmar(const QString& texto, const QString& titulo) {
    return perguntaSimNao(Icone::Pergunta, ouPadrao(titulo, kTituloConfirmacao), texto);
}

bool Dialogos::confirmarAviso(const QString& texto, const QString& titulo) {
    return perguntaSimNao(Icone::Aviso, ouPadrao(titulo, kTituloAviso), texto);
}

Resposta3 Dialogos::confirmarOuCancelar(const QString& texto, const QString& titulo) {
    return perguntaSimNaoCancelar(ouPadrao(titulo, kTituloConfirmacao), texto);
}

void Dialogos::erro(const QString& texto, const QString& titulo) {
    caixaOk(Icone::Erro, ouPadrao(titulo, kTituloErro), texto);
}

void Dialogos::informar(const QString& texto, const QString& titulo) {
    caixaOk(Icone::Informacao, ouPadrao(titulo, kTituloInformacao), texto);
}

void Dialogos::mensagem(const QString& texto) {
    caixaOk(Icone::Nenhum, QString::fromUtf16(kTituloPrograma), texto);
}

std::optional<QString> Dialogos::perguntar(const QString& titulo, const QString& prompt,
                                           const QString& padrao) {
    return caixaEntrada(titulo, prompt, padrao);
}

// The virtual returns a list in each mode, empty on cancel, so the test must come before first(),
// which may not be called on an empty list.
QString Dialogos::escolherArquivoParaAbrir(const OpcoesArquivo& opcoes) {
    const QStringList escolhidos = escolhaArquivos(ModoArquivo::Abrir, opcoes);
    return escolhidos.isEmpty() ? QString() : escolhidos.first();
}

QStringList Dialogos::escolherArquivosParaAbrir(const OpcoesArquivo& opcoes) {
    return escolhaArquivos(ModoArquivo::AbrirVarios, opcoes);
}

QString Dialogos::escolherArquivoParaSalvar(const OpcoesArquivo& opcoes) {
    const QStringList escolhidos = escolhaArquivos(ModoArquivo::Salvar, opcoes);
    return escolhidos.isEmpty() ? QString() : escolhidos.first();
}

std::optional<Login> Dialogos::pedirLogin(const QString& banco, const QString& usuario,
                                          const QString& senha) {
    return caixaLogin(banco, Login{usuario, senha});
}

// The Qt implementation is made on the first call that finds nothing installed, which is also how
// installing null leads back to it. The reference stays good just as long as that implementation
// lives, so don't keep it across an instalarDialogos() call.
Dialogos& dialogos() {
    std::unique_ptr<Dialogos>& atual = emUso();
    if (!atual) atual = std::make_unique<DialogosQt>();
    return *atual;
}

// After the swap the parameter holds the previous implementation, and returning it passes
// ownership to the caller. A caller that ignores the result destroys that implementation at once.
std::unique_ptr<Dialogos> instalarDialogos(std::unique_ptr<Dialogos> novos) {
    emUso().swap(novos);
    return novos;
}

QString quebrasDeLinha(const QString& texto) {
    QString saida = texto;
    // Pairs go first: were lone carriage returns replaced before them, each pair would become two
    // line feeds and show an empty line. As it stands, "a\r\nb\rc" becomes "a\nb\nc".
    saida.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    saida.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return saida;
}

QString filtroQt(const QString& filtro) {
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList filtros;
    // The condition asks for a partner at i + 1, so a trailing description is skipped instead of
    // being read past the end of the list.
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        QStringList padroes;
        const auto acrescentar = [&padroes](const QString& padrao) {
            if (!padroes.contains(padrao)) padroes << padrao;
        };
        for (QString padrao : partes[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            padrao = padrao.trimmed();
            if (padrao.isEmpty()) continue;
            // On Windows "*.*" matches names without a dot too.
            if (padrao == QLatin1String("*.*")) padrao = QStringLiteral("*");
            acrescentar(padrao);
            if (padrao.compare(QLatin1String("*.gdb"), Qt::CaseInsensitive) == 0)
                acrescentar(QStringLiteral("*.fdb"));
        }
        if (padroes.isEmpty()) padroes << QStringLiteral("*");
        // Qt reads the patterns from the last parentheses; a description that
        // already ends with its own, Windows-style, would show them twice.
        static const QRegularExpression padroesNoFim(
            QStringLiteral(R"(\s*\([^()]*\*[^()]*\)\s*$)"));
        QString descricao = partes[i];
        // Removes a trailing group just when it holds an asterisk: "Bancos (*.gdb)" becomes
        // "Bancos", while "Bancos (antigos)" keeps its words.
        descricao.remove(padroesNoFim);
        filtros << descricao.trimmed() + QLatin1String(" (") + padroes.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filtros.join(QLatin1String(";;"));
}

bool DialogosQt::perguntaSimNao(Icone icone, const QString& titulo, const QString& texto) {
    QMessageBox caixa(iconeQt(icone), titulo, quebrasDeLinha(texto),
                      QMessageBox::Yes | QMessageBox::No, janelaDona());
    // Database messages may hold "<" and must not be taken for markup.
    caixa.setTextFormat(Qt::PlainText);
    // button() finds these buttons because the constructor was given their flags; for a flag left
    // out it would return null.
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    caixa.setDefaultButton(QMessageBox::Yes);
    // Escape and the window's close button count as No, so closing the box can't be taken for
    // consent.
    caixa.setEscapeButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

Resposta3 DialogosQt::perguntaSimNaoCancelar(const QString& titulo, const QString& texto) {
    QMessageBox caixa(QMessageBox::Question, titulo, quebrasDeLinha(texto),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, janelaDona());
    caixa.setTextFormat(Qt::PlainText);
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    caixa.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    caixa.setDefaultButton(QMessageBox::Yes);
    caixa.setEscapeButton(QMessageBox::Cancel);
    switch (caixa.exec()) {
        case QMessageBox::Yes:
            return Resposta3::Sim;
        case QMessageBox::No:
            return Resposta3::Nao;
        // The default branch takes Cancel, including Escape and closing the window, which the
        // escape button maps to it.
        default:
            return Resposta3::Cancelar;
    }
}

void DialogosQt::caixaOk(Icone icone, const QString& titulo, const QString& texto) {
    QMessageBox caixa(iconeQt(icone), titulo, quebrasDeLinha(texto), QMessageBox::Ok, janelaDona());
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
}

std::optional<QString> DialogosQt::caixaEntrada(const QString& titulo, const QString& prompt,
                                                const QString& padrao) {
    QInputDialog caixa(janelaDona());
    caixa.setWindowTitle(titulo);
    caixa.setInputMode(QInputDialog::TextInput);
    caixa.setLabelText(quebrasDeLinha(prompt));
    caixa.setTextValue(padrao);
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    // An accepted empty text comes back as an empty string, distinct from nullopt, so callers can
    // tell "typed nothing" from "cancelled".
    if (caixa.exec() != QDialog::Accepted) return std::nullopt;
    return caixa.textValue();
}

QStringList DialogosQt::escolhaArquivos(ModoArquivo modo, const OpcoesArquivo& opcoes) {
    const QString pasta = opcoes.pastaInicial.isEmpty() ? QDir::homePath() : opcoes.pastaInicial;
    QFileDialog caixa(janelaDona(), opcoes.titulo, pasta, filtroQt(opcoes.filtro));
    const bool salvar = modo == ModoArquivo::Salvar;
    caixa.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving needs AnyFile because the chosen name may not exist yet; both opening modes accept
    // existing files alone.
    caixa.setFileMode(modo == ModoArquivo::Abrir         ? QFileDialog::ExistingFile
                      : modo == ModoArquivo::AbrirVarios ? QFileDialog::ExistingFiles
                                                         : QFileDialog::AnyFile);
    // The callers decide about replacing a file; the box does not ask.
    caixa.setOption(QFileDialog::DontConfirmOverwrite);
    QString extensao = opcoes.extensaoPadrao;
    // Strips leading asterisks and dots one at a time, so "*.gdb" and ".gdb" both end as "gdb". An
    // extension made of nothing else ends empty and sets no suffix.
    while (extensao.startsWith(QLatin1Char('*')) || extensao.startsWith(QLatin1Char('.')))
        extensao.remove(0, 1);
    if (!extensao.isEmpty()) caixa.setDefaultSuffix(extensao);
    const QStringList filtros = caixa.nameFilters();
    // filtroQt() makes one entry per pair, so the index counts pairs from zero: with
    // "A|*.a|B|*.b", 1 selects "B (*.b)". An index out of range leaves the dialog's own choice.
    if (opcoes.filtroInicial >= 0 && opcoes.filtroInicial < filtros.size())
        caixa.selectNameFilter(filtros[opcoes.filtroInicial]);
    if (!opcoes.nomeProposto.isEmpty()) caixa.selectFile(opcoes.nomeProposto);
    caixa.setLabelText(QFileDialog::Accept,
                       salvar ? QStringLiteral("Salvar") : QStringLiteral("Abrir"));
    caixa.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    caixa.setLabelText(QFileDialog::FileName, QStringLiteral("Nome:"));
    caixa.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    caixa.setLabelText(QFileDialog::LookIn, QStringLiteral("Pasta:"));
    if (caixa.exec() != QDialog::Accepted) return {};
    return caixa.selectedFiles();
}

std::optional<Login> DialogosQt::caixaLogin(const QString& banco, const Login& inicial) {
    QDialog caixa(janelaDona());
    caixa.setWindowTitle(QString::fromUtf16(kTituloLogin));
    // The widgets are created without a parent. They get one when their layouts are attached to
    // the dialog below, and from then on the dialog on the stack deletes them.
    auto* nomeBanco = new QLabel(banco);
    nomeBanco->setTextFormat(Qt::PlainText);
    auto* usuario = new QLineEdit(inicial.usuario);
    auto* senha = new QLineEdit(inicial.senha);
    senha->setEchoMode(QLineEdit::Password);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Banco de dados:"), nomeBanco);
    // addRow() makes the field the buddy of its label, so the letter after the ampersand becomes a
    // shortcut that moves the focus there.
    campos->addRow(QStringLiteral("&Usuário:"), usuario);
    campos->addRow(QStringLiteral("&Senha:"), senha);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(botoes, &QDialogButtonBox::accepted, &caixa, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &caixa, &QDialog::reject);
    auto* layout = new QVBoxLayout(&caixa);
    layout->addLayout(campos);
    layout->addWidget(botoes);
    // With the user known, what is left to type is the password.
    (inicial.usuario.isEmpty() ? usuario : senha)->setFocus();
    if (caixa.exec() != QDialog::Accepted) return std::nullopt;
    // The fields still exist here because the dialog is destroyed on leaving the function. Both
    // texts are returned as typed, without trimming.
    return Login{usuario->text(), senha->text()};
}

}  // namespace platform
